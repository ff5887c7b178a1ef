/*
 * Calls the light services directly on hand-filled records instead of rendering a frame. The
 * fixture ties one light, one pixel slot and one set of shader variables together: CalcLight works
 * the light out into the slot, and ApplyLightTexture then filters that result through the light's
 * map. Map look-ups are answered by a callback in the global gLights, which a test sets before it
 * calls a service. gLights and gRenderScene outlive a single test, so the fixture resets them both
 * before and after.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "light_doubles.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer_fixture.h"

namespace {

// A light at the eye with a texture holder, lighting a point at depth 10.
class LightServicesTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    gRenderScene = RenderScene{};
    gLights = LightDoubles{};
    light_.colour[0] = light_.colour[1] = light_.colour[2] = 1;
    light_.threadSlots = &slot_;
    light_.internalFlags = 1u << kLightClassShift;
    // With an identity matrix the light's axes match the eye's, so the expected map coordinates
    // can be read straight off v_.position.
    for (int k = 0; k < 3; ++k) light_.matrix[0][k][k] = 1;
    light_.maps = &holder_;
    v_.group = &group_;
    v_.attributes = &group_.attributes;
    v_.opacity = 1;
    v_.position[2] = 10;
    // The tests shade pixel (0, 0); -1 marks the slot as holding no such pixel yet.
    slot_.pixelX = -1;
  }
  void TearDown() override {
    // A test's callback may hold references to its own locals, so it is dropped here before
    // another test could call it.
    gLights = LightDoubles{};
    gRenderScene = RenderScene{};
    RendererTest::TearDown();
  }
  // The map group answers this sample everywhere.
  void Sample(float a, float r, float g, float b) {
    // Captured by value, because the callback runs after Sample has returned and its parameters
    // are gone.
    gLights.mapGroup = [=](GroupRec*, std::int32_t, const double*, float* out) {
      out[0] = a, out[1] = r, out[2] = g, out[3] = b;
    };
  }

  GroupRec holder_{}, group_{};
  LightRec light_{};
  LightPixel slot_{};
  ShaderVarsRec v_{};
};

TEST_F(LightServicesTest, ATextureFiltersTheLightByItsCoverage) {
  struct Case {
    const char* name;
    float sample[4];
    float colour;
    bool lit;
  };
  const Case cases[] = {
      {"alpha 0 leaves the colour", {0, 0, 0, 0}, 1, true},
      {"alpha 0.5 over black halves it", {0.5f, 0, 0, 0}, 0.5f, true},
      {"a grey map at full coverage", {1, 0.25f, 0.25f, 0.25f}, 0.25f, true},
      {"a black map clears lit", {1, 0, 0, 0}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sample(c.sample[0], c.sample[1], c.sample[2], c.sample[3]);
    ASSERT_TRUE(CalcLight(&v_, &light_, 0, 0, -1));
    ApplyLightTexture(&v_, &light_);
    EXPECT_FLOAT_EQ(slot_.colour[0], c.colour);
    EXPECT_FLOAT_EQ(slot_.unshadowedColour[0], c.colour);
    EXPECT_EQ(slot_.lit != 0, c.lit);
    // ApplyLightTexture has changed the slot's colour in place, so the slot is marked stale again
    // for the next case to start from the unfiltered light.
    slot_.pixelX = -1;
  }
}

TEST_F(LightServicesTest, APointLightProjectsItsTextureAndAParallelOneMapsItsFrame) {
  std::int32_t mode = -1;
  double xyz[3] = {};
  gLights.mapGroup = [&](GroupRec*, std::int32_t m, const double* c, float* out) {
    mode = m;
    for (int k = 0; k < 3; ++k) xyz[k] = c[k];
    out[0] = 1;
  };
  v_.position[0] = 5;
  ASSERT_TRUE(CalcLight(&v_, &light_, 0, 0, -1));
  float s[4];
  CalcLightTexture(&v_, &light_, s);
  EXPECT_EQ(mode, 5);
  EXPECT_DOUBLE_EQ(xyz[0], 0.5);  // x / z
  EXPECT_DOUBLE_EQ(xyz[2], 0);
  light_.flags = kLightParallel;
  light_.direction[2] = -1;
  CalcLightTexture(&v_, &light_, s);
  EXPECT_EQ(mode, 4);
  EXPECT_DOUBLE_EQ(xyz[0], 5);
  EXPECT_DOUBLE_EQ(xyz[2], 10);
}

TEST_F(LightServicesTest, ARadialSegmentWhollyBehindTheLightIsBlack) {
  Sample(1, 0.5f, 0.5f, 0.5f);
  std::uint32_t seed = 7;
  float r, g, b;
  const float behind0[3] = {0, 0, -2}, behind1[3] = {1, 0, -5};
  CalcLightSegmentRadial(&light_, 8, behind0, behind1, &r, &g, &b, &seed);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(gLights.mapGroupCalls, 0);
  EXPECT_NE(seed, 7u);  // two steps of the generator
  const float front0[3] = {0, 0, 2}, front1[3] = {1, 0, 5};
  CalcLightSegmentRadial(&light_, 8, front0, front1, &r, &g, &b, &seed);
  EXPECT_FLOAT_EQ(r, 0.5f);
  // A point towards which no map covers is white.
  gLights.mapGroup = nullptr;
  CalcLightPointRadial(&light_, front0, &r, &g, &b, &seed);
  EXPECT_FLOAT_EQ(r, 1);
}

TEST_F(LightServicesTest, ASpectrumOfKindTwoHasSixColoursTimesTheLight) {
  light_.colour[0] = 2, light_.colour[1] = 1, light_.colour[2] = 0.5f;
  light_.photonKind = 2;
  ASSERT_TRUE(InitLightCausticsSpectrum(&light_));
  // Each row is a base colour times the light (2, 1, 0.5), channel by channel: the fourth is (0,
  // 0.5, 0.5), giving (0, 0.5, 0.25), and the last is (0.5, 0, 1), giving (1, 0, 0.5).
  const float expected[6][3] = {{2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0.5f, 0.25f}, {0, 0, 0.5f}, {1, 0, 0.5f}};
  for (int r = 0; r < 6; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(light_.photonColours[r * 3 + k], expected[r][k]) << r;
  light_.photonKind = 1;
  ASSERT_TRUE(InitLightCausticsSpectrum(&light_));
  EXPECT_FLOAT_EQ(light_.photonColours[4], 1);  // (0, 1, 0) x green
}

TEST_F(LightServicesTest, AmbientLightIsDividedByTheSurfaceAmbientColourOnlyWhenTheGroupAsks) {
  group_.attributes.word[3] = group_.attributes.word[4] = group_.attributes.word[5] = 0.5f;
  const float c[3] = {1, 1, 1};
  Add2Ambient(&v_, c);
  EXPECT_FLOAT_EQ(v_.ambient[0], 1);
  // With the flag set, 1 / 0.5 = 2 is added to the 1 already there, which makes 3.
  v_.groupFlags = 0x1;
  Add2Ambient(&v_, c);
  EXPECT_FLOAT_EQ(v_.ambient[0], 3);
}

}  // namespace
