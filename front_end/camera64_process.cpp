#include "front_end/camera64_process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <thread>
#include <vector>

#include "base/files/process_info.h"
#include "base/files/processes.h"

extern char** environ;

namespace Radeda {

namespace {

std::string WorkingFolder(std::int32_t pid) {
  char buffer[4096];
  const std::string link = "/proc/" + std::to_string(pid) + "/cwd";
  const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string folder(buffer, static_cast<std::size_t>(n));
  if (folder.back() != '/') folder.push_back('/');
  return folder;
}

}  // namespace

std::int32_t FindCamera64Process(const std::string& executable, const std::string& folder) {
  struct Search {
    std::string executable, folder;
    std::int32_t found = 0;
  } search{executable, folder};
  char* real = realpath(executable.c_str(), nullptr);
  if (real) {
    search.executable = real;
    free(real);
  }
  FWEnumProcesses(
      [](std::int32_t pid, const std::string& path, void* reference) {
        auto* s = static_cast<Search*>(reference);
        // Another user's renderer, or one of another folder, is none of ours.
        if (path == s->executable && WorkingFolder(pid) == s->folder && CheckProcessRunning(pid, nullptr))
          s->found = pid;
        return s->found == 0;
      },
      &search);
  return search.found;
}

bool TerminateStaleCamera64(const std::string& executable, const std::string& folder) {
  std::int32_t pid = 0;
  for (int look = 0; look < 3; ++look) {
    pid = FindCamera64Process(executable, folder);
    if (pid == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  }
  pid = FindCamera64Process(executable, folder);
  if (pid != 0) EndCamera64Process(pid, false);
  for (int look = 0; look < 20 && pid != 0; ++look) {
    // SIGKILL takes effect at once, but the parent may take a moment to reap it.
    if (FindCamera64Process(executable, folder) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return FindCamera64Process(executable, folder) == 0;
}

int StartCamera64Process(const std::string& executable, const std::string& folder, std::int32_t* pid) {
  *pid = 0;
  struct stat st{};
  if (stat(executable.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  // The renderer's threads sleep while they wait for work: the OpenMP
  // runtime's default spins, and spinning threads take the cores from the
  // one thread that works between the parallel loops.  The runtime reads the
  // setting when the process starts, so it goes in the environment.  A
  // setting of the caller's own stands.
  std::vector<char*> environment;
  for (char** e = environ; *e; ++e) environment.push_back(*e);
  std::string passive = "OMP_WAIT_POLICY=PASSIVE";
  if (!std::getenv("OMP_WAIT_POLICY")) environment.push_back(passive.data());
  environment.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  char* argv[] = {const_cast<char*>(executable.c_str()), nullptr};
  pid_t child = 0;
  const int error = posix_spawn(&child, executable.c_str(), &actions, nullptr, argv, environment.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  *pid = child;
  return 0;
}

bool ChildEnded(std::int32_t pid) {
  int status = 0;
  const pid_t r = waitpid(pid, &status, WNOHANG);
  return r == pid || (r < 0 && errno == ECHILD);
}

void EndCamera64Process(std::int32_t pid, bool child) {
  if (pid <= 0) return;
  TerminateProcess(pid);
  if (child) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace Radeda
