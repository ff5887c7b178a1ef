#pragma once
// Pixels decoded from a picture or icon resource, before they become an
// off-screen image: a rectangle and its 32-bit pixels as 0xAARRGGBB words,
// rows top to bottom.  No pixels (an empty vector) is a valid result: it is
// what an unreadable or unsupported resource gives.
#include <cstdint>
#include <vector>

#include "base/fw_rect.h"

struct FWDecodedImage {
  // Larger images are refused: resource data is outside input, and no
  // picture or icon of the programs comes near this.
  static constexpr int kMaxSide = 8192;
  static constexpr std::int64_t kMaxPixels = std::int64_t(1) << 24;

  FWRect rect;
  std::vector<std::uint32_t> pixels;

  int Width() const { return rect.Width(); }
  int Height() const { return rect.Height(); }
  bool HasPixels() const { return !pixels.empty(); }
  // Whether a rectangle is neither empty nor oversized.
  static bool Fits(const FWRect& r);
  // Sets the rectangle and zero-filled pixels; false (and no pixels) for a
  // rectangle that does not fit.
  bool Allocate(const FWRect& r);
  void Clear() { pixels.clear(); }
  std::uint32_t& At(int x, int y) { return pixels[std::size_t(y) * std::size_t(Width()) + std::size_t(x)]; }
  std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(Width()) + std::size_t(x)]; }
};

constexpr std::uint32_t FWPackARGB(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
}
