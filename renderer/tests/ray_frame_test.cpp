/*
 * Tests the life of the ray tracer's per-frame state, from InitRays through ray records to
 * FinishRays. InitRays reads the thread count and the settings in gRenderScene and fills
 * theRayFrame with per-thread pools, stacks, distance lists, cache rows and the scene tree;
 * FinishRays gives them back. The tests check what is made for which settings, that repeated
 * frames do not grow memory use, what is reported when an allocation fails, and how the shade mode
 * is read from the pool. Settings must be in place before InitRays, since the sizes are taken from
 * them there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ray_scene.h"
#include "ray_tracer_fixture.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/BSPHeap.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/RayTracer.h"
#include "renderer/Source/RayTracer/RayUtilities.h"
#include "renderer/Source/RayTracer/ReflectionBlur.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"

namespace {

class RayFrameTest : public RayTracerTest {
 protected:
  // Many expected sizes below follow from these numbers: 3 threads, 4 sub-samples, a frame 160
  // wide and 2 ray-shadow lights.
  void SetUp() override {
    RayTracerTest::SetUp();
    UseThreads(3);
    RenderScene& s = gRenderScene;
    s.rayTracerNeeded = s.RayTracingActive = true;
    s.SubsampleCount = 4;
    s.frameWindow = FrameWindow{0, 0, 120, 160};
    s.rayShadowSources = 2;
  }
  // Runs even after tests that finished their frame themselves, so FinishRays has to accept a
  // frame that is already gone. It comes before the base class takes its own set-up down.
  void TearDown() override {
    FinishRays();
    RayTracerTest::TearDown();
  }
  static bool ReportsSize(std::uint64_t size) {
    const std::string text = ErrorText(), key = "  Allocation size: " + std::to_string(size);
    const std::size_t at = text.find(key);
    // The next character must not be a digit, or a search for size 12 would also accept a reported
    // 120.
    return at != std::string::npos && (at + key.size() == text.size() || !std::isdigit(text[at + key.size()]));
  }
  static std::uint64_t Charged() {
    std::uint64_t charged = 0;
    GetMemoryStats(nullptr, &charged, nullptr, nullptr);
    return charged;
  }
};

TEST_F(RayFrameTest, AFrameWithoutRayTracingStartsTheThreadsAndBlurStorageOnly) {
  gRenderScene.rayTracerNeeded = false;
  RayScene scene;
  scene.RandomTriangles(20, 1, 3);
  scene.Finish();
  InitRays(5);
  EXPECT_FALSE(UEAborted());
  EXPECT_NE(theThreadControl.data, nullptr);
  EXPECT_EQ(theThreadControl.capacity, 4096u);
  EXPECT_EQ(theVecRB.Count(), 3u);
  EXPECT_EQ(theVecRB[2].Capacity(), kBlurSamplesInitial);
  EXPECT_EQ(theVecPtrRB[1].Capacity(), kBlurListInitial);
  const RayTracerFrame& f = theRayFrame;
  // Although InitRays was asked for depth 5, everything that only traced rays need stays null or
  // zero.
  EXPECT_EQ(f.rayPools, nullptr);
  EXPECT_EQ(f.poolDepth, nullptr);
  EXPECT_EQ(f.traversalStacks, nullptr);
  EXPECT_EQ(f.distanceLists, nullptr);
  EXPECT_EQ(f.sampleRowCache, nullptr);
  EXPECT_EQ(f.bspRoot, 0u);
  EXPECT_EQ(f.recursionDepth, 0u);
  // Without pools a request for a ray yields null, so callers can test for it.
  EXPECT_EQ(NewRay(0), nullptr);
  EXPECT_EQ(GetRootShadeModeRT(), kShadeNoRay);
  // The second call finds nothing left and must do no harm.
  FinishRays();
  FinishRays();
  EXPECT_EQ(theVecRB.Count(), 0u);
  EXPECT_EQ(theThreadControl.data, nullptr);
}

TEST_F(RayFrameTest, ARayTracedFrameGetsItsPoolsStacksCachesAndTree) {
  RayScene scene;
  scene.Generated();
  scene.Finish();
  InitRays(1);
  ASSERT_FALSE(UEAborted()) << ErrorId();
  const RayTracerFrame& f = theRayFrame;
  ASSERT_NE(f.rayPools, nullptr);
  for (std::uint32_t t = 0; t < 3; ++t) {
    EXPECT_EQ(f.poolDepth[t], 0u);
    for (std::uint32_t i = 0; i < 2; ++i) {
      const RayRecord& r = f.rayPools[t][i];
      // Each record points at its own material copy, so a record copied elsewhere would still
      // point into the old one.
      EXPECT_EQ(r.shade.attributes, &r.materialCopy);
      EXPECT_EQ(r.shade.threadIndex, t);
      EXPECT_EQ(r.frame.bounds.width, 160);
      EXPECT_FLOAT_EQ(r.frame.oversampling, 4);
    }
    for (std::uint32_t i = 0; i < kTraversalDepth; ++i) ASSERT_EQ(f.traversalStacks[t][i].node, 0u);
    ASSERT_NE(f.distanceLists[t], nullptr);
    EXPECT_EQ(BlurRayActive[t], 0);
    EXPECT_EQ(GIRayActive[t], 0);
  }
  // Records 0 and the spare: N = 1 gives two records per pool.
  EXPECT_EQ(NewRay(2), &f.rayPools[2][0]);
  EXPECT_EQ(NewRay(2), &f.rayPools[2][1]);
  EXPECT_EQ(f.cacheRows, 4u);
  // The caches are one flat table of 3 threads * 4 rows = 12 entries. Each shadow row holds 80
  // columns, half the frame width, times 2 lights.
  for (std::uint32_t i = 0; i < 12; ++i) {
    ASSERT_NE(f.sampleRowCache[i], nullptr);
    ASSERT_NE(f.shadowCellCache[i], nullptr);
    EXPECT_EQ(GetBlockSize(f.shadowCellCache[i]), 80u * 2 * sizeof(ShadowCell));
  }
  ASSERT_NE(f.bspRoot, 0u);
  EXPECT_GT(f.sceneDiameter, 0);
  // A cast through the frame's own state.
  RayRecord* ray = NewRay(0);
  const double o[3] = {0, 0, 0}, d[3] = {0, -0.15, -1};
  PrepareRay(ray, o, d, f.sceneDiameter, 0x7, 0);
  EXPECT_TRUE(CastRay(ray));
  DisposeRay(ray);
}

TEST_F(RayFrameTest, CacheRowsFollowTheOversamplingAndTheShadowLights) {
  RayScene scene;
  scene.RandomTriangles(4, 1, 3);
  scene.Finish();
  struct Case {
    std::int32_t oversampling, lights;
    std::uint32_t rows;
    bool cells;
  };
  // There is one row per sub-sample line, but none at oversampling 1. Shadow cells are made only
  // if some light casts ray-traced shadows, so the second case has sample rows without them.
  for (const Case& c : {Case{1, 2, 0, false}, Case{2, 0, 2, false}, Case{8, 1, 8, true}}) {
    gRenderScene.SubsampleCount = c.oversampling;
    gRenderScene.rayShadowSources = c.lights;
    InitRays(3);
    ASSERT_FALSE(UEAborted()) << ErrorId();
    const RayTracerFrame& f = theRayFrame;
    EXPECT_EQ(f.cacheRows, c.rows);
    if (c.rows == 0) {
      EXPECT_EQ(f.sampleRowCache, nullptr);
      EXPECT_EQ(f.shadowCellCache, nullptr);
    } else {
      for (std::uint32_t i = 0; i < 3 * c.rows; ++i) {
        EXPECT_NE(f.sampleRowCache[i], nullptr);
        EXPECT_EQ(f.shadowCellCache[i] != nullptr, c.cells);
      }
    }
    FinishRays();
  }
  // No facet of three or four vertices: no tree.
  RayScene lines;
  GroupRec* g = lines.AddGroup();
  lines.AddFacetOn(g, {lines.AddCoord(0, 0, -1), lines.AddCoord(1, 0, -1)});
  lines.Finish();
  // A missing tree is no error, and the pools are still made.
  InitRays(3);
  EXPECT_FALSE(UEAborted());
  EXPECT_EQ(theRayFrame.bspRoot, 0u);
  EXPECT_NE(theRayFrame.rayPools, nullptr);
}

TEST_F(RayFrameTest, FiveFramesLeaveTheBudgetAsTheyFoundIt) {
  RayScene scene;
  scene.QuadGrid(30);
  scene.Finish();
  std::vector<std::uint64_t> after;
  for (int frame = 0; frame < 5; ++frame) {
    // Allocated before the frame and handed to the purge after FinishRays, so each round measures
    // the budget at the same point. The first round is the baseline for the other four.
    void* marker = AllocateMemoryBlock(16);
    InitRays(4);
    ASSERT_FALSE(UEAborted());
    FinishRays();
    PurgeMemoryBlocks(marker);
    after.push_back(Charged());
  }
  for (std::uint64_t c : after) EXPECT_EQ(c, after[0]);
}

// Makes allocation k fail for k = 0, 1, 2 and so on, running a whole InitRays each time, until a
// run needs no more than k allocations. Each reported failure is checked for its size and for what
// was left unset.
TEST_F(RayFrameTest, EveryFailedAllocationIsReportedWithItsTrueSizeAndNoFailedBlockIsUsed) {
  RayScene scene;
  scene.RandomTriangles(30, 1, 3);
  scene.Finish();
  const std::uint64_t T = 3;
  // Indexed by error code; a zero marks a code that is not expected here. T * 8 is one pointer per
  // thread, and entry 19 is one pointer for each of 4 rows in 3 threads.
  const std::uint64_t sizes[22] = {
      0, 0, 0, 0, 0, 0, 0,
      T * sizeof(PushPositionCache),   // 7
      T * 4,                           // 8 (the counters; the single-light slots, the two switch arrays)
      0, T * 8,                        // 10
      2 * sizeof(RayRecord) * 1 + 0,   // 11 (N = 1)
      0, T * 8,                        // 13
      kTraversalDepth * sizeof(TraversalEntry),
      T * 8,                           // 15
      sizeof(DistanceList),            // 16
      0, 0, 4 * T * 8,                 // 19
      80 * sizeof(SampleCorner),       // 20
      80 * 2 * sizeof(ShadowCell),     // 21
  };
  std::vector<std::int32_t> rayCodes;
  for (std::int64_t k = 0;; ++k) {
    // The round before ended in an error, so the error state, the frame and the memory blocks are
    // cleared before the next failure is armed.
    UEInitialize();
    FinishRays();
    PurgeMemoryBlocks(nullptr);
    FailAllocationAfter(k);
    InitRays(1);
    // A count that is still not negative means the armed failure was not reached: InitRays got
    // through, and the loop is done.
    if (FailAllocationAfter(-1) >= 0) {
      EXPECT_FALSE(UEAborted());
      break;
    }
    const UEErrorRecord e = Error();
    if (!UEAborted()) continue;  // a heap chunk of the tree: the tree only ends early
    if (e.tag != Atlas::MakeFourCC("RAYT")) continue;
    rayCodes.push_back(e.code);
    ASSERT_TRUE(e.code >= 7 && e.code <= 21) << e.code;
    if (e.code == 8) {
      // Several arrays share code 8, so any of their three sizes will do: 12 bytes, 6 bytes or
      // three SingleLightState records.
      EXPECT_TRUE(ReportsSize(T * 4) || ReportsSize(2 * T) || ReportsSize(T * sizeof(SingleLightState)))
          << ErrorText();
      if (ReportsSize(T * sizeof(SingleLightState))) EXPECT_EQ(SingleLightActive, nullptr);
    } else {
      EXPECT_TRUE(ReportsSize(sizes[e.code])) << e.code << ErrorText();
    }
    const RayTracerFrame& f = theRayFrame;
    // Codes rise in the order of allocation, so a failure at one code means that the arrays of
    // later codes were not made.
    if (e.code <= 11) EXPECT_EQ(f.rayPools, nullptr);
    if (e.code <= 14) EXPECT_EQ(f.traversalStacks, nullptr);
    if (e.code <= 16) EXPECT_EQ(f.distanceLists, nullptr);
    if (e.code == 20 || e.code == 21) {
      // The failed row stays empty; every other row is there.
      std::uint32_t empty = 0;
      for (std::uint32_t i = 0; i < 3 * f.cacheRows; ++i)
        empty += (f.sampleRowCache[i] == nullptr) + (f.shadowCellCache[i] == nullptr);
      EXPECT_EQ(empty, 1u);
    }
    ASSERT_LT(k, 1000);
  }
  // Each of these codes must have turned up at least once; otherwise a failure could go unreported
  // without the loop noticing.
  for (std::int32_t code : {7, 8, 10, 11, 13, 14, 15, 16, 19, 20, 21})
    EXPECT_NE(std::find(rayCodes.begin(), rayCodes.end(), code), rayCodes.end()) << code;
}

TEST_F(RayFrameTest, TheDeepestRecursionReportsItsSixtyFourBitSize) {
  RayScene scene;
  scene.RandomTriangles(4, 1, 3);
  scene.Finish();
  // The pool holds depth + 1 records, here 2^32. In 32 bits that sum would wrap to 0 and a tiny
  // block would be allocated for an enormous pool.
  InitRays(0xFFFFFFFFu);
  EXPECT_EQ(ErrorId(), "RAYT 11");
  EXPECT_TRUE(ReportsSize((std::uint64_t(1) << 32) * sizeof(RayRecord))) << ErrorText();
  EXPECT_EQ(theRayFrame.rayPools, nullptr);

  // Shadow cells of a wide frame with many ray-shadow lights: beyond 32 bits.
  UEInitialize();
  FinishRays();
  UseThreads(1);
  gRenderScene.SubsampleCount = 2;
  // Half of the width 2^20 is 2^19 columns; times 2^16 lights that makes 2^35 cells. The sample
  // row has no factor for lights and still fits.
  gRenderScene.frameWindow = FrameWindow{0, 0, 2, 1 << 20};
  gRenderScene.rayShadowSources = 1 << 16;
  InitRays(1);
  EXPECT_EQ(ErrorId(), "RAYT 21");
  EXPECT_TRUE(ReportsSize((std::uint64_t(1) << 35) * sizeof(ShadowCell))) << ErrorText();
  EXPECT_EQ(theRayFrame.shadowCellCache[0], nullptr);
  EXPECT_NE(theRayFrame.sampleRowCache[0], nullptr);
}

TEST_F(RayFrameTest, ShadeModes) {
  RayScene scene;
  scene.RandomTriangles(4, 1, 3);
  scene.Finish();
  // Without pools the root query answers 0.
  EXPECT_EQ(GetRootShadeModeRT(), kShadeNoRay);
  UseThreads(1);
  InitRays(2);
  ASSERT_FALSE(UEAborted());
  struct Case {
    std::uint32_t kind;
    std::int32_t mode;
  };
  // The kind is a bit mask of which only the low three bits count here: 8 gives the same mode as
  // 0, 9 as 1 and 10 as 2. When bit 4 is joined by bit 2, as in 6, the answer is that of 4.
  for (const Case& c : {Case{1, 5}, Case{2, 3}, Case{4, 4}, Case{6, 4}, Case{7, 6}, Case{8, 13}, Case{9, 5},
                        Case{10, 3}, Case{0, 13}})
    EXPECT_EQ(ShadeModeOfKind(c.kind), c.mode) << c.kind;
  EXPECT_EQ(GetRootShadeModeRT(), kShadeNoRay);
  RayRecord* reflection = NewRay(0);
  reflection->kindMask = 2;
  RayRecord* refraction = NewRay(0);
  refraction->kindMask = 6;
  EXPECT_EQ(GetShaderShadeModeRT(&refraction->shade), kShadeRefraction);
  // The root mode comes from the first record taken, the shader's own mode from the latest, so the
  // two differ once rays are nested.
  EXPECT_EQ(GetRootShadeModeRT(), kShadeReflection);
  // The shadow ray uses the spare record above the top one, which is why it is recognised although
  // it is not the newest ordinary ray.
  RayRecord* shadow = NewShadowRay(0);
  shadow->kindMask = 1;
  EXPECT_EQ(GetShaderShadeModeRT(&shadow->shade), kShadeShadow);
  // Neither the top record nor the spare.
  EXPECT_EQ(GetShaderShadeModeRT(&reflection->shade), kShadeNotARay);
  ShaderVarsRec sample{};
  EXPECT_EQ(GetShaderShadeModeRT(&sample), kShadeNotARay);
  // A sample outside the pool is told apart by this per-thread flag alone; it is cleared again so
  // that the later queries are not affected.
  GIRayActive[0] = 1;
  EXPECT_EQ(GetShaderShadeModeRT(&sample), kShadeGISample);
  GIRayActive[0] = 0;
  // Records go back in the reverse order of taking, as the pool is a stack; once it is empty the
  // root has no ray again.
  DisposeRay(refraction);
  DisposeRay(reflection);
  EXPECT_EQ(GetRootShadeModeRT(), kShadeNoRay);
}

}  // namespace
