#include <gtest/gtest.h>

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
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ShadeContext.h"

namespace {

constexpr std::uint32_t kLightAfter = 0x200;
constexpr std::uint32_t kReflects = 0x2000000;

TEST(AntialiasedRayRulesTest, CellSizesAndCornerRatios) {
  const std::uint32_t sides[][2] = {{2, 2}, {3, 2}, {4, 2}, {8, 4}, {9, 4}};
  for (const auto& s : sides) EXPECT_EQ(AntialiasedCellSize(s[0]), s[1]) << s[0];
  const float a[3] = {0.8f, 0.4f, 0}, b[3] = {1, 0.5f, 0}, c[3] = {0.8f, 0.3f, 0};
  const float* same[4] = {a, a, a, a};
  EXPECT_FLOAT_EQ(CornerRatio(same), 1);
  const float* apart[4] = {a, b, a, c};
  EXPECT_FLOAT_EQ(CornerRatio(apart), 0.6f) << "green: 0.3 / 0.5 is the smallest";
}

// An orthographic camera (one unit per sub-sample) looking at a mirror at
// z = 10 that reflects a red wall at z = 1; a small green square at z = 2
// is seen only by sub-sample (0, 4).  Antialiasing level 2: one cell of
// 2 x 2 per pixel, its corner the lower right sub-sample.
class AntialiasedRayTest : public RayTracerTest {
 public:
  void SetUp() override {
    RayTracerTest::SetUp();
    FillByteToUnitTable();
    for (float& a : gRenderScene.ambientColour) a = 1;
    gRenderScene.camera.projection.perspective = false;
    gRenderScene.camera.projection.inverseFocal = 1;
    gRenderScene.frameWindow.firstColumn = gRenderScene.frameWindow.firstRow = 0;
    gRenderScene.frameWindow.endColumn = 16;
    scene_ = std::make_unique<RayScene>();
    mirror_ = scene_->AddGroup();
    mirror_->flags |= kLightAfter;
    mirror_->samplingGrid = 2;
    mirror_->samplingGridInverse = 0.5f;
    mirror_->attributes.word[31] = 1;
    for (int k = 12; k < 15; ++k) mirror_->attributes.word[k] = 1;
    mirrorFacet_ = scene_->AddFacet(mirror_, {{-20, -20, 10}, {-20, 20, 10}, {20, 20, 10}, {20, -20, 10}});
    mirrorFacet_->depthPlane[2] = 10;
    Patch(-30, 30, 1, ARGB{255, 255, 0, 0});
    Patch(-0.3, 0.3, 2, ARGB{255, 0, 255, 0}, 4);
  }
  void TearDown() override {
    DoneReflectionBlur();
    BlurRayActive = nullptr;
    theRayFrame = RayTracerFrame{};
    scene_.reset();
    RayTracerTest::TearDown();
  }
  void Patch(double lo, double hi, double z, ARGB colour, double y = 0) {
    GroupRec* g = scene_->AddGroup();
    g->flags |= kLightAfter;
    g->attributes.word[31] = 1;
    g->samplingGrid = 1;
    scene_->AddFacet(g, {{lo, y + lo, z}, {hi, y + lo, z}, {hi, y + hi, z}, {lo, y + hi, z}})->color = colour;
  }
  void Finish() {
    scene_->Finish();
    BuildBSPTree();
    pool_.assign(5, RayRecord{});
    poolTable_[0] = pool_.data();
    RayTracerFrame& f = theRayFrame;
    f.recursionDepth = 4;
    f.threadCount = 1;
    f.rayPools = poolTable_;
    f.poolDepth = depth_;
    f.cacheRows = 4;
    for (std::uint32_t r = 0; r < 4; ++r) {
      rows_[r].assign(8, SampleCorner{});
      rowTable_[r] = rows_[r].data();
    }
    f.sampleRowCache = rowTable_;
    BlurRayActive = blur_;
    InitReflectionBlur();
  }
  // The reflection the camera sample of the pixel at (0, y) brings back.
  std::vector<float> Pixel(std::int32_t y, std::uint8_t coverage = 0x0F) {
    GroupAttributes a = mirror_->attributes;
    ShaderVarsRec v{};
    v.group = mirror_;
    v.facet = mirrorFacet_;
    v.attributes = &a;
    v.groupFlags = kReflects;
    v.opacity = 1;
    v.transmissionScale = 1;
    v.blockX = 0;
    v.blockY = y;
    v.position[0] = 1;
    v.position[1] = y + 1;
    v.position[2] = 10;
    for (float* n : {v.normal, v.leftNormal, v.upNormal}) n[2] = -1;
    v.view[2] = -1;
    for (float& w : v.transmissionWeights) w = 1;
    mask_ = coverage;
    v.sampleMask = &mask_;
    BuildOriginVolumeList(&v);
    EXPECT_TRUE(ShadeRays(&v));
    EXPECT_EQ(blur_[0], 0);
    EXPECT_EQ(depth_[0], 0u);
    return {v.reflection[0], v.reflection[1], v.reflection[2]};
  }

  std::unique_ptr<RayScene> scene_;
  GroupRec* mirror_ = nullptr;
  Facet* mirrorFacet_ = nullptr;
  std::vector<RayRecord> pool_;
  RayRecord* poolTable_[1] = {};
  std::uint32_t depth_[1] = {};
  std::vector<SampleCorner> rows_[4];
  SampleCorner* rowTable_[4] = {};
  std::uint8_t blur_[1] = {};
  std::uint8_t mask_ = 0;
};

TEST_F(AntialiasedRayTest, AgreeingCornersFillTheCellAndUnsharedCornersTraceIt) {
  Finish();
  // The first pixel has no corners above it yet: every sub-sample is traced.
  EXPECT_EQ(Pixel(2), (std::vector<float>{1, 0, 0}));
  // The pixel below shares its corners: the cell is filled from its corner
  // and the green square, seen only by a traced sub-sample, is missed.
  EXPECT_EQ(Pixel(4), (std::vector<float>{1, 0, 0}));
  // Forgetting the corners (a band starts) makes it trace again.
  ResetRayCells(0);
  Pixel(2);
  ResetRayCells(0);
  EXPECT_EQ(Pixel(4), (std::vector<float>{0.75f, 0.25f, 0}));
}

TEST_F(AntialiasedRayTest, AFrameWithEffectOutputFillsNoCell) {
  gRenderScene.EfxOutput = true;
  Finish();
  Pixel(2);
  EXPECT_EQ(Pixel(4), (std::vector<float>{0.75f, 0.25f, 0}));
}

TEST_F(AntialiasedRayTest, PartialCoverageAveragesTheCoveredSubSamples) {
  Finish();
  // Sub-samples (0, 4) and (1, 5) only: bits 0 and 3.
  EXPECT_EQ(Pixel(4, 0x09), (std::vector<float>{0.5f, 0.5f, 0}));
}

}  // namespace
