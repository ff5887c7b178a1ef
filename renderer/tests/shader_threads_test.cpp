// Shaders on the render threads: a library not marked safe is entered by
// one thread at a time, a marked one by many at once, and a shader whose ray
// meets its own library again on the same thread goes on without waiting on
// itself.
#include <gtest/gtest.h>
#include <omp.h>

#include <memory>
#include <vector>

#include "ray_scene.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/ReflectionRays.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShaderConnection.h"
#include "renderer/Source/ShaderShading.h"
#include "shader_fixture.h"

namespace {

constexpr int kThreads = 16;

class ShaderThreadsTest : public ShaderTest {
 protected:
  void SetUp() override {
    ShaderTest::SetUp();
    RendererPreferences().threadCount = kThreads;
    ShaderInitialize();
    group_ = Group();
    for (int t = 0; t < kThreads; ++t) {
      attributes_[t] = GroupAttributes{};
      samples_[t] = ShaderVarsRec{};
      samples_[t].attributes = &attributes_[t];
      samples_[t].group = group_;
      samples_[t].threadIndex = static_cast<std::uint32_t>(t);
      samples_[t].normal[2] = -1;
      samples_[t].lightsOn = 1;
    }
  }
  // Every thread shades its sample `calls` times at once.
  void ShadeEverywhere(ShaderInstance* s, int calls) {
#pragma omp parallel num_threads(kThreads)
    {
      const int t = omp_get_thread_num();
      for (int i = 0; i < calls; ++i) ShaderShade(s, &samples_[t]);
    }
  }

  GroupRec* group_ = nullptr;
  GroupAttributes attributes_[kThreads];
  ShaderVarsRec samples_[kThreads];
};

TEST_F(ShaderThreadsTest, ALibraryNotMarkedSafeIsEnteredByOneThreadAtATime) {
  ShaderInstance* s = Open(group_, ShaderFile("probe"), Probed(kShaderColourResult));
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->connection->parallelSafe, 0);
  ShadeEverywhere(s, 20);
  EXPECT_EQ(probe_.shadeCalls, kThreads * 20);
  EXPECT_EQ(probe_.mostInside, 1);
  EXPECT_EQ(s->connection->owner.load(), -1);
  EXPECT_EQ(s->connection->lock, 0);
}

// Each call waits (up to five seconds) for a second thread to be inside.
TEST_F(ShaderThreadsTest, AMarkedLibraryHasThreadsMeetInsideOneCall) {
  ProbeParameters p = Probed(kShaderColourResult);
  p.mode = kProbeMeet;
  ShaderInstance* s = Open(group_, ShaderFile("probe_safe"), p);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->connection->parallelSafe, 1);
  ShadeEverywhere(s, 1);
  EXPECT_TRUE(probe_.met);
  EXPECT_GE(probe_.mostInside, 2);
}

// Layer fills are entered by one thread at a time, the library marked safe
// or not.
TEST_F(ShaderThreadsTest, LayerFillsOfAMarkedLibraryAreStillSerialised) {
  ShaderInstance* s = Open(group_, ShaderFile("probe_safe"), Probed(kShaderColourResult | kShaderFillsLayers));
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->connection->parallelSafe, 1);
#pragma omp parallel num_threads(kThreads)
  {
    const int t = omp_get_thread_num();
    for (int i = 0; i < 10; ++i) ShaderShadeLayers(s, &samples_[t]);
  }
  EXPECT_EQ(probe_.fillCalls, kThreads * 10);
  EXPECT_EQ(probe_.mostInside, 1);
  EXPECT_EQ(probe_.fillConnection, s->connection);
  ShaderShadeLayers(s, &samples_[0]);
  EXPECT_EQ(probe_.sample, &samples_[0]);
  EXPECT_EQ(probe_.fillSurface, attributes_[0].word);
}

// The shader's ray hits a cube that carries the same shader: the nested
// call runs on the thread that holds the library's lock.
class ShaderRayThreadsTest : public ShaderThreadsTest {
 protected:
  void SetUp() override {
    ShaderThreadsTest::SetUp();
    FillByteToUnitTable();
    scene_ = std::make_unique<RayScene>();
    cube_ = scene_->AddGroup();
    cube_->flags |= 0x200;
    cube_->attributes.word[31] = 1;
    cube_->samplingGrid = 1;
    IdentityMatrix4(&cube_->modelToCamera);
    IdentityMatrix4(&cube_->cameraToModel);
    scene_->AddBox(cube_, -1, 1, 9, 11);
  }
  void Frame(std::uint32_t depth) {
    scene_->Finish();
    RayTracerFrame& f = theRayFrame;
    for (int t = 0; t < kThreads; ++t) {
      stacks_.emplace_back(new TraversalEntry[kTraversalDepth]());
      stackTable_.push_back(stacks_.back().get());
      pools_.emplace_back(std::vector<RayRecord>(depth + 1));
      poolTable_.push_back(pools_.back().data());
    }
    depths_.assign(kThreads, 0);
    f.traversalStacks = stackTable_.data();
    BuildBSPTree();
    f.recursionDepth = depth;
    f.threadCount = kThreads;
    f.rayPools = poolTable_.data();
    f.poolDepth = depths_.data();
    for (ShaderVarsRec& v : samples_) BuildOriginVolumeList(&v);
  }
  void TearDown() override {
    theRayFrame = RayTracerFrame{};
    ShaderThreadsTest::TearDown();
    scene_.reset();
  }
  std::unique_ptr<RayScene> scene_;
  GroupRec* cube_ = nullptr;
  std::vector<std::unique_ptr<TraversalEntry[]>> stacks_;
  std::vector<TraversalEntry*> stackTable_;
  std::vector<std::vector<RayRecord>> pools_;
  std::vector<RayRecord*> poolTable_;
  std::vector<std::uint32_t> depths_;
};

TEST_F(ShaderRayThreadsTest, ACastRayThatMeetsItsOwnLibraryDoesNotWaitOnItself) {
  ProbeParameters p = Probed(kShaderCastsRays | kShaderColourResult);
  p.mode = kProbeCastRay;
  p.rayDirection[0] = p.rayDirection[1] = 0;
  p.rayDirection[2] = 1;
  ShaderInstance* s = Open(cube_, ShaderFile("probe"), p);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->connection->parallelSafe, 0);
  group_ = cube_;
  Frame(3);
#pragma omp parallel num_threads(kThreads)
  {
    const int t = omp_get_thread_num();
    ShaderVarsRec& v = samples_[t];
    v.group = cube_;
    for (int i = 0; i < 4; ++i) {
      ShaderCallRecord* r = ShaderThread(s, static_cast<std::uint32_t>(t));
      r->point[0] = 0.25f, r->point[1] = 0.5f, r->point[2] = 8.25f;
      v.position[0] = 0.25, v.position[1] = 0.5, v.position[2] = 8.25;
      ShaderShade(s, &v);
    }
  }
  // Each camera call and each hit of its rays down to the recursion limit.
  EXPECT_GT(probe_.shadeCalls, kThreads * 4);
  EXPECT_GE(probe_.mostInside, 2);  // nested on one thread
  EXPECT_EQ(s->connection->owner.load(), -1);
  for (std::uint32_t d : depths_) EXPECT_EQ(d, 0u);
}

}  // namespace
