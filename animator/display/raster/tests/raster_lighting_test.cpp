// Material, lights and fog.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "animator/scene/material_attributes.h"
#include "raster_test_support.h"

namespace {

using namespace raster_test;

// A context lighting with a plain diffuse material (no highlight) and a
// primitive whose shading point sits at the origin facing the viewer.
class Lighting : public ::testing::Test {
 protected:
  void SetUp() override {
    InitMaterialAttributes(&material_);
    material_.colour3 = Atlas::ColorARGB{255, 0, 0, 0};  // no highlight
    ZRasterSetMaterial(f_.context, &material_);
    std::memset(&p_, 0, sizeof p_);
    p_.vertexCount = 3;
    p_.shadingNormal[2] = -1.0f;
  }
  // The lit colour of white at the shading point (material colour 0, no
  // ambient): the diffuse sum, N.L times the light's weight.
  float LitAt(const float position[3], TriD_ZLight* lights, int count = 1) {
    ZRasterSetLights(f_.context, count, lights);
    std::memcpy(p_.shadingPosition, position, sizeof p_.shadingPosition);
    float colour[3] = {1.0f, 1.0f, 1.0f};
    ZRasterLight(&p_, f_.context, colour);
    EXPECT_EQ(colour[0], colour[2]);
    return colour[0];
  }

  Frame f_{4, 4};
  MaterialAttributes material_;
  TriD_ZPolygon p_;
};

TEST_F(Lighting, UnitMaterialColourWithoutLightsKeepsTheBaseColour) {
  p_.materialColour[0] = p_.materialColour[1] = p_.materialColour[2] = 1.0f;
  float colour[3] = {0.2f, 0.6f, 0.9f};
  ZRasterLight(&p_, f_.context, colour);
  EXPECT_FLOAT_EQ(colour[0], 0.2f);
  EXPECT_FLOAT_EQ(colour[1], 0.6f);
  EXPECT_FLOAT_EQ(colour[2], 0.9f);
  // A light only brightens, up to 1.
  TriD_ZLight light = Light(kZLightDirectional, {0, 0, -10});
  ZRasterSetLights(f_.context, 1, &light);
  ZRasterLight(&p_, f_.context, colour);
  EXPECT_FLOAT_EQ(colour[0], 0.4f);
  EXPECT_FLOAT_EQ(colour[2], 1.0f);
}

TEST_F(Lighting, LightWeights) {
  struct Case {
    const char* what;
    TriD_ZLight light;
    float position[3];
    float expected;
  } cases[] = {
      {"directional in front", Light(kZLightDirectional, {0, 0, -10}), {0, 0, 0}, 1.0f},
      {"directional behind", Light(kZLightDirectional, {0, 0, 10}), {0, 0, 0}, 0.0f},
      {"point at 60 degrees", Light(0, {0, std::sqrt(3.0f), -1}), {0, 0, 0}, 0.5f},
      {"headlight", Light(kZLightHeadlight, {5, 5, 5}), {0, 0, 4}, 1.0f},
      {"linear attenuation", Light(kZLightAttenuated, {0, 0, -5}), {0, 0, 0}, 0.5f},
      {"beyond the range", Light(kZLightAttenuated, {0, 0, -10.5f}), {0, 0, 0}, 0.0f},
      {"no diffuse, no specular", Light(kZLightNoDiffuse | kZLightNoSpecular, {0, 0, -1}), {0, 0, 0}, 0.0f},
  };
  cases[4].light.range = 10.0f;
  cases[5].light.range = 10.0f;
  for (Case& c : cases) EXPECT_NEAR(LitAt(c.position, &c.light), c.expected, 1e-5f) << c.what;
}

TEST_F(Lighting, QuadraticAttenuationStillLightsAtTheRange) {
  TriD_ZLight light = Light(kZLightAttenuated, {0, 0, -10});
  light.range = 10.0f;
  light.quadraticFactor = 0.5f;
  const float at[3] = {0, 0, 0}, beyond[3] = {0, 0, 0.5f};
  EXPECT_NEAR(LitAt(at, &light), 1.0f / 51.0f, 1e-6f);
  EXPECT_EQ(LitAt(beyond, &light), 0.0f);
}

// The falloff table covers distances 0 to the radius in 64 steps.  At the
// radius the index reached one past the table, and with radius and distance
// 0 it came from 0 / 0.
TEST_F(Lighting, RadiusFalloffReadsItsTableInRange) {
  TriD_ZLight light = Light(kZLightAttenuated, {0, 0, -10});
  light.range = 100.0f;
  light.radiusMode = 1;
  light.radius = 10.0f;
  for (int i = 0; i <= kZLightFalloffSteps; ++i) light.falloff[i] = 1.0f - 0.5f * float(i) / 64.0f;
  struct Case {
    float distance, expected;
  } cases[] = {{10.0f, 0.5f}, {5.0f, 0.75f}, {2.5f, 0.875f}, {20.0f, 0.25f}};
  for (const Case& c : cases) {
    const float at[3] = {0, 0, c.distance - 10.0f};
    EXPECT_NEAR(LitAt(at, &light), c.expected, 1e-5f) << c.distance;
  }
  // At the light itself with radius 0: a finite, empty contribution.
  light.radius = 0.0f;
  material_.colour80 = Atlas::ColorARGB{255, 255, 255, 255};  // translucency
  ZRasterSetMaterial(f_.context, &material_);
  const float at[3] = {0, 0, -10};
  EXPECT_EQ(LitAt(at, &light), 0.0f);
}

TEST_F(Lighting, TranslucencyLetsLightThroughFromBehind) {
  material_.colour80 = Atlas::ColorARGB{255, 255, 128, 0};  // translucency
  ZRasterSetMaterial(f_.context, &material_);
  TriD_ZLight light = Light(kZLightDirectional, {0, 0, 10});
  ZRasterSetLights(f_.context, 1, &light);
  float colour[3] = {1.0f, 1.0f, 1.0f};
  ZRasterLight(&p_, f_.context, colour);
  EXPECT_FLOAT_EQ(colour[0], 1.0f);
  EXPECT_NEAR(colour[1], 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(colour[2], 0.0f);
}

TEST_F(Lighting, SpotCone) {
  // Aimed down +z from 10 units before the surface; the shading point moves
  // sideways to leave the axis by an angle.
  auto spot = [](float inner, float outer) {
    TriD_ZLight l = Light(kZLightSpot, {0, 0, -10}, {0, 0, 0});
    l.innerCone = inner, l.outerCone = outer;
    return l;
  };
  auto off = [](float degrees) {
    return std::array<float, 3>{10.0f * std::tan(degrees * float(M_PI) / 180.0f), 0.0f, 0.0f};
  };
  struct Case {
    float inner, outer, angle;
    bool lit;
  } cases[] = {
      {20, 40, 5, true},
      {20, 40, 15, true},
      {20, 40, 19, true},
      {20, 40, 25, false},
      // An inner cone wider than the outer one acts as the outer one: no soft edge.
      {60, 30, 10, true},
      {60, 30, 14, true},
      {60, 30, 16, false},
  };
  for (const Case& c : cases) {
    TriD_ZLight light = spot(c.inner, c.outer);
    const auto at = off(c.angle);
    const float lit = LitAt(at.data(), &light);
    const float cosine = std::cos(c.angle * float(M_PI) / 180.0f);
    if (!c.lit) {
      EXPECT_EQ(lit, 0.0f) << c.inner << " " << c.outer << " " << c.angle;
    } else if (c.angle <= std::min(c.inner, c.outer) / 2) {
      EXPECT_NEAR(lit, cosine, 1e-4f) << c.inner << " " << c.outer << " " << c.angle;
    } else {
      EXPECT_GT(lit, 0.0f);
      EXPECT_LT(lit, cosine - 0.01f) << c.inner << " " << c.outer << " " << c.angle;
    }
  }
}

// The engine sets its light array again every frame: the cone cosines are
// kept beside the angles, so a second completion changes nothing.
TEST_F(Lighting, SettingTheSameLightsTwiceChangesNothing) {
  TriD_ZLight light = Light(kZLightSpot | kZLightSegment, {0, 0, -10}, {0, 0, 0});
  light.innerCone = 20, light.outerCone = 40;
  std::memcpy(light.segmentEnd, light.position, sizeof light.segmentEnd);  // zero length: a plain spot
  const float at[3] = {10.0f * std::tan(12.0f * float(M_PI) / 180.0f), 0, 0};
  const float once = LitAt(at, &light);
  const TriD_ZLight completed = light;
  const float twice = LitAt(at, &light);
  EXPECT_GT(once, 0.0f);
  EXPECT_EQ(twice, once);
  EXPECT_EQ(light.innerCone, 20.0f);
  EXPECT_EQ(light.cosInner, completed.cosInner);
  EXPECT_EQ(light.flags, completed.flags);
}

TEST_F(Lighting, SegmentLightShinesFromItsNearestPoint) {
  TriD_ZLight light = Light(kZLightSegment, {-50, 0, -5});
  light.segmentEnd[0] = 50, light.segmentEnd[2] = -5;
  const float at[3] = {3, 0, 0};
  EXPECT_NEAR(LitAt(at, &light), 1.0f, 1e-5f);  // straight above, whatever x
}

TEST(RasterFog, AmountsByMode) {
  Frame f(4, 4);
  const float origin[3] = {0, 0, 0};
  struct Case {
    int mode;
    float nearAmount, halfway, farAmount;
  } cases[] = {
      {1, 0.0f, 0.5f, 1.0f},
      {2, 0.0f, 1.0f - std::exp(-0.5f), 1.0f - std::exp(-1.0f)},
      {3, 0.0f, std::sqrt(0.5f), 1.0f},
      {4, 0.0f, std::sqrt(0.75f), 1.0f},
      {9, 0.0f, 0.5f, 1.0f},
  };
  TriD_ZPolygon p;
  std::memset(&p, 0, sizeof p);
  for (const Case& c : cases) {
    ZRasterSetFog(f.context, c.mode, Packed(255, 255, 255), origin, 10.0f, 20.0f, 0.0f, 1.0f);
    const float distances[3] = {10.0f, 15.0f, 20.0f}, amounts[3] = {c.nearAmount, c.halfway, c.farAmount};
    for (int i = 0; i < 3; ++i) {
      p.shadingPosition[1] = distances[i];
      float colour[3] = {0.0f, 0.0f, 0.0f};
      ZRasterFog(&p, colour, f.context);
      EXPECT_NEAR(colour[0], amounts[i], 1e-5f) << c.mode << " at " << distances[i];
    }
  }
  // Beyond far, mode 1 gives exactly the fog colour.
  ZRasterSetFog(f.context, 1, Packed(10, 20, 30), origin, 10.0f, 20.0f, 0.0f, 1.0f);
  p.shadingPosition[1] = 35.0f;
  float colour[3] = {0.9f, 0.1f, 0.5f};
  ZRasterFog(&p, colour, f.context);
  EXPECT_EQ(colour[0], kZByteToFloat[10]);
  EXPECT_EQ(colour[2], kZByteToFloat[30]);
  // A range of 0.00001 or less, or mode 0, turns fog off.
  for (auto [mode, farDistance] : {std::pair{1, 10.00001f}, std::pair{0, 20.0f}}) {
    ZRasterSetFog(f.context, mode, Packed(255, 255, 255), origin, 10.0f, farDistance, 0.0f, 1.0f);
    float unchanged[3] = {0.25f, 0.25f, 0.25f};
    ZRasterFog(&p, unchanged, f.context);
    EXPECT_EQ(unchanged[0], 0.25f) << mode;
  }
}

TEST(RasterLightingPrepare, PolygonNormalFacesTheViewer) {
  Frame f(4, 4);
  for (bool clockwise : {true, false}) {
    TriD_ZPolygon p =
        clockwise ? Polygon({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}) : Polygon({{0, 0, 1}, {0, 1, 1}, {1, 0, 1}});
    EXPECT_TRUE(ZRasterPrepareLighting(f.context, &p));
    EXPECT_EQ(p.shadingNormal[2], -1.0f) << clockwise;
    EXPECT_EQ(p.backFacing, clockwise ? 1 : 0);
  }
  // A point without interpolated normals has none.
  TriD_ZPolygon point = Polygon({{0, 0, 1}});
  EXPECT_FALSE(ZRasterPrepareLighting(f.context, &point));
  EXPECT_EQ(point.shadingNormal[2], 1.0f);
}

// A line is lit by its last normal made unit, whatever its length: one too
// long or too short for its squares in floats still points where it did,
// and one that is no number (or infinite) faces no light.
TEST(RasterLightingPrepare, ALinesNormalOfAnyFiniteLengthIsMadeUnit) {
  Frame f(4, 4);
  ZRasterSetInterpolation(f.context, 1, 0);
  constexpr float kInf = std::numeric_limits<float>::infinity(), kNaN = std::numeric_limits<float>::quiet_NaN();
  const float r = std::sqrt(0.5f);
  struct Case {
    const char* what;
    std::array<float, 3> normal, unit;
  } cases[] = {
      {"of length 3", {0, 0, 3}, {0, 0, 1}},
      {"of length 1e30", {0, 0, 1e30f}, {0, 0, 1}},
      {"of the largest float on two axes", {-3.4e38f, 3.4e38f, 0}, {-r, r, 0}},
      {"of length 1e-30", {1e-30f, 0, 0}, {1, 0, 0}},
      {"of the smallest float", {0, -1e-45f, 0}, {0, -1, 0}},
      {"of no length", {0, 0, 0}, {0, 0, 0}},
      {"infinite", {0, kInf, 0}, {0, 0, 0}},
      {"of no number", {kNaN, 0, 1}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TriD_ZPolygon line = Polygon({{0, 0, 1}, {1, 0, 1}});
    std::memcpy(line.vertices[1].normal, c.normal.data(), sizeof line.vertices[1].normal);
    EXPECT_TRUE(ZRasterPrepareLighting(f.context, &line));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(line.shadingNormal[k], c.unit[k], 1e-6f) << k;
  }
}

}  // namespace
