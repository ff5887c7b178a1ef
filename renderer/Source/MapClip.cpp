// Clip maps over a footprint and at a point.
#include "renderer/Source/MapClip.h"

#include <algorithm>
#include <cmath>

#include "renderer/Source/MapGrid.h"
#include "renderer/Source/MapPositions.h"
#include "renderer/Source/MapSampling.h"
#include "renderer/Source/MapShading.h"
#include "renderer/Source/TextureMap.h"

namespace {

// Either bit in shaderMode makes CalcClipShadow test alpha; with both clear it tests luminance.
constexpr std::uint32_t kAlphaValue = (1u << 13) | (1u << 14);
constexpr std::uint32_t kMaxGridSide = 64;

std::int64_t Floor(double c) {
  // The clamp comes before the cast because converting an out-of-range double to an integer is
  // undefined. NaN would pass through the clamp, so callers check for finite coordinates first.
  return static_cast<std::int64_t>(std::clamp(std::floor(c), -kLastTexelIndex, kLastTexelIndex));
}

// The clip value of a texel: alpha, or the colour's luminance.
bool Value(const MapBuffer* map, bool alpha, std::int64_t x, std::int64_t y, PageSet* set, float* out) {
  if (alpha) return GetMapAlpha(map, x, y, out, set);
  float c[4];
  if (!GetMapColor(map, x, y, c, set)) return false;
  *out = 0.299f * c[1] + 0.587f * c[2] + 0.114f * c[3];
  return true;
}

// The bilinear value of the cell at (x, y), missing texels counting as
// `missing`; false when none of the four exists.
bool Bilinear(const MapBuffer* map, bool alpha, double x, double y, float missing, PageSet* set, float* out) {
  const std::int64_t i = Floor(x), j = Floor(y);
  float a[4];
  bool any = false;
  // Bit 0 of k steps the column and bit 1 the row. The slot is set again after a failed read, so
  // nothing that read left there enters the blend.
  for (int k = 0; k < 4; ++k) {
    a[k] = missing;
    if (Value(map, alpha, i + (k & 1), j + (k >> 1), set, &a[k])) any = true;
    else a[k] = missing;
  }
  if (!any) return false;
  const float fx = float(x - std::floor(x)), fy = float(y - std::floor(y));
  // At x = 2.25, y = 5.5 with a = {0, 1, 1, 1}, t is 0.25, b is 1 and the result 0.625.
  const float t = a[0] + (a[1] - a[0]) * fx, b = a[2] + (a[3] - a[2]) * fx;
  *out = t + (b - t) * fy;
  return true;
}

void Clip(const MapBuffer* map, bool alpha, float threshold, float* kept, float u, float v, float sw, float sh,
          std::uint32_t* seed, PageSet* outer) {
  // Returning here leaves *kept as it came and the seed unadvanced.
  if (!std::isfinite(u) || !std::isfinite(v) || !std::isfinite(sw) || !std::isfinite(sh)) return;
  const std::uint32_t n = std::min(map->blurSamples, kMaxGridSide);
  if (n == 0) return;
  const double step = 1.0 / n, sx = std::fabs(sw) * step, sy = std::fabs(sh) * step;
  const double x0 = double(u) - std::fabs(sw) / 2, y0 = double(v) - std::fabs(sh) / 2;
  const float k = *kept;
  const OperationPages held(outer);
  PageSet* pages = held.Set();
  double sum = 0;
  bool inside = false;
  auto add = [&](bool onMap, float value) {
    // With an incoming share of 1 the map's surroundings count as kept, with 0 as cut away.
    if (!onMap) {
      sum += k;
      return;
    }
    inside = true;
    if (value >= threshold) sum += 1;
  };
  // Interpolation is used only while a side of the footprint is under 2 texels; larger footprints
  // read whole texels at jittered points.
  if (!map->interpolate || (sw >= 2 && sh >= 2)) {
    WalkJitteredGrid(n, x0, y0, std::fabs(sw), std::fabs(sh), seed, [&](std::int64_t x, std::int64_t y) {
      float value = 0;
      const bool on = Value(map, alpha, x, y, pages, &value);
      add(on, value);
    });
  } else {
    // This grid is regular and leaves the seed alone. For u = 10, sw = 1 and n = 4 the columns sit
    // at 9.5, 9.75, 10 and 10.25.
    for (std::uint32_t r = 0; r < n; ++r)
      for (std::uint32_t c = 0; c < n; ++c) {
        float value = 0;
        // At the map's border a missing texel blends in as 0 for alpha, but as the incoming share
        // for luminance.
        const bool on = Bilinear(map, alpha, x0 + c * sx, y0 + r * sy, alpha ? 0 : k, pages, &value);
        add(on, value);
      }
  }
  if (inside) *kept = float(sum * map->blurScale2);
}

}  // namespace

void CalcMapClip(const MapBuffer* map, float threshold, float* kept, float u, float v, float sw, float sh,
                 std::uint32_t* seed, PageSet* pages) {
  Clip(map, true, threshold, kept, u, v, sw, sh, seed, pages);
}

void CalcMapClipColor(const MapBuffer* map, float threshold, float* kept, float u, float v, float sw, float sh,
                      std::uint32_t* seed, PageSet* pages) {
  Clip(map, false, threshold, kept, u, v, sw, sh, seed, pages);
}

bool CalcClipShadow(const TextureMapRec* map, std::uint32_t thread) {
  const MapThreadState& st = map->threadStates[thread];
  float u = st.u, v = st.v, w = st.w;
  // With this flag set, the state's u and v are used as they stand; otherwise TexturePos rewrites
  // them by the sample's own axis code or the map's projection.
  if (!(st.flags & kMapTwoTangents)) {
    const std::int32_t code = (map->flags & kMapAxisPerSample) ? std::int32_t(st.scratch0) : std::int32_t(map->projection);
    TexturePos(map, code, &u, &v, &w);
  }
  if (!std::isfinite(u) || !std::isfinite(v)) return true;
  const bool alpha = (map->shaderMode & kAlphaValue) != 0;
  HeldPages pages;
  float value = 0;
  // Unlike the footprint clip, missing texels blend in as 0 for luminance too.
  if (!map->buffer.interpolate) {
    if (!Value(&map->buffer, alpha, NearestTexel(u), NearestTexel(v), &pages, &value)) return true;
  } else if (!Bilinear(&map->buffer, alpha, u, v, 0, &pages, &value)) {
    return true;
  }
  return value >= map->clipThreshold;
}
