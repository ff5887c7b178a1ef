// Rectangular area lights: the cells of the first soft-shadow record, the
// solid angles of the rectangle and its emission falloff.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "renderer/Source/LightRec.h"
#include "renderer/Source/lights/AreaLight.h"
#include "renderer_fixture.h"

namespace {

class AreaLightTest : public RendererTest {
 protected:
  CLightSoftShadowRec& Record(float w, float h, std::int32_t samples, std::int32_t secondary = 0) {
    EXPECT_TRUE(AllocateSoftShadowData(&light_));
    CLightSoftShadowRec& r = light_.area->records[0];
    options_.mWidth = w, options_.mHeight = h;
    options_.mNumSamples = samples, options_.mNumSecondary = secondary;
    r.mOptions = &options_;
    return r;
  }
  LightRec light_{};
  AreaOptions options_;
};

TEST_F(AreaLightTest, CellsTileTheRectangleInEqualAreas) {
  struct Case {
    float w, h;
    std::int32_t samples, secondary;
    std::uint32_t cells;
  };
  for (const Case& c : {Case{3, 2, 1, 0, 1}, Case{4, 2, 100, 50, 100}, Case{2, 6, 10, 37, 37}, Case{1, 1, 0, 0, 0},
                        Case{-2, 2, 16, 0, 16}, Case{1, 1, -5, -1, 0}}) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << ", " << c.samples << "/" << c.secondary);
    light_ = LightRec{};
    for (float& v : light_.colour) v = 0.5f;
    CLightSoftShadowRec& r = Record(c.w, c.h, c.samples, c.secondary);
    ASSERT_TRUE(SetupArea(&r, &light_));
    EXPECT_TRUE(light_.flags & kLightAreaValue);
    const float w = std::abs(c.w), h = std::abs(c.h);
    EXPECT_FLOAT_EQ(float(r.mArea), w * h);
    ASSERT_EQ(r.mSamples.Count(), c.cells);
    if (c.cells == 0) continue;
    EXPECT_NEAR(GetActiveArea(r.mSamples), w * h, 1e-4 * w * h);
    // Equal areas, inside the rectangle, and no two cells overlap.
    for (std::uint32_t i = 0; i < c.cells; ++i) {
      const TSample& s = r.mSamples[i];
      ASSERT_NEAR(4 * s.mHalf[0] * s.mHalf[1], w * h / c.cells, 1e-4 * w * h);
      ASSERT_LE(std::abs(s.mPos[0]) + s.mHalf[0], w / 2 + 1e-5);
      ASSERT_LE(std::abs(s.mPos[1]) + s.mHalf[1], h / 2 + 1e-5);
      ASSERT_EQ(s.mColor[0], 0.5f);
      for (std::uint32_t j = 0; j < i; ++j) {
        const TSample& o = r.mSamples[j];
        const bool apart = std::abs(s.mPos[0] - o.mPos[0]) >= s.mHalf[0] + o.mHalf[0] - 1e-5 ||
                           std::abs(s.mPos[1] - o.mPos[1]) >= s.mHalf[1] + o.mHalf[1] - 1e-5;
        ASSERT_TRUE(apart) << i << " and " << j;
      }
    }
    if (c.cells == 1) {
      EXPECT_EQ(r.mSamples[0].mPos[0], 0);
      EXPECT_EQ(r.mSamples[0].mHalf[0], w / 2);
    }
  }
}

TEST_F(AreaLightTest, ACellCountTheBudgetCannotHoldFailsTheSetUp) {
  CLightSoftShadowRec& r = Record(1, 1, 0x7FFFFFFF);
  EXPECT_FALSE(SetupArea(&r, &light_));
  EXPECT_EQ(r.mSamples.Count(), 0u);
}

TEST_F(AreaLightTest, SolidAnglesOfTheRectangle) {
  const double a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, c[3] = {0, 0, 1};
  EXPECT_NEAR(Triangle2SolidAngle(a, b, c), std::numbers::pi / 2, 1e-12);
  CLightSoftShadowRec& r = Record(2, 2, 1);
  EXPECT_EQ(AreaSolidAngle(r, 0), 2 * std::numbers::pi);
  EXPECT_EQ(AreaSolidAngle(r, -1), 2 * std::numbers::pi);
  // A square of side 2 at distance 1 is a sixth of the sphere; far off, area / x^2.
  EXPECT_NEAR(AreaSolidAngle(r, 1), 4 * std::numbers::pi / 6, 1e-12);
  EXPECT_NEAR(AreaSolidAngle(r, 1000), 4e-6, 1e-11);
  // Close by it fills nearly the half space.
  EXPECT_NEAR(AreaSolidAngle(r, 1e-6), 2 * std::numbers::pi, 1e-4);
}

TEST_F(AreaLightTest, FalloffFollowsTheExponentsAcrossTheAxes) {
  const double X[3] = {1, 0, 0}, Z[3] = {0, 0, 1};
  const double s = std::sqrt(0.5);
  const double alongX[3] = {s, 0, s}, alongY[3] = {0, s, s}, straight[3] = {0, 0, 1};
  struct Case {
    float u, v;
    double x, y, z;  // the factors along the three directions
  };
  // Unequal exponents blend by the direction's cosine to X: at 45° in the XZ
  // plane their mean, square to X the second one (exactly 1: no falloff).
  for (const Case& c : {Case{1, 1, 1, 1, 1}, Case{2, 2, s, s, 1}, Case{1, 3, s, 0.5, 1}, Case{3, 1, s, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << c.u << ", " << c.v);
    AreaOptions o;
    o.mFalloffU = c.u, o.mFalloffV = c.v;
    EXPECT_NEAR(Falloff(o, X, Z, alongX), c.x, 1e-12);
    EXPECT_NEAR(Falloff(o, X, Z, alongY), c.y, 1e-12);
    EXPECT_NEAR(Falloff(o, X, Z, straight), c.z, 1e-12);
  }
}

}  // namespace
