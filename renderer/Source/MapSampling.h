#pragma once
// Sampling the frame's background image layers.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

struct BackgroundLayer;

// Samples the layer's map at the screen point and composites the sample
// onto the colour (coverage, red, green, blue).
LATER_STAGE void SampleBackgroundLayer(BackgroundLayer* layer, float colour[4], float x, float y,
                                       const float values[3], void* argument1, void* argument2);
