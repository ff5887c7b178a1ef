#pragma once
// The framework's colour record and the standard colour table.
#include <cstdint>

// Blue, green, red, alpha bytes in this memory order: read as a little-endian
// word it is 0xAARRGGBB, the layout of a 32-bit image pixel.  Alpha 255 is
// opaque; a default colour is all zero.
struct FWColor {
  std::uint8_t blue = 0;
  std::uint8_t green = 0;
  std::uint8_t red = 0;
  std::uint8_t alpha = 0;

  static constexpr FWColor RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    FWColor c;
    c.red = r, c.green = g, c.blue = b, c.alpha = a;
    return c;
  }
  static constexpr FWColor FromWord(std::uint32_t argb) {
    return RGB(std::uint8_t(argb >> 16), std::uint8_t(argb >> 8), std::uint8_t(argb), std::uint8_t(argb >> 24));
  }
  constexpr std::uint32_t Word() const {
    return (std::uint32_t(alpha) << 24) | (std::uint32_t(red) << 16) | (std::uint32_t(green) << 8) | blue;
  }
  // The same colour with another alpha.
  constexpr FWColor WithAlpha(std::uint8_t a) const { return RGB(red, green, blue, a); }
  // Red, green and blue within `tolerance` of another colour's.
  bool IsNear(const FWColor& other, int tolerance) const;
  bool operator==(const FWColor&) const = default;
};

inline constexpr FWColor kFWBlack = FWColor::RGB(0, 0, 0);
inline constexpr FWColor kFWWhite = FWColor::RGB(255, 255, 255);

// The 28 standard colours of the interface (0 is every context's background,
// 1 and 2 the light and dark edges of frames, 10 dimmed text).  All zero
// until FWInitStandardColors, which the application calls at start.
FWColor FWGetStandardColor(int index);
void FWInitStandardColors();
