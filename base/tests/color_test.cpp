/*
 * Checks colour arithmetic and the reading of typed parameter values. Colours are packed from red,
 * green, blue and alpha, scaled, and converted from and to hue. The parameter tests pass a type
 * number with an untyped pointer and fill the output beforehand, so a reader that leaves it
 * untouched fails.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "base/color.h"
#include "base/param_value.h"

namespace Atlas {
namespace {

void ExpectColor(const ColorARGB& c, int a, int r, int g, int b) {
  EXPECT_EQ(c.alpha, a);
  EXPECT_EQ(c.red, r);
  EXPECT_EQ(c.green, g);
  EXPECT_EQ(c.blue, b);
}

TEST(Color, PackAndScale) {
  ColorARGB c;
  ExpectColor(c, 255, 255, 255, 255);
  PackARGB(c, 300, -5, 128, 255);
  // Channels are held to 0 to 255: 300 becomes 255 and -5 becomes 0.
  ExpectColor(c, 255, 255, 0, 128);
  ColorARGB s;
  PackARGB(s, 200, 100, 50, 255);
  ScaleColor(s, 0.5);
  ExpectColor(s, 255, 100, 50, 25);
  // The factor is limited as well: above 1 nothing changes, below 0 the channels become 0, and
  // alpha stays in both cases.
  ScaleColor(s, 1.5);
  ExpectColor(s, 255, 100, 50, 25);
  ScaleColor(s, -1);
  ExpectColor(s, 255, 0, 0, 0);
}

TEST(Color, HueOfPrimariesAndGreys) {
  struct Case {
    int r, g, b;
    double hue;
  };
  // Greys have no hue and answer 0. The last case lies between red and yellow: 60 * 128 / 255 is
  // about 30.12 degrees.
  const Case cases[] = {{255, 0, 0, 0}, {0, 255, 0, 120}, {0, 0, 255, 240}, {128, 128, 128, 0},
                        {0, 0, 0, 0},   {255, 0, 255, 300}, {255, 128, 0, 30.117647058823529}};
  for (const auto& c : cases) {
    ColorARGB color;
    PackARGB(color, c.r, c.g, c.b, 255);
    EXPECT_NEAR(ColorHue(color), c.hue, 1e-9) << c.r << " " << c.g << " " << c.b;
  }
}

TEST(Color, HueAndHSVToColor) {
  ColorARGB c;
  HueToColor(c, 0);
  ExpectColor(c, 255, 255, 0, 0);
  HueToColor(c, 360);
  ExpectColor(c, 255, 255, 0, 0);
  HueToColor(c, 120);
  EXPECT_EQ(c.red, 0);
  EXPECT_GE(c.green, 254);
  EXPECT_LE(c.blue, 1);
  // A negative hue counts as 0; it does not wrap round to 320 degrees.
  HueToColor(c, -40);
  ExpectColor(c, 255, 255, 0, 0);

  ColorHSV grey;
  grey.alpha = 10;
  // Without saturation the value fills all three channels, so the hue does not matter and is left
  // unset.
  grey.saturation = 0;
  grey.value = 128;
  HSVToColor(grey, c);
  ExpectColor(c, 10, 128, 128, 128);

  ColorHSV pale;  // red at half saturation, truncated
  pale.hue = 0;
  pale.saturation = 128;
  pale.value = 255;
  HSVToColor(pale, c);
  ExpectColor(c, 255, 255, 127, 127);
  pale.hue = 170;  // 240 degrees: blue
  HSVToColor(pale, c);
  ExpectColor(c, 255, 127, 127, 255);
}

TEST(ParamValue, ReadsEveryTypeAsANumber) {
  const double real = 127.6;
  const ColorARGB colour{10, 20, 30, 40};
  const std::int32_t i32 = -7;
  const std::int16_t i16 = 300;
  const std::uint8_t yes = 5, no = 0;
  const double vector[3] = {1.5, 2.5, 3.5};
  struct Case {
    std::int32_t type;
    const void* value;
    double expected;
  };
  // Colours answer their red channel, 20, and a nonzero flag answers 1, not its stored 5. An
  // unknown type or a null pointer gives 0.
  const Case cases[] = {{1, &real, 127.6}, {4, &real, 127.6}, {2, &colour, 20}, {3, &colour, 20},
                        {5, &i32, -7},     {6, &i16, 300},    {8, &yes, 1},      {8, &no, 0},
                        {9, vector, 1.5},  {7, &real, 0},     {1, nullptr, 0}};
  for (const auto& c : cases) {
    double d = 99;
    ParamValueAsDouble(c.type, c.value, d);
    EXPECT_EQ(d, c.expected) << "type " << c.type;
    Vector3 v(99, 99, 99);
    ParamValueAsVector(c.type, c.value, v);
    if (c.type == 9) {
      EXPECT_TRUE(Vector3Equal(v, Vector3(1.5, 2.5, 3.5)));
    } else {
      // A single number fills all three components.
      EXPECT_TRUE(Vector3Equal(v, Vector3(c.expected, c.expected, c.expected))) << "type " << c.type;
    }
  }
}

TEST(ParamValue, ReadsEveryTypeAsAColour) {
  const double real = 127.6, big = 300, negative = -4, nan = std::numeric_limits<double>::quiet_NaN();
  const ColorARGB colour{10, 20, 30, 40};
  const std::int32_t i32 = 64;
  const std::int16_t i16 = -3;
  const std::uint8_t yes = 1, no = 0;
  struct Case {
    std::int32_t type;
    const void* value;
    int a, r, g, b;
  };
  // 127.6 is rounded to 128, and numbers outside 0 to 255 are limited. Type 2 keeps the alpha of
  // 10, while type 3 sets it to 255.
  const Case cases[] = {
      {1, &real, 255, 128, 128, 128},  {4, &big, 255, 255, 255, 255},  {1, &negative, 255, 0, 0, 0},
      {2, &colour, 10, 20, 30, 40},    {3, &colour, 255, 20, 30, 40},  {5, &i32, 255, 64, 64, 64},
      {6, &i16, 255, 0, 0, 0},         {8, &yes, 255, 255, 255, 255},  {8, &no, 255, 0, 0, 0},
      {11, &real, 255, 0, 0, 0},       {1, &nan, 255, 0, 0, 0},        {2, nullptr, 255, 0, 0, 0},
  };
  for (const auto& c : cases) {
    ColorARGB out{1, 2, 3, 4};
    ParamValueAsColor(c.type, c.value, out);
    SCOPED_TRACE("type " + std::to_string(c.type));
    ExpectColor(out, c.a, c.r, c.g, c.b);
  }
}

}  // namespace
}  // namespace Atlas
