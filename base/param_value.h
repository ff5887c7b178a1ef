#pragma once
// Values handed to the animation channels arrive as a type code and a pointer
// to the raw value; these readers turn any of them into the real, 3-vector or
// colour a channel stores.
//
// Types: 1 and 4 real (double); 2 colour (ColorARGB bytes); 3 colour used as
// opaque; 5 32-bit integer; 6 16-bit integer; 8 boolean byte; 9 three reals.
// Unknown types, and a null value, give 0, the zero vector and opaque black.
#include <cstdint>

#include "base/color.h"
#include "base/math/vector3.h"

namespace Atlas {

// The (first) real, the red byte of a colour, the integer, or 1 / 0.
void ParamValueAsDouble(std::int32_t type, const void* value, double& result);
// The vector, or the scalar reading on all three axes.
void ParamValueAsVector(std::int32_t type, const void* value, Vector3& result);
// The colour (opaque for type 3); numbers as opaque greys rounded and limited
// to 0..255; booleans as white or black.
void ParamValueAsColor(std::int32_t type, const void* value, ColorARGB& result);

}  // namespace Atlas
