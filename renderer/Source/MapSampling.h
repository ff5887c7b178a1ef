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

// Samples the map at planar coordinates (u, v) with the filter sizes, the
// sampling state and the scale into out (alpha, red, green, blue): the
// nearest texel of the map's edge modes, its colour times the scale; alpha 0
// where the map has no texel.
void SampleMapAt(TextureMapRec* map, float out[4], float u, float v, float filterX, float filterY,
                             std::uint32_t* sampling, float scale);
// Looks the record's map up along the record's direction: the result in
// its look-up colour and, for blend mode 0, blended into its running colour
// by the map's colour flags.
LATER_STAGE void LookupReflectionMap(SkyThreadRecord* record);
