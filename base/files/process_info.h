#pragma once
// Looking at processes through /proc: this program's file and folder,
// whether a process still runs (and from which executable), finding one by
// its executable, and ending one.  Executables are compared with the given
// path with its symbolic links resolved, exactly.  Nothing here raises: a
// failure is false or 0.
#include <cstdint>
#include <string>

std::int32_t GetCurrentProcessID();
// The full path of this program's executable; false when unknown.
bool GetAppFullName(std::string* path);
// The folder of this program's executable, ending in '/'; false when unknown.
bool GetAppPath(std::string* folder);
// True when the process exists and is not a zombie, and, when a path is
// given, runs from exactly that executable file.
bool CheckProcessRunning(std::int32_t id, const char* path);
// The id of a running process whose executable is that file; 0 when none.
std::int32_t FindRunningAppByName(const char* path);
// Ends the process at once (SIGKILL); false when there is no such process
// or it may not be signalled.
bool TerminateProcess(std::int32_t id);
