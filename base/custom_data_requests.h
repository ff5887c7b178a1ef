#pragma once
// The host API's gradient and graph requests: shaders create, load,
// evaluate, edit and serialise GradientData and GraphData records through
// them.  Results: 0 done; -1 the handle is not valid (for 100: not null);
// -2 an unknown request; -3 index out of range (graph: also a failed serial
// read or write); -4 the buffer given where it must be null or missing where
// it is needed (gradient: also a failed serial read or write); -5 no memory.
#include <cstdint>

extern "C" {
std::int32_t TW_GradientDataRequest(void* data, std::int32_t request, std::int32_t index, void* buffer);
std::int32_t TW_GraphDataRequest(void* data, std::int32_t request, std::int32_t index, void* buffer);
}
