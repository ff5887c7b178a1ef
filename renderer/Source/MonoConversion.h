#pragma once
// One-bit frames: each pixel of a band becomes opaque black or opaque white,
// by a constant level, an ordered dither or an error carry, with points and
// lines in the ink shade and optional outlines between objects.
#include <cstdint>

struct LRect;

struct MonoSettings {
  std::int32_t mode;            // bits 0-1 the level source, bit 2 outlines
  std::int32_t backgroundGrey;  // 0-255; 128 or more draws in black ink
};

// Colour rows hold 4-byte words and facet rows 8-byte facet slots for the
// band's sample rows and columns; all but the last row and column become
// black or white words in the colour rows.  `carry` is the error carry,
// kept from band to band.
void ConvertMonoRows(unsigned char** colourRows, unsigned char** facetRows, const LRect& band,
                     const MonoSettings& settings, std::uint32_t* carry);
