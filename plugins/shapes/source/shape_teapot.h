#pragma once
// The Newell teapot's patches and control points.
#include <cstdint>

inline constexpr int kTeapotPatchCount = 32;
inline constexpr int kTeapotPointCount = 306;
extern const std::int16_t kTeapotPatches[kTeapotPatchCount][16];
extern const float kTeapotPoints[kTeapotPointCount + 1][3];
