#pragma once
// A rasteriser on a colour image with a guard border, and primitives in
// window space: the context starts orthographic with scale 1 and centre 0,
// so eye x and y are window x and y and eye z is the depth.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

#include "animator/display/raster/raster_internal.h"

namespace raster_test {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr std::uint8_t kGuard = 0x5A;

struct Rgba {
  int r, g, b, a;
  bool operator==(const Rgba&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// Packs a colour as the engine does: alpha, red, green, blue from the lowest
// byte up.
constexpr std::uint32_t Packed(int r, int g, int b, int a = 255) {
  return std::uint32_t(a) | std::uint32_t(r) << 8 | std::uint32_t(g) << 16 | std::uint32_t(b) << 24;
}

class Frame {
 public:
  explicit Frame(int width, int height, int guard = 4)
      : width_(width),
        height_(height),
        guard_(guard),
        stride_((width + 2 * guard) * 4),
        pixels_(std::size_t(stride_) * std::size_t(height + 2 * guard), kGuard) {
    IntRect port;
    port.Set(0, 0, width, height);
    context = ZRasterCreate(port, Origin(), stride_);
    Clear();
  }
  ~Frame() { ZRasterDestroy(context); }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  // Depth +infinity, colour black, row locks free (as the engine clears).
  void Clear(std::uint32_t packed = Packed(0, 0, 0)) {
    ZRasterClearDepthAndColour(context, kInfinity, packed);
    ZRasterResetRowLocks(context);
  }

  std::uint8_t* Origin() { return pixels_.data() + std::ptrdiff_t(guard_) * stride_ + guard_ * 4; }
  const std::uint8_t* Origin() const { return pixels_.data() + std::ptrdiff_t(guard_) * stride_ + guard_ * 4; }
  int Stride() const { return stride_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The pixel at column x, row y of the image (the port's own coordinates).
  Rgba At(int x, int y) const {
    const std::uint8_t* p = Origin() + std::ptrdiff_t(y) * stride_ + x * 4;
    return {p[2], p[1], p[0], p[3]};
  }
  float DepthAt(int x, int y) const {
    return *zraster::DepthAt(*context, x + context->buffer.left, y + context->buffer.top);
  }

  // Pixels whose red byte is not 0.
  int CountLit() const {
    int n = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) n += At(x, y).r != 0;
    return n;
  }

  // Every byte of the image outside the rectangle (image coordinates) and
  // of the guard border still holds its fill value.
  ::testing::AssertionResult UntouchedOutside(const IntRect& inside, std::uint8_t fill) const {
    for (int y = -guard_; y < height_ + guard_; ++y)
      for (int x = -guard_; x < width_ + guard_; ++x) {
        const bool in = x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
        const bool image = x >= 0 && x < width_ && y >= 0 && y < height_;
        if (in) continue;
        const std::uint8_t expected = image ? fill : kGuard;
        const std::uint8_t* p = Origin() + std::ptrdiff_t(y) * stride_ + x * 4;
        for (int i = 0; i < 4; ++i)
          if (p[i] != expected)
            return ::testing::AssertionFailure() << "byte " << i << " of (" << x << ", " << y << ") is " << int(p[i]);
      }
    return ::testing::AssertionSuccess();
  }

  TriD_ZRaster* context = nullptr;

 private:
  int width_, height_, guard_, stride_;
  std::vector<std::uint8_t> pixels_;
};

// A primitive of 1 to 5 vertices at eye positions (x, y, z), in a colour.
inline TriD_ZPolygon Polygon(std::initializer_list<std::array<float, 3>> eye,
                             std::array<float, 4> colour = {1.0f, 1.0f, 1.0f, 1.0f}) {
  TriD_ZPolygon p;
  std::memset(&p, 0, sizeof p);
  std::memcpy(p.colour, colour.data(), sizeof p.colour);
  for (const auto& e : eye) {
    TriD_ZVertex& v = p.vertices[p.vertexCount++];
    std::memcpy(v.eye, e.data(), sizeof v.eye);
    std::memcpy(v.rgba, colour.data(), sizeof v.rgba);
  }
  return p;
}

inline bool Draw(Frame& f, TriD_ZPolygon p) { return ZRasterDrawPolygon(f.context, &p); }

// A light of the given kind flags, white at intensity 1, range 1e30.
inline TriD_ZLight Light(std::uint32_t flags, std::array<float, 3> position, std::array<float, 3> target = {}) {
  TriD_ZLight l{};
  l.flags = flags;
  l.colour = Atlas::ColorARGB{255, 255, 255, 255};
  l.intensity = 1.0f;
  std::memcpy(l.position, position.data(), sizeof l.position);
  std::memcpy(l.target, target.data(), sizeof l.target);
  l.range = 1e30f;
  l.coneExponent = 1.0f;
  return l;
}

}  // namespace raster_test
