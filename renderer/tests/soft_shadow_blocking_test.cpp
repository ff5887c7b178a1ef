// Cells of an area light hidden for the whole frame behind geometry nearer
// than the light's block distance: removed, or cut down to their free part.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ray_scene.h"
#include "ray_tracer_fixture.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/LightSources.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/LeafFacets.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/lights/AreaLight.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/lights/SoftShadowSetup.h"

namespace {

constexpr std::uint32_t kCastsShadows = 0x200;

// A 4 x 4 light of 16 unit cells at the origin shining along eye +z.
class BlockedCellsTest : public RayTracerTest {
 protected:
  void SetUp() override {
    RayTracerTest::SetUp();
    scene_ = std::make_unique<RayScene>();
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) light_.matrix[0].m[r][c] = r == c ? 1 : 0;
    light_.direction[2] = -1;
    for (float& c : light_.colour) c = 1;
    light_.secondFlags = kAreaRectangle;
    ASSERT_TRUE(AllocateSoftShadowData(&light_));
    options_.mWidth = options_.mHeight = 4;
    options_.mNumSamples = options_.mNumSecondary = 16;
    FinishAreaOptions(&options_);
    light_.area->records[0].mOptions = &options_;
  }
  void TearDown() override {
    scene_.reset();
    RayTracerTest::TearDown();
  }
  // A bar from x0 to x1 across the light at depth z.
  void Bar(double x0, double x1, double z, std::uint32_t flags = kCastsShadows) {
    GroupRec* g = scene_->AddGroup();
    g->attributeFlags = flags;
    scene_->AddFacet(g, {{x0, -3, z}, {x1, -3, z}, {x1, 3, z}, {x0, 3, z}});
  }
  // The tree, the thread's ray records, and the light's frame set-up with the block distance.
  CLightSoftShadowRec& SetUpLight(float blockDistance) {
    scene_->Finish();
    BuildBSPTree();
    UseOneThreadRays();
    gRenderScene.RayTracingActive = true;
    options_.mBlockDist = blockDistance;
    CLightSoftShadowRec& r = light_.area->records[0];
    EXPECT_TRUE(SetupSoftShadowRecord(&r, &light_));
    EXPECT_TRUE(SetupSoftShadowPortals(&light_));
    return r;
  }

  std::unique_ptr<RayScene> scene_;
  LightRec light_{};
  AreaOptions options_;
};

TEST_F(BlockedCellsTest, ABarGrilleWithinTheBlockDistanceHalvesTheLight) {
  // Two bars over half the light's width, just wider than its cell columns.
  Bar(-2.05, -0.95, 0.5);
  Bar(-0.05, 1.05, 0.5);
  const CLightSoftShadowRec& r = SetUpLight(1);
  EXPECT_EQ(options_.mBlockDist, 0);  // consumed
  const float active = GetActiveArea(r.mSamples);
  EXPECT_GT(active, 7.0f);
  EXPECT_LE(active, 8.0f);
  // No cell is left over a bar; the cells beside them shrank away from them.
  EXPECT_EQ(r.mSamples.Count(), 8u);
  for (const TSample& s : r.mSamples) {
    const float lo = s.mPos[0] - s.mHalf[0], hi = s.mPos[0] + s.mHalf[0];
    EXPECT_TRUE(hi <= -2.05f + 1e-2f || (lo >= -0.95f - 1e-2f && hi <= -0.05f + 1e-2f) || lo >= 1.05f - 1e-2f)
        << lo << " .. " << hi;
  }
  // The average is the remaining cells' over the whole light.
  EXPECT_NEAR(r.mAverage.mColor[0], active / 16, 1e-5);
  // Every thread's copy has the same cells.
  for (const CLightSoftShadowRec& c : light_.area->records) EXPECT_EQ(c.mSamples.Count(), r.mSamples.Count());
}

TEST_F(BlockedCellsTest, FartherOrTranslucentGeometryDoesNotBlock) {
  struct Case {
    const char* name;
    double z;
    std::uint32_t flags;
    std::uint32_t lightFlags;
  };
  for (const Case& c : {Case{"beyond the block distance", 1.5, kCastsShadows, 0},
                        Case{"translucent to the light's translucent shadows", 0.5,
                             kCastsShadows | 0x10000000u, kLightTranslucentShadows}}) {
    SCOPED_TRACE(c.name);
    scene_ = std::make_unique<RayScene>();
    light_.internalFlags = c.lightFlags;
    Bar(-3, 3, c.z, c.flags);
    const CLightSoftShadowRec& r = SetUpLight(1);
    EXPECT_EQ(r.mSamples.Count(), 16u);
    EXPECT_FLOAT_EQ(GetActiveArea(r.mSamples), 16);
  }
}

}  // namespace
