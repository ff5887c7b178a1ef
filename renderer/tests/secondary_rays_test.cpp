#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ray_scene.h"
#include "ray_tracer_fixture.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayShading.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/ReflectionBlur.h"
#include "renderer/Source/RayTracer/ReflectionRays.h"
#include "renderer/Source/RayTracer/SegmentVolumes.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ShadeContext.h"

namespace {

constexpr std::uint32_t kReflects = 0x2000000;
constexpr std::uint32_t kRefracts = 0x4000000;
constexpr std::uint32_t kLightAfter = 0x200;
constexpr std::uint32_t kAbsorbing = 0x4000;  // attribute word 55
constexpr int kReflectionFilterWord = 93;   // 1, a material's default, filters nothing

// A camera sample on a surface at z = 10 facing the eye, walls of the test
// (coloured by their facet bytes, lit by ambient 1) and one render thread
// with its pool, blur storage and flags.
class SecondaryRayTest : public RayTracerTest {
 public:
  void SetUp() override {
    RayTracerTest::SetUp();
    FillByteToUnitTable();
    gRenderScene.background.colour = ARGB{255, 0, 0, 255};  // blue sky
    for (float& a : gRenderScene.ambientColour) a = 1;
    scene_ = std::make_unique<RayScene>();
    surface_ = scene_->AddGroup();
    surfaceFacet_ = scene_->AddFacet(surface_, {{-4, -4, 10}, {4, -4, 10}, {4, 4, 10}, {-4, 4, 10}});
    surface_->flags |= kLightAfter;
    surface_->samplingGrid = 1;
    surface_->attributes.word[31] = 1;
    surface_->attributes.word[kReflectionFilterWord] = 1;
  }
  void TearDown() override {
    DoneReflectionBlur();
    BlurRayActive = GIRayActive = nullptr;
    theRayFrame = RayTracerFrame{};
    scene_.reset();
    RayTracerTest::TearDown();
  }
  // A wall of one colour: a square of half size h at depth z, facing the eye.
  GroupRec* Wall(double z, ARGB colour, double h = 20) {
    GroupRec* g = scene_->AddGroup();
    g->flags |= kLightAfter;
    g->attributes.word[31] = 1;
    g->attributes.word[kReflectionFilterWord] = 1;
    g->samplingGrid = 1;
    Facet* f = scene_->AddFacet(g, {{-h, -h, z}, {h, -h, z}, {h, h, z}, {-h, h, z}});
    f->color = colour;
    return g;
  }
  void Finish(std::uint32_t depth = 4) {
    scene_->Finish();
    BuildBSPTree();
    pool_.assign(depth + 1, RayRecord{});
    poolTable_[0] = pool_.data();
    depth_[0] = 0;
    RayTracerFrame& f = theRayFrame;
    f.recursionDepth = depth;
    f.threadCount = 1;
    f.rayPools = poolTable_;
    f.poolDepth = depth_;
    BlurRayActive = blur_;
    InitReflectionBlur();
    attributes_ = surface_->attributes;
    v_ = ShaderVarsRec{};
    v_.position[2] = 10;
    v_.facet = surfaceFacet_;
    v_.group = surface_;
    v_.attributes = &attributes_;
    v_.opacity = 1;
    v_.transmissionScale = 1;
    v_.normal[2] = -1;
    v_.view[2] = -1;
    v_.depth = v_.distance = 10;
    for (float& w : v_.transmissionWeights) w = 1;
    BuildOriginVolumeList(&v_);
  }

  std::unique_ptr<RayScene> scene_;
  GroupRec* surface_ = nullptr;
  Facet* surfaceFacet_ = nullptr;
  GroupAttributes attributes_{};
  ShaderVarsRec v_{};
  std::vector<RayRecord> pool_;
  RayRecord* poolTable_[1] = {};
  std::uint32_t depth_[1] = {};
  std::uint8_t blur_[1] = {};
};

TEST_F(SecondaryRayTest, AMirrorReflectsWhatItsRayMeetsAndTheSkyWhenItMisses) {
  Wall(1, ARGB{255, 255, 0, 0});
  Finish();
  v_.groupFlags = kReflects;
  attributes_.word[12] = attributes_.word[13] = attributes_.word[14] = 1;
  EXPECT_TRUE(ShadeRays(&v_));
  EXPECT_NEAR(v_.reflection[0], 1, 1e-5);
  EXPECT_NEAR(v_.reflection[2], 0, 1e-5);
  EXPECT_EQ(depth_[0], 0u) << "the record went back";

  // Turned towards the far side, the ray leaves the scene and sees the sky.
  v_.normal[2] = 1;
  v_.view[2] = 1;
  EXPECT_TRUE(ShadeRays(&v_));
  EXPECT_NEAR(v_.reflection[0], 0, 1e-5);
  EXPECT_NEAR(v_.reflection[2], 1, 1e-5);
  EXPECT_EQ(Error().kind, 0) << ErrorId();
}

TEST_F(SecondaryRayTest, WeakRaysAreNotCastAndInvisibleCameraSurfacesSpawnNothing) {
  Wall(1, ARGB{255, 255, 0, 0});
  Finish();
  struct Case {
    const char* name;
    float reflectivity, weight, opacity;
    std::uint32_t flags;
    bool lit;
    float red;  // what the ray brought back (the reflectivity weighs it in the lighting)
  } cases[] = {
      {"a weight of 0.003 casts nothing", 0.003f, 1, 1, kReflects, true, 0},
      {"0.1 x 0.05 x 0.5 is below the threshold", 0.1f, 0.05f, 0.5f, kReflects, true, 0},
      {"just above the threshold casts", 0.004f, 1, 1, kReflects, true, 1},
      {"an invisible surface without refraction", 1, 1, 0, kReflects, false, 0},
  };
  for (const Case& c : cases) {
    attributes_ = surface_->attributes;
    for (int k = 12; k < 15; ++k) attributes_.word[k] = c.reflectivity;
    attributes_.word[31] = c.opacity;
    for (float& w : v_.transmissionWeights) w = c.weight;
    v_.groupFlags = c.flags;
    v_.opacity = 1;
    for (float& r : v_.reflection) r = 0;
    EXPECT_EQ(ShadeRays(&v_), c.lit) << c.name;
    EXPECT_NEAR(v_.reflection[0], c.red, 1e-6) << c.name;
    EXPECT_EQ(depth_[0], 0u) << c.name;
  }
}

// The material's reflection filter exponent (attribute word 93) scales what
// a camera sample's reflection ray brings back by its brightest channel to
// the power e - 1: a single ray, a blurred one (every sample meets the same
// wall, so their mean is the wall) and a miss that takes the map's colour.
// Secondary points and an exponent of no number are left alone.
TEST_F(SecondaryRayTest, TheMaterialsReflectionFilterScalesWhatACameraSamplesRayBringsBack) {
  Wall(1, ARGB{255, 128, 64, 0});
  Finish();
  const float red = 128 / 255.0f, green = 64 / 255.0f;
  struct Case {
    const char* name;
    float exponent;
    bool secondary, blurred, missTakesMap;
    float scale;  // of the wall's colour, or of the map's (0.5, 0.25, 0)
  } cases[] = {
      {"exponent 1", 1, false, false, false, 1},
      {"exponent 2", 2, false, false, false, red},
      {"exponent 0.5", 0.5f, false, false, false, std::pow(red, -0.5f)},
      {"exponent 3, blurred", 3, false, true, false, red * red},
      {"a secondary point", 2, true, false, false, 1},
      {"an exponent of no number", std::nanf(""), false, false, false, 1},
      {"a miss that takes the reflection map's colour", 2, false, false, true, 0.5f},
  };
  ShaderVarsRec parent{};
  for (const Case& c : cases) {
    surface_->attributes.word[kReflectionFilterWord] = c.exponent;
    surface_->reflectionBlur[0] = c.blurred ? 1 : 0;
    surface_->reflectionBlur[1] = c.blurred ? 2 : 0;
    surface_->reflectionBlurSamples = 3;
    surface_->mapFlags = c.missTakesMap ? 0x10000000 : 0;
    attributes_ = surface_->attributes;
    for (int k = 12; k < 15; ++k) attributes_.word[k] = 1;
    v_.parent = c.secondary ? &parent : nullptr;
    v_.groupFlags = kReflects;
    v_.normal[2] = v_.view[2] = c.missTakesMap ? 1 : -1;
    v_.reflection[0] = 0.5f, v_.reflection[1] = 0.25f, v_.reflection[2] = 0;
    float target[3] = {0, 0, 0};
    RayRecord* r = NewRay2(0);
    ReflectionRay(r, &v_, target);
    DisposeRay(r);
    const float base[2] = {c.missTakesMap ? 0.5f : red, c.missTakesMap ? 0.25f : green};
    EXPECT_NEAR(target[0], base[0] * c.scale, 2e-4) << c.name;
    EXPECT_NEAR(target[1], base[1] * c.scale, 2e-4) << c.name;
    EXPECT_EQ(target[2], 0) << c.name;
  }
  EXPECT_EQ(Error().kind, 0) << ErrorId();
}

TEST_F(SecondaryRayTest, RefractionDirections) {
  const float up[3] = {0, 0, 1};
  const double s = std::sin(0.8), c = std::cos(0.8);  // beyond the critical angle of 1.5 (0.73)
  const double leaving[3] = {s, 0, c};
  double out[3];
  EXPECT_FALSE(RefractDirection(leaving, up, 1.5, out)) << "total internal reflection";
  EXPECT_NEAR(out[0], s, 1e-12);
  EXPECT_NEAR(out[2], -c, 1e-12);
  const double entering[3] = {s, 0, -c};
  ASSERT_TRUE(RefractDirection(entering, up, 1 / 1.5, out));
  EXPECT_NEAR(out[0], s / 1.5, 1e-12) << "Snell's law";
  EXPECT_NEAR(out[0] * out[0] + out[1] * out[1] + out[2] * out[2], 1, 1e-12);
  ASSERT_TRUE(RefractDirection(entering, up, 1, out));
  EXPECT_NEAR(out[0], s, 1e-12) << "equal indices do not bend";
}

TEST_F(SecondaryRayTest, ARefractionRayInsideAbsorbingGlassAddsItsLengthToTheSpawningPoint) {
  // The sample's surface is the front of a closed glass slab 4 units deep.
  surface_->attributes.word[37] = 1.5f;
  surface_->attributes.word[86] = 1;
  surface_->attributes.SetBits(55, kAbsorbing);
  scene_->AddFacet(surface_, {{-4, -4, 14}, {4, -4, 14}, {4, 4, 14}, {-4, 4, 14}});
  Wall(30, ARGB{255, 255, 0, 0});
  Finish();
  v_.groupFlags = kRefracts;
  BuildSurfaceVolumeList(&v_);
  ASSERT_EQ(v_.surfaceVolumes.count, 1u);
  for (float& t : v_.transmission) t = 1;
  float target[3] = {0, 0, 0};
  RayRecord* r = NewRay2(0);
  RefractionRay(r, &v_, target);
  DisposeRay(r);
  EXPECT_NEAR(v_.volumeDistance, 4, 1e-6);
  EXPECT_EQ(v_.volumeSegments, 1u);
  EXPECT_NEAR(r->direction[2], 1, 1e-12) << "straight through at normal incidence";
  EXPECT_EQ(depth_[0], 0u);
  EXPECT_EQ(Error().kind, 0) << ErrorId();
}

TEST_F(SecondaryRayTest, AGlassIndexThatIsNoPositiveNumberLetsTheRayThroughUnbent) {
  // The front of a closed slab 4 units deep, its index set per case.
  surface_->attributes.word[86] = 1;
  scene_->AddFacet(surface_, {{-4, -4, 14}, {4, -4, 14}, {4, 4, 14}, {-4, 4, 14}});
  Wall(30, ARGB{255, 255, 0, 0});
  Finish();
  v_.groupFlags = kRefracts;
  for (float& t : v_.transmission) t = 1;
  const float s = std::sin(0.3f), c = std::cos(0.3f);
  for (const float index : {0.0f, -1.5f, NAN, INFINITY}) {
    for (const float slant : {0.0f, s}) {
      attributes_.word[37] = index;
      v_.view[0] = -slant;
      v_.view[2] = slant == 0 ? -1 : -c;
      BuildSurfaceVolumeList(&v_);
      ASSERT_EQ(v_.surfaceVolumes.count, 1u);
      float target[3] = {0, 0, 0};
      RayRecord* r = NewRay2(0);
      RefractionRay(r, &v_, target);
      DisposeRay(r);
      EXPECT_NEAR(r->direction[0], slant, 1e-6) << index << " " << slant;
      EXPECT_GT(r->direction[2], 0) << index << " " << slant;
      for (const float t : target) EXPECT_TRUE(std::isfinite(t)) << index << " " << slant;
    }
  }
  EXPECT_EQ(depth_[0], 0u);
}

TEST_F(SecondaryRayTest, LeavingGlassBeyondTheCriticalAngleReflectsAndStaysInside) {
  Wall(1, ARGB{255, 0, 255, 0});
  Finish();
  // The sample is inside the glass (its origin list holds it) on the glass's
  // surface, looking out at 0.8 rad.
  surface_->attributes.word[37] = 1.5f;
  attributes_ = surface_->attributes;
  AddVolume(&v_.originVolumes, surface_);
  v_.originVolumes.entry[1].refractionIndex = 1.5f;
  BuildSurfaceVolumeList(&v_);
  ASSERT_EQ(v_.surfaceVolumes.count, 0u) << "beyond the surface is the outside";
  const float s = std::sin(0.8f), c = std::cos(0.8f);
  v_.view[0] = -s;
  v_.view[1] = 0;
  v_.view[2] = c;  // the ray runs along (s, 0, -c) towards the wall at z = 1
  v_.normal[2] = -1;
  v_.groupFlags = kRefracts;
  for (float& t : v_.transmission) t = 1;
  float target[3] = {0, 0, 0};
  RayRecord* r = NewRay2(0);
  RefractionRay(r, &v_, target);
  DisposeRay(r);
  EXPECT_GT(r->direction[2], 0) << "turned back into the glass";
  ASSERT_EQ(r->shade.originVolumes.count, 1u);
  EXPECT_EQ(r->shade.originVolumes.entry[1].group, surface_);
  EXPECT_FLOAT_EQ(r->mediumIndex, 1.5f);
  EXPECT_EQ(attributes_.word[12], 0) << "an inner surface does not reflect";
}

TEST_F(SecondaryRayTest, TheBlurRuleBelowTheCameraLevel) {
  Finish();
  surface_->reflectionBlur[0] = 1;
  surface_->reflectionBlur[1] = 10;
  surface_->reflectionBlurSamples = 4;
  ShaderVarsRec parent{};
  v_.parent = &parent;
  v_.groupFlags = kReflects;
  struct Case {
    float rayWeight, rootWeight;
    bool insideBlurredRay, blurred;
  } cases[] = {{0.05f, 0.02f, false, true}, {0.05f, 0.2f, false, false}, {0.2f, 1.0f, false, true},
               {0.2f, 1.0f, true, false}};
  for (const Case& c : cases) {
    blur_[0] = c.insideBlurredRay;
    pool_[0].weightMax = c.rootWeight;
    depth_[0] = 1;  // record 0 is the root ray
    for (int k = 12; k < 15; ++k) attributes_.word[k] = c.rayWeight;
    float target[3] = {0, 0, 0};
    RayRecord* r = NewRay2(0);
    ReflectionRay(r, &v_, target);
    // A blurred ray divides its weight by the grid side.
    const bool blurred = r->weightMax < c.rayWeight * 0.99f;
    DisposeRay(r);
    EXPECT_EQ(blurred, c.blurred) << c.rayWeight << " against " << c.rootWeight;
    EXPECT_EQ(blur_[0], c.insideBlurredRay) << "a blurred ray leaves the flag clear";
    depth_[0] = 0;
  }
}

TEST(SegmentVolumeSumTest, VolumesBlendAndGlowsAddOrKeepTheBrightest) {
  const float red[3] = {1, 0, 0}, blue[3] = {0, 0, 1};
  SegmentVolumeSum sum;
  sum.AddVolume(0.6f, red, false);
  sum.AddVolume(0.6f, blue, false);
  EXPECT_FLOAT_EQ(sum.amount, 1);
  EXPECT_FLOAT_EQ(sum.colour[0], 0.5f) << "equal weights";
  EXPECT_FLOAT_EQ(sum.colour[2], 0.5f);
  SegmentVolumeSum glows;
  glows.AddGlow(0.5f, red, false);
  glows.AddGlow(0.25f, red, false);
  EXPECT_FLOAT_EQ(glows.glow[0], 0.5f) << "the brightest stays";
  glows.AddGlow(0.25f, red, true);
  EXPECT_FLOAT_EQ(glows.glow[0], 0.75f);
}

TEST(SegmentVolumeSumTest, AnswersOfNoAmountLeaveNoNaN) {
  const float red[3] = {1, 0, 0}, green[3] = {0, 1, 0};
  SegmentVolumeSum sum;
  sum.AddVolume(0, red, false);
  sum.AddVolume(0, green, false);
  float colour[3] = {0.2f, 0.3f, 0.4f};
  sum.ApplyTo(colour);
  for (float c : colour) EXPECT_FALSE(std::isnan(c));
  EXPECT_FLOAT_EQ(colour[0], 0.2f);
  sum.AddVolume(0.5f, green, false);
  EXPECT_FLOAT_EQ(sum.colour[1], 1);
  EXPECT_FLOAT_EQ(sum.amount, 0.5f);
}

}  // namespace

namespace {

// Two facing mirrors of reflectivity 0.5 over white: every bounce adds the
// white of its mirror at half the weight of the one before, until the pool
// depth or the weight threshold (0.5^9 < 0.003) stops the chain.
class NestedMirrorTest : public SecondaryRayTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(NestedMirrorTest, BouncesToTheRecursionDepthOrTheWeightThreshold) {
  const std::uint32_t depth = GetParam();
  GroupRec* far = Wall(1, ARGB{255, 255, 255, 255});
  for (GroupRec* g : {far, surface_}) {
    g->attributeFlags = kReflects;
    for (int k = 12; k < 15; ++k) g->attributes.word[k] = 0.5f;
  }
  surfaceFacet_->color = ARGB{255, 255, 255, 255};
  Finish(depth);
  v_.groupFlags = kReflects;
  ASSERT_TRUE(ShadeRays(&v_));
  const std::uint32_t bounces = std::min(depth, 8u);
  EXPECT_NEAR(v_.reflection[0], 2 - std::ldexp(1.0f, 1 - static_cast<int>(bounces)), 1e-5);
  EXPECT_EQ(depth_[0], 0u);
}

INSTANTIATE_TEST_SUITE_P(Depths, NestedMirrorTest, ::testing::Values(1u, 2u, 3u, 5u, 8u, 20u));

}  // namespace
