#pragma once
// Decoding of the picture and icon resources that become disk images:
// pictures ('PICT', 'TWPV'), icons ('icl8', 'ics8', 'icm8', 'icl4', 'ics4',
// 'icm4', 'ICN#', 'ics#', 'icm#'), colour icons ('cicn'), pixel patterns
// ('ppat') and the programs' own run-length images ('argb').
#include <cstdint>
#include <span>

#include "base/fourcc.h"
#include "base/movie/mov_decoded_image.h"

// Decodes resource bytes of a kind; never throws.  False (and no pixels)
// for malformed data; a kind without a decoder gives true and no pixels.
bool FWDecodeDiskImage(Atlas::FourCC kind, std::span<const std::uint8_t> data, FWDecodedImage& out);

// The 1-bit icon kind whose mask an 8- or 4-bit icon takes ('ICN#',
// 'ics#', 'icm#'), 0 for other kinds.
Atlas::FourCC FWIconFamilyMaskKind(Atlas::FourCC kind);
// Side of a square icon kind (32, 16 or 12), 0 for other kinds.
int FWIconSide(Atlas::FourCC kind);
// Applies the mask half of a 1-bit family icon of the same size to an icon:
// a set bit makes a pixel opaque, a clear one transparent.  Data too short
// to hold the mask leave the icon as it is.
void FWApplyIconFamilyMask(std::span<const std::uint8_t> oneBitIcon, FWDecodedImage& icon);

// The run-length image on its own ('argb'): width and height (32-bit,
// low 16 bits used), then packets until every pixel is filled.
bool FWDecodeRunLengthImage(std::span<const std::uint8_t> data, FWDecodedImage& out);
