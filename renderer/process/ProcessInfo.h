#pragma once
// Looking at processes through /proc: this program's folder, whether a
// process still runs (and from which executable), and finding one by its
// executable.
#include <cstdint>
#include <string>

std::int32_t GetCurrentProcessID();
// The folder of this program's executable, ending in '/'; false when unknown.
bool GetAppPath(std::string* folder);
// True when the process exists and is not a zombie, and, when a path is
// given, runs from exactly that executable file.
bool CheckProcessRunning(std::int32_t id, const char* path);
// The id of a running process whose executable is that file; 0 when none.
std::int32_t FindRunningAppByName(const char* path);
