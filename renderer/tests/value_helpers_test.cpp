/*
 * Tests small value helpers: packed colours, hue conversion, rectangles and guards against
 * non-finite doubles. Many of them write through pointers, some over their own input, so the cases
 * check results in place as well as edge values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <limits>

#include "renderer/services/math/ValueHelpers.h"

namespace {

TEST(PackedColourTest, PacksAndUnpacks) {
  unsigned char b[4];
  PackRGB(b, 1.0f, 0.5f, 0.25f);
  EXPECT_EQ(b[0], 0x91);
  EXPECT_EQ(b[1], 0x00);
  EXPECT_EQ(b[2], 0x80);
  EXPECT_EQ(b[3], 0x40);
  float r, g, bl;
  UnpackRGB(b, &r, &g, &bl);
  // Each channel reads back 1/512 too high, half of the 1/256 step that the bytes 0x80 and 0x40
  // count in here.
  EXPECT_NEAR(r, 1.00195f, 1e-5);
  EXPECT_NEAR(g, 0.50195f, 1e-5);
  EXPECT_NEAR(bl, 0.25195f, 1e-5);
  for (auto colour : {std::array<float, 3>{0, 0, 0}, {1e-6f, 1e-6f, 0}, {-1, -2, -3}}) {
    PackRGB(b, colour[0], colour[1], colour[2]);
    EXPECT_EQ(b[0] | b[1] | b[2] | b[3], 0);
  }
  PackRGB(b, 40000, 1, 1);
  UnpackRGB(b, &r, &g, &bl);
  EXPECT_NEAR(r, 32767, 64);
  // A first byte of 0 means black, whatever the other three hold.
  const unsigned char black[4] = {0, 9, 9, 9};
  UnpackRGB(black, &r, &g, &bl);
  EXPECT_EQ(r + g + bl, 0.0f);
}

TEST(HSVTest, ConversionsBothWays) {
  struct Case {
    float in[3], out[3];
  } toHsv[] = {
      {{1, 0, 0}, {6, 1, 1}},
      {{0, 1, 0}, {2, 1, 1}},
      {{0, 0, 1}, {4, 1, 1}},
      {{0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}},
      {{0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : toHsv) {
    float v[3] = {c.in[0], c.in[1], c.in[2]};
    RGBToHSVR(&v[0], &v[1], &v[2]);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(v[i], c.out[i]);
  }
  // Hue runs in sixths of the circle and red is 6, not 0, which is kept for greys. The results
  // replace h, s and v as red, green and blue.
  float h = 6, s = 1, v = 1;
  HSVToRGBR(&h, &s, &v);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(v, 0);
  // A hue out of range leaves all three values untouched.
  for (float hue : {12.0f, -1.0f}) {
    h = hue, s = 1, v = 1;
    HSVToRGBR(&h, &s, &v);
    EXPECT_EQ(h, hue);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(v, 1);
  }
  h = 3, s = 0, v = 0.25f;
  HSVToRGBR(&h, &s, &v);
  EXPECT_EQ(h, 0.25f);
  EXPECT_EQ(s, 0.25f);
}

TEST(RectTest, UnionAndConversions) {
  LRect empty{}, r, u;
  SetLRect(&r, 20, 10, 60, 30);  // left, top, right, bottom
  // An empty rectangle adds nothing: were its zeros counted, top and left would be 0.
  UnionLRect(&empty, &r, &u);
  EXPECT_EQ(u.top, 10);
  EXPECT_EQ(u.left, 20);
  EXPECT_EQ(u.bottom, 30);
  EXPECT_EQ(u.right, 60);
  EXPECT_EQ(u.width, 40);
  EXPECT_EQ(u.height, 20);
  LRect other;
  SetLRect(&other, 0, 25, 30, 50);
  // The result overwrites an input, so the union must not read r after changing it.
  UnionLRect(&r, &other, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.bottom, 50);
  EXPECT_EQ(r.width, 60);
  EXPECT_EQ(r.height, 40);
  UnionLRect(&empty, &empty, &u);
  EXPECT_EQ(u.right, 0);
  OffsetLRect(&other, 5, -5);
  EXPECT_EQ(other.left, 5);
  EXPECT_EQ(other.top, 20);
  EXPECT_EQ(other.width, 30);
  // Here the order is top, left, bottom, right: the width is 4 - (-2) = 6.
  SRect s{-1, -2, 3, 4};
  SRectToLRect(&s, &u);
  EXPECT_EQ(u.top, -1);
  EXPECT_EQ(u.width, 6);
}

TEST(FloatGuardTest, NonFiniteValues) {
  double negativeZero = -0.0;
  EXPECT_TRUE(ValidateDouble(&negativeZero));
  // The sign bit is checked because -0.0 compares equal to 0.0.
  EXPECT_FALSE(std::signbit(negativeZero));
  double inf = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(ValidateDouble(&inf));
  double ok = 2.5;
  EXPECT_TRUE(ValidateDouble(&ok));
  EXPECT_EQ(FixDouble(std::nan("")), 0.0);
  EXPECT_FALSE(std::signbit(FixDouble(-0.0)));
  EXPECT_EQ(FixDouble(-inf), 0.0);
  EXPECT_EQ(FixDouble(-3.5), -3.5);
  EXPECT_EQ(HexFloat(0x3F800000u), 1.0f);
}

}  // namespace
