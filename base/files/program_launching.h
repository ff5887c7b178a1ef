#pragma once
// Starting another program of the suite and handing documents and folders to
// the desktop (xdg-open).  Programs and helpers are started with posix_spawn
// and an argument vector, never through a shell; they are not waited for.
#include "base/files/fs_locator.h"
#include "base/fw_exception.h"

namespace Atlas {

class IPC_Exception : public FWException {
 public:
  explicit IPC_Exception(const char* message) : FWException(message) {}
};

class IPC_OutOfMemoryX : public IPC_Exception {
 public:
  IPC_OutOfMemoryX() : IPC_Exception("there was not enough memory") {}
};

class IPC_ApplicationNotFoundX : public IPC_Exception {
 public:
  IPC_ApplicationNotFoundX() : IPC_Exception("the application was not found") {}
};

enum LaunchResult : int {
  kLaunchStarted = 0,
  kLaunchFailed = 1,
  kLaunchOutOfMemory = 2,
  kLaunchNotFound = 3,
};

// Starts the program with no arguments and the caller's environment, in the
// running program's own folder (named folder -2); a LaunchResult.
int LaunchApplicationPAC(const FS_Locator& program);
// The same, raising IPC_Exception ("an I/O error occurred"),
// IPC_OutOfMemoryX or IPC_ApplicationNotFoundX.
void LaunchApplication(const FS_Locator& program);

// Asks the desktop to open a document path or a web address; the result is ignored.
void OpenWithShell(const char* text);
void FS_OpenWithShell(const FS_Locator& file);
// Opens the folder that holds the file in the file manager; true when the
// request could be handed over.
bool FS_RevealInExplorer(const FS_Locator& file);

}  // namespace Atlas
