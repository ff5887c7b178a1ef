/*
 * Drives the BSP build into budgets that are too small, refused allocations and non-finite
 * vertices, then checks what is left behind. An aborted build must record an error and leave a
 * zero root and zero facet links, while a mere lack of room for refinement must still give a
 * working tree with larger leaves. The tests finish a scene, set a limit, call BuildBSPTree and
 * read the global frame, heap and error state. Because that state is shared, a test that builds
 * again after an abort calls UEInitialize first. Degenerate facets and rays are covered at the
 * end.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ray_scene.h"
#include "ray_tracer_fixture.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/BSPHeap.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"

namespace {

class BSPErrorsTest : public RayTracerTest {
 protected:
  // Finds the size line in the error text and rejects a match followed by another digit, so that
  // "48" does not pass on a report of 480.
  static bool ReportsSize(const std::string& size) {
    const std::string text = ErrorText(), key = "  Allocation size: " + size;
    const std::size_t at = text.find(key);
    return at != std::string::npos && (at + key.size() == text.size() || !std::isdigit(text[at + key.size()]));
  }
  // Rays from the eye over the scene: every tree hit equals the brute-force one.
  std::uint32_t Disagreements(const RayScene& scene, std::uint32_t rays) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uint32_t wrong = 0;
    for (std::uint32_t i = 0; i < rays; ++i) {
      // The fixed seed repeats the same rays each run. At depth 20 the spread of 0.4 covers x and
      // y from -8 to 8.
      const double o[3] = {0, 0, 0}, d[3] = {unit(rng) * 0.4, unit(rng) * 0.4, -1};
      RayRecord a{}, b{};
      PrepareRay(&a, o, d, 1e3);
      PrepareRay(&b, o, d, 1e3);
      const bool ta = CastRay(&a), tb = BruteForceCast(&b, scene.AllFacets());
      // Distances are compared exactly, without a tolerance: the tree may only change which facets
      // are tested, not the arithmetic of a hit. The hit fields count only when both casts hit.
      if (ta != tb || (ta && (a.hitFacet != b.hitFacet || a.hitDistance != b.hitDistance))) ++wrong;
    }
    return wrong;
  }
};

TEST_F(BSPErrorsTest, ABudgetBelowTheLeastReportsAndBuildsNoTreeASlightlyLargerOneEndsEarly) {
  RayScene scene;
  scene.QuadGrid(60);
  scene.Finish();
  BuildBSPTree();
  bool listed = false;
  // Baseline with no budget set: leaves of at most 8 facets, which the larger leaves below are
  // measured against.
  EXPECT_LE(CheckTree(scene.AllFacets(), &listed).maxCount, 8u);
  // The least budget grows with the scene: 80 bytes a facet and 720 more. One byte less must fail,
  // and the report must name this full amount.
  const std::int64_t least = 80 * std::int64_t(scene.FacetCount()) + 720;
  SetBSPBudgetOverride(least - 1);
  BuildBSPTree();
  EXPECT_EQ(ErrorId(), "RBSP -1");
  EXPECT_NE(ErrorText().find("This application ran out of memory."), std::string::npos) << ErrorText();
  EXPECT_TRUE(ReportsSize(std::to_string(least))) << ErrorText();
  EXPECT_EQ(theRayFrame.bspRoot, 0u);
  for (const Facet* f : scene.AllFacets()) ASSERT_EQ(f->link, 0u);

  UEInitialize();
  // Room for the least tree and 4096 bytes of refinement, enough for some splits but not for
  // leaves of 8.
  SetBSPBudgetOverride(least + 4096);
  BuildBSPTree();
  EXPECT_FALSE(UEAborted()) << ErrorId();
  ASSERT_NE(theRayFrame.bspRoot, 0u);
  const TreeFacts facts = CheckTree(scene.AllFacets(), &listed);
  EXPECT_TRUE(listed);
  EXPECT_GT(facts.leaves, 1u);
  EXPECT_GT(facts.maxCount, 8u) << "the budget ends the refinement early";
  EXPECT_EQ(theBSPHeap.allocated % kBSPChunkCharge, 0u);
  EXPECT_EQ(Disagreements(scene, 20000), 0u);
}

TEST_F(BSPErrorsTest, ARootThatCouldNotBeSplitMovesIntoChunkStorageToo) {
  // At the least budget no split fits: the root stays a leaf of every facet,
  // and must not stay on the plain heap, which the frame's sweep misses.
  RayScene scene;
  scene.RandomTriangles(500, 0.5, 12);
  scene.Finish();
  // Exactly the least budget for 500 facets, 40720 bytes, so the build succeeds with nothing left
  // for a split.
  SetBSPBudgetOverride(80 * 500 + 720);
  BuildBSPTree();
  EXPECT_FALSE(UEAborted()) << ErrorId();
  ASSERT_NE(theRayFrame.bspRoot, 0u);
  ASSERT_FALSE(IsBSPNode(theRayFrame.bspRoot));
  EXPECT_EQ(AsBSPLeaf(theRayFrame.bspRoot)->count, 500u);
  EXPECT_EQ(theBSPHeap.allocated % kBSPChunkCharge, 0u);
  EXPECT_EQ(Disagreements(scene, 2000), 0u);
}

TEST_F(BSPErrorsTest, EveryFailedAllocationIsReportedWithItsSizeAndNoBlockIsUsed) {
  // Copies of one large triangle stop the refinement at the duplication
  // limit with large leaves for the compaction to move.
  RayScene scene;
  GroupRec* g = scene.AddGroup();
  // Identical triangles cannot be parted by any plane, so splitting only duplicates their
  // references.
  for (int i = 0; i < 600; ++i) scene.AddFacet(g, {{-6, -6, -15}, {6, -6, -20}, {0, 6, -25}});
  scene.RandomTriangles(100, 0.5, 8);
  scene.Finish();
  const std::uint32_t facets = scene.FacetCount();
  const std::string least = std::to_string(80 * std::uint64_t(facets) + 720);
  UseThreads(4);
  std::set<std::string> seen;
  // Lets k allocations through before one fails, moving the failure one step further each round
  // until a build finishes without meeting it.
  for (std::int64_t k = 0;; ++k) {
    UEInitialize();
    PurgeMemoryBlocks(nullptr);
    FailAllocationAfter(k);
    BuildBSPTree();
    // Disarms the countdown and reads what was left of it; a negative value means the failure was
    // reached during this build.
    const bool failed = FailAllocationAfter(-1) < 0;
    if (!failed) {
      EXPECT_FALSE(UEAborted());
      break;
    }
    if (!UEAborted()) {
      // Heap chunks that cannot be had end the refinement, not the frame.
      bool listed = false;
      const TreeFacts facts = CheckTree(scene.AllFacets(), &listed);
      EXPECT_TRUE(listed && facts.facetsInBoxes) << k;
      EXPECT_EQ(theBSPHeap.allocated % kBSPChunkCharge, 0u) << k;
      seen.insert("none");
      continue;
    }
    const std::string id = ErrorId();
    seen.insert(id);
    std::string size;
    // Four bytes a facet, rounded up to a multiple of 8: 700 facets give 2800, and 701 would give
    // 2808.
    if (id == "RBSP -2") size = std::to_string((4 * facets + 7) / 8 * 8);
    if (id == "RBSP -3") size = "48";
    if (id == "RBSP -4") size = least;
    // An id other than the three above leaves the size empty and stops the test here.
    ASSERT_FALSE(size.empty()) << k << " " << id;
    EXPECT_TRUE(ReportsSize(size)) << k << ErrorText();
    // A failed build leaves no tree behind and no facet with a box.
    EXPECT_EQ(theRayFrame.bspRoot, 0u) << k;
    for (const Facet* f : scene.AllFacets()) ASSERT_EQ(f->link, 0u);
    ASSERT_LT(k, 10000);
  }
  // Each kind of outcome must have occurred at least once, or the sweep proved less than it seems
  // to.
  EXPECT_TRUE(seen.count("RBSP -2"));
  EXPECT_TRUE(seen.count("RBSP -3"));
  EXPECT_TRUE(seen.count("RBSP -4"));
  EXPECT_TRUE(seen.count("none"));
}

TEST_F(BSPErrorsTest, ANaNVertexEndsTheBuildWithItsPlaceInTheTree) {
  RayScene scene;
  scene.RandomTriangles(50, 0.5, 4);
  scene.Finish();
  scene.AllFacets()[17]->vertex[1]->eyePosition[2] = NAN;
  BuildBSPTree();
  EXPECT_EQ(ErrorId(), "RBSP 5");
  EXPECT_EQ(Error().kind, kUEInternal);
  // The report must name the facet by its index, the 17 whose vertex was spoiled above.
  EXPECT_NE(ErrorText().find("17"), std::string::npos) << ErrorText();
  EXPECT_EQ(theRayFrame.bspRoot, 0u);
  for (const Facet* f : scene.AllFacets()) ASSERT_EQ(f->link, 0u);
  UEInitialize();
  // Overwrites the NaN in the same vertex, so this build meets an infinity alone and must end with
  // the same error.
  scene.AllFacets()[17]->vertex[1]->eyePosition[2] = -INFINITY;
  BuildBSPTree();
  EXPECT_EQ(ErrorId(), "RBSP 5");
}

TEST_F(BSPErrorsTest, DegenerateFacetsAreNeverHitAndNoHitCarriesANaN) {
  RayScene scene;
  GroupRec* g = scene.AddGroup();
  for (int i = 0; i < 20; ++i) {
    const double x = -0.5 + i * 0.05;
    scene.AddFacet(g, {{x, 0, -3}, {x, 0, -3}, {x, 0, -3}});                      // one point
    scene.AddFacet(g, {{x, -1, -3}, {x, 0, -3}, {x, 1, -3}});                     // collinear
    // The cross product of these edges is tiny but not zero, so a test for exactly zero area would
    // let the facet through.
    scene.AddFacet(g, {{x, 0, -4}, {x + 1e-15, 0, -4}, {x, 1e-15, -4}});          // area 1e-30
  }
  scene.RandomTriangles(40, 0.5, 6);
  scene.Finish();
  BuildBSPTree();
  ASSERT_FALSE(UEAborted());
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (int i = 0; i < 20000; ++i) {
    // Origins lie between z -4 and -2, among the degenerate facets, and directions go all ways.
    const double o[3] = {unit(rng), unit(rng), unit(rng) - 3}, d[3] = {unit(rng), unit(rng), unit(rng)};
    RayRecord ray{};
    PrepareRay(&ray, o, d, 100);
    if (!CastRay(&ray)) continue;
    // The loop above added 20 times 3 facets, so index 60 is the first random triangle. The check
    // compares addresses and relies on facets lying in memory in the order they were added.
    ASSERT_GE(ray.hitFacet, scene.AllFacets()[60]) << "a degenerate facet was hit";
    ASSERT_TRUE(std::isfinite(ray.hitDistance) && std::isfinite(ray.hitU) && std::isfinite(ray.hitV));
    for (double p : ray.hitPoint) ASSERT_TRUE(std::isfinite(p));
  }
  // Rays with a zero or NaN direction end without a hit.
  for (const auto& d : {std::vector<double>{0, 0, 0}, std::vector<double>{NAN, 0, -1}, std::vector<double>{0, NAN, NAN}}) {
    const double o[3] = {0, 0, -3};
    RayRecord ray{};
    PrepareRay(&ray, o, d.data(), 100);
    EXPECT_FALSE(CastRay(&ray));
  }
}

}  // namespace
