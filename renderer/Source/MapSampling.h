#pragma once
// Sampling the frame's background image layers.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

struct BackgroundLayer;
struct MapBuffer;
struct SkyThreadRecord;
struct TextureMapRec;

// Samples the layer's map at the screen point and composites the sample
// onto the colour (coverage, red, green, blue).
LATER_STAGE void SampleBackgroundLayer(BackgroundLayer* layer, float colour[4], float x, float y,
                                       const float values[3], void* argument1, void* argument2);

// A stored pixel of the map's depth as alpha, red, green, blue, inverted as
// the map says; false for a depth without pixels (out unchanged).
bool DecodeStoredTexel(const MapBuffer* map, const void* pixel, float out[4]);
// The texel (x to the right, y upward, in map texels, the map's edge modes
// applied) of an ordinary map's image as alpha, red, green, blue, inverted as
// the map says; false, with alpha 0, where the map has none.  Each call
// reads its page under the page's own read lock.
bool GetMapAlphaColor(const MapBuffer* map, std::int64_t x, std::int64_t y, float out[4]);
// As GetMapAlphaColor, writing only red, green and blue (out[1..3]) with
// the colour inversion alone; nothing is written where there is no texel.
bool GetMapColor(const MapBuffer* map, std::int64_t x, std::int64_t y, float out[4]);
// The texel's alpha (a grey map's grey, 1 for depths without alpha) with
// the alpha inversion alone; 0 where there is no texel.
bool GetMapAlpha(const MapBuffer* map, std::int64_t x, std::int64_t y, float* out);
// Moves a position outside a cube face onto the neighbouring face and turns
// y into the face's stored row; false where no face holds it.
bool CheckMapPos(const MapBuffer* map, std::int64_t& x, std::int64_t& y, std::int32_t& face);
// The texel (x, y) of cube face 0 to 5, read across face edges, as alpha,
// red, green, blue with the inversions; nothing is written where there is
// no texel.
bool GetMapCubicColor(const MapBuffer* map, std::int64_t x, std::int64_t y, std::int32_t face, float out[4]);

// Samples the map at planar coordinates (u, v, in texels) through a
// footprint of the filter sizes, with the sampling state, into out (alpha,
// red, green, blue) as the sky takes a map, the colour times the scale.
void SampleMapAt(TextureMapRec* map, float out[4], float u, float v, float filterX, float filterY,
                             std::uint32_t* sampling, float scale);
// Looks the record's map up along the record's direction: the result in
// its look-up colour and, for blend mode 0, blended into its running colour
// by the map's colour flags.
void LookupReflectionMap(SkyThreadRecord* record);
