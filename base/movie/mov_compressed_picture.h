#pragma once
// Pictures that hold one compressed image: a version-2 picture with one
// opcode 0x8200 (a 68-byte header without matte or mask, an 86-byte image
// description, the codec's data), the layout other readers take for 'jpeg'.
// The movie library's picture reader draws them back.
#include <cstdint>
#include <span>
#include <vector>

#include "base/fw_rect.h"
#include "base/movie/mov_reader.h"

namespace Atlas {

// The first 40 bytes of a version-2 picture: the size word (0, for the
// writer to patch), the frame, the version opcodes and the extended
// version-2 header at 72 dpi.
std::vector<std::uint8_t> Mov_PictureHeader(const FWRect& frame);

// The picture's bytes (no 512-byte file header): the frame, the extended
// version-2 header, the compressed image at the frame's top left and the end
// opcode.
std::vector<std::uint8_t> Mov_CompressedPicture(const FWRect& frame, const Mov_SampleDescription& d,
                                                std::span<const std::uint8_t> data);

}  // namespace Atlas
