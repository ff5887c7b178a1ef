#pragma once
// Reads the pixel images of a version-2 picture ('PICT' and 'TWPV'
// resources, PICT files after their 512-byte header): pixel maps and
// compressed images (opcode 0x8200 of the movie library's codecs 'raw ',
// 'rle ', 'jpeg' and 'png '); drawing commands are skipped.
#include <cstdint>
#include <span>

#include "base/fw_rect.h"
#include "base/movie/mov_decoded_image.h"

// The alpha of pixels drawn from a map without an alpha plane: opaque for
// resources shown on screen, clear where a scan of the alpha bytes decides
// whether the picture holds any (the QuickTime services).
enum class FWPictureAlpha { kOpaque, kClear };

// The image takes the picture frame.  A picture that is not version 2 gives
// no pixels and true; malformed data give no pixels and false.
bool FWReadPicture(std::span<const std::uint8_t> data, FWDecodedImage& out,
                   FWPictureAlpha missingAlpha = FWPictureAlpha::kOpaque);

// The picture frame of the header (size word, then top, left, bottom,
// right); false when the data are too short to hold one.
bool FWPictureFrame(std::span<const std::uint8_t> data, FWRect& frame);
