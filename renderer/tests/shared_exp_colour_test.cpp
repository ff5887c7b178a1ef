#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "renderer/Source/SharedExpColor.h"

namespace {

TEST(SharedExpColourTest, MantissasScaleByTheSharedExponentWithHalfRounding) {
  struct Case {
    std::uint32_t exponent, red, green, blue;
    float expected[3];
  } cases[] = {
      {24, 1, 2, 3, {1.5f, 2.5f, 3.5f}},                         // 2^0
      {15, 511, 0, 256, {511.5f / 512, 0.5f / 512, 256.5f / 512}},  // 2^-9
      {31, 0, 0, 0, {64, 64, 64}},                                  // 0.5 x 2^7
  };
  for (const Case& c : cases) {
    float out[3];
    UnpackSharedExpColor(c.exponent << 27 | c.red | c.green << 9 | c.blue << 18, out);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(out[k], c.expected[k]) << c.exponent << " channel " << k;
  }
}

TEST(SharedExpColourTest, PackedColoursComeBackWithinAStepOfTheLargestChannel) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  struct Case {
    float in[3];
    float expected[3];  // what unpacking gives back, within a step
  } cases[] = {
      {{1.5f, 2.5f, 3.5f}, {1.5f, 2.5f, 3.5f}},
      {{0.25f, 0, 0.125f}, {0.25f, 0, 0.125f}},
      {{1000, 1, 0}, {1000, 1, 0}},
      {{-1, nan, 0.5f}, {0, 0, 0.5f}},  // nothing below 0, no NaN
      {{inf, 0, 0}, {0, 0, 0}},
      {{1e12f, 0, 0}, {511.5f * 128, 0, 0}},  // beyond the largest exponent: clipped
      {{0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    float out[3];
    UnpackSharedExpColor(PackSharedExpColor(c.in), out);
    float largest = 0;
    for (float e : c.expected) largest = std::max(largest, e);
    for (int k = 0; k < 3; ++k) {
      ASSERT_TRUE(std::isfinite(out[k]));
      EXPECT_NEAR(out[k], c.expected[k], largest / 256 + 1e-6f) << c.in[0] << " channel " << k;
    }
  }
}

}  // namespace
