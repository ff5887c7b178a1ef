// Soft-shadow samples through the ray tracer: which facet a GI point's
// shadow rays start from.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/LightSources.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/ReflectionRays.h"
#include "renderer/Source/RayTracerStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/lights/AreaLight.h"
#include "renderer/Source/lights/LightDropoff.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/lights/SoftShadowPoint.h"
#include "ray_scene.h"
#include "ray_tracer_fixture.h"
#include "shadow_ray_wrap.h"
#include "soft_shadow_bits.h"

namespace {

// While set, the link's wrap of the shadow ray keeps the ends of every ray
// cast; the ray itself is always the real one.
bool gRecordRays = false;
std::vector<double> gRayEnds;

}  // namespace

extern "C" bool __wrap__Z16AliasedShadowRayP13ShaderVarsRecP8LightRecPKdS4_Pf(ShaderVarsRec* v, LightRec* light,
                                                                            const double* start, const double* end,
                                                                            float* colour) {
  if (gRecordRays) gRayEnds.insert(gRayEnds.end(), end, end + 3);
  return __real__Z16AliasedShadowRayP13ShaderVarsRecP8LightRecPKdS4_Pf(v, light, start, end, colour);
}

namespace {

constexpr std::uint32_t kCastsShadows = 0x200;  // attribute flags
constexpr std::uint32_t kShadeTransparent = 0x8000;  // group flag: shadow rays shade its facets

// A 4 x 4 light at the origin shining along +y onto a floor at y = 3.
class SoftShadowRayTest : public RayTracerTest {
 protected:
  void SetUp() override {
    RayTracerTest::SetUp();
    scene_ = std::make_unique<RayScene>();
    GroupRec* floor = scene_->AddGroup();
    floor->attributeFlags = kCastsShadows;
    floor_ = scene_->AddFacet(floor, {{-10, 3, -10}, {10, 3, -10}, {10, 3, 10}, {-10, 3, 10}});
    scene_->Finish();
    BuildBSPTree();
    UseOneThreadRays();
    gRenderScene.RayTracingActive = true;
    AimAlongY(&light_);
    light_.intensity = 1;
    light_.flags = kLightRayShadow;
    light_.secondFlags = kAreaRectangle;
    light_.threadSlots = &slot_;
    ASSERT_TRUE(AllocateSoftShadowData(&light_));
    options_.mWidth = options_.mHeight = 4;
    options_.mNumSamples = options_.mNumSecondary = 16;
    FinishAreaOptions(&options_);
    light_.area->records[0].mOptions = &options_;
    ASSERT_TRUE(SetupAreaLight(&light_));
  }
  void TearDown() override {
    scene_.reset();
    // A test that narrowed the lanes leaves the widest for the next.
    UseCellLanes(WidestCellLanes());
    RayTracerTest::TearDown();
  }

  // The ends of the shadow rays of `count` points on the floor from (x, z)
  // by (dx, dz), facing up and then tilted half-way to +x; how many of
  // them the light lit.
  std::int32_t RecordRaysOfPoints(int count, double x, double dx, double z, double dz) {
    const float k = float(std::sqrt(0.5));
    const float up[3] = {0, -1, 0}, tilted[3] = {k, -k, 0};
    gRayEnds.clear();
    gRecordRays = true;
    std::int32_t lit = 0;
    for (const float* normal : {up, tilted})
      for (int i = 0; i < count; ++i) {
        ShaderVarsRec v{};
        v.position[0] = x + dx * i;
        v.position[1] = 3;
        v.position[2] = z + dz * i;
        for (int c = 0; c < 3; ++c) v.normal[c] = normal[c];
        v.opacity = 1;
        v.attributes = &floor_->group->attributes;
        lit += InitSoftShadowPoint(&v, &light_) && SampleSoftShadow(&v, &light_, 0);
      }
    gRecordRays = false;
    return lit;
  }

  // The floor under an opaque bar and a half-transparent one, so that rays
  // reach it, are blocked and come back filtered; its group.
  GroupRec* UseBarsScene() {
    scene_ = std::make_unique<RayScene>();
    GroupRec* floor = scene_->AddGroup();
    floor->attributeFlags = kCastsShadows;
    scene_->AddFacet(floor, {{-10, 3, -10}, {10, 3, -10}, {10, 3, 10}, {-10, 3, 10}});
    GroupRec* opaque = scene_->AddGroup();
    opaque->attributeFlags = kCastsShadows;
    scene_->AddFacet(opaque, {{-3, 1.5, -0.6}, {3, 1.5, -0.6}, {3, 1.5, 0.2}, {-3, 1.5, 0.2}});
    GroupRec* glass = scene_->AddGroup();
    glass->attributeFlags = kCastsShadows;
    glass->attributes.word[31] = 0.5f;
    glass->flags |= kShadeTransparent;
    scene_->AddFacet(glass, {{-0.5, 2, -3}, {0.8, 2, -3}, {0.8, 2, 3}, {-0.5, 2, 3}});
    scene_->Finish();
    BuildBSPTree();
    UseOneThreadRays();
    return floor;
  }

  // Every bit a point's sampling leaves: whether it was lit, the light's
  // entry, the blocked count, the sums and each cell's transmissions.
  std::uint32_t PointBits(std::uint32_t h, bool sampled, const CLightSoftShadowRec& r) const {
    h = BytesHash(h, &sampled, 1);
    h = BytesHash(h, slot_.colour, sizeof slot_.colour);
    h = BytesHash(h, slot_.direction, sizeof slot_.direction);
    h = BytesHash(h, &r.mBlockedCount, sizeof r.mBlockedCount);
    h = SumsHash(h, r);
    for (const TSample& s : r.mSamples) h = BytesHash(h, s.mTrans, sizeof s.mTrans);
    return h;
  }

  // RecordRaysOfPoints's rays, lit points and hash of their ends, the
  // same whichever way the targets are worked out: in every width of lanes
  // the processor has, and one cell at a time (the record without its rows
  // of targets).
  void ExpectRaysEveryWay(int count, double x, double dx, double z, double dz, std::int32_t lit, std::uint32_t hash) {
    auto expect = [&] {
      EXPECT_EQ(RecordRaysOfPoints(count, x, dx, z, dz), lit);
      EXPECT_GT(gRayEnds.size(), std::size_t(lit) * 3 * 32);
      EXPECT_EQ(BytesHash(2166136261u, gRayEnds.data(), gRayEnds.size() * sizeof(double)), hash);
    };
    for (const CellLaneWidth w : CellLaneWidths()) {
      SCOPED_TRACE(::testing::Message() << int(w) << " lanes");
      UseCellLanes(w);
      expect();
    }
    SCOPED_TRACE("one cell at a time");
    light_.area->records[0].mTargets.Free();
    expect();
  }

  std::unique_ptr<RayScene> scene_;
  Facet* floor_ = nullptr;
  LightRec light_{};
  LightPixel slot_{};
  AreaOptions options_;
};

// A GI point just past the floor, seen from the light: its rays cross the
// floor unless they start from it, whether the position or the point
// names it; the point's own facet is as it was afterwards.
TEST_F(SoftShadowRayTest, AGIPointsRaysStartFromTheFacetItsPositionLiesOn) {
  struct Case {
    bool positionOnFloor, pointOnFloor, lit;
  };
  for (const Case c : {Case{true, false, true}, Case{false, true, true}, Case{false, false, false}}) {
    SCOPED_TRACE(::testing::Message() << c.positionOnFloor << c.pointOnFloor);
    ShaderVarsRec v{};
    v.position[1] = 3.2;
    v.normal[1] = -1;
    v.opacity = 1;
    v.facet = c.pointOnFloor ? floor_ : nullptr;
    BuildOriginVolumeList(&v);
    const TPosFacet position{{0, 3.2, 0}, c.positionOnFloor ? floor_ : nullptr};
    CLightSoftShadowRec& r = light_.area->records[0];
    InitPointGI(&r, &v, &light_, v.normal, 7, &position, 1);
    EXPECT_EQ(SampleBound(&r, &light_, true), c.lit);
    EXPECT_EQ(r.mAccDiffuse.count > 0, c.lit);
    EXPECT_EQ(v.facet, c.pointOnFloor ? floor_ : nullptr);
  }
}

// Shadowed samples of plain points through real rays, to the bit: under a
// 64-cell light, an opaque bar and a half-transparent one over the floor,
// so that rays reach, are blocked and come back filtered; points under the
// light (bright middle cells taking sub-cells, dim outer ones in groups),
// beside it and in the bars' shadows, facing up and tilted so that some
// targets graze.  Every entry, sum, blocked count and cell transmission:
// the hash was taken from the sampler as it finished each sample right
// after its ray.
TEST_F(SoftShadowRayTest, PlainPointsShadowedSamplesKeepEveryBit) {
  GroupRec* floor = UseBarsScene();
  options_.mNumSamples = options_.mNumSecondary = 64;
  FinishAreaOptions(&options_);
  ASSERT_TRUE(SetupAreaLight(&light_));
  const CLightSoftShadowRec& r = light_.area->records[0];
  // Tilted half-way to +x: the horizon of a point from x = 1 on cuts the light.
  const float k = float(std::sqrt(0.5));
  const float up[3] = {0, -1, 0}, tilted[3] = {k, -k, 0};
  // In every width of lanes the processor has (the bright cells' sub-cells
  // among them, some of their rays filtered).
  for (const CellLaneWidth w : CellLaneWidths()) {
    SCOPED_TRACE(testing::Message() << int(w) << " lanes");
    UseCellLanes(w);
    std::uint32_t h = 2166136261u;
    std::int32_t lit = 0, blocked = 0;
    for (const float* normal : {up, tilted})
      for (int i = 0; i < 25; ++i) {
        ShaderVarsRec v{};
        v.position[0] = -3 + 0.25 * i;
        v.position[1] = 3;
        v.position[2] = -2.5 + 0.2 * i;
        for (int k = 0; k < 3; ++k) v.normal[k] = normal[k];
        v.opacity = 1;
        v.attributes = &floor->attributes;
        const bool sampled = InitSoftShadowPoint(&v, &light_) && SampleSoftShadow(&v, &light_, 0);
        h = PointBits(h, sampled, r);
        lit += sampled;
        blocked += r.mBlockedCount;
      }
    EXPECT_GT(lit, 10);
    EXPECT_GT(blocked, 10);
    EXPECT_EQ(h, 1400839111u);
  }
}

// What a plain point's samples take from the rows of products the weighing
// fills, to the bit as the samples work it out themselves (the rows freed):
// a light of three unequal channels over the bars, so that most rays bring
// the cells' colours back and some are blocked or filtered (their samples,
// and those of the groups that reuse their transmissions, take their own
// products); points facing up, tilted and lit from both sides, with and
// without shadow rays, in every width of lanes; and a light with a dropoff,
// whose weights the rows do not hold, and one of an infinite channel, whose
// rays never bring it back unchanged (neither takes the rows).
TEST_F(SoftShadowRayTest, SamplesTakeTheRowsProductsToTheBit) {
  GroupRec* floor = UseBarsScene();
  light_.colour[0] = 1, light_.colour[2] = 0.3f;
  options_.mNumSamples = options_.mNumSecondary = 64;
  FinishAreaOptions(&options_);
  ASSERT_TRUE(SetupAreaLight(&light_));
  CLightSoftShadowRec& r = light_.area->records[0];
  const std::uint32_t n = r.mSamples.Count();
  const float k = float(std::sqrt(0.5));
  const float up[3] = {0, -1, 0}, tilted[3] = {k, -k, 0};
  struct Case {
    std::array<double, 3> at;
    const float* normal;
    std::uint32_t flags;
  };
  std::vector<Case> cases;
  for (int i = 0; i < 12; ++i)
    for (const Case c : {Case{{-3 + 0.5 * i, 3, -2.5 + 0.4 * i}, up, 0}, Case{{-2 + 0.4 * i, 3, 1 - 0.3 * i}, tilted, 0},
                         Case{{-1.5 + 0.3 * i, 3, 0.5 - 0.2 * i}, up, kLitBothSides}})
      cases.push_back(c);
  // Most points are lit, but none under an infinite channel.
  auto sampleAll = [&](bool finite) {
    std::uint32_t h = 2166136261u;
    std::int32_t lit = 0;
    for (const bool shadows : {true, false})
      for (const Case& c : cases) {
        ShaderVarsRec v{};
        for (int j = 0; j < 3; ++j) v.position[j] = c.at[std::size_t(j)], v.normal[j] = c.normal[j];
        v.groupFlags = c.flags;
        v.opacity = 1;
        v.attributes = &floor->attributes;
        const bool sampled = InitSoftShadowPoint(&v, &light_) &&
                             (shadows ? SampleSoftShadow(&v, &light_, 0) : SampleAreaLightNoShadow(&v, &light_));
        h = PointBits(h, sampled, r);
        lit += sampled;
      }
    EXPECT_GT(lit, finite ? 40 : -1);
    return h;
  };
  // A dropoff blended towards half the light over the points' distances.
  DropoffRec dropoff{};
  dropoff.distance = 6;
  dropoff.valueAtLight = 1;
  dropoff.farValue = 0.5;
  InitDropoffTable(&dropoff);
  struct Light {
    const char* name;
    float green;
    DropoffRec* dropoff;
    bool rows;  // whether its samples take the rows
  };
  for (const Light l : {Light{"unequal channels", 0.6f, nullptr, true}, Light{"a dropoff", 0.6f, &dropoff, false},
                        Light{"an infinite channel", std::numeric_limits<float>::infinity(), nullptr, false}}) {
    light_.colour[1] = l.green;
    ASSERT_TRUE(SetupAreaLight(&light_));
    light_.dropoff = l.dropoff;
    std::uint32_t widest = 0;
    for (const CellLaneWidth w : CellLaneWidths()) {
      SCOPED_TRACE(testing::Message() << l.name << ", " << int(w) << " lanes");
      UseCellLanes(w);
      // Rows not written keep the NaN.
      const bool built = r.mProducts.Fits(r.mSamples.Data(), n);
      for (int c = 0; built && c < 3; ++c)
        std::fill_n(r.mProducts.Light(c), n, std::numeric_limits<float>::quiet_NaN());
      const std::uint32_t rows = sampleAll(l.green <= 1);
      EXPECT_EQ(built && !std::isnan(r.mProducts.Light(0)[0]), l.rows);
      r.mProducts.Free();
      EXPECT_EQ(sampleAll(l.green <= 1), rows);
      ASSERT_TRUE(Dup2Threads(&light_));
      if (w == WidestCellLanes())
        widest = rows;
      else
        EXPECT_EQ(rows, widest);
    }
  }
  light_.dropoff = nullptr;
}

// The targets plain points' shadow rays aim at, to the bit: two steps of
// each cell's random state jitter the target across the cell, which the
// light's frame takes to eye space.  A 64-cell light over the open floor,
// so that every sample casts its ray: points under the light (whose bright
// cells take sub-cells) and beside it, facing up (clear of the horizon)
// and tilted (each target tested against it).  The hash was taken from
// the sampler as it stepped and mapped each coordinate on its own.
TEST_F(SoftShadowRayTest, PlainPointsAimTheirShadowRaysAtTheSameTargets) {
  options_.mNumSamples = options_.mNumSecondary = 64;
  FinishAreaOptions(&options_);
  ASSERT_TRUE(SetupAreaLight(&light_));
  ExpectRaysEveryWay(12, -3, 0.5, -1.5, 0.25, 24, 687856555u);
}

// The targets under a light turned off the eye's axes, its cells of no
// power-of-two size, to the bit: the products of the jitter and of the
// mapping round there (on an axis-aligned light of halves of powers of
// two they are exact), so that a multiply-add fused or a sum taken in
// another order would move them; at the origin and off it (where the
// origin's place in the mapping's sum shows too).  The hashes were taken
// from the sampler as it stepped and mapped each coordinate on its own.
TEST_F(SoftShadowRayTest, TargetsUnderATurnedLightKeepEveryBit) {
  const double c = 0.8, s = 0.6;
  const double m[4][4] = {{c, 0, -s, 0}, {-s, 0, -c, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}};
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) light_.matrix[0].m[r][k] = light_.matrix[1].m[r][k] = m[r][k];
  options_.mWidth = 3.7f, options_.mHeight = 2.9f;
  options_.mNumSamples = options_.mNumSecondary = 64;
  FinishAreaOptions(&options_);
  struct Place {
    double at[3];
    std::uint32_t hash;
  };
  for (const Place& place : {Place{{0, 0, 0}, 2894937629u}, Place{{0.37, -0.29, 0.53}, 1804504760u}}) {
    SCOPED_TRACE(::testing::Message() << "light at " << place.at[0]);
    for (int k = 0; k < 3; ++k) light_.position[k] = place.at[k];
    ASSERT_TRUE(SetupAreaLight(&light_));
    ExpectRaysEveryWay(8, -2, 0.6, 1.3, -0.35, 16, place.hash);
  }
}

}  // namespace
