#pragma once
// The lit shading of a facet's samples: the per-facet set-up of the steppers
// and flags, and the shading of one block into the context's packed
// outColour and outTransmission.
#include <cstdint>

struct ShadeContext;

// Prepares the context for its facet: the group's attribute copy, whether
// the facet is lit, the steppers and the per-facet flags.
void InitUV(ShadeContext* ctx);
// Shades the block whose origin is (blockX, blockY) for the subpixel (x, y).
void CalcColor(ShadeContext* ctx, std::int32_t x, std::int32_t y, std::int32_t blockX, std::int32_t blockY);
