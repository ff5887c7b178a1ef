#pragma once
// A map seen through a footprint: (u, v) its centre and (sw, sh) its size in
// texels (u to the right, v upward).  Footprints up to the map's blur reach
// in area take an exact area-weighted box over the texels they touch, larger
// ones the map's jittered n x n grid of point samples (the seed advances
// twice).  Each call holds the pages it reads for its whole length, or
// holds them in the caller's set (pages) when an evaluator's operation
// spans several calls.  The exposure goes to the curve of an HDR map (1
// leaves it).
#include <cstdint>

struct MapBuffer;
struct PageSet;
struct TextureMapRec;

// out[1..3] the covered texels' mean colour, out[0] weight times the
// covered share of the footprint.
void SampleMapColor(const MapBuffer* map, float out[4], float weight, float u, float v, float sw, float sh,
                    std::uint32_t* seed, float exposure = 1, PageSet* pages = nullptr);
// out[1..3] the mean colour weighted by coverage and alpha, out[0] weight
// times the alpha-weighted covered share.
void SampleMapMaskColor(const MapBuffer* map, float out[4], float weight, float u, float v, float sw, float sh,
                        std::uint32_t* seed, float exposure = 1, PageSet* pages = nullptr);
// out[0..3] the covered texels' mean alpha and colour; the weight is
// multiplied by the covered share.
void SampleMapAlphaColor(const MapBuffer* map, float out[4], float* weight, float u, float v, float sw, float sh,
                         std::uint32_t* seed, float exposure = 1, PageSet* pages = nullptr);
// The covered texels' mean alpha; the weight is multiplied by the covered
// share.
void SampleMapAlpha(const MapBuffer* map, float* out, float* weight, float u, float v, float sw, float sh,
                    std::uint32_t* seed, PageSet* pages = nullptr);
// Weight times the share of the footprint that lies on the map (no texel is
// read; an axis that repeats, clamps or mirrors covers everything).
void SampleMapValue(const MapBuffer* map, float* out, float weight, float u, float v, float sw, float sh,
                    std::uint32_t* seed);
// The mean alpha and colour of a cube map around (u, v) on the face, read
// across face edges; texels that do not exist count with the colour the
// caller put in out.
void CalcMapCubicColor(const MapBuffer* map, std::int32_t face, float out[4], float u, float v, float sw, float sh,
                       std::uint32_t* seed, float exposure = 1);
// The mean colour with each texel first put over the map's background
// colour; texels that do not exist count with what the caller put in out.
void SampleMapBackColor(const MapBuffer* map, float out[4], float u, float v, float sw, float sh, std::uint32_t* seed,
                        float exposure = 1);
// The filtered map (its colour for an opaque map, else its alpha-weighted
// colour) composited over dest (alpha, red, green, blue).
void CalcMapCompColor(const MapBuffer* map, float dest[4], float u, float v, float sw, float sh, float weight,
                      std::uint32_t* seed, float exposure = 1);
// What the sky takes of a map: the colour of an opaque map with its covered
// share as alpha, an alpha map's alpha as grey (alpha times the covered
// share), else the filtered alpha and colour with alpha times the share.
void CalcMapSkyColorAlpha(const TextureMapRec* map, float out[4], float u, float v, float sw, float sh,
                          std::uint32_t* seed, float exposure = 1);
// The height of a map over a footprint: its value (alpha for an alpha map,
// else the largest colour channel) above its sea level, times the filter's
// output weight.
float MapHeight(const TextureMapRec* map, float u, float v, float sw, float sh, float weight, std::uint32_t* seed,
                PageSet* pages = nullptr);
// MapHeight at each of the centres with one footprint size, in order (the
// seed advancing as it would over single calls), as one operation: one
// reader whose page and window carry over from one height to the next.
void MapHeights(const TextureMapRec* map, const float centres[][2], int count, float sw, float sh, float weight,
                std::uint32_t* seed, float heights[], PageSet* pages = nullptr);
// x moved to the target by the weight: unchanged at 0 or less, replaced at
// 1 or more (how map values blend into what they change).
inline float BlendToward(float x, float target, float weight) {
  if (!(weight > 0)) return x;
  return weight >= 1 ? target : x + (target - x) * weight;
}
// The alpha over the footprint, blended from `from` by its covered weight.
float BlendMapAlpha(const TextureMapRec* map, float u, float v, float sw, float sh, float weight, float from,
                    std::uint32_t* seed, PageSet* pages = nullptr);
// The displacement height of a map at the thread's state (centre,
// footprint, weight): the sampled value above the map's sea level, times
// its displacement amount.
void CalcDisplacement(TextureMapRec* map, float* height, std::uint32_t thread, std::uint32_t* seed);
