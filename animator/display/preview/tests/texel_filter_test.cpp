// The texel filter's table of modes and the texel records.
#include "animator/display/preview/texel_filter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "animator/views/TriD/trid_texture.h"

namespace {

// Copying the bytes keeps the first argument at the lowest address whatever the machine's byte
// order, so the expected values hold on either.
std::uint32_t Texel(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
  const std::uint8_t bytes[4] = {b0, b1, b2, b3};
  std::uint32_t t;
  std::memcpy(&t, bytes, 4);
  return t;
}

std::uint8_t Byte(std::uint32_t texel, int n) {
  std::uint8_t bytes[4];
  std::memcpy(bytes, &texel, 4);
  return bytes[n];
}

// 257 is (1 << 8) | 1: colour mode 1 and alpha mode 1, with neither inversion flag set.
TEST(TexelFilterTest, DefaultsLeaveTexelsAndPackToWord257) {
  TexelFilter filter;
  EXPECT_EQ(filter.GetSettingsWord(), 257u);
  for (int kind = 0; kind < 2; ++kind)
    EXPECT_EQ(filter.Filter(kind, Texel(10, 20, 30, 40)), Texel(10, 20, 30, 40));
  ASSERT_EQ(filter.GetSettings().size(), 1u);
  EXPECT_EQ(filter.GetSettings()[0].value, 257);
}

TEST(TexelFilterTest, TheSettingsWordRoundTripsEveryField) {
  TexelFilter filter;
  filter.SetSettings((1u << 15) | (2u << 8) | (1u << 7) | 0u);
  EXPECT_EQ(filter.colourMode, 2);
  EXPECT_TRUE(filter.invertColour);
  EXPECT_EQ(filter.alphaMode, 0);
  EXPECT_TRUE(filter.invertAlpha);
  EXPECT_EQ(filter.GetSettingsWord(), (1u << 15) | (2u << 8) | (1u << 7));
  // Modes past 7 bits do not spill into the flags.
  filter.SetSettings(0);
  // 0x83 shifted up by 8 would set bit 15, which holds an inversion flag; packing has to cut the
  // mode to its low 7 bits, leaving 3.
  filter.colourMode = 0x80 | 3;
  EXPECT_EQ(filter.GetSettingsWord(), 3u << 8);
}

// Pure green shows the truncation: 0.587 * 255 is 149.685, which rounding would make 150. The
// inverted 128 gives 126, not 255 - 128 = 127, so inversion is more than a subtraction from the
// finished grey.
TEST(TexelFilterTest, LuminanceGreyOfEachColourTruncates) {
  struct Case {
    std::uint8_t r, g, b;
    bool invert;
    std::uint8_t grey;
  } cases[] = {
      {255, 255, 255, false, 255}, {0, 0, 0, false, 0},      {255, 0, 0, false, 76},
      {0, 255, 0, false, 149},     {0, 0, 255, false, 29},   {128, 128, 128, false, 128},
      {128, 128, 128, true, 126},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.r) << " " << int(c.g) << " " << int(c.b) << " invert " << c.invert);
    // A new filter for each case keeps the alpha settings at their defaults, which is why 99 must
    // come through unchanged.
    TexelFilter filter;
    filter.colourMode = 2;
    filter.invertColour = c.invert;
    // Kind 0: red, green, blue, alpha; kind 1: alpha first.
    const std::uint32_t rgba = filter.Filter(0, Texel(c.r, c.g, c.b, 99));
    EXPECT_EQ(rgba, Texel(c.grey, c.grey, c.grey, 99));
    const std::uint32_t argb = filter.Filter(1, Texel(99, c.r, c.g, c.b));
    EXPECT_EQ(argb, Texel(99, c.grey, c.grey, c.grey));
  }
}

TEST(TexelFilterTest, AlphaModesAndInversion) {
  TexelFilter filter;
  filter.colourMode = 0;
  filter.invertAlpha = true;
  // Grey of 255 - A, then the opaque alpha inverted by alpha mode 1.
  const std::uint32_t out = filter.Filter(0, Texel(1, 2, 3, 200));
  EXPECT_EQ(out, Texel(55, 55, 55, 0));

  filter.colourMode = 1;
  filter.invertColour = true;
  filter.invertAlpha = false;
  filter.alphaMode = 0;
  // With alpha first, the 7 is replaced by 255 under alpha mode 0, and the colours 0, 100 and 255
  // become 255, 155 and 0.
  EXPECT_EQ(filter.Filter(1, Texel(7, 0, 100, 255)), Texel(255, 255, 155, 0));
  filter.alphaMode = 5;
  // The flag is set on purpose: under mode 5 the alpha must stay 7 and not turn into 248.
  filter.invertAlpha = true;
  EXPECT_EQ(Byte(filter.Filter(0, Texel(0, 0, 0, 7)), 3), 7) << "other alpha modes keep the alpha";
}

TEST(TexelFilterTest, OtherKindsAreLeftAlone) {
  TexelFilter filter;
  // Every flag and mode bit is set, so a filter that ignored the kind would be likely to change
  // the texel.
  filter.SetSettings(0xffff);
  for (int kind : {-1, 2, 3, 1000}) EXPECT_EQ(filter.Filter(kind, 0x12345678u), 0x12345678u);
}

TEST(DialogDrawTexelTest, OpacityReachesTheTextureOfA3DTexel) {
  DialogDrawTexel3D texel;
  ASSERT_NE(texel.GetTexture(), nullptr);
  EXPECT_NE(dynamic_cast<TexelFilter*>(texel.GetTexture()->GetTexelFilter()), nullptr);
  texel.SetOpacity(0.25f);
  EXPECT_FLOAT_EQ(texel.opacity, 0.25f);
  EXPECT_FLOAT_EQ(texel.GetTexture()->alphaScale, 0.25f);
  // Held through the base type, the plain record must store its opacity without having a texture.
  std::unique_ptr<DialogDrawTexel> plain = std::make_unique<DialogDrawTexel>();
  plain->SetOpacity(0.5f);
  EXPECT_FLOAT_EQ(plain->opacity, 0.5f);
  EXPECT_TRUE(plain->matrix.Equals(Atlas::Matrix4()));
}

}  // namespace
