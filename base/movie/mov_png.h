#pragma once
// PNG through libpng: any PNG decoded into a frame (palette, grey, alpha,
// 1 to 16 bits, interlaced; 16-bit samples rounded to 8 bits, no gamma
// applied), and frames encoded as 8-bit RGB or RGBA.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/movie/mov_frame.h"

namespace Atlas {

// Raises Mov_FormatX for data libpng refuses (bad CRCs, broken zlib data, a
// cut file) and for a size the limits refuse.
void Mov_DecodePng(const std::uint8_t* data, std::size_t size, const Mov_SizeLimits& limits, Mov_Frame& out);

// Raises Mov_FormatX when libpng fails.
std::vector<std::uint8_t> Mov_EncodePng(const Mov_Frame& frame, bool alpha);

}  // namespace Atlas
