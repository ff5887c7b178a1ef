#include <gtest/gtest.h>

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

}  // namespace
