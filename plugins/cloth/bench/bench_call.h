#pragma once
// The benchmarks' one plug-in call: the body runs inside it, with host
// memory from malloc and the vertices and faces added counted.
#include <functional>

void RunInCall(std::function<void()> body);
