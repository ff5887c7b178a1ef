#pragma once
// Sampling the frame's background image layers.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

struct BackgroundLayer;
struct SkyThreadRecord;
struct TextureMapRec;

// Samples the layer's map at the screen point and composites the sample
// onto the colour (coverage, red, green, blue).
LATER_STAGE void SampleBackgroundLayer(BackgroundLayer* layer, float colour[4], float x, float y,
                                       const float values[3], void* argument1, void* argument2);

// Samples the map at planar coordinates (u, v) with the filter sizes, the
// sampling state and the scale into out (alpha, red, green, blue).
LATER_STAGE void SampleMapAt(TextureMapRec* map, float out[4], float u, float v, float filterX, float filterY,
                             std::uint32_t* sampling, float scale);
// Looks the record's map up along the record's direction: the result in
// its look-up colour and, for blend mode 0, blended into its running colour
// by the map's colour flags.
LATER_STAGE void LookupReflectionMap(SkyThreadRecord* record);
