#pragma once
// A map seen through a footprint: (u, v) its centre and (sw, sh) its size in
// texels (u to the right, v upward).  Footprints up to the map's blur reach
// in area take an exact area-weighted box over the texels they touch, larger
// ones the map's jittered n x n grid of point samples (the seed advances
// twice).
#include <cstdint>

struct MapBuffer;
struct TextureMapRec;

// out[1..3] the covered texels' mean colour, out[0] weight times the
// covered share of the footprint.
void SampleMapColor(const MapBuffer* map, float out[4], float weight, float u, float v, float sw, float sh,
                    std::uint32_t* seed);
// out[0..3] the covered texels' mean alpha and colour; the weight is
// multiplied by the covered share.
void SampleMapAlphaColor(const MapBuffer* map, float out[4], float* weight, float u, float v, float sw, float sh,
                         std::uint32_t* seed);
// The covered texels' mean alpha; the weight is multiplied by the covered
// share.
void SampleMapAlpha(const MapBuffer* map, float* out, float* weight, float u, float v, float sw, float sh,
                    std::uint32_t* seed);
// The mean alpha and colour of a cube map around (u, v) on the face, read
// across face edges; texels that do not exist count with the colour the
// caller put in out.
void CalcMapCubicColor(const MapBuffer* map, std::int32_t face, float out[4], float u, float v, float sw, float sh,
                       std::uint32_t* seed);
// What the sky takes of a map: the colour of an opaque map with its covered
// share as alpha, an alpha map's alpha as grey (alpha times the covered
// share), else the filtered alpha and colour with alpha times the share.
void CalcMapSkyColorAlpha(const TextureMapRec* map, float out[4], float u, float v, float sw, float sh,
                          std::uint32_t* seed);
