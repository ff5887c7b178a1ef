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

// The texels the two coordinates of p lie in (their floors), clamped as
// NearestTexels clamps: clamping first is the same, the bounds being whole.
// Without SSE4.1 a std::floor is a dozen instructions and a branch; here
// the truncation is floor for positive lanes and one too many for negative
// lanes with a fraction.  A lane of -0 gives +0, which no caller tells apart.
inline __m128d TexelFloors(__m128d p) {
  p = _mm_min_pd(_mm_max_pd(p, _mm_set1_pd(-kLastTexelIndex)), _mm_set1_pd(kLastTexelIndex));
  const __m128d t = _mm_cvtepi32_pd(_mm_cvttpd_epi32(p));
  return _mm_sub_pd(t, _mm_and_pd(_mm_cmpgt_pd(t, p), _mm_set1_pd(1.0)));
}

// The texels of the n x n points over the footprint from (x0, y0) of size
// (sw, sh), row by row, one per Next(); the seed advances twice and picks the
// jitter.  A point's x and y are jittered and rounded side by side, in the
// two lanes of one register.  A loop that takes the points itself keeps its
// sums in registers, where a visitor's captures would keep them in memory.
class JitteredGrid {
 public:
  JitteredGrid(std::uint32_t n, double x0, double y0, double sw, double sh, std::uint32_t* seed)
      : n_(n), x0_(x0), y_(y0), stepY_(sh / n), xy_(_mm_set_pd(y0, x0)), step_(_mm_set_pd(sh / n, sw / n)),
        columnStep_(_mm_set_pd(-0.0, sw / n)), jitter_(JitterTable()) {
    const std::uint32_t s1 = AdvanceSeed(seed ? *seed : 0), s2 = AdvanceSeed(s1);
    if (seed) *seed = s2;
    i_ = s1 >> 24, j_ = s2 >> 24;
  }
  std::uint32_t Points() const { return n_ * n_; }
  // The next point's texel (x, y).
  void Next(std::int64_t* x, std::int64_t* y) {
    const __m128i t = NearestTexels(_mm_add_pd(xy_, _mm_mul_pd(_mm_set_pd(jitter_[j_], jitter_[i_]), step_)));
    i_ = (i_ + 1) & 255, j_ = (j_ + 1) & 255;
    if (++column_ == n_) {
      column_ = 0, y_ += stepY_;
      xy_ = _mm_set_pd(y_, x0_);
    } else {
      xy_ = _mm_add_pd(xy_, columnStep_);  // y plus -0 is y, whatever its sign
    }
    *x = _mm_cvtsi128_si32(t), *y = _mm_cvtsi128_si32(_mm_shuffle_epi32(t, 1));
  }

 private:
  std::uint32_t n_, column_ = 0, i_, j_;
  double x0_, y_, stepY_;
  // The point's corner (x, y) before its jitter, the jitter's scale and
  // the step to the next column, x and y side by side.
  __m128d xy_, step_, columnStep_;
  const float* jitter_;
};

// Calls visit(x, y) with the texel of each of the grid's points.
template <class Visit>
void WalkJitteredGrid(std::uint32_t n, double x0, double y0, double sw, double sh, std::uint32_t* seed, Visit visit) {
  JitteredGrid grid(n, x0, y0, sw, sh, seed);
  for (std::uint32_t k = 0, points = grid.Points(); k < points; ++k) {
    std::int64_t x, y;
    grid.Next(&x, &y);
    visit(x, y);
  }
}
