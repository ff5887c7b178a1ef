#include "base/files/process_info.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "base/files/processes.h"

namespace {

bool ReadExe(const std::string& link, std::string* out) {
  char buffer[4096];
  ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
  if (n <= 0) return false;
  out->assign(buffer, static_cast<std::size_t>(n));
  return true;
}

// The state letter of /proc/<id>/stat, after the parenthesised command name.
char ProcessState(std::int32_t id) {
  std::ifstream in("/proc/" + std::to_string(id) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  std::size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return 0;
  return line[close + 2];
}

// The path with its links resolved; the path itself when it cannot be.
std::string Resolved(const char* path) {
  char* real = ::realpath(path, nullptr);
  if (!real) return path;
  std::string out(real);
  ::free(real);
  return out;
}

}  // namespace

std::int32_t GetCurrentProcessID() { return static_cast<std::int32_t>(getpid()); }

bool GetAppFullName(std::string* path) { return ReadExe("/proc/self/exe", path); }

bool GetAppPath(std::string* folder) {
  std::string exe;
  if (!GetAppFullName(&exe)) return false;
  std::size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return false;
  *folder = exe.substr(0, slash + 1);
  return true;
}

bool CheckProcessRunning(std::int32_t id, const char* path) {
  if (id <= 0) return false;
  char state = ProcessState(id);
  if (state == 0 || state == 'Z' || state == 'X' || state == 'x') return false;
  if (!path) return true;
  std::string exe;
  return ReadExe("/proc/" + std::to_string(id) + "/exe", &exe) && exe == Resolved(path);
}

std::int32_t FindRunningAppByName(const char* path) {
  if (!path) return 0;
  const std::string resolved = Resolved(path);
  struct Search {
    const char* path;
    std::int32_t found;
  } search{resolved.c_str(), 0};
  FWEnumProcesses(
      [](std::int32_t id, const std::string& exe, void* reference) {
        auto* s = static_cast<Search*>(reference);
        if (exe == s->path && CheckProcessRunning(id, nullptr)) s->found = id;
        return s->found == 0;
      },
      &search);
  return search.found;
}

bool TerminateProcess(std::int32_t id) {
  if (id <= 0 || !CheckProcessRunning(id, nullptr)) return false;
  return ::kill(id, SIGKILL) == 0;
}
