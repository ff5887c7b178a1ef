#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "ray_scene.h"
#include "ray_tracer_fixture.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayShading.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/RayUtilities.h"
#include "renderer/Source/RayTracer/ReflectionBlur.h"
#include "renderer/Source/RayTracer/ReflectionRays.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/MapShading.h"
#include "renderer/Source/TextureMap.h"

namespace {

constexpr std::uint32_t kLightAfter = 0x200;
constexpr std::uint32_t kSmooth = 0x20000000;   // group flags: vertex normals
constexpr std::uint32_t kColours = 0x10000000;  // group flags: vertex colours

// A coordinate with the vertex normal and colour word behind it.
struct NormalCoord {
  Coord coord;
  float normal[3];
  std::uint8_t colour[4];
};
constexpr std::uint32_t kNormalOffset = sizeof(Coord);
constexpr std::uint32_t kColourOffset = sizeof(Coord) + 12;

// Rays cast from the eye at a wall at z = 10; one thread's pool.
class RayHitTest : public RayTracerTest {
 public:
  void SetUp() override {
    RayTracerTest::SetUp();
    FillByteToUnitTable();
    for (float& a : gRenderScene.ambientColour) a = 1;
    scene_ = std::make_unique<RayScene>();
    wall_ = scene_->AddGroup();
    wall_->flags |= kLightAfter;
    wall_->attributes.word[31] = 1;
    wall_->samplingGrid = 1;
    wall_->normalOffset = kNormalOffset;
    wall_->colorOffset = kColourOffset;
  }
  void TearDown() override {
    DoneReflectionBlur();
    BlurRayActive = nullptr;
    theRayFrame = RayTracerFrame{};
    scene_.reset();
    RayTracerTest::TearDown();
  }
  Coord* At(double x, double y, double z, std::initializer_list<float> n = {0, 0, -1},
            std::initializer_list<std::uint8_t> colour = {255, 255, 255, 255}) {
    NormalCoord& c = coords_.emplace_back();
    c = NormalCoord{};
    for (int k = 0; k < 3; ++k) c.coord.position[k] = c.coord.eyePosition[k] = k == 0 ? x : k == 1 ? y : z;
    std::copy(n.begin(), n.end(), c.normal);
    std::copy(colour.begin(), colour.end(), c.colour);
    return &c.coord;
  }
  void Finish() {
    scene_->Finish();
    for (const NormalCoord& c : coords_)
      for (int k = 0; k < 3; ++k) {
        gRenderScene.sceneBoundsMin[k] = std::min(gRenderScene.sceneBoundsMin[k], c.coord.eyePosition[k]);
        gRenderScene.sceneBoundsMax[k] = std::max(gRenderScene.sceneBoundsMax[k], c.coord.eyePosition[k]);
      }
    BuildBSPTree();
    pool_.assign(5, RayRecord{});
    poolTable_[0] = pool_.data();
    RayTracerFrame& f = theRayFrame;
    f.recursionDepth = 4;
    f.threadCount = 1;
    f.rayPools = poolTable_;
    f.poolDepth = depth_;
    BlurRayActive = blur_;
    InitReflectionBlur();
  }
  // Casts from the eye towards (x, y, 10) and shades the hit; the record.
  RayRecord* Shoot(double x, double y) {
    RayRecord* r = NewRay2(0);
    const double origin[3] = {0, 0, 0}, d[3] = {x / 10, y / 10, 1};
    PrepareRay(r, origin, d, 100, 0x7, 0);
    for (float& w : r->weight) w = 1;
    r->weightMax = 1;
    r->shade.parent = nullptr;
    r->shade.originVolumes.count = 0;
    if (!CastRay(r)) {
      ADD_FAILURE() << "the ray missed";
      DisposeRay(r);
      return r;
    }
    ShadeRay(r);
    DisposeRay(r);
    return r;
  }

  std::unique_ptr<RayScene> scene_;
  GroupRec* wall_ = nullptr;
  std::deque<NormalCoord> coords_;
  std::vector<RayRecord> pool_;
  RayRecord* poolTable_[1] = {};
  std::uint32_t depth_[1] = {};
  std::uint8_t blur_[1] = {};
};

TEST_F(RayHitTest, TheNormalAtAHit) {
  // Facet normal (0, 0, -1) towards the eye; the vertex normals lean.
  wall_->flags |= kSmooth;
  const float s = 0.6f, c = 0.8f;
  scene_->AddFacetOn(wall_, {At(-4, -4, 10, {s, 0, -c}), At(0, 4, 10, {-s, 0, c}), At(4, -4, 10, {s, 0, -c})});
  Finish();
  const RayRecord* r = Shoot(0, -1);
  // The second vertex's normal points away from the facet's side: it is
  // turned before the sum, so all three agree.
  EXPECT_NEAR(r->shade.normal[0], s, 1e-5);
  EXPECT_NEAR(r->shade.normal[2], -c, 1e-5);
  EXPECT_NEAR(r->shade.facetNormal[2], -1, 1e-6);
}

TEST_F(RayHitTest, AHitOnTheBackFlipsTheNormal) {
  scene_->AddFacetOn(wall_, {At(-4, -4, 10), At(4, -4, 10), At(0, 4, 10)});  // wound away from the eye
  Finish();
  const RayRecord* r = Shoot(0, 0);
  ASSERT_GT(r->hitFacet->plane[2], 0) << "the facet faces away";
  EXPECT_NEAR(r->shade.normal[2], -1, 1e-6);
  EXPECT_NEAR(r->shade.view[2], -1, 1e-6);
  EXPECT_NEAR(r->shade.distance, 10, 1e-5);
}

TEST_F(RayHitTest, VertexNormalsThatCancelLeaveTheFaceNormal) {
  wall_->flags |= kSmooth;
  // Opposed normals in the plane of the facet (not turned: their dot
  // product with the facet normal is 0), and a zero normal.
  scene_->AddFacetOn(wall_, {At(-4, -4, 10, {0, 0, 0}), At(4, -4, 10, {1, 0, 0}), At(0, 4, 10, {-1, 0, 0})});
  Finish();
  // Halfway between the second and third vertex: their weights are equal.
  const RayRecord* r = Shoot(2, 0);
  for (float n : r->shade.normal) EXPECT_FALSE(std::isnan(n));
  EXPECT_NEAR(r->shade.normal[2], -1, 1e-6);
  for (float c : r->shade.colour) EXPECT_FALSE(std::isnan(c));
}

TEST_F(RayHitTest, VertexAlphaIsInterpolatedAndClamped) {
  wall_->flags |= kColours;
  scene_->AddFacetOn(wall_, {At(-4, -4, 10, {0, 0, -1}, {0, 255, 0, 0}), At(4, -4, 10, {0, 0, -1}, {0, 255, 0, 0}),
                             At(0, 4, 10, {0, 0, -1}, {0, 255, 0, 0})});
  Finish();
  const RayRecord* r = Shoot(0, 0);
  EXPECT_EQ(r->materialCopy.word[30], 0) << "alpha 0 is fully transparent";
  EXPECT_FLOAT_EQ(r->materialCopy.word[0], 1);
}

TEST_F(RayHitTest, AMirrorChainSetsTheVisibilityAndDimsTheGlow) {
  scene_->AddFacetOn(wall_, {At(-4, -4, 10), At(4, -4, 10), At(0, 4, 10)});
  wall_->attributes.word[21] = 1;
  Finish();
  RayScene mirrors;
  GroupRec* mirror = mirrors.AddGroup();
  mirror->chainReflectionFactor = 0.5f;
  ShaderVarsRec spawner{};
  spawner.group = mirror;
  // Two reflections below the ray being shaded, spawned from the mirror
  // (its reflection chain bit clear).
  pool_[0].kindMask = 2;
  pool_[0].shade.parent = &spawner;
  pool_[1].kindMask = 2;
  pool_[1].shade.parent = &spawner;
  depth_[0] = 2;
  const RayRecord* r = Shoot(0, 0);
  EXPECT_EQ(r->shade.visibility & 0x300, 0x200u);
  EXPECT_FLOAT_EQ(r->materialCopy.word[21], 0.25f);
  EXPECT_TRUE(r->shade.groupFlags & 0x10);
}

// Depth fog at a hit takes the path length of the whole chain: a wall 10
// away under fog from 12 to 14 is clear seen from the eye and wholly fog
// at the end of a path that had run 5 before.
TEST_F(RayHitTest, FogAtAHitFollowsTheChainsPathLength) {
  scene_->AddFacetOn(wall_, {At(-40, -40, 10), At(0, 40, 10), At(40, -40, 10)})->color = ARGB{255, 255, 255, 255};
  wall_->attributeFlags |= 0x100;
  Finish();
  BackgroundRec& b = gRenderScene.background;
  const BackgroundRec saved = b;
  b.fogKind = 1;
  b.fogStart = 12;
  b.fogStep = false;
  b.fogInverseRange = 0.5f;
  b.fogStartAmount = 0;
  b.fogAmountRange = 1;
  b.fogColour[0] = 0.25f, b.fogColour[1] = 0.5f, b.fogColour[2] = 0.75f;
  const RayRecord* clear = Shoot(0, 0);
  EXPECT_GT(clear->shade.colour[0], 0.9f);
  ShaderVarsRec parent{};
  parent.depth = 5;
  RayRecord* r = NewRay2(0);
  const double origin[3] = {0, 0, 0}, d[3] = {0, 0, 1};
  PrepareRay(r, origin, d, 100, 0x7, 0);
  for (float& w : r->weight) w = 1;
  r->weightMax = 1;
  r->shade.parent = &parent;
  ASSERT_TRUE(CastRay(r));
  ShadeRay(r);
  DisposeRay(r);
  EXPECT_FLOAT_EQ(r->pathLength, 15);
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(r->shade.colour[k], b.fogColour[k]) << k;
  b = saved;
}

// Map entries at a hit: one that is off and a kind this renderer does not
// know add nothing, and the hit is lit as the bare wall is; a reflection map
// that is on still needs the reflection stage, which is missing.
TEST_F(RayHitTest, MapEntriesThatAddNothingLeaveTheHitLit) {
  scene_->AddFacetOn(wall_, {At(-40, -40, 10), At(0, 40, 10), At(40, -40, 10)})->color = ARGB{255, 200, 100, 50};
  Finish();
  float bare[3];
  std::copy_n(Shoot(0, 0)->shade.colour, 3, bare);
  ASSERT_GT(bare[0], 0.5f);
  struct Case {
    const char* name;
    std::uint32_t kind, flags;
    const char* error;
  };
  const Case cases[] = {
      {"texture map off", kAttachTextureMap, kMapDisabled, "none"},
      {"reflection map off", kAttachReflectionMap, kMapDisabled, "none"},
      {"unknown kind", 9, 0, "none"},
      {"reflection map on, on a surface that does not reflect", kAttachReflectionMap, 0, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextureMapRec map{};
    MapThreadState state{};
    map.threadStates = &state;
    map.kind = c.kind;
    map.recordSize = sizeof map;
    map.flags = c.flags;
    wall_->attachments = reinterpret_cast<GroupAttachment*>(&map);
    const RayRecord* r = Shoot(0, 0);
    wall_->attachments = nullptr;
    EXPECT_EQ(ErrorId(), c.error);
    if (std::string(c.error) == "none") {
      for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(r->shade.colour[k], bare[k]) << k;
    }
  }
}

// A texture map that is on is applied at the hit: here one whose source is
// the effects value, which covers the repeated map everywhere.
TEST_F(RayHitTest, ATextureMapIsAppliedAtTheHit) {
  scene_->AddFacetOn(wall_, {At(-40, -40, 10), At(0, 40, 10), At(40, -40, 10)});
  wall_->cameraToModel = kIdentityMatrix4;
  wall_->cameraToModel.m[3][2] = 2;  // the model's origin 2 behind the eye
  Finish();
  // The state as a camera sample's facet set-up left it.
  MapThreadState state{};
  state.flags = kMapCoversFacet | kMapTwoTangents;
  state.scratch0 = 251;
  TextureMapRec map{};
  map.kind = kAttachTextureMap;
  map.recordSize = sizeof map;
  map.flags = kMapActive | kMapNoDepthRange;
  map.threadStates = &state;
  map.source = 1;
  map.opacity = 0.75f;
  map.buffer.repeatU = map.buffer.repeatV = 2;
  map.scaleU = map.scaleV = map.scaleW = 1;
  for (int k = 0; k < 4; ++k) map.transform[5 * k] = 1;
  wall_->attachments = reinterpret_cast<GroupAttachment*>(&map);
  const RayRecord* r = Shoot(0, 0);
  wall_->attachments = nullptr;
  EXPECT_EQ(ErrorId(), "none");
  EXPECT_FLOAT_EQ(r->shade.efxValue, 0.75f);
  EXPECT_FLOAT_EQ(state.w, 12) << "the hit's model-space point, through the map's frame";
  EXPECT_EQ(state.flags, kMapCoversFacet | kMapTwoTangents) << "the camera sample's facet set-up stays";
  EXPECT_EQ(state.scratch0, 251u);
}

class BlurRayTest : public RayHitTest {
 protected:
  // A ray of `kind` from the eye along +z, spawned by `v`, at full weight.
  RayRecord* CentralRay(ShaderVarsRec* v, std::uint32_t kind = 2) {
    RayRecord* r = NewRay2(0);
    const double origin[3] = {0, 0, 0}, d[3] = {0, 0, 1};
    PrepareRay(r, origin, d, 100, kind, 0);
    r->shade.parent = v;
    for (float& w : r->weight) w = 1;
    r->weightMax = 1;
    return r;
  }
};

TEST_F(BlurRayTest, TheGridSide) {
  struct Case {
    std::int32_t samples;
    float weight;
    bool primary;
    std::int32_t side;
  } cases[] = {{0, 1, true, 2},     {1, 1, true, 2},        {51, 1, true, 50},     {1000000, 1, false, 50},
               {10, 0.5f, false, 10}, {10, 0.125f, false, 5}, {10, 0.125f, true, 8}};
  for (const Case& c : cases)
    EXPECT_EQ(BlurGridSide(c.samples, c.weight, c.primary), c.side) << c.samples << " at " << c.weight;
}

TEST_F(BlurRayTest, TheRotationCarriesDownOntoTheRay) {
  const double dirs[][3] = {{0, -1, 0}, {0, 1, 0}, {0.6, 0, 0.8}, {0, 0.6, -0.8}};
  for (const auto& d : dirs) {
    double R[3][3];
    BlurRotation(d, R);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(-R[i][1], d[i], 1e-12) << d[0] << " " << d[1] << " " << d[2];
  }
  double R[3][3];
  const double up[3] = {0, 1, 0};
  BlurRotation(up, R);
  EXPECT_EQ(R[0][0], -1) << "+Y takes -I";
  EXPECT_EQ(R[2][2], -1);
}

TEST_F(BlurRayTest, EveryReturnClearsTheThreadsBlurFlag) {
  scene_->AddFacetOn(wall_, {At(-40, -40, 10), At(0, 40, 10), At(40, -40, 10)})->color = ARGB{255, 255, 255, 255};
  wall_->reflectionBlur[0] = 1;
  wall_->reflectionBlur[1] = 20;
  wall_->reflectionBlurSamples = 4;
  Finish();
  ShaderVarsRec v{};
  v.group = wall_;
  v.normal[2] = 1;
  v.position[2] = 0;
  RayRecord* r = CentralRay(&v);

  float colour[3] = {0, 0, 0};
  EXPECT_EQ(BlurRay(r, &v, false, colour), 1);
  EXPECT_GT(colour[0], 0.9f) << "the wall is white";
  EXPECT_EQ(blur_[0], 0);

  // The cache-fill pass casts without adding colour.
  gRenderScene.GIFillIrradCache = true;
  for (float& w : r->weight) w = 1;
  r->weightMax = 1;
  float fill[3] = {0, 0, 0};
  EXPECT_EQ(BlurRay(r, &v, false, fill), 1);
  EXPECT_EQ(fill[0], 0);
  EXPECT_EQ(blur_[0], 0);
  DisposeRay(r);
}

// The sample grid a blurred reflection leaves in the thread's vector, for
// rays from the eye towards a white wall.
class BlurGridTest : public BlurRayTest {
 protected:
  void SetUp() override {
    BlurRayTest::SetUp();
    scene_->AddFacetOn(wall_, {At(-40, -40, 10), At(0, 40, 10), At(40, -40, 10)})->color = ARGB{255, 255, 255, 255};
    wall_->reflectionBlur[0] = 1;
    Finish();
  }
  std::vector<CRBVertex> Grid(float angle, std::int32_t samples, const float normal[3], bool fill = false) {
    wall_->reflectionBlur[1] = angle;
    wall_->reflectionBlurSamples = samples;
    gRenderScene.GIFillIrradCache = fill;
    ShaderVarsRec v{};
    v.group = wall_;
    std::copy(normal, normal + 3, v.normal);
    RayRecord* r = CentralRay(&v);
    float colour[3] = {0, 0, 0};
    EXPECT_EQ(BlurRay(r, &v, false, colour), 1);
    DisposeRay(r);
    gRenderScene.GIFillIrradCache = false;
    const TVector<CRBVertex>& grid = theVecRB[0];
    std::vector<CRBVertex> out;
    for (std::uint32_t i = 0; i < grid.Count(); ++i) out.push_back(grid[i]);
    return out;
  }
  static constexpr float kFacing[3] = {0, 0, 1};
};

TEST_F(BlurGridTest, AtTwoEverySampleIsValid) {
  const std::vector<CRBVertex> grid = Grid(20, 2, kFacing);
  ASSERT_EQ(grid.size(), 4u);  // one colour everywhere: nothing refined
  for (const CRBVertex& s : grid) EXPECT_EQ(s.mValid, 1);
}

TEST_F(BlurGridTest, TheSpreadIsCutAt179Degrees) {
  const std::vector<CRBVertex> wide = Grid(400, 4, kFacing), cut = Grid(179, 4, kFacing), less = Grid(170, 4, kFacing);
  ASSERT_EQ(wide.size(), cut.size());
  for (std::size_t i = 0; i < wide.size(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(wide[i].mDir[k], cut[i].mDir[k]) << i;
  EXPECT_NE(cut[0].mDir[0], less[0].mDir[0]);
}

// A surface grazed by the central ray: the samples that would leave below
// it are rejected.
TEST_F(BlurGridTest, SamplesBelowTheSurfaceAreRejected) {
  const float grazed[3] = {0, 0.9805807f, 0.1961161f};
  const std::vector<CRBVertex> grid = Grid(90, 6, grazed);
  const double D[3] = {0, 0, 1};
  double R[3][3];
  BlurRotation(D, R);
  int below = 0, valid = 0;
  for (const CRBVertex& s : grid) {
    double d[3];
    for (int i = 0; i < 3; ++i) d[i] = R[i][0] * s.mDir[0] + R[i][1] * s.mDir[1] + R[i][2] * s.mDir[2];
    if (grazed[0] * d[0] + grazed[1] * d[1] + grazed[2] * d[2] < 0.0001) {
      ++below;
      EXPECT_EQ(s.mValid, 0);
    }
    valid += s.mValid;
  }
  EXPECT_GT(below, 0);
  EXPECT_GT(valid, 0);
}

// While the GI cache fills, three of the samples are cast and no colour is
// kept.
TEST_F(BlurGridTest, TheCacheFillPassCastsThreeSamples) {
  const std::vector<CRBVertex> grid = Grid(20, 6, kFacing, true);
  int cast = 0;
  for (const CRBVertex& s : grid) cast += s.mColor[0] > 0 ? 1 : 0;
  EXPECT_GE(cast, 1);
  EXPECT_LE(cast, 3);
  EXPECT_EQ(blur_[0], 0);
}

// With the GI buffer each sample ray carries the point's ray differentials
// to its own direction; without it they are left alone.
TEST_F(BlurRayTest, WithTheGIBufferTheSampleRaysCarryTheDifferentials) {
  // The wall lies behind the rays: their misses need nothing of the GI buffer.
  scene_->AddFacetOn(wall_, {At(-40, -40, -10), At(0, 40, -10), At(40, -40, -10)})->color = ARGB{255, 255, 255, 255};
  wall_->reflectionBlur[0] = wall_->refractionBlur[0] = 1;
  wall_->reflectionBlur[1] = wall_->refractionBlur[1] = 20;
  wall_->reflectionBlurSamples = wall_->refractionBlurSamples = 2;
  Finish();
  for (bool refraction : {false, true}) {
    for (bool gi : {false, true}) {
      SCOPED_TRACE(std::string(refraction ? "refraction" : "reflection") + (gi ? " with GI" : ""));
      gRenderScene.gActiveGI = gi;
      ShaderVarsRec v{};
      v.group = wall_;
      v.parent = &v;  // a secondary point: its directions are taken as stored
      v.normal[2] = refraction ? -1 : 1;
      v.view[2] = 1;
      for (RayDifferential& d : v.differential) {
        d.direction[0] = 0.1, d.direction[1] = 0.05, d.direction[2] = 1;
        for (double& c : d.carried) c = 7;
      }
      const ShaderVarsRec before = v;
      RayRecord* r = CentralRay(&v, refraction ? 4 : 2);
      float colour[3] = {0, 0, 0};
      ASSERT_EQ(BlurRay(r, &v, refraction, colour), 1);
      // The last sample cast is the direction the record keeps.
      ShaderVarsRec expected = before;
      if (gi && refraction) {
        const double* D = r->direction;
        const double sinOut = std::sqrt(D[0] * D[0] + D[1] * D[1]);  // |D x N| with N along z
        RefractionRayDifferential(&expected, D, sinOut / 0.000001);
      } else if (gi) {
        ReflectionRayDifferential(&expected, r->direction);
      }
      for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k)
          EXPECT_DOUBLE_EQ(v.differential[i].carried[k], expected.differential[i].carried[k]) << i << " " << k;
      if (gi) {
        EXPECT_NE(v.differential[0].carried[0], 7);
      }
      DisposeRay(r);
    }
  }
  gRenderScene.gActiveGI = false;
}

}  // namespace
