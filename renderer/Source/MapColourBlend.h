#pragma once
// Blending a map's or a sky shader's result into a colour.
#include <cstdint>

// The result (alpha, red, green, blue) over the colour (alpha, red, green,
// blue, in place) by its alpha; with the grey flag 0x1000 the result's
// luminance stands for its channels.  Nothing for an alpha of 0 or less.
void BlendMapColour(float colour[4], const float result[4], std::uint32_t flags);
