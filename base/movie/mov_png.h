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

// Whether the PNG's samples are 16 bits (its header says so).
bool Mov_PngIsDeep(const std::uint8_t* data, std::size_t size);
// Any PNG as 16-bit words alpha, red, green, blue, big-endian, 8 bytes a
// pixel, rows top to bottom ('b64a'); 8-bit samples widen as v x 257, no
// gamma applied.  Raises as Mov_DecodePng does.
void Mov_DecodePngDeep(const std::uint8_t* data, std::size_t size, const Mov_SizeLimits& limits,
                       std::int32_t* width, std::int32_t* height, std::vector<std::uint8_t>& out);

}  // namespace Atlas
