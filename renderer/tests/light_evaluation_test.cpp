/*
 * Checks how one light is evaluated at one shading point. The fixture ties a point, a group and a
 * light to a single cached LightPixel; most tests change a few fields, run CalcLight through Eval
 * and read the result from that slot. The slot remembers its pixel, so a test that moves the light
 * at the same pixel has to call Forget or it gets the earlier answer. The spot, dropoff, GI mode,
 * translucency, shadow mask and portal functions are also called directly. The scene is global, so
 * it is reset before and after each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/LightSources.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/lights/LightDropoff.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer_fixture.h"

namespace {

// A shading point at depth 10 facing the eye, and one light of colour 1.
class LightEvaluationTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    gRenderScene = RenderScene{};
    group_ = GroupRec{};
    v_ = ShaderVarsRec{};
    v_.group = &group_;
    v_.attributes = &group_.attributes;
    // The address of an int gives the point a non-null facet key; it must not be read as a Facet.
    v_.facet = reinterpret_cast<Facet*>(&facetKey_);
    v_.opacity = 1;
    // LightRec{} leaves the light at the origin, so it is 10 away from this point; the range cases
    // below count on that distance.
    v_.position[2] = 10;
    v_.pixelX = 7;
    v_.pixelY = 9;
    light_ = LightRec{};
    light_.colour[0] = light_.colour[1] = light_.colour[2] = 1;
    // There is one slot only, so the tests must evaluate as thread 0.
    light_.threadSlots = &slot_;
    // Mode 1 lights both outside and inside GI rays; with mode 0 the light would take part in
    // nothing.
    light_.internalFlags = 1u << kLightClassShift;
    slot_ = LightPixel{};
    slot_.pixelX = -1;  // no evaluation yet
  }
  void TearDown() override {
    // The GI mode test points this at an array on its own stack, which no longer exists here.
    GIRayActive = nullptr;
    gRenderScene = RenderScene{};
    RendererTest::TearDown();
  }
  // The default normal (0, 0, -1) faces the eye, so a light at the origin gives a cosine of 1.
  bool Eval(float nz = -1) { return CalcLight(&v_, &light_, 0, 0, nz); }
  // No test uses pixel -1, so the next Eval has to compute afresh.
  void Forget() { slot_.pixelX = -1; }

 public:
  // Public because the case lambdas reach these through a LightEvaluationTest pointer, which a
  // derived test class may not do with protected members.
  int facetKey_ = 0;
  GroupRec group_{};
  ShaderVarsRec v_{};
  LightRec light_{};
  LightPixel slot_{};
};

TEST_F(LightEvaluationTest, AnOpaquePointLitFromTheFrontGetsTheLightsColourAndDirection) {
  light_.position[2] = 0;
  ASSERT_TRUE(Eval());
  EXPECT_EQ(slot_.lit, 1);
  EXPECT_FLOAT_EQ(slot_.cosine, 1);
  // The direction runs from the point to the light: from depth 10 to depth 0.
  EXPECT_FLOAT_EQ(slot_.direction[2], -1);
  EXPECT_FLOAT_EQ(slot_.attenuation, 1);
  EXPECT_FLOAT_EQ(slot_.unshadowedColour[0], 1);
}

TEST_F(LightEvaluationTest, CasesOfLightEvaluation) {
  struct Case {
    const char* name;
    void (*setup)(LightEvaluationTest*);
    bool lit;
    float attenuation;
  };
  const Case cases[] = {
      {"opacity weight 0.0001 is unlit", [](LightEvaluationTest* t) { t->v_.opacity = 0.0001f; }, false, 0},
      {"N.L = 0 one-sided is unlit",
       [](LightEvaluationTest* t) { t->light_.position[0] = 5, t->light_.position[2] = 10; }, false, 0},
      {"N.L = 0 two-sided is lit",
       [](LightEvaluationTest* t) {
         // The light is beside the point at the same depth, so its direction is (1, 0, 0) and N.L
         // is 0.
         t->light_.position[0] = 5, t->light_.position[2] = 10;
         t->v_.groupFlags = kLitBothSides;
       },
       true, 1},
      {"at the range distance there is no light",
       [](LightEvaluationTest* t) {
         t->light_.flags = kLightRange;
         t->light_.rangeValue = 0.1f;  // range 10, the point at 10
       },
       false, 0},
      {"just inside the range gives 1 - d/range",
       [](LightEvaluationTest* t) {
         t->light_.flags = kLightRange;
         // The value is the inverse of the range: the range is 20, and 1 - 10 / 20 = 0.5.
         t->light_.rangeValue = 1 / 20.0f;
       },
       true, 0.5f},
      {"inverse square scales by the reference distance squared",
       [](LightEvaluationTest* t) {
         t->light_.flags = kLightRange;
         t->light_.internalFlags |= kLightInverseSquare;
         // With the inverse square flag the value is the reference distance squared: 25 / (10 x
         // 10) = 0.25.
         t->light_.rangeValue = 25;  // reference distance 5
       },
       true, 0.25f},
      {"neither diffuse nor specular lights nothing",
       [](LightEvaluationTest* t) { t->light_.flags = kLightNoDiffuse | kLightNoSpecular; }, false, 0},
      {"an excluded light does not light",
       [](LightEvaluationTest* t) {
         // Static because the group keeps the pointer after the lambda returns. The top bit of the
         // first byte is light 0.
         static std::uint8_t set[4] = {0x80, 0, 0, 0};
         t->group_.lightExclusion = set;
       },
       false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Run again by hand so that neither the flags nor the cached slot of one case reach the next.
    SetUp();
    c.setup(this);
    const bool lit = Eval();
    EXPECT_EQ(lit, c.lit);
    EXPECT_EQ(slot_.lit, c.lit ? 1 : 0);
    // The 0 in the unlit rows is a filler that is not compared.
    if (c.lit) {
      EXPECT_NEAR(slot_.attenuation, c.attenuation, 1e-6);
    }
  }
}

TEST_F(LightEvaluationTest, ASecondCallWithTheSameKeyReturnsTheFirstAnswerUntilTheThresholdLoosens) {
  light_.position[2] = 0;
  ASSERT_TRUE(Eval());
  // The light moves behind the surface: the cached answer stands.
  light_.position[2] = 20;
  EXPECT_TRUE(Eval());
  EXPECT_FLOAT_EQ(slot_.cosine, 1);
  // Two-sided now (threshold 0 -> -1): recomputed from behind.
  v_.groupFlags = kLitBothSides;
  EXPECT_TRUE(Eval());
  EXPECT_FLOAT_EQ(slot_.cosine, -1);
  // Another pixel always recomputes.
  v_.groupFlags = 0;
  v_.pixelX = 8;
  // One-sided again with the light behind: the cosine of -1 is below the threshold 0.
  EXPECT_FALSE(Eval());
}

TEST_F(LightEvaluationTest, TheSpotIsFullInsideItsInnerConeAndZeroAtItsOuter) {
  light_.flags = kLightSpot;
  light_.direction[0] = 0, light_.direction[1] = 0, light_.direction[2] = 1;  // from the scene towards the light
  // Both limits are cosines, so the wider cone has the smaller value: about 0.921 against 0.980.
  light_.cone = std::cos(0.4f);   // outer
  light_.edge = std::cos(0.2f);   // inner
  const float inner[3] = {0, std::sin(0.2f), std::cos(0.2f)};
  const float outer[3] = {0, std::sin(0.4f), std::cos(0.4f)};
  const float axis[3] = {0, 0, 1};
  const float halfway[3] = {0, std::sin(0.3f), std::cos(0.3f)};
  EXPECT_FLOAT_EQ(GetSpotDropoff(&light_, inner), 1);
  EXPECT_FLOAT_EQ(GetSpotDropoff(&light_, axis), 1);
  EXPECT_FLOAT_EQ(GetSpotDropoff(&light_, outer), 0);
  // A blend linear in the cosine gives (0.955 - 0.921) / (0.980 - 0.921), about 0.58, and one
  // linear in the angle 0.5; the bounds admit both. The exponent checks below build on the
  // measured u.
  const float u = GetSpotDropoff(&light_, halfway);
  EXPECT_GT(u, 0.3f);
  EXPECT_LT(u, 0.7f);
  // An exponent of 2 above 1 squares the blend; below 1 it mirrors it.
  light_.internalFlags |= kLightSpotExponent | kLightExponentAbove1;
  light_.spotExponent = 2;
  EXPECT_NEAR(GetSpotDropoff(&light_, halfway), u * u, 1e-5);
  // The exponent stays 2 and only its form changes: a u of 0.58 gives 1 - 0.42 x 0.42, about 0.82,
  // where the square gave 0.34.
  light_.internalFlags &= ~kLightExponentAbove1;
  EXPECT_NEAR(GetSpotDropoff(&light_, halfway), 1 - (1 - u) * (1 - u), 1e-5);
}

TEST_F(LightEvaluationTest, TheDropoffTableEndsInTheInverseSquareLaw) {
  DropoffRec d{};
  d.distance = 10;
  // Falls from 1 at entry 0 to 0.5 at entry 400, so half the distance reads 0.75 near entry 200.
  for (int i = 0; i < kDropoffTableSize; ++i) d.table[i] = 1 - 0.5f * static_cast<float>(i) / 400;
  light_.dropoff = &d;
  // At the full distance the law already holds: (10 / 10) squared is 1, not the table's last 0.5.
  // At 20 it is (10 / 20) squared, 0.25.
  EXPECT_DOUBLE_EQ(GetLightDropoff(&light_, 10), 1);
  EXPECT_DOUBLE_EQ(GetLightDropoff(&light_, 20), 0.25);
  EXPECT_NEAR(GetLightDropoff(&light_, 5), 0.75, 1e-6);  // half way through the table
  light_.dropoff = nullptr;
  light_.rangeValue = 0.1f;
  // Without a table the falloff is linear over the range of 10: 1 - 2.5 x 0.1 = 0.75.
  EXPECT_NEAR(GetLightDropoff(&light_, 2.5), 0.75, 1e-6);
  EXPECT_DOUBLE_EQ(GetLightDropoff(&light_, 10), 0);
}

TEST_F(LightEvaluationTest, TheGIModeDecidesWhichEvaluationsALightTakesPartIn) {
  std::uint8_t flags[1] = {0};
  GIRayActive = flags;
  struct Case {
    std::uint32_t mode;
    bool outsideGI, insideGI;
  };
  const Case cases[] = {{0, false, false}, {1, true, true}, {2, true, false}, {3, false, true}, {4, false, false},
                        {5, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    light_.internalFlags = c.mode << kLightClassShift;
    flags[0] = 0;
    EXPECT_EQ(CheckLightModeGI(&light_, 0), c.outsideGI);
    flags[0] = 1;
    EXPECT_EQ(CheckLightModeGI(&light_, 0), c.insideGI);
  }
  // Mode 4 lights only GI-enabled frames, outside GI rays, for reflection
  // and refraction roots; without pools no ray is active.
  gRenderScene.gActiveGI = true;
  flags[0] = 0;
  light_.internalFlags = 4u << kLightClassShift;
  EXPECT_FALSE(CheckLightModeGI(&light_, 0));
  // A light that takes no part clears the primary point's unshadowed colour.
  light_.internalFlags = 0;
  // A leftover value, to show that the refused evaluation writes the colour and does not just
  // return.
  slot_.unshadowedColour[0] = 5;
  EXPECT_FALSE(Eval());
  EXPECT_FLOAT_EQ(slot_.unshadowedColour[0], 0);
}

TEST_F(LightEvaluationTest, ALightOnTheSurfacePointLeavesNoNaN) {
  light_.position[2] = 10;  // exactly at the point
  // Two-sided, so a cosine of 0 would still be lit, as the cases above show; what remains to
  // reject the light is its zero distance, which cannot be normalised.
  v_.groupFlags = kLitBothSides;
  EXPECT_FALSE(Eval());
  EXPECT_EQ(slot_.lit, 0);
  for (float c : slot_.direction) EXPECT_FALSE(std::isnan(c));
  EXPECT_FALSE(std::isnan(slot_.cosine));
  EXPECT_FALSE(std::isnan(slot_.attenuation));
}

TEST_F(LightEvaluationTest, AnAreaFlagWithoutSoftShadowDataLightsAsAnOrdinaryLight) {
  light_.secondFlags = kAreaRectangle;  // 'LFL2' 8, no 'AREA'
  light_.position[2] = 0;
  EXPECT_TRUE(Eval());
  EXPECT_FLOAT_EQ(slot_.cosine, 1);
  EXPECT_EQ(Error().kind, 0) << ErrorId();
}

TEST_F(LightEvaluationTest, ATubeLightIsMeasuredToItsNearestPoint) {
  light_.flags = kLightTube;
  // The tube runs from x = -4 to x = 4 at depth 6. Measured to its start, the direction would lean
  // 45 degrees to the side.
  light_.position[0] = -4, light_.position[2] = 6;
  light_.tubeAxis[0] = 1;
  light_.tubeLength = 8;
  ASSERT_TRUE(Eval());
  // The nearest point of the tube is (0, 0, 6), straight in front.
  EXPECT_NEAR(slot_.direction[0], 0, 1e-6);
  EXPECT_NEAR(slot_.cosine, 1, 1e-6);
}

TEST_F(LightEvaluationTest, AParallelLightUsesItsDirection) {
  light_.flags = kLightParallel;
  // This points towards the light: with the normal (0, 0, -1), N.L is 0.707. The light's position
  // at the origin would have given 1.
  light_.direction[1] = std::sqrt(0.5), light_.direction[2] = -std::sqrt(0.5);
  ASSERT_TRUE(Eval());
  EXPECT_NEAR(slot_.cosine, std::sqrt(0.5), 1e-6);
  light_.direction[1] = 0, light_.direction[2] = 1;  // from behind
  // The pixel is unchanged, so without this the lit answer above would come back.
  Forget();
  EXPECT_FALSE(Eval());
}

// Translucent surfaces: the light through the surface goes to the ambient
// light, divided by the surface ambient colour.
TEST_F(LightEvaluationTest, TranslucentShadowLightDividesByAnAmbientChannelOfAtLeastOneIn256) {
  light_.position[2] = 20;  // behind the surface
  light_.flags = kLightRayShadow;
  float* w = group_.attributes.word;
  w[kWordTranslucency] = 0.5f;
  w[kWordTranslucencyBase] = 1;  // all light passes as ambient
  w[3] = 0, w[4] = 0.5f, w[5] = 1;  // a black red channel, and no flag 0x1 that raised it
  // CalcLight has not run here, so the slot is filled by hand as for a light from behind.
  slot_.colour[0] = slot_.colour[1] = slot_.colour[2] = 1;
  slot_.cosine = -1;
  EXPECT_FALSE(CalcTranslucentRTShadow(&v_, &light_, 0, 0));  // behind a one-sided point
  for (float a : v_.ambient) EXPECT_TRUE(std::isfinite(a));
  // Each channel is the light divided by the surface ambient, held to at least 1/256: 1 / (1/256)
  // = 256, 1 / 0.5 = 2 and 1 / 1 = 1.
  EXPECT_FLOAT_EQ(v_.ambient[0], 256);
  EXPECT_FLOAT_EQ(v_.ambient[1], 2);
  EXPECT_FLOAT_EQ(v_.ambient[2], 1);
}

TEST_F(LightEvaluationTest, TheShadowMaskIsZeroWithoutLightAndOneWhenTheShadowingLightIsBlocked) {
  // CalcShadowMask2 is given no light, so the scene's list has to lead to this one.
  gRenderScene.lights = &light_;
  light_.flags = kLightRayShadow;
  light_.position[2] = 0;
  // No light reaches: 0.
  EXPECT_FLOAT_EQ(CalcShadowMask2(&v_), 0);
  // A lit entry whose shadow ray is blocked (the GI pre-pass blocks every shadow ray).
  ASSERT_TRUE(Eval());
  gRenderScene.gGatherGI = true;
  EXPECT_FLOAT_EQ(CalcShadowMask2(&v_), 1);
  EXPECT_EQ(slot_.lit, 1);
  EXPECT_FLOAT_EQ(slot_.colour[0], 1);  // reset to the unshadowed colour
  // Unblocked (no frame to trace against): no shadow.
  gRenderScene.gGatherGI = false;
  EXPECT_FLOAT_EQ(CalcShadowMask2(&v_), 0);
  // Rays and GI points have no mask.
  ShaderVarsRec parent{};
  v_.parent = &parent;
  EXPECT_FLOAT_EQ(CalcShadowMask2(&v_), 1);
}

TEST_F(LightEvaluationTest, AShadowBufferLightWithoutAMapStaysLit) {
  ShadowRec shadow{};
  light_.shadow = &shadow;
  light_.position[2] = 0;
  v_.groupFlags = kShadowsWhileLighting;
  EXPECT_TRUE(Eval());
  EXPECT_EQ(ErrorId(), "none");
}

TEST_F(LightEvaluationTest, APortalGroupEndsTheShadowRayOfItsLight) {
  RayRecord ray{};
  Facet facet{};
  // The portal set belongs to the group of the facet that the ray hit, so both links are needed.
  facet.group = &group_;
  ray.hitFacet = &facet;
  float colour[3] = {1, 1, 1};
  // 7 is neither answer, so the check for 0 shows that handled is written even when the call
  // returns false.
  std::uint8_t handled = 7;
  EXPECT_FALSE(CalcLightPortal(&ray, &light_, colour, &handled, 0));
  EXPECT_EQ(handled, 0);
  std::uint8_t portals[4] = {0x80, 0, 0, 0};  // light 0
  group_.lightPortals = portals;
  EXPECT_TRUE(CalcLightPortal(&ray, &light_, colour, &handled, 0));
  EXPECT_EQ(handled, 1);
  EXPECT_FLOAT_EQ(colour[0], 1);
}

}  // namespace
