#pragma once
// The probe's log: one line per entry, to the file named by PROBE_LOG
// (standard output when unset).
#include <string>
#include <vector>

void ProbeLog(const std::string& line);
// The host-API scenario of a script line "api <selector> <scenario> ...".
void ProbeApi(const std::vector<std::string>& line);
