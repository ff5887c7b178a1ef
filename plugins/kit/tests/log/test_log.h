#pragma once
// The log of the test plug-ins: one line per entry, to the file named by
// PROBE_LOG (standard output when unset).
#include <string>

void ProbeLog(const std::string& line);
