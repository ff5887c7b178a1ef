// Trees of scenes whose coordinates reach the ends of the doubles' range:
// the scene box and the splits stay finite, so the walk finds what testing
// every facet finds, on one thread and on many.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ray_scene.h"
#include "ray_tracer_fixture.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/BSPHeap.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"

namespace {

class BSPFarScenesTest : public RayTracerTest {
 protected:
  void Build(std::int32_t threads) {
    UEInitialize();
    PurgeMemoryBlocks(nullptr);
    UseThreads(threads);
    BuildBSPTree();
    ASSERT_FALSE(UEAborted()) << ErrorId();
  }
  // Rays straight down onto the grid of QuadGrid (z about -20, x and y in
  // [-5, 5]); the ones the tree walk ends otherwise than the test of every
  // facet does.
  std::uint32_t GridMisses(const RayScene& scene) {
    std::uint32_t wrong = 0, hits = 0;
    for (int i = 0; i < 40; ++i)
      for (int j = 0; j < 40; ++j) {
        const double o[3] = {-4.9 + i * 0.25, -4.9 + j * 0.25, -10}, d[3] = {0, 0, -1};
        RayRecord a{}, b{};
        PrepareRay(&a, o, d, 100);
        PrepareRay(&b, o, d, 100);
        const bool ta = CastRay(&a), tb = BruteForceCast(&b, scene.AllFacets());
        hits += tb;
        if (ta != tb || (ta && (a.hitFacet != b.hitFacet || a.hitDistance != b.hitDistance))) ++wrong;
      }
    EXPECT_EQ(hits, 1600u) << "every ray meets the grid";
    return wrong;
  }
};

// A facet far out on either side: the bounds' difference overflows, and a
// box padded by a share of it reached -inf and +inf, whose first split fell
// at NaN and lost every hit.
TEST_F(BSPFarScenesTest, BoundsOfBothSignsNearTheEndOfTheRangeKeepAFiniteBox) {
  for (const double far : {1e308, std::numeric_limits<double>::max()}) {
    SCOPED_TRACE(far);
    RayScene scene;
    scene.QuadGrid(30);
    GroupRec* g = scene.AddGroup();
    scene.AddFacet(g, {{-far, 0, -40}, {0, 1, -40}, {1, 0, -40}});
    scene.AddFacet(g, {{far, 0, -40}, {0, 1, -40}, {1, 0, -40}});
    scene.Finish();
    for (std::int32_t threads : {1, 16}) {
      SCOPED_TRACE(threads);
      Build(threads);
      for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(std::isfinite(theRayFrame.sceneBoxMin[k]) && std::isfinite(theRayFrame.sceneBoxMax[k])) << k;
        EXPECT_LE(theRayFrame.sceneBoxMin[k], gRenderScene.sceneBoundsMin[k]) << k;
        EXPECT_GE(theRayFrame.sceneBoxMax[k], gRenderScene.sceneBoundsMax[k]) << k;
      }
      EXPECT_EQ(GridMisses(scene), 0u);
    }
  }
}

// A scene wider than 1e154 overflowed the squares of its extents: the
// diameter, the reach of secondary rays and of a parallel light's shadow
// targets, was infinite (a target's zero direction components then NaN).
TEST_F(BSPFarScenesTest, TheDiameterOfAHugeSceneIsFinite) {
  for (const double far : {1e160, 1e300}) {
    SCOPED_TRACE(far);
    RayScene scene;
    scene.QuadGrid(10);
    GroupRec* g = scene.AddGroup();
    scene.AddFacet(g, {{-far, -far, -far}, {0, 1, -40}, {1, 0, -40}});
    scene.AddFacet(g, {{far, far, far}, {0, 1, -40}, {1, 0, -40}});
    scene.Finish();
    Build(1);
    const double diagonal = 2 * far * std::sqrt(3.0);
    EXPECT_GE(theRayFrame.sceneDiameter, diagonal);
    EXPECT_LE(theRayFrame.sceneDiameter, 1.002 * diagonal);
  }
}

// Facets between half the range and its end: the midpoint of two such
// bounds overflowed to +inf, every split put all facets below it, and the
// cluster stayed one leaf.
TEST_F(BSPFarScenesTest, FacetsBeyondHalfTheRangeAreSplitLikeAnyOthers) {
  RayScene scene;
  GroupRec* g = scene.AddGroup();
  const double base = 1.2e308, step = 1e305;
  for (int i = 0; i < 200; ++i) {
    const double x = base + step * (i % 20), y = step * (i / 20);
    scene.AddFacet(g, {{x, y, 0}, {x + step / 2, y, 0}, {x, y + step / 2, step / 4}});
  }
  scene.Finish();
  for (std::int32_t threads : {1, 16}) {
    SCOPED_TRACE(threads);
    Build(threads);
    bool listed = false;
    const TreeFacts facts = CheckTree(scene.AllFacets(), &listed);
    EXPECT_TRUE(listed && facts.facetsInBoxes);
    EXPECT_LE(facts.maxCount, 8u);
  }
}

}  // namespace
