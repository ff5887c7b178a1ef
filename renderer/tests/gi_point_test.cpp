// A GI point's irradiance through the real ray tracer: sky light over the
// point's hemisphere, surfaces that block it, and the ray records every
// cast gives back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

#include "gi_ray_frame.h"
#include "ray_scene.h"
#include "ray_tracer_fixture.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/FunctionsGI.h"
#include "renderer/Source/GI/GILightsGI.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RayTracer/TraceSegment.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RayTracer/ReflectionBlur.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/lights/LightFunctions.h"

namespace {

constexpr std::uint32_t kLightAfter = 0x200;
constexpr std::uint32_t kLuminous = 0x8;  // attribute flag: words 18 to 20 are the surface's own light

// The point lies on a floor at z = 5 that faces the eye; its rays go
// towards -z.
class GIPointTest : public RayTracerTest {
 protected:
  void SetUp() override {
    RayTracerTest::SetUp();
    FillByteToUnitTable();
    gRayBufferLights = nullptr;  // an earlier frame's lights were freed with it
    NewScene();
  }
  // A fresh scene of the floor alone.
  void NewScene() {
    scene_ = std::make_unique<RayScene>();
    floor_ = Opaque(scene_->AddGroup());
    floorFacet_ = scene_->AddFacet(floor_, {{-100, -100, 5}, {100, -100, 5}, {100, 100, 5}, {-100, 100, 5}});
    gRayCellStore = &theBufferGI.mRayCells;
  }
  void TearDown() override {
    theBufferGI.Destroy();
    theBufferGI.mGlossySky = gGlossyGI = false;
    gRayBufferLights = nullptr;
    GIRayActive = nullptr;
    DoneReflectionBlur();
    BlurRayActive = nullptr;
    theRayFrame = RayTracerFrame{};
    scene_.reset();
    RayTracerTest::TearDown();
  }
  // Ends the scene and arms the buffer for sky light of colour 1 x 1.
  void Finish(std::int32_t rays, std::int32_t glossyRays = 0) {
    scene_->Finish();
    BuildBSPTree();
    frame_.Arm();
    GIBufferSettings& s = theBufferGI.settings;
    SkyOfOne(&s, rays);
    theBufferGI.mMode = 1;
    for (float& c : theBufferGI.mSkyColor) c = 1;
    if (glossyRays > 0) {
      s.glossyEnabled = 1;
      s.glossyRays = glossyRays;
      s.glossySky = 1;
      s.glossyAngleBias = 1;
      theBufferGI.mGlossySky = gGlossyGI = true;
    }
    ASSERT_TRUE(theBufferGI.InitArrays());
  }
  // A group of surfaces that let nothing through.
  static GroupRec* Opaque(GroupRec* g) {
    g->flags |= kLightAfter;
    g->attributes.word[31] = 1;
    return g;
  }
  CRPoint Point() const {
    CRPoint p{};
    p.facet = floorFacet_;
    p.position[2] = 5;
    p.normal[2] = -1;
    return p;
  }

  std::unique_ptr<RayScene> scene_;
  GroupRec* floor_ = nullptr;
  Facet* floorFacet_ = nullptr;
  OneThreadRayFrame frame_;
};

TEST_F(GIPointTest, AnOpenSkyOfOneGivesOne) {
  for (std::int32_t rays : {10, 100, 256}) {
    SCOPED_TRACE(rays);
    Finish(rays);
    CRPoint p = Point();
    ASSERT_EQ(theBufferGI.CalcPt(&p, true, 0), 1);
    for (float c : p.irradiance) EXPECT_NEAR(c, 1, 0.01);
    EXPECT_EQ(p.flags & kPointComputed, kPointComputed);
    EXPECT_EQ(frame_.gi[0], 0);
    EXPECT_EQ(frame_.depth[0], 0u);
    // A second call changes nothing.
    const CRPoint before = p;
    EXPECT_EQ(theBufferGI.CalcPt(&p, true, 0), 0);
    EXPECT_EQ(std::memcmp(&before, &p, sizeof p), 0);
    theBufferGI.Destroy();
    NewScene();
  }
}

TEST_F(GIPointTest, AWallBesideThePointTakesHalfTheSky) {
  GroupRec* wall = Opaque(scene_->AddGroup());
  scene_->AddFacet(wall, {{0.001, -1000, 5}, {0.001, 1000, 5}, {0.001, 1000, -1000}, {0.001, -1000, -1000}});
  Finish(256);
  CRPoint p = Point();
  ASSERT_EQ(theBufferGI.CalcPt(&p, true, 0), 1);
  EXPECT_FALSE(UEAborted()) << ErrorId();
  for (float c : p.irradiance) EXPECT_NEAR(c, 0.5, 0.05);
  // The light comes from the open side.
  EXPECT_LT(p.lightDirection[0], -0.05f);
  EXPECT_EQ(frame_.depth[0], 0u);
}

TEST_F(GIPointTest, EveryCastGivesItsRayRecordBack) {
  GroupRec* wall = Opaque(scene_->AddGroup());
  scene_->AddFacet(wall, {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}});
  Finish(10);
  const double origin[3] = {0, 0, 5};
  struct Case {
    const char* name;
    std::uint32_t flags;
    float direction[3];
  } cases[] = {
      {"scene, nothing hit", kCastScene, {0, 1, 0}},
      {"scene and sky, nothing hit", kCastScene | kCastSky, {0, 1, 0}},
      {"scene, a hit", kCastScene, {0, 0, -1}},
      {"scene and sky, a hit", kCastScene | kCastSky, {0, 0, -1}},
      {"sky only", kCastSky, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 1000; ++i) {
      float result[6] = {1, 1, 1, 0, 0, 0};
      float distance = 0;
      CastRayGI(c.flags, floorFacet_, origin, c.direction, 0, result, &distance, 0);
      ASSERT_EQ(frame_.depth[0], 0u);
    }
  }
  // A hit at distance 5 on an opaque surface: no sky, and its distance.
  float result[6] = {1, 1, 1, 0, 0, 0};
  float distance = 0;
  const float down[3] = {0, 0, -1};
  CastRayGI(kCastScene | kCastSky, floorFacet_, origin, down, 0, result, &distance, 0);
  EXPECT_NEAR(distance, 5, 1e-4);
  EXPECT_EQ(result[0], 0);
  // Nothing hit: the sky as it was set, no distance.
  const float up[3] = {0, 1, 0};
  float open[6] = {0.25f, 0.5f, 1, 0, 0, 0};
  CastRayGI(kCastScene | kCastSky, floorFacet_, origin, up, 0, open, &distance, 0);
  EXPECT_EQ(distance, -1);
  EXPECT_EQ(std::vector<float>(open, open + 3), (std::vector<float>{0.25f, 0.5f, 1}));
}

TEST_F(GIPointTest, SurfacesThatLetEverythingThroughEndTheCast) {
  // Two coplanar glass panes that dim nothing: rounding meets them again
  // and again, and transmission 1 never lowers the light.
  GroupRec* glass = Opaque(scene_->AddGroup());
  for (int k = 9; k < 12; ++k) glass->attributes.word[k] = 1;
  scene_->AddFacet(glass, {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}});
  scene_->AddFacet(glass, {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}});
  Finish(10);
  const double origin[3] = {0, 0, 5};
  const float down[3] = {0, 0, -1};
  for (std::uint32_t flags : {kCastScene, kCastSky, kCastScene | kCastSky}) {
    SCOPED_TRACE(flags);
    float result[6] = {1, 1, 1, 0, 0, 0};
    float distance = 0;
    EXPECT_EQ(CastRayGI(flags, floorFacet_, origin, down, 0, result, &distance, 0), 1);
    for (float c : result) EXPECT_TRUE(std::isfinite(c));
    EXPECT_EQ(frame_.depth[0], 0u);
  }
}

// A sky ray traced through the scene keeps the path it took: the hit
// distance of what stops it (a pane that lets everything through counts
// for nothing) and, with a distance limit, the fade by its first surface.
TEST_F(GIPointTest, ASkyRaysPathGivesItsHitDistanceAndItsFade) {
  GroupRec* glass = Opaque(scene_->AddGroup());
  for (int k = 9; k < 12; ++k) glass->attributes.word[k] = 1;
  scene_->AddFacet(glass, {{-10, -10, 3}, {10, -10, 3}, {10, 10, 3}, {-10, 10, 3}});
  scene_->AddFacet(Opaque(scene_->AddGroup()), {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}});
  Finish(10);
  const double origin[3] = {0, 0, 5};
  const float down[3] = {0, 0, -1};
  float result[6] = {1, 1, 1, 0, 0, 0};
  float distance = 0;
  CastRayGI(kCastSky, floorFacet_, origin, down, 0, result, &distance, 0);
  const RayHistoryRec& h = RayHistory(0);
  ASSERT_EQ(h.count, 3);
  EXPECT_NEAR(h.entries[1].distance, 2, 1e-4);
  EXPECT_NEAR(h.entries[1].weight, 0, 1e-6);
  EXPECT_NEAR(h.entries[2].distance, 3, 1e-4);
  EXPECT_NEAR(h.entries[2].weight, 1, 1e-6);
  EXPECT_NEAR(distance, 5, 1e-4);
  EXPECT_EQ(result[0], 0);
  // Within a limit of 10 the light fades in from the pane at 2:
  // s = 0.2^2 (3 - 0.4) of the sky as it was set.
  float faded[6] = {1, 1, 1, 0, 0, 0};
  CastRayGI(kCastSky, floorFacet_, origin, down, 10, faded, &distance, 0);
  EXPECT_NEAR(faded[0], 0.04 * 2.6, 1e-4);
}

// The irradiance a square patch of own light L at z = 0 gives the point at
// (0, 0, 5) facing -z: L times its form factor, summed over small pieces.
double PatchIrradiance(double x0, double x1, double y0, double y1, double L) {
  constexpr int n = 400;
  double sum = 0;
  const double dx = (x1 - x0) / n, dy = (y1 - y0) / n;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double x = x0 + (i + 0.5) * dx, y = y0 + (j + 0.5) * dy, d2 = x * x + y * y + 25;
      sum += 25 / (d2 * d2) * dx * dy;
    }
  return L * sum / std::numbers::pi;
}

TEST_F(GIPointTest, ABrightPatchInADarkSurroundGetsRefinedRays) {
  constexpr float L = 20;
  GroupRec* patch = Opaque(scene_->AddGroup());
  patch->attributeFlags |= kLuminous;
  for (int k = 18; k < 21; ++k) patch->attributes.word[k] = L;
  scene_->AddFacet(patch, {{1, -1.5, 0}, {4, -1.5, 0}, {4, 1.5, 0}, {1, 1.5, 0}});
  Finish(256);
  // Reverse light only: the sky is dark.
  theBufferGI.mMode = 2;
  theBufferGI.settings.skyEnabled = 0;
  gAccuracyScale = 2;  // reverse accuracy 4
  const double truth = PatchIrradiance(1, 4, -1.5, 1.5, L);
  CRayArray& a = theBufferGI.mThreads[0].mRayArrays[0];
  struct Case {
    const char* name;
    float quality;
    bool refined;
  } cases[] = {{"full quality", 1.0f, true}, {"quality 0.1", 0.1f, true}, {"quality below 0.1", 0.09f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    theBufferGI.mThreads[0].mShadeWeight = c.quality;
    CRPoint p = Point();
    ASSERT_EQ(theBufferGI.CalcPt(&p, true, 0), 1);
    EXPECT_FALSE(UEAborted()) << ErrorId();
    EXPECT_EQ(frame_.depth[0], 0u);
    EXPECT_NEAR(p.irradiance[0], truth, 0.2 * truth);
    std::int32_t refined = 0, between = 0;
    for (const CRayRing& ring : a.rings)
      for (const CRayCell& cell : ring) {
        if (cell.stamp != a.stamp) continue;
        ++refined;
        // Only rays toward the patch or a cell beside it are refined.
        const CRayInfo& ray = a.rays[cell.index];
        const float* d = ray.worldDirection;
        const float t = 5 / -d[2], x = d[0] * t, y = d[1] * t;
        EXPECT_TRUE(d[2] < 0 && x > 0 && x < 8 && y > -5 && y < 5) << x << ", " << y;
        // At the patch's edge the sub-cells split: a share of its light.
        if (ray.reverseLight[0] > 0.01f * L && ray.reverseLight[0] < 0.99f * L) ++between;
      }
    if (c.refined) {
      EXPECT_GT(refined, 4);
      EXPECT_LT(refined, a.baseCount / 4);
      EXPECT_GT(between, 0);
    } else {
      EXPECT_EQ(refined, 0);
    }
  }
}

// A point seen from the eye at the origin: its mirror cone points back
// toward the eye, along -z.
TEST_F(GIPointTest, AGlossyFloorGathersTheLightOfItsMirrorCone) {
  struct GlossyPoint {
    CRPoint p;
    float glossy[3];
  };
  struct Case {
    const char* name;
    std::int32_t mode;
    bool wall;  // a black wall across the mirror cone
    float low, high;
  } cases[] = {
      // Weights sqrt((c - cos) / (1 - cos)) over an even spread of the cap
      // average 2/3.
      {"open sky", 1, false, 0.64f, 0.68f},
      {"a wall in the cone", 1, true, 0.0f, 0.02f},
      {"a group without glossy light", 0, false, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    floor_->glossyGI = GroupGlossyGI{c.mode, 1, 60, 1, 1};
    if (c.wall) scene_->AddFacet(Opaque(scene_->AddGroup()), {{-2, -2, 3}, {2, -2, 3}, {2, 2, 3}, {-2, 2, 3}});
    Finish(100, 64);
    GlossyPoint g{Point(), {-1, -1, -1}};
    ASSERT_EQ(theBufferGI.CalcPt(&g.p, true, 0), 1);
    EXPECT_FALSE(UEAborted()) << ErrorId();
    for (float v : g.glossy) {
      EXPECT_GE(v, c.low);
      EXPECT_LE(v, c.high);
    }
    // The diffuse light keeps what the wall leaves of the sky.
    EXPECT_GT(g.p.irradiance[0], c.wall ? 0.3f : 0.99f);
    EXPECT_EQ(frame_.depth[0], 0u);
    theBufferGI.Destroy();
    NewScene();
  }
}

}  // namespace

namespace {

// Reverse light alone: a red wall lit by a point light stands beside the
// point; nearer, it fills more of the point's hemisphere.
TEST_F(GIPointTest, ALitRedWallColoursTheFloorBesideItFadingWithDistance) {
  LightPixel slot{};
  slot.pixelX = -1;
  LightRec light{};
  light.colour[0] = light.colour[1] = light.colour[2] = 1;
  light.threadSlots = &slot;
  light.internalFlags = 1u << kLightClassShift;
  // Parallel, so every wall is lit alike and only its distance changes.
  light.flags = kLightParallel;
  light.direction[0] = -1;
  float previous = 1e9f;
  for (const double d : {0.5, 1.0, 2.0, 4.0}) {
    SCOPED_TRACE(d);
    Facet* wall = scene_->AddFacet(Opaque(scene_->AddGroup()), {{d, -20, 5}, {d, 20, 5}, {d, 20, -20}, {d, -20, -20}});
    wall->color.alpha = wall->color.red = 255;
    wall->color.green = wall->color.blue = 51;
    Finish(256);
    theBufferGI.mMode = 2;
    theBufferGI.settings.skyEnabled = 0;
    theBufferGI.settings.reverseLevel = 1;
    gRayBufferLights = &light;
    CRPoint p = Point();
    ASSERT_EQ(theBufferGI.CalcPt(&p, true, 0), 1);
    EXPECT_FALSE(UEAborted()) << ErrorId();
    EXPECT_GT(p.irradiance[0], 0.01f);
    EXPECT_GE(p.irradiance[0], 3 * p.irradiance[1]);
    EXPECT_LT(p.irradiance[0], previous);
    previous = p.irradiance[0];
    // The light comes from the wall's side.
    EXPECT_GT(p.lightDirection[0], 0.05f);
    theBufferGI.Destroy();
    NewScene();
  }
}

// Soft-shadow doubles for the GI lights: each light answers as its entry
// says, and the calls each light saw are counted.
struct SoftShadowAnswer {
  bool sampled = true;
  float diffuse[3] = {0, 0, 0};
  float direction[3] = {0, 0, 1};
  int bound = 0;
};
std::map<const LightRec*, SoftShadowAnswer> gAnswers;
ShaderVarsRec gLightVars{};

SoftShadowCallsGI SoftShadowDoubles() {
  SoftShadowCallsGI c;
  c.initVars = [](std::int32_t, Facet*, const double*, const float*) { return &gLightVars; };
  c.initPoint = [](ShaderVarsRec*, LightRec* l, const float*, std::int32_t, std::int32_t, const TPosFacet* at,
                   std::int32_t n) {
    ++gAnswers[l].bound;
    return n == 1 && at->position[2] == 5;
  };
  c.sample = [](ShaderVarsRec*, LightRec* l, std::int32_t) { return gAnswers[l].sampled; };
  c.diffuse = [](LightRec* l, float* colour, float* direction, std::int32_t) {
    const SoftShadowAnswer& a = gAnswers[l];
    std::copy(a.diffuse, a.diffuse + 3, colour);
    std::copy(a.direction, a.direction + 3, direction);
    return true;
  };
  c.specular = [](LightRec*, float*, float*, std::int32_t) { return false; };
  return c;
}

// The GI lights add their sampled diffuse light to the point after its
// rays; a light without diffuse light is lit but adds nothing; a secondary
// point leaves photon-mapped lights to the photons.
TEST_F(GIPointTest, GILightsAddTheirSampledDiffuseLightToThePoint) {
  const SoftShadowCallsGI saved = gSoftShadowGI;
  gSoftShadowGI = SoftShadowDoubles();
  LightPixel slots[4]{};
  LightRec lights[4]{};
  for (int i = 0; i < 4; ++i) lights[i].threadSlots = &slots[i];
  lights[0].next = &lights[1];
  lights[1].next = &lights[2];
  lights[1].flags = kLightNoDiffuse;
  lights[3].photonMapIndex = 0;  // the area list
  gAnswers.clear();
  gAnswers[&lights[0]] = {true, {0.5f, 0, 0}, {1, 0, 0}};
  gAnswers[&lights[1]] = {true, {0, 0.25f, 0}, {1, 0, 0}};
  gAnswers[&lights[2]] = {false, {1, 1, 1}, {1, 0, 0}};
  gAnswers[&lights[3]] = {true, {0, 0, 0.5f}, {0, 1, 0}};
  gGILights = &lights[0];
  gGIAreaLights = &lights[3];
  Finish(64);
  CRPoint p = Point();
  ASSERT_EQ(theBufferGI.CalcPt(&p, true, 0), 1);
  EXPECT_NEAR(p.irradiance[0], 1.5, 0.02);
  EXPECT_NEAR(p.irradiance[1], 1, 0.02);
  EXPECT_NEAR(p.irradiance[2], 1.5, 0.02);
  EXPECT_EQ(slots[0].lit, 1);
  EXPECT_EQ(slots[1].lit, 1);
  EXPECT_EQ(slots[2].lit, 0);
  for (const LightPixel& e : slots) {
    EXPECT_EQ(e.attenuation, 1);
    EXPECT_EQ(e.pixelX, gRenderScene.frameWindow.firstColumn - 1) << "a cached answer could be reused";
  }
  // The direction moves from the sky's towards the lights' by their share.
  EXPECT_NEAR(p.lightDirection[0], 0.5 * std::sqrt(0.5) / 1.5, 0.03);
  EXPECT_NEAR(p.lightDirection[1], 0.5 * std::sqrt(0.5) / 1.5, 0.03);
  // A secondary point that may not use every light skips the photon light.
  CRPoint q = Point();
  gAnswers[&lights[3]].bound = 0;
  theBufferGI.settings.secondaryRays = 0;
  ASSERT_EQ(theBufferGI.CalcPt(&q, false, 0), 1);
  EXPECT_EQ(gAnswers[&lights[3]].bound, 0);
  EXPECT_NEAR(q.irradiance[0], 0.5, 1e-6) << "no rays for it, the first light only";
  EXPECT_NEAR(q.irradiance[2], 0, 1e-6);
  // Without the soft-shadow services the point keeps its rays' light.
  gSoftShadowGI.sample = nullptr;
  CRPoint r = Point();
  ASSERT_EQ(theBufferGI.CalcPt(&r, true, 0), 1);
  EXPECT_NEAR(r.irradiance[0], 1, 0.02);
  gSoftShadowGI = saved;
  gGILights = gGIAreaLights = nullptr;
}

}  // namespace
