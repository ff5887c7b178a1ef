#pragma once
// Running processes, read from /proc.
#include <cstdint>
#include <string>

// Called with each process's id and executable path (empty when it cannot be
// read); answering false stops the enumeration.
using FWProcessCallback = bool (*)(std::int32_t pid, const std::string& path, void* reference);

// True when the enumeration ran.
bool FWEnumProcesses(FWProcessCallback callback, void* reference);
// True when a running process's executable file name equals name, ignoring case.
bool FWIsProgramRunning(const std::string& fileName);
// True when a running process runs the executable at that path (as the
// system resolves it: links followed).
bool FWIsExecutableRunning(const std::string& path);
