// Frames drawn into buffer worlds of every pixel format, clipped to the
// buffer.
#include <gtest/gtest.h>

#include <vector>

#include "base/movie/mov_buffer_world.h"
#include "base/movie/mov_jpeg.h"

namespace {

using namespace Atlas;

TEST(MovieBufferWorld, EachFormatHoldsTheWidenedSamplesBigEndian) {
  Mov_Frame f;
  f.Allocate(3, 2);
  for (auto& p : f.pixels) p = 0x80FF4020;
  const std::uint8_t g = Mov_Grey(0x80FF4020);
  struct Case {
    std::uint32_t format;
    std::vector<std::uint8_t> pixel;
  };
  const Case cases[] = {
      {kMov_ARGB32, {0x80, 0xFF, 0x40, 0x20}},
      {MakeFourCC("????"), {0x80, 0xFF, 0x40, 0x20}},  // unknown formats draw as 32
      {kMov_Grey16, {g, g}},
      {kMov_GreyAlpha32, {0x80, 0x80, g, g}},
      {kMov_RGB48, {0xFF, 0xFF, 0x40, 0x40, 0x20, 0x20}},
      {kMov_ARGB64, {0x80, 0x80, 0xFF, 0xFF, 0x40, 0x40, 0x20, 0x20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::int32_t bytes = Mov_FormatPixelBytes(c.format);
    ASSERT_EQ(std::size_t(bytes), c.pixel.size());
    // Two pixels of a three-pixel frame into a buffer one pixel wider still.
    const std::int64_t rowBytes = 3 * bytes;
    std::vector<std::uint8_t> buffer(std::size_t(rowBytes) * 3, 0xEE);
    Mov_DrawFrame(f, c.format, buffer.data(), rowBytes, 2, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) {
        const std::uint8_t* p = buffer.data() + y * rowBytes + x * bytes;
        const bool drawn = x < 2 && y < 2;  // the buffer's width, the frame's height
        for (int k = 0; k < bytes; ++k) EXPECT_EQ(p[k], drawn ? c.pixel[k] : 0xEE) << x << "," << y;
      }
  }
}

}  // namespace
