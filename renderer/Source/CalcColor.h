#pragma once
// The lit shading of a facet's samples: the per-facet set-up of the steppers
// and flags, and the shading of one block into the context's packed
// outColour and outTransmission.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

struct ShadeContext;

LATER_STAGE void InitUV(ShadeContext* ctx);
// Shades the block whose origin is (blockX, blockY) for the subpixel (x, y).
LATER_STAGE void CalcColor(ShadeContext* ctx, std::int32_t x, std::int32_t y, std::int32_t blockX,
                           std::int32_t blockY);
