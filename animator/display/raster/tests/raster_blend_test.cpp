// Texture blend modes.
#include <gtest/gtest.h>

#include "raster_test_support.h"

namespace {

// Checks ZRasterBlendTexel and ZRasterSetLuminance against worked numbers. Both change the colour
// they are given, so each check starts from a fresh copy of its base. The cases cover the modes at
// several alphas, the grey sample bit, samples that leave the base alone, and luminance targets
// that push channels to 1.
float Luminance(const float c[3]) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }

// The mode number sits in bits 8 to 11 beside the flag 0x8000: Mode(11) is 0x8B00. A plain 0 is
// the normal mode, not Mode(0), which multiplies.
std::int32_t Mode(int n) { return 0x8000 | (n << 8); }

// The sixteen modes for base (0.2, 0.6, 0.9) and sample (0.5, 0.25, 1):
// at alpha 1 the mode's result, at 0.5 the average with the base, at 0 the
// base; alpha 2 counts as 1.
TEST(RasterBlend, SixteenModesAtThreeAlphas) {
  const float base[3] = {0.2f, 0.6f, 0.9f}, sample[3] = {0.5f, 0.25f, 1.0f};
  // For red, mode 0 gives 0.2 * 0.5 = 0.1, mode 1 gives 1 - 0.8 * 0.5 = 0.6 and mode 9 the
  // difference, 0.3.
  struct Case {
    int mode;
    float result[3];
  } cases[] = {
      {0, {0.100000f, 0.150000f, 0.900000f}},  {1, {0.600000f, 0.700000f, 1.000000f}},
      {2, {0.200000f, 0.400000f, 1.000000f}},  {3, {0.200000f, 0.480000f, 0.948683f}},
      {4, {0.200000f, 0.300000f, 1.000000f}},  {5, {0.400000f, 0.800000f, 1.000000f}},
      {6, {0.000000f, 0.000000f, 0.900000f}},  {7, {0.200000f, 0.250000f, 0.900000f}},
      {8, {0.500000f, 0.600000f, 1.000000f}},  {9, {0.300000f, 0.350000f, 0.100000f}},
      {10, {0.500000f, 0.550000f, 0.100000f}}, {11, {0.606734f, 0.373401f, 1.000000f}},
      {12, {0.219139f, 0.594805f, 0.876554f}}, {13, {0.617777f, 0.367777f, 1.000000f}},
      {14, {0.159444f, 0.478333f, 0.717499f}}, {15, {0.700000f, 0.850000f, 1.000000f}},
  };
  for (const Case& c : cases) {
    // A negative alpha must act as 0 and leave the base.
    for (float alpha : {0.0f, -1.0f, 0.5f, 1.0f, 2.0f}) {
      float colour[3] = {base[0], base[1], base[2]};
      ZRasterBlendTexel(colour, alpha, sample, Mode(c.mode));
      for (int i = 0; i < 3; ++i) {
        const float expected = alpha <= 0.0f ? base[i] : alpha >= 1.0f ? c.result[i] : (base[i] + c.result[i]) / 2;
        EXPECT_NEAR(colour[i], expected, 2e-6f) << "mode " << c.mode << " alpha " << alpha << " channel " << i;
      }
    }
  }
  // The normal mode takes the sample.
  float colour[3] = {base[0], base[1], base[2]};
  // Halfway from base to sample: red (0.2 + 0.5) / 2 = 0.35, blue (0.9 + 1) / 2 = 0.95.
  ZRasterBlendTexel(colour, 0.5f, sample, 0);
  EXPECT_FLOAT_EQ(colour[0], 0.35f);
  EXPECT_FLOAT_EQ(colour[2], 0.95f);
}

TEST(RasterBlend, GreySampleBitTakesTheSampleLuminance) {
  const float sample[3] = {0.5f, 0.25f, 1.0f};
  // 0.1495 + 0.14675 + 0.114 = 0.41025. With bit 0x1000 this grey stands in for all three sample
  // channels before the mode applies, so multiplying red 0.2 gives 0.08205.
  const float grey = Luminance(sample);
  float normal[3] = {0.2f, 0.6f, 0.9f};
  ZRasterBlendTexel(normal, 1.0f, sample, 0x1000);
  float multiply[3] = {0.2f, 0.6f, 0.9f};
  ZRasterBlendTexel(multiply, 1.0f, sample, Mode(0) | 0x1000);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(normal[i], grey);
    EXPECT_FLOAT_EQ(multiply[i], (i == 0 ? 0.2f : i == 1 ? 0.6f : 0.9f) * grey);
  }
}

TEST(RasterBlend, NeutralSamples) {
  const float base[3] = {0.3f, 0.55f, 0.8f};
  const float white[3] = {1, 1, 1}, black[3] = {0, 0, 0};
  struct Case {
    int mode;
    const float* sample;
    const char* what;
  } cases[] = {{0, white, "multiply by white"}, {1, black, "screen with black"}, {10, black, "exclusion with black"}};
  for (const Case& c : cases) {
    float colour[3] = {base[0], base[1], base[2]};
    ZRasterBlendTexel(colour, 1.0f, c.sample, Mode(c.mode));
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(colour[i], base[i]) << c.what;
  }
  float same[3] = {base[0], base[1], base[2]};
  // The difference of a colour with itself must be exactly zero, not merely close.
  ZRasterBlendTexel(same, 1.0f, base, Mode(9));
  for (float v : same) EXPECT_EQ(v, 0.0f);
  // Colour dodge with a full sample channel: 1, unless the base is black there.
  float dodge[3] = {0.000001f, 0.5f, 0.0f};
  // The first channel, 0.000001, shows that a nearly black base counts as black too.
  ZRasterBlendTexel(dodge, 1.0f, white, Mode(5));
  EXPECT_EQ(dodge[0], 0.0f);
  EXPECT_EQ(dodge[1], 1.0f);
  EXPECT_EQ(dodge[2], 0.0f);
  // Luminosity of a grey base with a coloured sample: a grey of its luminance.
  const float red[3] = {0.9f, 0.1f, 0.2f};
  float grey[3] = {0.5f, 0.5f, 0.5f};
  // The luminance of red is 0.2691 + 0.0587 + 0.0228 = 0.3506, and grey holds that value
  // afterwards.
  ZRasterBlendTexel(grey, 1.0f, red, Mode(14));
  for (float v : grey) EXPECT_NEAR(v, Luminance(red), 1e-6f);
  // Hue of a grey sample: the base's luminance as a grey.
  float hue[3] = {0.2f, 0.6f, 0.9f};
  // Uses the grey left by the check above as its sample, so the two must stay in this order. The
  // expected value is 0.0598 + 0.3522 + 0.1026 = 0.5146.
  ZRasterBlendTexel(hue, 1.0f, grey, Mode(11));
  for (float v : hue) EXPECT_NEAR(v, 0.5146f, 1e-6f);
}

// The missing luminance is added to all channels alike, and what a full channel cannot take goes
// to the others. In the first case 0.5 - 0.1495 = 0.3505 is added to each. In the second, red
// stops at 1 and the others share the rest: (0.9 - 0.299) / 0.701 = 0.857347.
TEST(RasterBlend, SetLuminance) {
  struct Case {
    float colour[3], luminance, expected[3];
  } cases[] = {
      {{0.5f, 0.0f, 0.0f}, 0.5f, {0.8505f, 0.3505f, 0.3505f}},
      {{0.8f, 0.0f, 0.0f}, 0.9f, {1.0f, 0.857347f, 0.857347f}},
      {{0.4f, 0.4f, 0.4f}, 0.2f, {0.2f, 0.2f, 0.2f}},
      {{0.3f, 0.3f, 0.3f}, 0.3f, {0.3f, 0.3f, 0.3f}},
      // Green reaches 1 first; blue then takes the rest alone.
      {{0.9f, 0.85f, 0.1f}, 0.97f, {1.0f, 1.0f, 0.736842f}},
      // Beyond white: white.
      {{0.1f, 0.9f, 0.2f}, 1.5f, {1.0f, 1.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    float colour[3] = {c.colour[0], c.colour[1], c.colour[2]};
    ZRasterSetLuminance(colour, c.luminance);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(colour[i], c.expected[i], 2e-6f) << c.luminance << " " << i;
    // A target above 1 cannot be reached, so there only the expected white is checked.
    if (c.luminance <= 1.0f) {
      EXPECT_NEAR(Luminance(colour), c.luminance, 2e-6f);
    }
  }
}

}  // namespace
