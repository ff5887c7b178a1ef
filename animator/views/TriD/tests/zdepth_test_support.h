#pragma once
// A z-buffer engine on a 32-bit off-screen image, and cameras in which one
// world unit is one pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "animator/views/TriD/trid_port.h"
#include "animator/views/TriD/trid_zdepth.h"
#include "framework/draw/image_buffer.h"

namespace trid_test {

using namespace Engine3D;

// Looking down -z from z = 10; orthographic with one unit a pixel, so world
// (x, y) lands on pixel (x + width / 2, height / 2 - y).
inline TriD_CameraRecord PixelCamera(int width, int height) {
  TriD_CameraRecord c;
  c.position = {0, 0, 10};
  c.direction = {0, 0, -1};
  c.up = {0, 1, 0};
  c.perspective = 0;
  c.SetFrustum(-width / 2.0f, width / 2.0f, -height / 2.0f, height / 2.0f, 0.1f, 100.0f);
  return c;
}

struct ZEngine {
  ZEngine(int width = 160, int height = 120, int left = 0, int top = 0)
      : image(FWRect(left, top, left + width, top + height), 32), port(&image), engine(&port) {
    engine.SetClearColor({0, 0, 0, 1});
    engine.SetCamera(PixelCamera(width, height));
    engine.SetShadingMode(0);
  }
  // Starts a frame in which drawing is white unlit.
  void Begin() {
    engine.BeginSceneClear();
    engine.SetColor({1, 1, 1, 1});
  }
  void End() { engine.EndScene(); }
  std::uint32_t At(int x, int y) const { return image.Row32(y)[x] & 0x00FFFFFFu; }
  bool Lit(int x, int y) const { return At(x, y) != 0; }
  int CountLit() const {
    int n = 0;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) n += Lit(x, y);
    return n;
  }
  ImageBuffer image;
  TriD_OffscreenPort port;
  TriD_ZDepth engine;
};

// The two pictures are the same in every pixel's colour.
inline ::testing::AssertionResult SamePicture(const ZEngine& a, const ZEngine& b) {
  for (int y = 0; y < a.image.Height(); ++y)
    for (int x = 0; x < a.image.Width(); ++x)
      if (a.At(x, y) != b.At(x, y))
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): " << std::hex << a.At(x, y)
                                             << " against " << b.At(x, y);
  return ::testing::AssertionSuccess();
}

}  // namespace trid_test
