/*
 * Checks the answer of ShadeRays, and the reflected colour it stores, for one hand-built sample
 * with no geometry behind it. SetUp empties the global scene and ray frame and makes the sample
 * opaque, visible and in the rendered layer; a test then changes single inputs, after calling
 * WithPools if rays should be castable. The ray frame and GIRayActive point into the fixture or a
 * test's stack, so TearDown clears them before the base class tears down.
 */
#include <gtest/gtest.h>

#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer_fixture.h"

namespace {

constexpr std::uint32_t kInLayer = 0x200;

class ShadeRaysTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    gRenderScene = RenderScene{};
    theRayFrame = RayTracerFrame{};
    group_.flags = kInLayer;
    group_.attributes.word[31] = 1;
    v_.group = &group_;
    v_.attributes = &attributes_;
    v_.opacity = 1;
    v_.transmissionScale = 1;
    // Copied after word 31 is set, so the sample starts visible. The tests then edit this copy and
    // leave the group's block alone.
    attributes_ = group_.attributes;
  }
  void TearDown() override {
    theRayFrame = RayTracerFrame{};
    GIRayActive = nullptr;
    gRenderScene = RenderScene{};
    RendererTest::TearDown();
  }
  // Pools exist: a surface that wants a ray would cast one.
  void WithPools() {
    theRayFrame.rayPools = poolTable();
    theRayFrame.poolDepth = depth_;
    theRayFrame.recursionDepth = 1;
    theRayFrame.threadCount = 1;
  }
  RayRecord** poolTable() {
    table_[0] = records_;
    return table_;
  }

  GroupRec group_{};
  GroupAttributes attributes_{};
  ShaderVarsRec v_{};
  RayRecord records_[2]{};
  RayRecord* table_[1] = {};
  std::uint32_t depth_[1] = {};
};

TEST_F(ShadeRaysTest, AMatteSurfaceIsLitWhenVisibleAndInTheLayerRendered) {
  WithPools();
  EXPECT_TRUE(ShadeRays(&v_));
  EXPECT_FLOAT_EQ(v_.opacity, 1);
  group_.flags = 0;  // not in the layer
  EXPECT_FALSE(ShadeRays(&v_));
  group_.flags = kInLayer;
  attributes_.word[31] = 0;  // invisible
  EXPECT_FALSE(ShadeRays(&v_));
  EXPECT_EQ(Error().kind, 0) << ErrorId();
}

TEST_F(ShadeRaysTest, AReflectionIntoAnEmptyFrameSeesTheBackground) {
  WithPools();
  FillByteToUnitTable();
  // The byte 255 becomes 1 in the reflection, which is why the byte-to-unit table is filled first.
  // The weight of 0.5 in words 12-14 does not scale the stored value.
  gRenderScene.background.colour = ARGB{255, 0, 255, 0};
  v_.groupFlags = 0x2000000;  // reflection
  v_.view[2] = -1;
  v_.normal[2] = -1;
  v_.transmissionWeights[0] = v_.transmissionWeights[1] = v_.transmissionWeights[2] = 1;
  attributes_.word[12] = attributes_.word[13] = attributes_.word[14] = 0.5f;
  EXPECT_TRUE(ShadeRays(&v_));
  EXPECT_FLOAT_EQ(v_.reflection[1], 1);
  EXPECT_EQ(depth_[0], 0u);
  EXPECT_EQ(Error().kind, 0) << ErrorId();
}

TEST_F(ShadeRaysTest, WithoutPoolsTheAnswerIsTheOpacityAndTheLayerBit) {
  v_.groupFlags = 0x2000000;
  attributes_.word[12] = 0.5f;
  EXPECT_TRUE(ShadeRays(&v_));
  EXPECT_EQ(Error().kind, 0) << ErrorId();
}

TEST_F(ShadeRaysTest, TheGIPassesAnswerAtOnce) {
  WithPools();
  v_.groupFlags = 0x2000000;
  attributes_.word[12] = 0.5f;
  gRenderScene.gGatherGI = true;
  EXPECT_TRUE(ShadeRays(&v_));
  // Switched off again so that the second call can only be answered through GIRayActive.
  gRenderScene.gGatherGI = false;
  std::uint8_t gi[1] = {1};
  GIRayActive = gi;
  group_.flags = 0;
  EXPECT_TRUE(ShadeRays(&v_));  // the opacity alone
  EXPECT_EQ(Error().kind, 0) << ErrorId();
}

}  // namespace
