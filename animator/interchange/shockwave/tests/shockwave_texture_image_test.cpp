// Texture images: the target size rule (with the refusal of a target too
// big to hold), the buffer's pixels as bottom-up RGBA rows, the alpha
// modes with their invert and grey bits, and the border.
#include "animator/interchange/shockwave/shockwave_texture_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "animator/interchange/shockwave/shockwave_engine_exception.h"

namespace {

TEST(ShockWaveTextureImage, TheTargetIsTheChosenSquareUnlessTheImageIsSmallerBothWays) {
  ShockWaveSettings s;
  const struct {
    std::int32_t choice, custom;
    std::uint32_t w, h, tw, th;
  } cases[] = {
      {1, 0, 1024, 512, 256, 256}, {1, 0, 100, 80, 100, 80}, {1, 0, 300, 100, 256, 256},
      {0, 0, 100, 200, 128, 128},  {3, 0, 1000, 1000, 1000, 1000}, {4, 700, 40, 900, 700, 700},
      {2, 0, 512, 10, 512, 512},
  };
  for (const auto& c : cases) {
    s.textureSizeChoice = c.choice;
    s.customTextureSize = c.custom;
    const ShockWaveTextureSize t = ShockWaveTargetFor(c.w, c.h, ShockWaveTargetSize(s));
    EXPECT_EQ(t.width, c.tw) << c.w << "x" << c.h;
    EXPECT_EQ(t.height, c.th) << c.w << "x" << c.h;
  }
}

// 32768 x 32768 RGBA is 4 GiB: refused as out of memory before anything
// is allocated (the sanitizers would report the attempt).
TEST(ShockWaveTextureImage, ATargetBeyondAGigabyteIsOutOfMemoryBeforeAnyAllocation) {
  ShockWaveSettings s;
  s.textureSizeChoice = 4;
  s.customTextureSize = 32768;
  try {
    ShockWaveTargetFor(40000, 10, ShockWaveTargetSize(s));
    ADD_FAILURE() << "no refusal";
  } catch (const ShockWaveEngineX& x) {
    EXPECT_EQ(x.Code(), 2);
    EXPECT_STREQ(x.what(), "Out of memory");
  }
  // 16384 square is exactly 2^30 bytes: still allowed.
  EXPECT_EQ(ShockWaveTargetFor(20000, 20000, 16384).width, 16384u);
}

TEST(ShockWaveTextureImage, BufferRowsBecomeBottomUpRGBARows) {
  // Two rows of two words; the word's bytes in memory are b0..b3.
  std::vector<std::uint32_t> words(2 * 3, 0);  // a row step of three words
  const std::uint8_t top[8] = {1, 2, 3, 4, 5, 6, 7, 8}, bottom[8] = {9, 10, 11, 12, 13, 14, 15, 16};
  std::memcpy(&words[0], top, 8);
  std::memcpy(&words[3], bottom, 8);
  const std::vector<std::uint8_t> rgba = ShockWaveTexturePixels(words.data(), 2, 2, 3);
  EXPECT_EQ(rgba, (std::vector<std::uint8_t>{11, 10, 9, 12, 15, 14, 13, 16, 3, 2, 1, 4, 7, 6, 5, 8}));
}

TEST(ShockWaveTextureImage, AlphaModesWithTheirBitsOnAnAlphaRamp) {
  EXPECT_EQ(ShockWaveGrey(200, 100, 50), 124);
  EXPECT_EQ(ShockWaveGrey(255, 255, 255), 255);
  // One pixel (200, 100, 50) with alpha 64, one (10, 20, 30) with alpha 250.
  const std::vector<std::uint8_t> ramp = {200, 100, 50, 64, 10, 20, 30, 250};
  const struct {
    ShockWaveChannelRule rule;
    std::vector<std::uint8_t> expected;
  } cases[] = {
      {{1, false, false, false, false}, {200, 100, 50, 255, 10, 20, 30, 255}},
      {{1, true, false, false, false}, {55, 155, 205, 255, 245, 235, 225, 255}},
      {{1, false, true, true, true}, {124, 124, 124, 255, 18, 18, 18, 255}},
      {{2, true, false, true, false}, {64, 64, 64, 64, 250, 250, 250, 250}},
      {{2, false, true, false, false}, {191, 191, 191, 191, 5, 5, 5, 5}},
      {{3, false, false, false, true}, {200, 100, 50, 64, 10, 20, 30, 250}},
      {{3, false, true, false, true}, {200, 100, 50, 191, 10, 20, 30, 5}},
      {{3, true, true, false, false}, {55, 155, 205, 255, 245, 235, 225, 255}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::vector<std::uint8_t> pixels = ramp;
    ShockWaveApplyChannels(pixels, cases[i].rule);
    EXPECT_EQ(pixels, cases[i].expected) << i;
  }
}

TEST(ShockWaveTextureImage, TheBorderIsOnePixelInTheColourOpaque) {
  std::vector<std::uint8_t> rgba(3 * 3 * 4, 7);
  ShockWavePaintBorder(rgba, 3, 3, 1, 2, 3);
  for (std::uint32_t y = 0; y < 3; ++y)
    for (std::uint32_t x = 0; x < 3; ++x) {
      const std::uint8_t* p = &rgba[(y * 3 + x) * 4];
      const bool edge = x != 1 || y != 1;
      EXPECT_EQ(std::vector<std::uint8_t>(p, p + 4),
                edge ? (std::vector<std::uint8_t>{1, 2, 3, 255}) : (std::vector<std::uint8_t>{7, 7, 7, 7}))
          << x << "," << y;
    }
}

}  // namespace
