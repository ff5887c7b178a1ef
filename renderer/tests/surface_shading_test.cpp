// The surface shading functions on a sample record and its attribute copy.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry_fixture.h"
#include "light_doubles.h"
#include "renderer/Source/CalcShade.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/ReflectionRays.h"
#include "renderer/Source/ShadeContext.h"

namespace {

class SurfaceShadingTest : public GeometryTest {
 protected:
  void SetUp() override {
    GeometryTest::SetUp();
    gLights = LightDoubles{};
    RendererPreferences().threadCount = 1;
    group_ = GroupRec{};
    attributes_ = GroupAttributes{};
    v_ = ShaderVarsRec{};
    v_.group = &group_;
    v_.attributes = &attributes_;
    v_.opacity = 1;
    v_.transmissionScale = 1;
    v_.alpha = 1;
    v_.normal[2] = -1;  // facing the eye
    v_.view[2] = -1;
    v_.position[2] = 10;
    v_.highlightCutoff = 0;
  }
  float* W() { return attributes_.word; }
  // A point light of colour 1 at the given eye-space point.
  LightRec* Light(double x, double y, double z) {
    light_.position[0] = x, light_.position[1] = y, light_.position[2] = z;
    light_.colour[0] = light_.colour[1] = light_.colour[2] = 1;
    light_.threadSlots = &slot_;
    light_.internalFlags = 1u << kLightClassShift;  // lights always
    gRenderScene.lights = &light_;
    return &light_;
  }

  GroupRec group_;
  GroupAttributes attributes_;
  ShaderVarsRec v_;
  LightRec light_;
  LightPixel slot_{};
};

TEST_F(SurfaceShadingTest, SetupTransparencyFoldsTheOpacityIntoTheTransmissionWords) {
  for (bool additive : {false, true}) {
    SCOPED_TRACE(additive);
    attributes_ = GroupAttributes{};
    v_.groupFlags = additive ? 0x100000 : 0;
    W()[31] = 0.25f;
    W()[9] = 0.4f, W()[10] = 0.8f, W()[11] = 1;
    W()[34] = 2;
    EXPECT_FLOAT_EQ(SetupTransparency(&v_), 0.75f);
    EXPECT_FLOAT_EQ(W()[31], 1);
    EXPECT_FLOAT_EQ(W()[34], 0.5f);  // self-illumination scaled by the opacity
    const float expected[3] = {0.3f, 0.6f, 0.75f};
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(W()[9 + k], additive ? 0.75f : expected[k]) << k;
      EXPECT_FLOAT_EQ(W()[18 + k], additive ? expected[k] : 0.0f) << k;
    }
  }
}

// Absorbing glass halves the light per half distance travelled inside; a
// half distance of 0 or less (or 0 units travelled at 0) neither makes a NaN
// nor adds light.
TEST_F(SurfaceShadingTest, AbsorptionHalvesPerHalfDistanceAndNeverAddsLight) {
  const struct {
    float half, distance, transmission, opacity;
  } cases[] = {{1, 1, 0.5f, 0.75f}, {2, 4, 0.25f, 0.875f}, {0, 2, 0, 1}, {0, 0, 0, 1}, {-1, 1, 0, 1}, {NAN, 1, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.half << " over " << c.distance);
    attributes_ = GroupAttributes{};
    group_.attributes.word[31] = 0.5f;
    W()[86] = c.half;
    v_.groupFlags = 0;
    v_.volumeDistance = c.distance;
    v_.volumeSegments = 1;
    for (float& t : v_.transmission) t = 1;
    SetupVolumeTransparency(&v_);
    for (const float t : v_.transmission) EXPECT_FLOAT_EQ(t, c.transmission);
    EXPECT_FLOAT_EQ(W()[31], c.opacity);
  }
}

TEST_F(SurfaceShadingTest, CalcTransparencyAddsTheSurfaceTransmissionToWhatIsThereAndClamps) {
  struct Case {
    float opacity, word31, prior;
    bool visible;
    float expected[3];
  };
  const Case cases[] = {
      {1, 1, 0, true, {0.2f, 0.5f, 1}},
      {1, 1, 0.6f, true, {0.8f, 1, 1}},         // clamped at 1
      {1, 0.5f, 0, true, {0.6f, 0.75f, 1}},     // half opaque: t x a + 1 - a
      {0.5f, 0, 0, false, {1, 1, 1}},           // invisible: all light passes
  };
  for (const Case& c : cases) {
    W()[9] = 0.2f, W()[10] = 0.5f, W()[11] = 1;
    W()[31] = c.word31;
    v_.opacity = c.opacity;
    for (float& t : v_.transmission) t = c.prior;
    EXPECT_EQ(CalcTransparency(&v_), c.visible);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(v_.transmission[k], c.expected[k]) << c.word31 << " " << k;
  }
}

// Diffuse (1, 0.5, 0.25), ambient 0.1, luminance 0.05, the light straight
// behind the surface: without translucency only the ambient floor and the
// luminance colour it.
TEST_F(SurfaceShadingTest, ASampleLitOnlyFromBehindIsColouredByTranslucencyAmbientAndLuminance) {
  struct Case {
    std::uint32_t flags;
    float expected[3];
  };
  const float D[3] = {1, 0.5f, 0.25f};
  const Case cases[] = {
      {0x8 | 0x80, {1.1f * D[0] + 0.05f, 1.1f * D[1] + 0.05f, 1.1f * D[2] + 0.05f}},
      {0x8, {0.1f * D[0] + 0.05f, 0.1f * D[1] + 0.05f, 0.1f * D[2] + 0.05f}},
      {0x80, {1.1f * D[0], 1.1f * D[1], 1.1f * D[2]}},
  };
  Light(0, 0, 20);  // behind the surface at depth 10, which faces the eye
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    attributes_ = GroupAttributes{};
    for (int k = 0; k < 3; ++k) {
      W()[k] = D[k];
      W()[18 + k] = 0.05f;
      W()[24 + k] = 1;
      v_.ambient[k] = 0.1f;
      v_.colour[k] = 0;
    }
    W()[30] = 1;
    v_.groupFlags = c.flags;
    EXPECT_FLOAT_EQ(CalcShade(&v_), 1);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(v_.colour[k], c.expected[k], 1e-6) << k;
  }
}

TEST_F(SurfaceShadingTest, AFrontLightGivesTheCosineAndAHighlightAlongTheMirrorDirection) {
  Light(0, 0, 0);  // at the eye: the surface faces it
  for (int k = 0; k < 3; ++k) {
    W()[k] = 0.5f;
    W()[6 + k] = 1;
  }
  W()[30] = 1;
  W()[36] = 8;   // exponent
  W()[39] = 1;   // amount
  v_.groupFlags = 0x2;
  CalcShade(&v_);
  // Cosine 1; the mirror direction is the view: highlight 1.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(v_.colour[k], 0.5f + 1, 1e-6);
  EXPECT_EQ(slot_.lit, 1);
  EXPECT_EQ(slot_.facet, v_.facet);
}

TEST_F(SurfaceShadingTest, ShadeGlowReplacesOrAddsByTheThreshold) {
  struct Case {
    float grey, threshold, expected;
  };
  const Case cases[] = {{0.4f, 0.5f, 0.3f}, {0.6f, 0.5f, 0.9f}, {0.9f, 0.5f, 1}, {0.6f, 0, 0.3f}};
  gRenderScene.currentLayer = 3;
  group_.layer = 3;
  for (const Case& c : cases) {
    for (int k = 0; k < 3; ++k) {
      v_.colour[k] = c.grey;
      W()[27 + k] = 0.3f;
    }
    W()[35] = c.threshold;
    ShadeGlow(&v_);
    for (float x : v_.colour) EXPECT_FLOAT_EQ(x, c.expected) << c.grey << " " << c.threshold;
  }
  group_.layer = 2;  // another group of the glow image is black
  ShadeGlow(&v_);
  for (float x : v_.colour) EXPECT_EQ(x, 0);
}

TEST_F(SurfaceShadingTest, ShadeFogFadesTheColourOrTheAlpha) {
  struct Case {
    float amount;
    bool toAlpha;
    float alpha, colour;
  };
  const Case cases[] = {{1, true, 0, 0}, {1, false, 1, 0.2f}, {0.5f, false, 1, 0.5f}, {0.5f, true, 0.5f, 0.8f},
                        {0, false, 1, 0.8f}};
  gRenderScene.background.fogColour[0] = gRenderScene.background.fogColour[1] = gRenderScene.background.fogColour[2] =
      0.2f;
  for (const Case& c : cases) {
    SetFogAmount(c.amount);
    gRenderScene.shadingSwitchF = c.toAlpha;
    v_.alpha = 1;
    for (float& x : v_.colour) x = 0.8f;
    ShadeFog(&v_);
    EXPECT_FLOAT_EQ(v_.alpha, c.alpha) << c.amount << " " << c.toAlpha;
    for (float x : v_.colour) EXPECT_FLOAT_EQ(x, c.colour) << c.amount << " " << c.toAlpha;
  }
}

TEST_F(SurfaceShadingTest, EdgeTransparencyMovesTowardsTheGrazingValues) {
  // Without the edge transparency flag: w = edge + (w - edge) x k, k the
  // cosine to the view (exponent 1).
  W()[31] = 1;
  W()[32] = 0.2f;
  W()[9] = 0;
  W()[15] = 1;
  W()[40] = 1;
  W()[47] = 1;
  const float c = 0.6f;
  CalcEdgeOpacity(&v_, c);
  EXPECT_FLOAT_EQ(W()[31], 0.2f + 0.8f * c);
  EXPECT_FLOAT_EQ(W()[9], 1 - c);
}

TEST_F(SurfaceShadingTest, FresnelReflectivityRaisesTheReflectivityAndTransmissionIsAnswered) {
  // At normal incidence from the outside medium into an index three times
  // as large, a quarter is reflected.
  group_.attributes.word[37] = 3 * gRenderScene.background.scale;
  attributes_.SetBits(55, 0x1 | 0x800);
  EXPECT_NEAR(CalcFresnelTerm(&v_), 0.75f, 1e-6);
  EXPECT_NEAR(W()[12], 0.25f, 1e-6);
  attributes_.SetBits(55, 0);
  EXPECT_FLOAT_EQ(CalcFresnelTerm(&v_), 1);
}

TEST_F(SurfaceShadingTest, TheSurfaceListIsTheOriginListWithTheGroupToggled) {
  gRenderScene.background.scale = 1.0003f;
  BuildOriginVolumeList(&v_);
  group_.attributes.word[37] = 1.5f;
  BuildSurfaceVolumeList(&v_);
  ASSERT_EQ(v_.surfaceVolumes.count, 1u);
  EXPECT_EQ(v_.surfaceVolumes.entry[1].group, &group_);
  EXPECT_FLOAT_EQ(v_.surfaceVolumes.entry[1].refractionIndex, 1.5f);
  EXPECT_EQ(v_.originVolumes.count, 0u);
  // Inside the group, the surface leads out of it.
  CopyVolume(&v_.originVolumes, &v_.surfaceVolumes);
  BuildSurfaceVolumeList(&v_);
  EXPECT_EQ(v_.surfaceVolumes.count, 0u);
  EXPECT_FLOAT_EQ(v_.surfaceVolumes.entry[0].refractionIndex, 1.0003f);
  // A full list drops its outermost group.
  GroupRec others[kMaxVolumes];
  VolumeList& list = v_.originVolumes;
  list.count = 0;
  for (GroupRec& g : others) AddVolume(&list, &g);
  ASSERT_EQ(list.count, kMaxVolumes);
  AddVolume(&list, &group_);
  EXPECT_EQ(list.count, kMaxVolumes);
  EXPECT_EQ(list.entry[1].group, &others[1]);
  EXPECT_EQ(list.entry[kMaxVolumes].group, &group_);
}

}  // namespace
