#pragma once
// The jittered n x n grid of point samples that large footprints and clip
// maps take, shared so that every sampler walks the same points.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "renderer/Source/JitterTable.h"

// Texel indices stay inside what the readers take.
constexpr double kLastTexelIndex = 2147483646;

inline std::uint32_t AdvanceSeed(std::uint32_t s) { return s * 1103515245u + 12345u; }

// The texel of a coordinate: rounded, halves away from zero.  Clamped
// before the truncating conversion, which is the same as truncating first
// (the bounds are whole) and needs no rounding call.
inline std::int64_t NearestTexel(double c) {
  const double r = c + std::copysign(0.5, c);
  return static_cast<std::int64_t>(std::min(std::max(r, -kLastTexelIndex), kLastTexelIndex));
}

// Calls visit(x, y) with the texel of each of the n x n points over the
// footprint from (x0, y0) of size (sw, sh), row by row; the seed advances
// twice and picks the jitter.
template <class Visit>
void WalkJitteredGrid(std::uint32_t n, double x0, double y0, double sw, double sh, std::uint32_t* seed, Visit visit) {
  const std::uint32_t s1 = AdvanceSeed(seed ? *seed : 0), s2 = AdvanceSeed(s1);
  if (seed) *seed = s2;
  std::uint32_t i = s1 >> 24, j = s2 >> 24;
  const float* J = JitterTable();
  const double stepX = sw / n, stepY = sh / n;
  double y = y0;
  for (std::uint32_t r = 0; r < n; ++r, y += stepY) {
    double x = x0;
    for (std::uint32_t c = 0; c < n; ++c, x += stepX) {
      const std::int64_t px = NearestTexel(x + J[i] * stepX), py = NearestTexel(y + J[j] * stepY);
      i = (i + 1) & 255, j = (j + 1) & 255;
      visit(px, py);
    }
  }
}
