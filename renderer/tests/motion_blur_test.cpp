// In-frame motion blur over a blur buffer filled as the shading pass and
// the band writer fill it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "own_image_reader.h"
#include "renderer/Source/EffectsStage.h"
#include "renderer/Source/MotionBlur.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/math/ValueHelpers.h"
#include "renderer_fixture.h"

namespace {

class MotionBlurTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    gRenderScene = RenderScene{};
    FillByteToUnitTable();
    gFrameSeed = 12345;
  }
  // A W x H frame of `fill` pixels, no motion, one sub-sample per pixel.
  void Frame(std::int32_t W, std::int32_t H, std::uint32_t fill) {
    W_ = W;
    H_ = H;
    RenderScene& s = gRenderScene;
    s.options.width = W;
    s.options.height = H;
    s.SubsampleCount = 1;
    const std::size_t rowBytes = 12 * std::size_t(W + 2), table = sizeof(float*) * std::size_t(H + 2);
    auto* block = static_cast<unsigned char*>(AllocateMemoryBlock(table + rowBytes * std::size_t(H + 2)));
    std::memset(block, 0, table + rowBytes * std::size_t(H + 2));
    s.buffers.motionRows = reinterpret_cast<float**>(block);
    for (std::int32_t r = 0; r < H + 2; ++r)
      s.buffers.motionRows[r] = reinterpret_cast<float*>(block + table + rowBytes * std::size_t(r));
    s.buffers.motionRowCount = H + 2;
    picture_.assign(std::size_t(W) * std::size_t(H), fill);
  }
  std::uint32_t& Pixel(std::int32_t x, std::int32_t y) { return picture_[std::size_t(y) * std::size_t(W_) + std::size_t(x)]; }
  // The shading pass's vector of pixel (x, y), in sub-pixel units.
  void Motion(std::int32_t x, std::int32_t y, float dx, float dy) {
    float* cell = gRenderScene.buffers.motionRows[y + 1] + 3 * std::size_t(x + 1);
    cell[1] = dx;
    cell[2] = dy;
  }
  // The picture goes in as bands of two rows; the blurred frame comes out.
  std::vector<std::uint32_t> Blur() {
    for (std::int32_t top = 0; top < H_; top += 2) {
      const std::int32_t bottom = std::min(top + 2, H_);
      std::vector<unsigned char*> rows;
      for (std::int32_t y = top; y < bottom; ++y) rows.push_back(reinterpret_cast<unsigned char*>(&Pixel(0, y)));
      LRect band;
      SetLRect(&band, 0, top, W_, bottom);
      ColorBlurBuffer(rows.data(), &band, true);
    }
    unsigned char** image = ProcessMotionBlur();
    if (!image) return {};
    std::vector<std::uint32_t> out;
    for (std::int32_t y = 0; y < H_; ++y)
      for (std::int32_t x = 0; x < W_; ++x) {
        std::uint32_t w;
        std::memcpy(&w, image[y] + 4 * x, 4);
        out.push_back(w);
      }
    return out;
  }
  static BlurAccumSample& Accum(std::int32_t r, std::int32_t c) {
    return reinterpret_cast<BlurAccumSample*>(gRenderScene.buffers.motionRows[r])[c];
  }
  std::int32_t W_ = 0, H_ = 0;
  std::vector<std::uint32_t> picture_;
};

TEST_F(MotionBlurTest, AFrameWithoutMotionKeepsEveryPixel) {
  Frame(5, 3, PixelWord(255, 1, 2, 3));
  Pixel(2, 1) = PixelWord(0, 0, 0, 0);
  Pixel(4, 2) = PixelWord(90, 50, 60, 70);
  const std::vector<std::uint32_t> copy = picture_;
  EXPECT_EQ(Blur(), copy);
  // A vector that is not finite leaves its pixel static.
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    Frame(5, 3, PixelWord(255, 1, 2, 3));
    Motion(2, 1, bad, 1);
    Motion(3, 1, 2, bad);
    EXPECT_EQ(Blur(), std::vector<std::uint32_t>(15, PixelWord(255, 1, 2, 3))) << bad;
  }
  // Nor does it spoil the blur of a moving pixel beside it.
  auto moving = [&](bool withNaN) {
    Frame(7, 4, PixelWord(255, 0, 0, 0));
    Pixel(3, 1) = PixelWord(255, 255, 255, 255);
    Motion(3, 1, 3, 1);
    if (withNaN) Motion(4, 1, std::numeric_limits<float>::quiet_NaN(), 0);
    return Blur();
  };
  const std::vector<std::uint32_t> alone = moving(false);
  EXPECT_NE(alone, std::vector<std::uint32_t>(28, PixelWord(255, 0, 0, 0)));
  EXPECT_EQ(moving(true), alone);
}

TEST_F(MotionBlurTest, VectorsAverageOverTheirNeighbours) {
  Frame(4, 4, 0);
  gRenderScene.SubsampleCount = 2;
  // Opposite vectors meet: their mean is exactly (0, 0), which stays moving.
  Motion(0, 0, 2, 0);
  Motion(1, 0, -2, 0);
  AverageBlurBuffer(4, 4);
  const float* r0 = gRenderScene.buffers.motionRows[0];
  EXPECT_EQ(r0[1], 1e-10f);
  EXPECT_EQ(r0[2], 0.0f);
  // Record (0, 2) reaches only the second: its vector in output pixels.
  EXPECT_EQ(r0[3 * 2 + 1], -1.0f);
  // Records past the reach of both have none.
  const float* r2 = gRenderScene.buffers.motionRows[2];
  EXPECT_EQ(r2[1], 0.0f);
  EXPECT_EQ(r2[2], 0.0f);
}

TEST_F(MotionBlurTest, StepsJustLeftOfTheFrameLandInColumnZero) {
  // A short vector to the left: the sub-samples' streaks run from x = -0.2
  // to 1.2.  Truncated toward zero, every step left of 1 lands in column 0;
  // only the few right of the frame are lost (the steps left of 0 are about
  // a tenth).
  Frame(1, 1, PixelWord(255, 255, 255, 255));
  ColorBlurBuffer(nullptr, nullptr, false);
  std::vector<unsigned char*> rows = {reinterpret_cast<unsigned char*>(&Pixel(0, 0))};
  LRect band;
  SetLRect(&band, 0, 0, 1, 1);
  ColorBlurBuffer(rows.data(), &band, true);
  ASSERT_TRUE(ExpandBlurBuffer(1, 1));
  for (std::int32_t r = 0; r <= 1; ++r)
    for (std::int32_t c = 0; c <= 1; ++c) Accum(r, c).motionX = -0.4f;
  DrawMotionBlur(1, 1);
  EXPECT_GT(Accum(0, 0).coverage, 0.95);
  EXPECT_LT(Accum(0, 0).coverage, 1.0);
}

TEST_F(MotionBlurTest, AMovingPixelNoStreakReachesIsTransparentBlackAtItsFloor) {
  Frame(2, 1, PixelWord(255, 200, 100, 50));
  ColorBlurBuffer(nullptr, nullptr, false);
  ASSERT_TRUE(ExpandBlurBuffer(2, 1));
  // Drawn: no background met, alpha floor 3, and no coverage.
  const std::int32_t alphaFloor = 3;
  std::memcpy(&Accum(0, 0).motionX, &alphaFloor, 4);
  Accum(0, 0).motionY = 0;
  Accum(0, 0).colour = PixelWord(255, 200, 100, 50);
  ConvertBlurBuffer(2, 1);
  std::uint32_t first;
  std::memcpy(&first, gRenderScene.buffers.motionRows[0], 4);
  EXPECT_EQ(first, PixelWord(3, 0, 0, 0));
}

TEST_F(MotionBlurTest, AMovingBarBecomesAStreakOfItsCoverage) {
  const std::int32_t W = 24, H = 6;
  auto render = [&] {
    Frame(W, H, PixelWord(255, 0, 0, 0));
    for (std::int32_t y = 0; y < H; ++y) {
      Pixel(8, y) = PixelWord(255, 255, 255, 255);
      Motion(8, y, 8, 0);
    }
    return Blur();
  };
  const std::vector<std::uint32_t> first = render();
  ASSERT_EQ(first.size(), std::size_t(W * H)) << ErrorId();
  std::int32_t lit = 0, total = 0;
  for (std::int32_t x = 0; x < W; ++x) {
    const std::uint8_t red = PixelBytes(first[std::size_t(3 * W + x)])[1];
    total += red;
    if (red > 0) ++lit;
    EXPECT_EQ(PixelBytes(first[std::size_t(3 * W + x)])[0], 255) << x;
  }
  EXPECT_GE(lit, 6);
  EXPECT_LE(lit, 11);
  // One pixel's worth of white, spread along the streak.
  EXPECT_NEAR(total, 255, 40);
  EXPECT_EQ(PixelBytes(first[std::size_t(3 * W + 8)])[1] < 128, true);
  EXPECT_EQ(render(), first);
}

TEST_F(MotionBlurTest, AVectorFarBeyondTheFrameEnds) {
  Frame(6, 4, PixelWord(255, 10, 10, 10));
  Motion(2, 2, 1e30f, -1e30f);
  Motion(3, 1, 3e38f, 3e38f);  // the 3 x 3 sums pass the largest float
  EXPECT_EQ(Blur().size(), 24u) << ErrorId();
}

}  // namespace
