#include <gtest/gtest.h>

#include <vector>

#include "animator/media/vid_pixel_convert.h"

namespace {

using namespace VideoImage;

TEST(ConvertRow, ChannelViewsWithAndWithoutABackground) {
  constexpr std::uint32_t kNone = 0xFFFFFFFFu;  // no background
  struct Case {
    std::int32_t mode;
    std::uint32_t pixel;
    std::uint32_t background;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {6, 0x80FF0000u, kNone, 0x00808080u},
      {6, 0x80FF0000u, 0x000000u, 0x00808080u},
      {2, 0xFFFFFFFFu, kNone, 0x00FEFEFEu},  // the weights sum to 254
      {1, 0x12345678u, kNone, 0x12345678u},
      {3, 0xFF123456u, kNone, 0x00120000u},
      {4, 0xFF123456u, kNone, 0x00003400u},
      {5, 0xFF123456u, kNone, 0x00000056u},
      {7, 0xFF123456u, kNone, 0x00121212u},
      {8, 0xFF123456u, kNone, 0x00343434u},
      {9, 0xFF123456u, kNone, 0x00565656u},
      {0, 0xFF123456u, kNone, 0xFF123456u},
      {10, 0xFF123456u, 0x000000u, 0xFF123456u},
      // Opaque over any background: the colour itself.
      {1, 0xFF123456u, 0xABCDEFu, 0x00123456u},
      // Half transparent white over black.
      {1, 0x80FFFFFFu, 0x000000u, 0x00808080u},
      // Transparent over white: the background.
      {1, 0x00123456u, 0xFFFFFFu, 0x00FFFFFFu},
      {2, 0x00123456u, 0xFFFFFFu, 0x00FDFDFDu},  // no rounding term over a background
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << std::hex << " pixel " << c.pixel);
    std::uint32_t p = c.pixel;
    Vid_ConvertRow(&p, 4, 1, 1, c.mode, c.background == kNone ? nullptr : &c.background);
    EXPECT_EQ(p, c.expected);
  }
  // A transparent pixel over black is black in every colour view.
  const std::uint32_t black = 0;
  for (std::int32_t mode : {1, 2, 3, 4, 5, 7, 8, 9}) {
    std::uint32_t p = 0x00FFFFFFu;
    Vid_ConvertRow(&p, 4, 1, 1, mode, &black);
    EXPECT_EQ(p, 0u) << mode;
  }
}

TEST(ConvertRow, ConvertsBlocksOfRowsThroughTheirStep) {
  std::uint32_t block[2][3] = {{0xFF0000FFu, 0xFF0000FFu, 7}, {0xFF0000FFu, 0xFF0000FFu, 7}};
  Vid_ConvertRowNoBackground(&block[0][0], sizeof block[0], 2, 2, 9);
  EXPECT_EQ(block[1][1], 0x00FFFFFFu);
  EXPECT_EQ(block[0][2], 7u);  // past the width
  EXPECT_EQ(block[1][2], 7u);
}

TEST(LuminanceStats, MeanWeightsTheCentre) {
  Vid_LuminanceStats one(1, 1);
  const float pixel[4] = {1.0f, 2.0f, 0.5f, 4.0f};
  one.AddRow(pixel);
  const float luminance = float(0.265 * 2.0 + 0.67 * 0.5 + 0.065 * 4.0);
  EXPECT_FLOAT_EQ(one.Mean(), luminance);
  EXPECT_FLOAT_EQ(one.minimum, luminance);
  EXPECT_FLOAT_EQ(one.maximum, luminance);
  one.AddRow(pixel);  // past the height: ignored
  EXPECT_FLOAT_EQ(one.Mean(), luminance);

  // Across two pixels the positions are the edge (d = -1) and the centre
  // (d = 0): the centre weighs 2^16 times more.
  const float bright[4] = {1.0f, 1.0f, 1.0f, 1.0f}, dark[4] = {1.0f, 0.0f, 0.0f, 0.0f};
  auto mean = [](const float* left, const float* right) {
    std::vector<float> row(left, left + 4);
    row.insert(row.end(), right, right + 4);
    Vid_LuminanceStats stats(2, 1);
    stats.AddRow(row.data());
    return stats.Mean();
  };
  const float edge = mean(bright, dark), centre = mean(dark, bright);
  EXPECT_NEAR(centre, 1.0f, 1e-4f);
  EXPECT_NEAR(centre / edge, 65536.0f, 1.0f);
}

}  // namespace
