#include "base/files/program_launching.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "base/files/fs_actions.h"
#include "base/files/fs_folders.h"

extern char** environ;

namespace Atlas {

namespace {

// Reaps the child in the background, so it leaves no zombie behind and the
// caller need not wait for it.
void Detach(pid_t child) {
  std::thread([child] {
    int status;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// Starts argv[0] (searched in PATH when search is set); 0 or an errno value.
int Spawn(const std::vector<std::string>& args, const std::string& folder, bool search) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t child = 0;
  const int error = search ? ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ)
                           : ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error == 0) Detach(child);
  return error;
}

void OpenWithDesktop(const std::string& target) {
  Spawn({"xdg-open", target}, "", true);
}

}  // namespace

int LaunchApplicationPAC(const FS_Locator& program) {
  if (!FS_FileExists(program)) return kLaunchNotFound;
  FS_Locator folder;
  FS_ResolveFolder(kFolderProgram, folder);
  const int error = Spawn({program.PathString()}, folder.IsEmpty() ? std::string() : folder.PathString(), false);
  if (error == 0) return kLaunchStarted;
  return error == ENOMEM ? kLaunchOutOfMemory : kLaunchFailed;
}

void LaunchApplication(const FS_Locator& program) {
  switch (LaunchApplicationPAC(program)) {
    case kLaunchFailed: throw IPC_Exception("an I/O error occurred");
    case kLaunchOutOfMemory: throw IPC_OutOfMemoryX();
    case kLaunchNotFound: throw IPC_ApplicationNotFoundX();
    default: return;
  }
}

void OpenWithShell(const char* text) {
  if (text && *text) OpenWithDesktop(text);
}

void FS_OpenWithShell(const FS_Locator& file) { OpenWithDesktop(file.PathString()); }

bool FS_RevealInExplorer(const FS_Locator& file) {
  if (file.IsEmpty()) return false;
  FS_Locator folder(file);
  folder.RemoveLeaf();
  return !folder.IsEmpty() && Spawn({"xdg-open", folder.PathString(true)}, "", true) == 0;
}

}  // namespace Atlas
