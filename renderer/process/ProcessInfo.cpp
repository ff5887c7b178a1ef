/*
 * Answers questions about processes from the links and state files under /proc.
 * CheckProcessRunning combines the state letter with the executable link, and FindRunningAppByName
 * applies it to each match of a process listing.
 */
#include "renderer/process/ProcessInfo.h"

#include <unistd.h>

#include <fstream>

#include "base/files/processes.h"

namespace {

bool ReadExe(const std::string& link, std::string* out) {
  char buffer[4096];
  ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
  if (n <= 0) return false;
  // readlink writes no terminating zero, so the length comes from its result.
  out->assign(buffer, static_cast<std::size_t>(n));
  return true;
}

// The state letter of /proc/<id>/stat, after the parenthesised command name.
char ProcessState(std::int32_t id) {
  std::ifstream in("/proc/" + std::to_string(id) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  // The command name may itself contain parentheses, so the last one counts: in "12 (a) b) S 1"
  // the state S stands two characters after it.
  std::size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return 0;
  return line[close + 2];
}

}  // namespace

std::int32_t GetCurrentProcessID() { return static_cast<std::int32_t>(getpid()); }

bool GetAppPath(std::string* folder) {
  std::string exe;
  if (!ReadExe("/proc/self/exe", &exe)) return false;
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
  return ReadExe("/proc/" + std::to_string(id) + "/exe", &exe) && exe == path;
}

std::int32_t FindRunningAppByName(const char* path) {
  struct Search {
    const char* path;
    std::int32_t found;
  } search{path, 0};
  FWEnumProcesses(
      [](std::int32_t id, const std::string& exe, void* reference) {
        auto* s = static_cast<Search*>(reference);
        if (exe == s->path && CheckProcessRunning(id, nullptr)) s->found = id;
        // Returning false once an id is found ends the listing, so the first live match wins.
        return s->found == 0;
      },
      &search);
  return search.found;
}
