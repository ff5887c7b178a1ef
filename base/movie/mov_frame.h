#pragma once
// A decoded picture of the movie library: 32-bit words 0xAARRGGBB, rows top
// to bottom, no padding.  Sizes read from files are checked against limits
// the caller gives before any pixel memory is made.
#include <cstdint>
#include <vector>

#include "base/env_exception.h"

namespace Atlas {

struct Mov_SizeLimits {
  std::int64_t maxSide = 32767;
  std::int64_t maxPixels = std::int64_t(1) << 28;
  bool Allows(std::int64_t width, std::int64_t height) const {
    return width >= 1 && height >= 1 && width <= maxSide && height <= maxSide && width * height <= maxPixels;
  }
};

struct Mov_Frame {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> pixels;

  // Zero pixels of the size.
  void Allocate(std::int32_t w, std::int32_t h) {
    width = w;
    height = h;
    pixels.assign(std::size_t(w) * std::size_t(h), 0u);
  }
  std::uint32_t* Row(std::int32_t y) { return pixels.data() + std::size_t(y) * std::size_t(width); }
  const std::uint32_t* Row(std::int32_t y) const { return pixels.data() + std::size_t(y) * std::size_t(width); }
};

// Malformed or unsupported movie or picture data, or a size beyond the
// limits.
class Mov_FormatX : public Env_ExceptionX {
 public:
  const char* what() const noexcept override { return "Mov_FormatX"; }
};

}  // namespace Atlas
