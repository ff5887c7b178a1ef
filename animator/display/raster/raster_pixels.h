#pragma once
// Pixel-level helpers of the rasteriser: pixel indices from coordinates, the
// depth test and the three pixel writers.  Colour pixels are four bytes in
// memory order blue, green, red, alpha.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "animator/display/raster/raster_context.h"

namespace zraster {

// Window coordinates are kept this far outside the clip rectangle at most, so
// that pixel indices stay well inside 32 bits and edges keep their meaning.
constexpr double kCoordinateBand = 4194304.0;

// floor(v) as truncation, of v - 0.999999999 for negative v; values beyond
// the 32-bit range (and NaN) are held at its edges.
inline std::int32_t PixelFloor(double v) {
  constexpr double kLimit = 2147483000.0;
  if (!(v > -kLimit)) return -2147483000;
  if (v >= kLimit) return 2147483000;
  return v >= 0.0 ? std::int32_t(v) : std::int32_t(v - 0.999999999);
}

// A double as a float without leaving the float range (infinities stay).
inline float ToFloat(double v) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (v > kMax && v != std::numeric_limits<double>::infinity()) return std::numeric_limits<float>::max();
  if (v < -kMax && v != -std::numeric_limits<double>::infinity()) return -std::numeric_limits<float>::max();
  return float(v);
}

// trunc(c * 255.5) of c held to 0..1 (NaN as 0): 1.0 gives 255, 0.5 127.
inline std::uint8_t ToByte(float c) {
  c = c > 0.0f ? (c < 1.0f ? c : 1.0f) : 0.0f;
  return std::uint8_t(c * 255.5f);
}

// The pixel word of a replace write: blue, green, red and alpha 255 in
// memory order.
inline std::uint32_t PackedPixel(float red, float green, float blue) {
  return std::uint32_t(ToByte(blue)) | std::uint32_t(ToByte(green)) << 8 | std::uint32_t(ToByte(red)) << 16 |
         0xFF000000u;
}

inline bool DepthTestInline(std::int32_t function, float stored, float incoming) {
  switch (function) {
    case 0:
      return false;
    case 1:
      return true;
    case 2:
      return stored == incoming;
    case 3:
      return stored != incoming;
    case 4:
      return stored < incoming;
    case 5:
      return stored <= incoming;
    case 7:
      return stored >= incoming;
    default:
      return stored > incoming;
  }
}

inline std::uint8_t AddByte(float c, std::uint8_t stored) {
  const float v = c + kZByteToFloat[stored];
  return v > 1.0f ? 255 : ToByte(v);
}

inline std::uint8_t MixByte(float c, float alpha, std::uint8_t stored) {
  return ToByte(kZByteToFloat[stored] * (1.0f - alpha) + c * alpha);
}

[[gnu::always_inline]] inline void WritePixelInline(std::int32_t mode, std::uint8_t* p, float alpha, float red,
                                                    float green, float blue) {
  if (mode == 1) {
    p[0] = AddByte(blue, p[0]), p[1] = AddByte(green, p[1]), p[2] = AddByte(red, p[2]);
  } else if (mode == 2) {
    p[0] = MixByte(blue, alpha, p[0]), p[1] = MixByte(green, alpha, p[1]), p[2] = MixByte(red, alpha, p[2]);
  } else {
    p[0] = ToByte(blue), p[1] = ToByte(green), p[2] = ToByte(red);
  }
  p[3] = 255;
}

[[gnu::always_inline]] inline void WritePixelBytesInline(std::int32_t mode, std::uint8_t* p, std::uint8_t alpha,
                                                         std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  if (mode == 1) {
    p[0] = AddByte(kZByteToFloat[blue], p[0]), p[1] = AddByte(kZByteToFloat[green], p[1]),
    p[2] = AddByte(kZByteToFloat[red], p[2]), p[3] = 255;
  } else if (mode == 2) {
    const int keep = 255 - alpha;
    p[0] = std::uint8_t((blue * alpha + p[0] * keep) / 255), p[1] = std::uint8_t((green * alpha + p[1] * keep) / 255),
    p[2] = std::uint8_t((red * alpha + p[2] * keep) / 255), p[3] = 255;
  } else {
    p[0] = blue, p[1] = green, p[2] = red, p[3] = alpha;
  }
}

// The pixel (x, y) of the window in each buffer.
inline float* DepthAt(const TriD_ZRaster& c, std::int32_t x, std::int32_t y) {
  return reinterpret_cast<float*>(reinterpret_cast<std::uint8_t*>(c.depth.get()) +
                                  std::ptrdiff_t(y - c.buffer.top) * c.depthStride) +
         (x - c.buffer.left);
}
inline std::uint8_t* ColourAt(const TriD_ZRaster& c, std::int32_t x, std::int32_t y) {
  return c.colour + std::ptrdiff_t(y - c.buffer.top) * c.colourStride + std::ptrdiff_t(x - c.buffer.left) * 4;
}

}  // namespace zraster
