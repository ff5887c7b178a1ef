#pragma once
// The probe's log (the test plug-ins' log) and its host-API scenarios.
#include <string>
#include <vector>

#include "plugins/kit/tests/log/test_log.h"

// The host-API scenario of a script line "api <selector> <scenario> ...".
void ProbeApi(const std::vector<std::string>& line);
