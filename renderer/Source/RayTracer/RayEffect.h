#pragma once
// A sample's share of the frame's three effect buffers, for camera samples
// and ray hits alike.
#include <cstdint>

#include "renderer/Source/ShadeContext.h"

struct RayRecord;

// Adds the four values (luminance, red, green, blue) times each entry's
// weight into the cell of every effect buffer whose weight is above 0 (byte
// sums clamp at 255); an empty cell also takes the entry's two plane words,
// a filled one only with `planes`.  True when anything was written.
bool WriteEffectSample(std::int32_t row, std::int32_t column, const float values[4],
                       const ShaderVarsRec::EfxContribution efx[3], bool planes);

// A ray hit's share; nothing when its luminance is below 0.003.  Any write
// marks the frame's effect output as written.
void AddRayEffect(RayRecord* ray);
