// Footprint filters over a map's texels.
#include "renderer/Source/MapFilters.h"

#include <algorithm>
#include <cmath>

#include "renderer/Source/HDRI/HDRMapValues.h"
#include "renderer/Source/JitterTable.h"
#include "renderer/Source/MapSampling.h"
#include "renderer/Source/TextureMap.h"

namespace {

constexpr std::uint32_t kAlphaMapMode = 1u << 13;
// A long, thin footprint has a small area but may touch any number of
// texels: past this many it takes the point grid too.
constexpr double kMaxBoxTexels = 65536;
constexpr double kLastIndex = 2147483646;
// The grid's side: a map record's sample count may be anything up to 65535,
// which would make one look-up billions of reads.
constexpr std::uint32_t kMaxGridSide = 64;

// What a filter gathered.  Sums are over the texels read, each by its
// weight; `total` counts missing texels too (with the preset value) for the
// filters that keep a preset.
struct Gathered {
  enum Kind { kNone, kSingle, kBox, kGrid } kind = kNone;
  double sum[4] = {0, 0, 0, 0};
  double weight = 0;    // box: the weight of the texels read; grid: their count
  double divisor = 1;   // box: the area the weights are shares of
  double pointShare = 0;  // grid: the share of the footprint one point stands for
  bool singleRead = false;
  float single[4] = {0, 0, 0, 0};
};

std::uint32_t Advance(std::uint32_t s) { return s * 1103515245u + 12345u; }

// Round halves away from zero, clamped into the texel range the readers take.
std::int64_t Nearest(double c) {
  const double r = c < 0 ? c - 0.5 : c + 0.5;
  return static_cast<std::int64_t>(std::clamp(std::trunc(r), -kLastIndex, kLastIndex));
}

// Gathers the footprint's texels through read(x, y, value) -> bool; a
// texel that read() does not find adds `preset` when one is given.
template <class Read>
Gathered Gather(const MapBuffer* map, float u, float v, float sw, float sh, std::uint32_t* seed, const float* preset,
                Read read) {
  Gathered g;
  if (!std::isfinite(u) || !std::isfinite(v) || !std::isfinite(sw) || !std::isfinite(sh)) return g;
  sw = std::fabs(sw), sh = std::fabs(sh);
  auto add = [&](std::int64_t x, std::int64_t y, double w) {
    float t[4] = {0, 0, 0, 0};
    if (preset) std::copy(preset, preset + 4, t);
    const bool found = read(x, y, t);
    if (!found && !preset) return;
    for (int k = 0; k < 4; ++k) g.sum[k] += w * t[k];
    if (found) g.weight += w;
  };
  const double x0 = double(u) - sw / 2.0, x1 = x0 + sw, y0 = double(v) - sh / 2.0, y1 = y0 + sh;
  const double c0 = std::clamp(std::floor(x0), -kLastIndex, kLastIndex), c1 = std::clamp(std::floor(x1), -kLastIndex, kLastIndex);
  const double r0 = std::clamp(std::floor(y0), -kLastIndex, kLastIndex), r1 = std::clamp(std::floor(y1), -kLastIndex, kLastIndex);
  const double touched = (c1 - c0 + 1) * (r1 - r0 + 1);
  const std::uint32_t n = std::min(map->blurSamples, kMaxGridSide);
  if (n > 0 && (double(sw) * sh > map->blurReach || touched > kMaxBoxTexels)) {
    g.kind = Gathered::kGrid;
    g.pointShare = n == map->blurSamples ? map->blurScale2 : 1.0 / (double(n) * n);
    std::uint32_t s1 = Advance(seed ? *seed : 0), s2 = Advance(s1);
    if (seed) *seed = s2;
    std::uint32_t i = s1 >> 24, j = s2 >> 24;
    const float* J = JitterTable();
    const double stepX = double(sw) / n, stepY = double(sh) / n;
    double y = y0;
    for (std::uint32_t r = 0; r < n; ++r, y += stepY) {
      double x = x0;
      for (std::uint32_t c = 0; c < n; ++c, x += stepX) {
        const std::int64_t px = Nearest(x + J[i] * stepX), py = Nearest(y + J[j] * stepY);
        i = (i + 1) & 255, j = (j + 1) & 255;
        add(px, py, 1);
      }
    }
    return g;
  }
  if (c0 == c1 && r0 == r1) {
    g.kind = Gathered::kSingle;
    if (preset) std::copy(preset, preset + 4, g.single);
    g.singleRead = read(std::int64_t(c0), std::int64_t(r0), g.single);
    return g;
  }
  g.kind = Gathered::kBox;
  auto weightOf = [](double c, double first, double last, double lo, double hi) {
    if (first == last) return 1.0;
    if (c == first) return 1 - (lo - first);
    if (c == last) return hi - last;
    return 1.0;
  };
  g.divisor = c0 == c1 ? sh : r0 == r1 ? sw : double(sw) * sh;
  for (double r = r0; r <= r1; ++r) {
    const double wr = weightOf(r, r0, r1, y0, y1);
    for (double c = c0; c <= c1; ++c) add(std::int64_t(c), std::int64_t(r), wr * weightOf(c, c0, c1, x0, x1));
  }
  return g;
}

// The gathered texels' mean (by their weight or count), and the covered
// share of the footprint; false when nothing was covered.
bool Mean(const Gathered& g, const MapBuffer* map, float mean[4], float* share) {
  if (!(g.weight > 0)) return false;
  for (int k = 0; k < 4; ++k) mean[k] = float(g.sum[k] / g.weight);
  *share = g.kind == Gathered::kGrid ? float(g.weight * g.pointShare) : float(g.weight / g.divisor);
  return true;
}

// Colours from an HDR map take its options' curve; single texels are returned
// as read.
void FinishHDR(const MapBuffer* map, float out[4]) {
  if (map->hdri) ModulateHDRI(map->hdri, &out[1], &out[2], &out[3], 1.0f);
}

}  // namespace

void SampleMapColor(const MapBuffer* map, float out[4], float weight, float u, float v, float sw, float sh,
                    std::uint32_t* seed) {
  const Gathered g = Gather(map, u, v, sw, sh, seed, nullptr,
                            [map](std::int64_t x, std::int64_t y, float t[4]) { return GetMapColor(map, x, y, t); });
  if (g.kind == Gathered::kSingle) {
    if (g.singleRead) std::copy(g.single + 1, g.single + 4, out + 1);
    out[0] = g.singleRead ? weight : 0;
    return;
  }
  float mean[4], share;
  if (!Mean(g, map, mean, &share)) {
    std::fill(out, out + 4, 0.0f);
    return;
  }
  std::copy(mean + 1, mean + 4, out + 1);
  out[0] = weight * share;
  FinishHDR(map, out);
}

void SampleMapAlphaColor(const MapBuffer* map, float out[4], float* weight, float u, float v, float sw, float sh,
                         std::uint32_t* seed) {
  const Gathered g = Gather(map, u, v, sw, sh, seed, nullptr, [map](std::int64_t x, std::int64_t y, float t[4]) {
    return GetMapAlphaColor(map, x, y, t);
  });
  if (g.kind == Gathered::kSingle) {
    std::copy(g.single, g.single + 4, out);
    if (!g.singleRead) *weight = 0;
    return;
  }
  float mean[4], share;
  if (!Mean(g, map, mean, &share)) {
    *weight = 0;
    return;
  }
  std::copy(mean, mean + 4, out);
  *weight *= share;
  FinishHDR(map, out);
}

void SampleMapAlpha(const MapBuffer* map, float* out, float* weight, float u, float v, float sw, float sh,
                    std::uint32_t* seed) {
  const Gathered g = Gather(map, u, v, sw, sh, seed, nullptr,
                            [map](std::int64_t x, std::int64_t y, float t[4]) { return GetMapAlpha(map, x, y, t); });
  if (g.kind == Gathered::kSingle) {
    *out = g.single[0];
    if (!g.singleRead) *weight = 0;
    return;
  }
  float mean[4], share;
  if (!Mean(g, map, mean, &share)) {
    *weight = 0;
    return;
  }
  *out = mean[0];
  *weight *= share;
}

void CalcMapCubicColor(const MapBuffer* map, std::int32_t face, float out[4], float u, float v, float sw, float sh,
                       std::uint32_t* seed) {
  float preset[4];
  std::copy(out, out + 4, preset);
  const Gathered g = Gather(map, u, v, sw, sh, seed, preset, [map, face](std::int64_t x, std::int64_t y, float t[4]) {
    return GetMapCubicColor(map, x, y, face, t);
  });
  switch (g.kind) {
    case Gathered::kNone: return;
    case Gathered::kSingle: std::copy(g.single, g.single + 4, out); break;
    case Gathered::kBox:
      for (int k = 0; k < 4; ++k) out[k] = float(g.sum[k] / g.divisor);
      break;
    case Gathered::kGrid:
      if (!(g.weight > 0)) return;
      for (int k = 0; k < 4; ++k) out[k] = float(g.sum[k] * g.pointShare);
      break;
  }
  if (map->noAlpha) out[0] = 1;
  if (g.kind != Gathered::kSingle) FinishHDR(map, out);
}

void CalcMapSkyColorAlpha(const TextureMapRec* map, float out[4], float u, float v, float sw, float sh,
                          std::uint32_t* seed) {
  const MapBuffer* b = &map->buffer;
  if (b->noAlpha) {
    SampleMapColor(b, out, 1, u, v, sw, sh, seed);
  } else if (map->shaderMode & kAlphaMapMode) {
    float weight = out[0];
    SampleMapAlpha(b, &out[3], &weight, u, v, sw, sh, seed);
    out[0] = weight;
    out[1] = out[2] = out[3];
  } else {
    float weight = 1;
    SampleMapAlphaColor(b, out, &weight, u, v, sw, sh, seed);
    out[0] *= weight;
  }
}
