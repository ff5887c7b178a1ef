#include "base/files/processes.h"

#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {
bool IsNumber(const char* s) {
  if (!*s) return false;
  for (; *s; ++s)
    if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
  return true;
}

std::string ExecutablePath(const char* pid) {
  std::string link = std::string("/proc/") + pid + "/exe";
  char buf[4096];
  ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

bool FWEnumProcesses(FWProcessCallback callback, void* reference) {
  std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
  if (!proc) return false;
  while (dirent* e = readdir(proc.get())) {
    if (!IsNumber(e->d_name)) continue;
    auto pid = static_cast<std::int32_t>(std::strtol(e->d_name, nullptr, 10));
    if (pid == 0) continue;
    if (!callback(pid, ExecutablePath(e->d_name), reference)) break;
  }
  return true;
}

bool FWIsProgramRunning(const std::string& fileName) {
  struct Search {
    const std::string* name;
    bool found;
  } search{&fileName, false};
  FWEnumProcesses(
      [](std::int32_t, const std::string& path, void* ref) {
        auto* s = static_cast<Search*>(ref);
        std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
        if (!path.empty() && SameIgnoringCase(base, *s->name)) s->found = true;
        return !s->found;
      },
      &search);
  return search.found;
}

bool FWIsExecutableRunning(const std::string& path) {
  std::error_code error;
  const std::filesystem::path wanted = std::filesystem::canonical(path, error);
  if (error) return false;
  struct Search {
    std::string wanted;
    bool found;
  } search{wanted.string(), false};
  FWEnumProcesses(
      [](std::int32_t, const std::string& exe, void* ref) {
        auto* s = static_cast<Search*>(ref);
        s->found = exe == s->wanted;
        return !s->found;
      },
      &search);
  return search.found;
}
