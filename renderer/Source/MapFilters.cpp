// Footprint filters over a map's texels.
#include "renderer/Source/MapFilters.h"

#include <algorithm>
#include <cmath>

#include "renderer/Source/HDRI/HDRMapValues.h"
#include "renderer/Source/MapGrid.h"
#include "renderer/Source/MapSampling.h"
#include "renderer/Source/MapTexelReader.h"
#include "renderer/Source/TextureMap.h"

namespace {

constexpr std::uint32_t kAlphaMapMode = 1u << 13;
constexpr std::uint32_t kMaskColourMode = 1u << 14;
// A long, thin footprint has a small area but may touch any number of
// texels: past this many it takes the point grid too.
constexpr double kMaxBoxTexels = 65536;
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

// How a filter weighs what it reads.
struct Weighing {
  const float* preset = nullptr;  // a texel read() does not find adds this
  bool byAlpha = false;           // colours and weight by the texel's alpha too
};

// The weighted sums of the texels read so far.  Kept in a local of the
// gathering loop and added to by a call, not by a lambda that captures
// them: captured, they stay in memory and every read stores and reloads
// them.
struct Sums {
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0, weight = 0;
  void Into(Gathered& g) const {
    g.sum[0] = s0, g.sum[1] = s1, g.sum[2] = s2, g.sum[3] = s3;
    g.weight = weight;
  }
};

// Reads texel (x, y) through read(texels, x, y, value) -> bool and adds it
// by the weight w; texels is the reader or its Held reads.
template <class Texels, class Read>
[[gnu::always_inline]] inline void AddTexel(Sums& sums, Texels& texels, Read& read, Weighing how,
                                            std::int64_t x, std::int64_t y, double w) {
  const float* preset = how.preset;
  float t[4] = {0, 0, 0, 0};
  if (preset) std::copy(preset, preset + 4, t);
  const bool found = read(texels, x, y, t);
  if (!found) {
    if (!preset) return;
    std::copy(preset, preset + 4, t);  // a reader may have cleared its alpha
  }
  if (found && how.byAlpha) w *= t[0];
  sums.s0 += w * t[0], sums.s1 += w * t[1], sums.s2 += w * t[2], sums.s3 += w * t[3];
  if (found) sums.weight += w;
}

// A box footprint's texels and the shares of its edge columns and rows;
// the texels between take 1.
struct BoxSpan {
  std::int64_t first, last, bottom, top;
  double firstShare, lastShare, bottomShare, topShare;
};

// Adds the box's texels after its first, (first, bottom), row by row.
template <class Texels, class Read>
[[gnu::always_inline]] inline void AddBoxAfterFirst(Sums& sums, Texels& texels, Read& read, Weighing how,
                                                    const BoxSpan& b) {
  for (std::int64_t r = b.bottom; r <= b.top; ++r) {
    const double wr = r == b.bottom ? b.bottomShare : r == b.top ? b.topShare : 1.0;
    for (std::int64_t c = r == b.bottom ? b.first + 1 : b.first; c <= b.last; ++c)
      AddTexel(sums, texels, read, how, c, r, wr * (c == b.first ? b.firstShare : c == b.last ? b.lastShare : 1.0));
  }
}

// The jittered n x n grid of points over the footprint from (x0, y0) of
// size (sw, sh), read through read(texels, x, y, value) -> bool.
template <class Read>
Gathered GatherGrid(const MapBuffer* map, MapTexelReader& texels, Read& read, Weighing how, std::uint32_t n,
                    double x0, double y0, float sw, float sh, std::uint32_t* seed) {
  Gathered g;
  g.kind = Gathered::kGrid;
  // The points round to texels from x0's to (x0 + sw)'s.
  texels.ExpectWindow(NearestTexel(x0), NearestTexel(x0 + sw), NearestTexel(y0), NearestTexel(y0 + sh));
  g.pointShare = n == map->blurSamples ? map->blurScale2 : 1.0 / (double(n) * n);
  // The sums stay in a local while texels are read (g is the caller's, so
  // every read would store and reload them) and go into g at the end.
  Sums sums;
  JitteredGrid grid(n, x0, y0, sw, sh, seed);
  MapTexelReader::Held held{texels};
  const std::uint32_t points = grid.Points();
  for (std::uint32_t k = 0; k < points;) {
    std::int64_t px, py;
    grid.Next(&px, &py);
    AddTexel(sums, texels, read, how, px, py, 1);
    // The points after it on pages the set holds read with no call.
    for (++k; k < points; ++k) {
      JitteredGrid next = grid;
      next.Next(&px, &py);
      if (!texels.HoldsWindowTexel(px, py)) break;
      grid = next;
      AddTexel(sums, held, read, how, px, py, 1);
    }
  }
  sums.Into(g);
  return g;
}

// Gathers the footprint's texels through read(texels, x, y, value) -> bool
// from the reader, whose set holds their pages for the whole operation.
template <class Read>
Gathered GatherWith(MapTexelReader& texels, const MapBuffer* map, float u, float v, float sw, float sh,
                    std::uint32_t* seed, Weighing how, Read read) {
  Gathered g;
  if (!std::isfinite(u) || !std::isfinite(v) || !std::isfinite(sw) || !std::isfinite(sh)) return g;
  sw = std::fabs(sw), sh = std::fabs(sh);
  const float* preset = how.preset;
  const double x0 = double(u) - sw / 2.0, x1 = x0 + sw, y0 = double(v) - sh / 2.0, y1 = y0 + sh;
  const std::uint32_t n = std::min(map->blurSamples, kMaxGridSide);
  // A footprint past the blur reach takes the grid before its texel span is
  // found: the span's floors cost as much as a few of the grid's points.
  if (n > 0 && double(sw) * sh > map->blurReach) return GatherGrid(map, texels, read, how, n, x0, y0, sw, sh, seed);
  // The four floors in two registers: this runs for every footprint.
  const __m128d columns = TexelFloors(_mm_set_pd(x1, x0)), rows = TexelFloors(_mm_set_pd(y1, y0));
  const double c0 = _mm_cvtsd_f64(columns), c1 = _mm_cvtsd_f64(_mm_unpackhi_pd(columns, columns));
  const double r0 = _mm_cvtsd_f64(rows), r1 = _mm_cvtsd_f64(_mm_unpackhi_pd(rows, rows));
  const double touched = (c1 - c0 + 1) * (r1 - r0 + 1);
  if (n > 0 && touched > kMaxBoxTexels) return GatherGrid(map, texels, read, how, n, x0, y0, sw, sh, seed);
  if (c0 == c1 && r0 == r1) {
    g.kind = Gathered::kSingle;
    if (preset) std::copy(preset, preset + 4, g.single);
    g.singleRead = read(texels, std::int64_t(c0), std::int64_t(r0), g.single);
    if (!g.singleRead && preset) std::copy(preset, preset + 4, g.single);
    return g;
  }
  g.kind = Gathered::kBox;
  g.divisor = c0 == c1 ? sh : r0 == r1 ? sw : double(sw) * sh;
  // The shares of the first and last column and row, once: the texels
  // between take 1, as do all of a side one texel long.
  const std::int64_t first = std::int64_t(c0), last = std::int64_t(c1);
  const std::int64_t bottom = std::int64_t(r0), top = std::int64_t(r1);
  const double firstShare = c0 == c1 ? 1.0 : 1 - (x0 - c0), lastShare = c0 == c1 ? 1.0 : x1 - c1;
  const double bottomShare = r0 == r1 ? 1.0 : 1 - (y0 - r0), topShare = r0 == r1 ? 1.0 : y1 - r1;
  texels.ExpectWindow(first, last, bottom, top);
  const BoxSpan box{first, last, bottom, top, firstShare, lastShare, bottomShare, topShare};
  Sums sums;
  // The first texel makes its page held; when the window's pages then all
  // are, the rest read with no call.
  AddTexel(sums, texels, read, how, first, bottom, bottomShare * firstShare);
  if (texels.HoldsWindow()) {
    MapTexelReader::Held held{texels};
    AddBoxAfterFirst(sums, held, read, how, box);
  } else {
    AddBoxAfterFirst(sums, texels, read, how, box);
  }
  sums.Into(g);
  return g;
}

// GatherWith through a reader of its own, on the caller's set (outer), else
// on one of its own.
template <class Read>
Gathered Gather(const MapBuffer* map, float u, float v, float sw, float sh, std::uint32_t* seed, Weighing how,
                Read read, PageSet* outer = nullptr) {
  const OperationPages pages(outer);
  MapTexelReader texels(map, pages.Set());
  return GatherWith(texels, map, u, v, sw, sh, seed, how, read);
}

// The share of the footprint the texels read cover (weight > 0).
float CoveredShare(const Gathered& g) {
  return g.kind == Gathered::kGrid ? float(g.weight * g.pointShare) : float(g.weight / g.divisor);
}

// The gathered texels' mean (by their weight or count), and the covered
// share of the footprint; false when nothing was covered.
bool Mean(const Gathered& g, float mean[4], float* share) {
  if (!(g.weight > 0)) return false;
  for (int k = 0; k < 4; ++k) mean[k] = float(g.sum[k] / g.weight);
  *share = CoveredShare(g);
  return true;
}

// Colours from an HDR map take its options' curve at the exposure; single
// texels are returned as read.
void FinishHDR(const MapBuffer* map, float out[4], float exposure) {
  if (map->hdri) ModulateHDRI(map->hdri, &out[1], &out[2], &out[3], exposure);
}

// The mean of a filter whose missing texels count with the preset output
// (cube maps, the background blend): the box's weighted sums over its area,
// the grid's over all its points; false leaves the output as it was.
bool PresetMean(const Gathered& g, const MapBuffer* map, float out[4], float exposure) {
  switch (g.kind) {
    case Gathered::kNone: return false;
    case Gathered::kSingle: std::copy(g.single, g.single + 4, out); return true;
    case Gathered::kBox:
      for (int k = 0; k < 4; ++k) out[k] = float(g.sum[k] / g.divisor);
      break;
    case Gathered::kGrid:
      if (!(g.weight > 0)) return false;
      for (int k = 0; k < 4; ++k) out[k] = float(g.sum[k] * g.pointShare);
      break;
  }
  FinishHDR(map, out, exposure);
  return true;
}

// The readers are inlined into the gathering loops, like the reader's own
// calls: a call per texel would take the texel through memory.
constexpr auto kReadColor = [](auto& texels, std::int64_t x, std::int64_t y,
                               float t[4]) __attribute__((always_inline)) {
  return texels.Color(x, y, t);
};
constexpr auto kReadAlphaColor = [](auto& texels, std::int64_t x, std::int64_t y,
                                    float t[4]) __attribute__((always_inline)) {
  return texels.AlphaColor(x, y, t);
};
constexpr auto kReadAlpha = [](auto& texels, std::int64_t x, std::int64_t y,
                               float t[4]) __attribute__((always_inline)) {
  return texels.Alpha(x, y, t);
};

// The alpha filter's result: the mean alpha, and the weight times the
// covered share.
void AlphaResult(const Gathered& g, float* out, float* weight) {
  if (g.kind == Gathered::kSingle) {
    *out = g.single[0];
    if (!g.singleRead) *weight = 0;
    return;
  }
  float mean[4], share;
  if (!Mean(g, mean, &share)) {
    *weight = 0;
    return;
  }
  *out = mean[0];
  *weight *= share;
}

}  // namespace

namespace {

// The colour filters' result: out[1..3] the mean colour, out[0] the weight
// times the covered share (by alpha for the masked colour).
void ColourResult(const Gathered& g, const MapBuffer* map, float out[4], float weight, float exposure, bool byAlpha) {
  if (g.kind == Gathered::kSingle) {
    if (g.singleRead) std::copy(g.single + 1, g.single + 4, out + 1);
    out[0] = g.singleRead ? (byAlpha ? g.single[0] : 1) * weight : 0;
    return;
  }
  float mean[4], share;
  if (!Mean(g, mean, &share)) {
    std::fill(out, out + 4, 0.0f);
    return;
  }
  std::copy(mean + 1, mean + 4, out + 1);
  out[0] = weight * share;
  FinishHDR(map, out, exposure);
}

}  // namespace

void SampleMapColor(const MapBuffer* map, float out[4], float weight, float u, float v, float sw, float sh,
                    std::uint32_t* seed, float exposure, PageSet* pages) {
  ColourResult(Gather(map, u, v, sw, sh, seed, {}, kReadColor, pages), map, out, weight, exposure, false);
}

void SampleMapMaskColor(const MapBuffer* map, float out[4], float weight, float u, float v, float sw, float sh,
                        std::uint32_t* seed, float exposure, PageSet* pages) {
  ColourResult(Gather(map, u, v, sw, sh, seed, {.byAlpha = true}, kReadAlphaColor, pages), map, out, weight,
               exposure, true);
}

void SampleMapAlphaColor(const MapBuffer* map, float out[4], float* weight, float u, float v, float sw, float sh,
                         std::uint32_t* seed, float exposure, PageSet* pages) {
  const Gathered g = Gather(map, u, v, sw, sh, seed, {}, kReadAlphaColor, pages);
  if (g.kind == Gathered::kSingle) {
    std::copy(g.single, g.single + 4, out);
    if (!g.singleRead) *weight = 0;
    return;
  }
  float mean[4], share;
  if (!Mean(g, mean, &share)) {
    *weight = 0;
    return;
  }
  std::copy(mean, mean + 4, out);
  *weight *= share;
  FinishHDR(map, out, exposure);
}

void SampleMapAlpha(const MapBuffer* map, float* out, float* weight, float u, float v, float sw, float sh,
                    std::uint32_t* seed, PageSet* pages) {
  AlphaResult(Gather(map, u, v, sw, sh, seed, {}, kReadAlpha, pages), out, weight);
}

void SampleMapValue(const MapBuffer* map, float* out, float weight, float u, float v, float sw, float sh,
                    std::uint32_t* seed) {
  if (map->repeatU != 0 && map->repeatV != 0) {
    *out = weight;
    return;
  }
  const LRect& use = map->useRect;
  const std::int64_t w = use.right - use.left, h = use.bottom - use.top;
  auto onMap = [map, w, h](auto&, std::int64_t x, std::int64_t y, float[4]) __attribute__((always_inline)) {
    return (map->repeatU != 0 || (x >= 0 && x < w)) && (map->repeatV != 0 || (y >= 0 && y < h));
  };
  const Gathered g = Gather(map, u, v, sw, sh, seed, {}, onMap);
  if (g.kind == Gathered::kSingle) {
    *out = g.singleRead ? weight : 0;
    return;
  }
  float mean[4], share;
  *out = Mean(g, mean, &share) ? weight * share : 0;
}

void CalcMapCubicColor(const MapBuffer* map, std::int32_t face, float out[4], float u, float v, float sw, float sh,
                       std::uint32_t* seed, float exposure) {
  float preset[4];
  std::copy(out, out + 4, preset);
  const Gathered g = Gather(map, u, v, sw, sh, seed, {.preset = preset},
                            [face](auto& texels, std::int64_t x, std::int64_t y,
                                   float t[4]) __attribute__((always_inline)) {
                              return texels.Cubic(x, y, face, t);
                            });
  float mean[4];
  if (!PresetMean(g, map, mean, exposure)) return;
  if (map->noAlpha) mean[0] = 1;
  std::copy(mean, mean + 4, out);
}

void SampleMapBackColor(const MapBuffer* map, float out[4], float u, float v, float sw, float sh, std::uint32_t* seed,
                        float exposure) {
  float preset[4];
  std::copy(out, out + 4, preset);
  const Gathered g = Gather(map, u, v, sw, sh, seed, {.preset = preset},
                            [map](auto& texels, std::int64_t x, std::int64_t y,
                                  float t[4]) __attribute__((always_inline)) {
                              if (!texels.AlphaColor(x, y, t)) return false;
                              BlendOntoBackground(map, t);
                              return true;
                            });
  PresetMean(g, map, out, exposure);
}

void CalcMapCompColor(const MapBuffer* map, float dest[4], float u, float v, float sw, float sh, float weight,
                      std::uint32_t* seed, float exposure) {
  float src[4] = {0, 0, 0, 0};
  if (map->noAlpha)
    SampleMapColor(map, src, weight, u, v, sw, sh, seed, exposure);
  else
    SampleMapMaskColor(map, src, weight, u, v, sw, sh, seed, exposure);
  const float as = src[0], ad = dest[0];
  if (as <= 0) return;
  if (as >= 1 || ad == 0) {
    std::copy(src, src + 4, dest);
    return;
  }
  const float t = as + ad;
  if (t > 1) {
    dest[0] = 1;
    for (int k = 1; k < 4; ++k) dest[k] = src[k] * as + dest[k] * (1 - as);
  } else {
    dest[0] = t;
    for (int k = 1; k < 4; ++k) dest[k] = (src[k] * as + dest[k] * ad) / t;
  }
}

void CalcMapSkyColorAlpha(const TextureMapRec* map, float out[4], float u, float v, float sw, float sh,
                          std::uint32_t* seed, float exposure) {
  const MapBuffer* b = &map->buffer;
  if (b->noAlpha) {
    SampleMapColor(b, out, 1, u, v, sw, sh, seed, exposure);
  } else if (map->shaderMode & kAlphaMapMode) {
    float weight = out[0];
    SampleMapAlpha(b, &out[3], &weight, u, v, sw, sh, seed);
    out[0] = weight;
    out[1] = out[2] = out[3];
  } else {
    float weight = 1;
    SampleMapAlphaColor(b, out, &weight, u, v, sw, sh, seed, exposure);
    out[0] *= weight;
  }
}

namespace {

// ColourResult's largest colour channel and out[0], for a map with no HDR
// curve: dividing by the positive weight keeps the sums' order, so the
// largest mean is the largest sum's, and one division serves.
[[gnu::always_inline]] inline void TopChannel(const Gathered& g, float weight, bool byAlpha, float* top,
                                              float* covered) {
  if (g.kind == Gathered::kSingle) {
    *top = g.singleRead ? std::max({g.single[1], g.single[2], g.single[3]}) : 0.0f;
    *covered = g.singleRead ? (byAlpha ? g.single[0] : 1) * weight : 0;
    return;
  }
  if (!(g.weight > 0)) {
    *top = *covered = 0;
    return;
  }
  *top = float(std::max({g.sum[1], g.sum[2], g.sum[3]}) / g.weight);
  *covered = weight * CoveredShare(g);
}

// How a map's heights read its texels, the same for every height.
enum class HeightSource { kAlpha, kColour, kMaskedColour, kCurvedColour, kCurvedMaskedColour };

HeightSource HeightSourceOf(const TextureMapRec* map) {
  if (map->shaderMode & kAlphaMapMode) return HeightSource::kAlpha;
  const bool byAlpha = (map->shaderMode & kMaskColourMode) != 0;
  // The curve may reorder the channels: the whole mean colour first.
  if (map->buffer.hdri) return byAlpha ? HeightSource::kCurvedMaskedColour : HeightSource::kCurvedColour;
  return byAlpha ? HeightSource::kMaskedColour : HeightSource::kColour;
}

// MapHeight through the reader of an operation that takes several heights.
template <HeightSource kSource>
float HeightWith(MapTexelReader& texels, const TextureMapRec* map, float u, float v, float sw, float sh,
                 float weight, std::uint32_t* seed) {
  const MapBuffer* b = &map->buffer;
  if constexpr (kSource == HeightSource::kAlpha) {
    float alpha = 0, w = weight;
    AlphaResult(GatherWith(texels, b, u, v, sw, sh, seed, {}, kReadAlpha), &alpha, &w);
    return (alpha - map->seaLevel) * w;
  }
  constexpr bool byAlpha = kSource == HeightSource::kMaskedColour || kSource == HeightSource::kCurvedMaskedColour;
  const Gathered g = byAlpha ? GatherWith(texels, b, u, v, sw, sh, seed, {.byAlpha = true}, kReadAlphaColor)
                             : GatherWith(texels, b, u, v, sw, sh, seed, {}, kReadColor);
  if constexpr (kSource == HeightSource::kCurvedColour || kSource == HeightSource::kCurvedMaskedColour) {
    float c[4] = {0, 0, 0, 0};
    ColourResult(g, b, c, weight, 1, byAlpha);
    return (std::max({c[1], c[2], c[3]}) - map->seaLevel) * c[0];
  }
  float top, covered;
  TopChannel(g, weight, byAlpha, &top, &covered);
  return (top - map->seaLevel) * covered;
}

template <HeightSource kSource>
void HeightsWith(MapTexelReader& texels, const TextureMapRec* map, const float centres[][2], int count, float sw,
                 float sh, float weight, std::uint32_t* seed, float heights[]) {
  for (int k = 0; k < count; ++k)
    heights[k] = HeightWith<kSource>(texels, map, centres[k][0], centres[k][1], sw, sh, weight, seed);
}

}  // namespace

void MapHeights(const TextureMapRec* map, const float centres[][2], int count, float sw, float sh, float weight,
                std::uint32_t* seed, float heights[], PageSet* pages) {
  const OperationPages held(pages);
  MapTexelReader texels(&map->buffer, held.Set());
  switch (HeightSourceOf(map)) {
    case HeightSource::kAlpha:
      return HeightsWith<HeightSource::kAlpha>(texels, map, centres, count, sw, sh, weight, seed, heights);
    case HeightSource::kColour:
      return HeightsWith<HeightSource::kColour>(texels, map, centres, count, sw, sh, weight, seed, heights);
    case HeightSource::kMaskedColour:
      return HeightsWith<HeightSource::kMaskedColour>(texels, map, centres, count, sw, sh, weight, seed, heights);
    case HeightSource::kCurvedColour:
      return HeightsWith<HeightSource::kCurvedColour>(texels, map, centres, count, sw, sh, weight, seed, heights);
    case HeightSource::kCurvedMaskedColour:
      return HeightsWith<HeightSource::kCurvedMaskedColour>(texels, map, centres, count, sw, sh, weight, seed,
                                                            heights);
  }
}

float MapHeight(const TextureMapRec* map, float u, float v, float sw, float sh, float weight, std::uint32_t* seed,
                PageSet* pages) {
  const float centre[1][2] = {{u, v}};
  float height;
  MapHeights(map, centre, 1, sw, sh, weight, seed, &height, pages);
  return height;
}

float BlendMapAlpha(const TextureMapRec* map, float u, float v, float sw, float sh, float weight, float from,
                    std::uint32_t* seed, PageSet* pages) {
  float alpha = 0, w = weight;
  SampleMapAlpha(&map->buffer, &alpha, &w, u, v, sw, sh, seed, pages);
  return BlendToward(from, alpha, w);
}

void CalcDisplacement(TextureMapRec* map, float* height, std::uint32_t thread, std::uint32_t* seed) {
  const MapThreadState& st = map->threadStates[thread];
  *height = MapHeight(map, st.u, st.v, st.sw, st.sh, st.weight, seed) * map->displacement;
}
