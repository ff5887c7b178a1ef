#pragma once
// The sizes of image the program handles.  Every engine and reader checks a
// size read from a file here before it makes a pixel, row or frame buffer of
// that size.
#include <cstdint>
#include <memory>

#include "base/fw_rect.h"
#include "framework/draw/image_buffer.h"

namespace VideoImage {

// What an FWRect holds.
inline constexpr std::int64_t kVid_MaxImageSide = 32767;
inline constexpr std::int64_t kVid_MaxFramePixels = std::int64_t(1) << 28;

// Width and height from 1 to kVid_MaxImageSide, at most kVid_MaxFramePixels
// pixels.
bool Vid_ImageSizeAllowed(std::int64_t width, std::int64_t height);
// Raises Vid_ParsingX for a size Vid_ImageSizeAllowed refuses.
void Vid_CheckImageSize(std::int64_t width, std::int64_t height);
void Vid_CheckImageSize(const FWRect& bounds);

// A 32-bit image of the rectangle with every pixel 0.  Raises Vid_ParsingX
// for a refused size; null when memory runs out.
std::unique_ptr<ImageBuffer> Vid_NewImage(const FWRect& rect);

}  // namespace VideoImage
