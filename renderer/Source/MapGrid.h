#pragma once
// The jittered n x n grid of point samples that large footprints and clip
// maps take, shared so that every sampler walks the same points.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include <emmintrin.h>

#include "renderer/Source/JitterTable.h"

// Texel indices stay inside what the readers take.
constexpr double kLastTexelIndex = 2147483646;

inline std::uint32_t AdvanceSeed(std::uint32_t s) { return s * 1103515245u + 12345u; }

// The texels of the two coordinates of p: rounded, halves away from zero.
// Clamped before the truncating conversion, which is the same as
// truncating first (the bounds are whole) and fits 32 bits.
inline __m128i NearestTexels(__m128d p) {
  p = _mm_add_pd(p, _mm_or_pd(_mm_and_pd(p, _mm_set1_pd(-0.0)), _mm_set1_pd(0.5)));
  return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(p, _mm_set1_pd(-kLastTexelIndex)), _mm_set1_pd(kLastTexelIndex)));
}

// The texel of a coordinate.
inline std::int64_t NearestTexel(double c) { return _mm_cvtsi128_si32(NearestTexels(_mm_set_sd(c))); }

// Calls visit(x, y) with the texel of each of the n x n points over the
// footprint from (x0, y0) of size (sw, sh), row by row; the seed advances
// twice and picks the jitter.  A point's x and y are jittered and rounded
// side by side, in the two lanes of one register.
template <class Visit>
void WalkJitteredGrid(std::uint32_t n, double x0, double y0, double sw, double sh, std::uint32_t* seed, Visit visit) {
  const std::uint32_t s1 = AdvanceSeed(seed ? *seed : 0), s2 = AdvanceSeed(s1);
  if (seed) *seed = s2;
  std::uint32_t i = s1 >> 24, j = s2 >> 24;
  const float* J = JitterTable();
  const double stepX = sw / n, stepY = sh / n;
  const __m128d step = _mm_set_pd(stepY, stepX);
  double y = y0;
  for (std::uint32_t r = 0; r < n; ++r, y += stepY) {
    double x = x0;
    for (std::uint32_t c = 0; c < n; ++c, x += stepX) {
      const __m128i t = NearestTexels(_mm_add_pd(_mm_set_pd(y, x), _mm_mul_pd(_mm_set_pd(J[j], J[i]), step)));
      i = (i + 1) & 255, j = (j + 1) & 255;
      visit(std::int64_t(_mm_cvtsi128_si32(t)), std::int64_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(t, 1))));
    }
  }
}
