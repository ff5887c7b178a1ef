#include <gtest/gtest.h>

#include <cmath>

#include "renderer/Source/lights/LightCustomCurve.h"

namespace {

LightCustomCurve Curve(double x1, double y1, double x2, double y2) {
  double p[4] = {x1, y1, x2, y2};
  ClampCustomCurvePoints(p);
  LightCustomCurve c;
  InitCustomCurve(&c, p);
  return c;
}

TEST(LightCustomCurve, ClampsPointsIntoTheirRanges) {
  struct Case {
    double in[4], out[4];
  } cases[] = {
      {{-1, -1, -1, -1}, {0.0001, 0, 0.0002, 0}},
      {{2, 2, 2, 2}, {0.9998, 1, 0.9999, 1}},
      {{0.5, 0.3, 0.5, 0.7}, {0.5, 0.3, 0.5001, 0.7}},  // x2 kept just past x1
      {{0.6, 0.3, 0.4, 0.7}, {0.6, 0.3, 0.6001, 0.7}},
      // Values that are no numbers take their range's low end.
      {{NAN, 0.3, 0.5, 0.7}, {0.0001, 0.3, 0.5, 0.7}},
      {{0.2, NAN, 0.5, 0.7}, {0.2, 0, 0.5, 0.7}},
      {{0.2, 0.3, NAN, 0.7}, {0.2, 0.3, 0.2001, 0.7}},
      {{0.2, 0.3, 0.5, NAN}, {0.2, 0.3, 0.5, 0}},
  };
  for (const Case& c : cases) {
    double p[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
    ClampCustomCurvePoints(p);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(p[k], c.out[k], 1e-12) << "value " << k << " of " << c.in[k];
  }
}

// Points on the diagonal make both tangents diagonal: the curve is the
// identity, to within the table's step on the segment (its interpolation
// keeps the height from before the parameter's advance).
TEST(LightCustomCurve, DiagonalPointsGiveTheIdentity) {
  const LightCustomCurve c = Curve(0.25, 0.25, 0.75, 0.75);
  for (float v : {0.0f, 0.1f, 0.25f, 0.75f, 0.9f, 1.0f, 3.0f}) EXPECT_NEAR(ModulateCustomCurve(c, v), v, 1e-6f) << v;
  for (float v : {0.3f, 0.5f, 0.62f}) EXPECT_NEAR(ModulateCustomCurve(c, v), v, 2e-3f) << v;
  EXPECT_NEAR(CustomCurveGain(c, 0.5f), 1.0f, 4e-3f);
  // A value that is no number reads no table entry; it passes as it is.
  EXPECT_TRUE(std::isnan(ModulateCustomCurve(c, std::nanf(""))));
}

TEST(LightCustomCurve, RunsThroughItsPointsAndStaysMonotonic) {
  const LightCustomCurve c = Curve(0.2, 0.5, 0.6, 0.9);
  EXPECT_FLOAT_EQ(c.table[0], 0.5f);
  EXPECT_FLOAT_EQ(c.table[400], 0.9f);
  // Straight from the origin to the first point and from the second to (1, 1).
  EXPECT_NEAR(ModulateCustomCurve(c, 0.1f), 0.25f, 1e-6f);
  EXPECT_NEAR(ModulateCustomCurve(c, 0.8f), 0.95f, 1e-6f);
  EXPECT_FLOAT_EQ(ModulateCustomCurve(c, 2.0f), 2.0f);
  // The segment meets both lines without a jump.
  EXPECT_NEAR(ModulateCustomCurve(c, 0.2001f), 0.5f, 2e-3f);
  EXPECT_NEAR(ModulateCustomCurve(c, 0.5999f), 0.9f, 2e-3f);
  float last = 0;
  for (int i = 0; i <= 1000; ++i) {
    const float v = i / 1000.0f, m = ModulateCustomCurve(c, v);
    EXPECT_GE(m, last - 1e-6f) << v;
    last = m;
  }
  EXPECT_NEAR(CustomCurveGain(c, 0.1f), 2.5f, 1e-5f);
  EXPECT_NEAR(CustomCurveGain(c, 0.0f), 0.0f, 1e-6f);  // no division by a zero value
}

// The narrowest segment the clamp allows still gives finite table entries.
TEST(LightCustomCurve, NarrowSegmentStaysFinite) {
  const LightCustomCurve c = Curve(0.5, 0.2, 0.5, 0.8);
  for (float v : c.table) ASSERT_TRUE(std::isfinite(v));
  const float mid = ModulateCustomCurve(c, 0.50005f);
  EXPECT_GE(mid, 0.2f - 1e-4f);
  EXPECT_LE(mid, 0.8f + 1e-4f);
}

// A point that is no number leaves every value's look-up inside the table.
TEST(LightCustomCurve, PointsOfNoNumberKeepLookUpsInTheTable) {
  for (int at = 0; at < 4; ++at) {
    double p[4] = {0.2, 0.3, 0.5, 0.7};
    p[at] = NAN;
    const LightCustomCurve c = Curve(p[0], p[1], p[2], p[3]);
    for (float v : {0.0f, 1e-5f, 0.1f, 0.3f, 0.6f, 0.99f}) EXPECT_TRUE(std::isfinite(ModulateCustomCurve(c, v))) << at << " " << v;
  }
}

// The curve works on the colour at the light's unit intensity: a light of
// intensity 4 giving 0.4 is mapped at 0.1, on the first straight part.
TEST(LightCustomCurve, DirectColourIsMappedAtTheLightsScale) {
  const LightCustomCurve c = Curve(0.2, 0.5, 0.6, 0.9);
  struct Case {
    const char* name;
    float scale;
    bool useScale;
    float in[3], out[3];
  } cases[] = {
      {"no scale", 0, false, {0.1f, 0.8f, 2.0f}, {0.25f, 0.95f, 2.0f}},
      {"scale 1", 1, true, {0.1f, 0.1f, 0.8f}, {0.25f, 0.25f, 0.95f}},
      {"scale 4", 4, true, {0.4f, 3.2f, 0.4f}, {1.0f, 3.8f, 1.0f}},
  };
  for (const Case& k : cases) {
    float r = k.in[0], g = k.in[1], b = k.in[2];
    CustomizeDirectColour(c, k.useScale ? &k.scale : nullptr, &r, &g, &b);
    EXPECT_NEAR(r, k.out[0], 1e-5f) << k.name;
    EXPECT_NEAR(g, k.out[1], 1e-5f) << k.name;
    EXPECT_NEAR(b, k.out[2], 1e-5f) << k.name;
  }
}

// Lights with the same clamped points share one curve; others get their own.
TEST(LightCustomCurve, FrameListSharesEqualCurves) {
  double a[4] = {0.2, 0.5, 0.6, 0.9}, same[4] = {0.2, 0.5, 0.6, 0.9}, other[4] = {0.2, 0.5, 0.7, 0.9};
  LightCustomCurve* first = FindOrMakeCustomCurve(a);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(FindOrMakeCustomCurve(same), first);
  LightCustomCurve* second = FindOrMakeCustomCurve(other);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->next, first);  // newest first
  EXPECT_FLOAT_EQ(second->x2, 0.7f);
  ReleaseCustomCurves();
  LightCustomCurve* again = FindOrMakeCustomCurve(a);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->next, nullptr);  // the released curves are gone from the list
  ReleaseCustomCurves();
}

}  // namespace
