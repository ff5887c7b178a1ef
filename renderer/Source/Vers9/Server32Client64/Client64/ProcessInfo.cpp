/*
 * Answers questions about processes from /proc: the exe link gives a program's path, the stat line
 * its state. FindRunningAppByName puts the numeric entries through CheckProcessRunning and takes
 * the first that passes.
 */
#include "renderer/Source/Vers9/Server32Client64/Client64/ProcessInfo.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

bool ReadExe(const std::string& link, std::string* out) {
  char buffer[4096];
  // readlink adds no terminating zero, so the string is built from the returned length.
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
  // The command name may itself hold a bracket, so the last one counts: "12 (a) b) S 1" gives S.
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
  // A zombie keeps its /proc entry after it has ended, so an existing entry is not enough.
  if (state == 0 || state == 'Z' || state == 'X' || state == 'x') return false;
  if (!path) return true;
  std::string exe;
  return ReadExe("/proc/" + std::to_string(id) + "/exe", &exe) && exe == path;
}

std::int32_t FindRunningAppByName(const char* path) {
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  std::int32_t found = 0;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    long id = std::strtol(entry->d_name, &end, 10);
    // Entries such as "self" are no process ids.
    if (id <= 0 || *end != '\0') continue;
    if (CheckProcessRunning(static_cast<std::int32_t>(id), path)) {
      found = static_cast<std::int32_t>(id);
      break;
    }
  }
  closedir(proc);
  return found;
}
