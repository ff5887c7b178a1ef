#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "renderer/Source/SharedExpColor.h"

namespace {

TEST(SharedExpColourTest, MantissasScaleByTheSharedExponentWithHalfRounding) {
  struct Case {
    std::uint32_t word;
    float expected[3];
  } cases[] = {
      {0x19010203, {1.5f, 2.5f, 3.5f}},                         // e 25: 2^0
      {0x90FF0000, {511.5f / 512, 0.5f / 512, 0.5f / 512}},     // e 16: 2^-9, red's ninth bit
      {0xFF000000, {256.5f * 64, 256.5f * 64, 256.5f * 64}},  // every ninth bit, e 31
      {0x00FFFFFF, {0, 0, 0}},                                  // byte 0 of 0 is black
      {0x10000000, {1.0f / 1024, 1.0f / 1024, 1.0f / 1024}},    // older files' black
  };
  for (const Case& c : cases) {
    float out[3];
    UnpackSharedExpColor(c.word, out);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(out[k], c.expected[k]) << std::hex << c.word << " channel " << k;
  }
}

TEST(SharedExpColourTest, PackedBytesFollowTheFileLayout) {
  struct Case {
    float in[3];
    std::uint32_t word;
  } cases[] = {
      {{0, 0, 0}, 0x00000000},         // black is four zero bytes
      {{1, 0.5f, 0.25f}, 0x91008040},
      {{40000, 1, 0}, 0x9FFF0000},     // red limited to 32767: 511 under e 31
      {{1e-6f, 0, 0}, 0x00000000},     // below 2^-16
  };
  for (const Case& c : cases) EXPECT_EQ(PackSharedExpColor(c.in), c.word) << c.in[0];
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
      {{inf, 0, 0}, {32767, 0, 0}},  // limited like any channel above 32767
      {{-inf, nan, 0}, {0, 0, 0}},
      {{1e12f, 0, 0}, {32767, 0, 0}},  // limited to 32767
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
