#pragma once
// The program's four-byte colours (colour pickers, swatches, the field chart,
// parameter values): packing, scaling, hue and HSV conversions.  Values are
// stored in four bytes most significant first with StoreBE32 (byte_order.h).
#include <cstdint>

namespace Atlas {

// A 5-bit channel widened to 8 bits by repeating its top bits (31 gives 255).
constexpr std::uint8_t Widen5(std::uint32_t c) { return std::uint8_t((c << 3) | (c >> 2)); }
// A 16-bit pixel x1r5g5b5 as the opaque word 0xFFRRGGBB.
constexpr std::uint32_t ARGBFrom555(std::uint32_t v) {
  return 0xFF000000u | std::uint32_t(Widen5((v >> 10) & 31)) << 16 | std::uint32_t(Widen5((v >> 5) & 31)) << 8 |
         Widen5(v & 31);
}

// Alpha, red, green, blue, each 0..255; opaque white by default.
struct ColorARGB {
  std::uint8_t alpha = 255;
  std::uint8_t red = 255;
  std::uint8_t green = 255;
  std::uint8_t blue = 255;
};

// The same four bytes holding alpha, hue (0..255 for 0..360 degrees),
// saturation and value (0..255 for 0..1).
struct ColorHSV {
  std::uint8_t alpha = 255;
  std::uint8_t hue = 0;
  std::uint8_t saturation = 0;
  std::uint8_t value = 255;
};

// Each component limited to 0..255.
void PackARGB(ColorARGB& destination, std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t alpha);
// Factor <= 0: black; below 1: red, green and blue multiplied and truncated;
// 1 or more: unchanged.  Alpha never changes.
void ScaleColor(ColorARGB& color, double factor);
// Hue in degrees, 0..360; 0 for greys.
double ColorHue(const ColorARGB& color);
void HSVToColor(const ColorHSV& hsv, ColorARGB& destination);
// The opaque, fully saturated, full-value colour of a hue in degrees
// (clamped to 0..360).
void HueToColor(ColorARGB& destination, double hue);

}  // namespace Atlas
