#pragma once
// Three-component float vectors of the lighting and the engine.
#include <cmath>

namespace zraster {

inline void Copy3(float out[3], const float a[3]) { out[0] = a[0], out[1] = a[1], out[2] = a[2]; }
inline void Difference3(float out[3], const float a[3], const float b[3]) {
  out[0] = a[0] - b[0], out[1] = a[1] - b[1], out[2] = a[2] - b[2];
}
inline void Scale3(float out[3], const float a[3], float s) { out[0] = a[0] * s, out[1] = a[1] * s, out[2] = a[2] * s; }
inline float Dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline void Cross3(float out[3], const float a[3], const float b[3]) {
  const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  out[0] = x, out[1] = y, out[2] = z;
}
inline float Length3(const float a[3]) { return std::sqrt(Dot3(a, a)); }
inline bool IsZero3(const float a[3]) { return a[0] == 0.0f && a[1] == 0.0f && a[2] == 0.0f; }
// Divides by the length; false (and the vector unchanged) for a zero,
// infinite or not-a-number vector.
inline bool Normalise3(float a[3]) {
  const float length = Length3(a);
  if (length > 1e-18f && length < 1e18f) {
    Scale3(a, a, 1.0f / length);
    return true;
  }
  // Squares of a very long or very short vector overflow or vanish in
  // floats: measured in its largest component instead.
  if (!std::isfinite(a[0]) || !std::isfinite(a[1]) || !std::isfinite(a[2])) return false;
  const float largest = std::fmax(std::fabs(a[0]), std::fmax(std::fabs(a[1]), std::fabs(a[2])));
  if (!(largest > 0.0f)) return false;
  // Divided, as 1 / largest overflows for the smallest floats.
  const float scaled[3] = {a[0] / largest, a[1] / largest, a[2] / largest};
  Scale3(a, scaled, 1.0f / Length3(scaled));
  return true;
}
inline void Negate3(float a[3]) { a[0] = -a[0], a[1] = -a[1], a[2] = -a[2]; }

}  // namespace zraster
