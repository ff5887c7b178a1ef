/*
 * Builds the frame's BSP tree over generated scenes and checks it in two ways: by its structure
 * (depth, boxes, parent links, facet lists, split planes) and by casting rays, whose hits must
 * equal those of a test against every facet. Each test fills a RayScene, calls Finish on it, and
 * only then builds, because the build leaves its result in the global theRayFrame and theBSPHeap,
 * which the checks read. The ray comparison therefore needs a finished build before it. Its worker
 * threads take their input from one global pointer, passed on by release and acquire marks.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "ray_scene.h"
#include "ray_tracer_fixture.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/BSPHeap.h"
#include "renderer/Source/RayTracer/OmpSync.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"

namespace {

// One ray as both casts receive it; the direction has unit length by the time a cast reads it.
struct Sample {
  double origin[3], direction[3];
};

// The agreement check's rays, shared with its regions' threads.
struct Casts {
  // Pointers to locals of ExpectAgreement, valid only while that call runs. Threads write
  // different elements of the result vectors without a lock.
  const std::vector<Sample>* samples;
  std::vector<RayRecord>* tree;
  std::vector<RayRecord>* brute;
  // Elements are char because vector<bool> packs its bits, and two threads writing neighbouring
  // rays would then race on the same word.
  std::vector<char>* treeHit;
  std::vector<char>* bruteHit;
  const std::vector<Facet*>* facets;
  double maximum;
};
Casts* gCasts = nullptr;
// Only the address matters, as the mark that the workers release and the calling thread acquires;
// the value is not read here.
int gCastsJoin = 0;

class BSPTreeTest : public RayTracerTest {
 protected:
  // Builds the frame's tree at T threads and checks what every build must hold.
  void Build(RayScene* scene, std::int32_t threads) {
    UseThreads(threads);
    BuildBSPTree();
    ASSERT_FALSE(UEAborted()) << ErrorId();
    bool listed = false;
    const TreeFacts facts = CheckTree(scene->AllFacets(), &listed);
    EXPECT_TRUE(listed);
    EXPECT_LE(facts.maxDepth, 48u);
    EXPECT_TRUE(facts.facetsInBoxes);
    EXPECT_TRUE(facts.parentsLinked);
    // Every leaf is in chunk storage: only whole chunks are counted.
    EXPECT_EQ(theBSPHeap.allocated % kBSPChunkCharge, 0u);
    // The build must leave the link of each facet at zero; the tests of cancelled and over-budget
    // builds demand the same.
    for (const Facet* f : scene->AllFacets()) ASSERT_EQ(f->link, 0u);
    // Kept for tests that look at node and leaf counts after the build.
    facts_ = facts;
  }

  // Casts random rays (origins inside and outside the box) through the tree
  // and by brute force, on T threads at once; the hits must be identical.
  void ExpectAgreement(RayScene* scene, std::uint32_t rays, std::uint32_t seed) {
    const RayTracerFrame& f = theRayFrame;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Sample> samples(rays);
    double centre[3], half[3];
    for (int k = 0; k < 3; ++k) {
      centre[k] = (f.sceneBoxMin[k] + f.sceneBoxMax[k]) / 2;
      half[k] = (f.sceneBoxMax[k] - f.sceneBoxMin[k]) / 2;
    }
    for (std::uint32_t i = 0; i < rays; ++i) {
      Sample& s = samples[i];
      // Even rays start within the scene box. Odd ones start in a box three times as wide about
      // the same centre, so most of them, but not all, begin outside.
      const bool inside = i % 2 == 0;
      double target[3];
      for (int k = 0; k < 3; ++k) {
        s.origin[k] = centre[k] + (unit(rng) * 2 - 1) * half[k] * (inside ? 1 : 3);
        target[k] = centre[k] + (unit(rng) * 2 - 1) * half[k];
      }
      double length = 0;
      for (int k = 0; k < 3; ++k) {
        // Of each four rays, number 0 gets a random direction from inside, 2 aims from inside at a
        // point in the box, and 1 and 3 aim at such a point from the wider box. Random directions
        // from outside would mostly miss.
        s.direction[k] = inside && i % 4 == 0 ? unit(rng) * 2 - 1 : target[k] - s.origin[k];
        length += s.direction[k] * s.direction[k];
      }
      // The variable holds the squared length up to here, hence the root.
      for (int k = 0; k < 3; ++k) s.direction[k] /= std::sqrt(length);
    }
    const double maximum = 4 * f.sceneDiameter;
    std::vector<RayRecord> tree(rays), brute(rays);
    std::vector<char> treeHit(rays), bruteHit(rays);
    const std::int32_t threads = RendererPreferences().threadCount;
    // The regions share nothing but this global, so that the hand-over marks
    // cover everything the threads read.
    Casts casts{&samples, &tree, &brute, &treeHit, &bruteHit, &scene->AllFacets(), maximum};
    // The pointer is stored before the release and read after each thread's acquire. Swapping
    // either pair would leave the read uncovered by the marks.
    gCasts = &casts;
    SyncRelease(&gCasts);
#pragma omp parallel num_threads(threads)
    {
      SyncAcquire(&gCasts);
      Casts& c = *gCasts;
#pragma omp for schedule(dynamic, 64)
      for (std::int64_t i = 0; i < std::int64_t(c.samples->size()); ++i) {
        // The tree cast hands its thread number to the ray, since several casts run at once; the
        // brute-force cast below leaves that argument at its default.
        const std::uint32_t t = static_cast<std::uint32_t>(omp_get_thread_num());
        const Sample& s = (*c.samples)[i];
        PrepareRay(&(*c.tree)[i], s.origin, s.direction, c.maximum, 0x7, t);
        (*c.treeHit)[i] = CastRay(&(*c.tree)[i]);
      }
      // The loop ends in a barrier, so a thread gets here only when all rays are cast, and its own
      // result writes come before its release.
      SyncRelease(&gCastsJoin);
    }
#pragma omp parallel
    {
      SyncAcquire(&gCasts);
      Casts& c = *gCasts;
#pragma omp for schedule(dynamic, 16)
      for (std::int64_t i = 0; i < std::int64_t(c.samples->size()); ++i) {
        const Sample& s = (*c.samples)[i];
        PrepareRay(&(*c.brute)[i], s.origin, s.direction, c.maximum);
        (*c.bruteHit)[i] = BruteForceCast(&(*c.brute)[i], *c.facets);
      }
      SyncRelease(&gCastsJoin);
    }
    // One acquire serves both regions: the second does not read the first one's results, so they
    // are first needed here.
    SyncAcquire(&gCastsJoin);
    // The struct is a local of this call, so the global must not outlive it.
    gCasts = nullptr;
    std::uint32_t hits = 0, wrong = 0;
    for (std::uint32_t i = 0; i < rays; ++i) {
      hits += bruteHit[i];
      // Distances and coordinates are compared exactly, without a tolerance, so both paths must
      // reach the same bits. If both miss, the remaining fields are ignored.
      const bool same = treeHit[i] == bruteHit[i] &&
                        (!treeHit[i] || (tree[i].hitFacet == brute[i].hitFacet &&
                                         tree[i].hitDistance == brute[i].hitDistance &&
                                         tree[i].hitTriangle == brute[i].hitTriangle &&
                                         tree[i].hitU == brute[i].hitU && tree[i].hitV == brute[i].hitV));
      // Counts every mismatch but prints only the first four, so a broken tree does not flood the
      // log.
      if (!same && ++wrong < 5)
        ADD_FAILURE() << "ray " << i << ": tree " << int(treeHit[i]) << " t " << tree[i].hitDistance
                      << " brute " << int(bruteHit[i]) << " t " << brute[i].hitDistance;
    }
    EXPECT_EQ(wrong, 0u);
    // Without this, rays that all miss would agree trivially. With 500 rays, more than 50 must
    // hit.
    EXPECT_GT(hits, rays / 10) << "the rays must meet the scene";
  }

  TreeFacts facts_;
};

struct AgreementCase {
  const char* name;
  void (*make)(RayScene*);
  std::uint32_t rays;  // brute force tests every facet: fewer rays for large scenes
};

class BSPAgreementTest : public BSPTreeTest, public ::testing::WithParamInterface<AgreementCase> {};

TEST_P(BSPAgreementTest, TreeAndBruteForceFindTheSameHitsAtOneAndSixteenThreads) {
  RayScene scene;
  GetParam().make(&scene);
  scene.Finish();
  for (std::int32_t threads : {1, 16}) {
    SCOPED_TRACE(threads);
    PurgeMemoryBlocks(nullptr);
    Build(&scene, threads);
    // The seed is 8 for one thread and 23 for sixteen, so the two passes cast different rays.
    ExpectAgreement(&scene, GetParam().rays, 7 + threads);
  }
}

// Ray counts fall as facets rise: 100000 facets by 1000 rays and 200000 by 500 both come to 100
// million brute-force facet tests. The lambdas capture nothing, as they must to convert to the
// plain function pointer.
INSTANTIATE_TEST_SUITE_P(
    Scenes, BSPAgreementTest,
    ::testing::Values(AgreementCase{"EightFacets", [](RayScene* s) { s->RandomTriangles(8, 3, 1); }, 200000},
                      AgreementCase{"QuadGrid", [](RayScene* s) { s->QuadGrid(200); }, 2000},
                      AgreementCase{"TriangleSoup", [](RayScene* s) { s->RandomTriangles(100000, 0.2, 2); }, 1000},
                      AgreementCase{"Generated", [](RayScene* s) { s->Generated(); }, 50000},
                      AgreementCase{"OneFacetGroups",
                                    [](RayScene* s) { s->RandomTriangles(200000, 0.1, 3, true); }, 500}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BSPTreeTest, EightFacetsMakeOneLeafAndNoFacetsNoTree) {
  {
    RayScene empty;
    GroupRec* g = empty.AddGroup();
    Coord* a = empty.AddCoord(0, 0, -1);
    Coord* b = empty.AddCoord(1, 0, -1);
    empty.AddFacetOn(g, {a, b});  // a line: not in the tree
    empty.Finish();
    BuildBSPTree();
    // A zero root with no abort is the valid result for a scene without usable facets, not a
    // failure.
    EXPECT_EQ(theRayFrame.bspRoot, 0u);
    EXPECT_FALSE(UEAborted());
  }
  RayScene scene;
  scene.RandomTriangles(8, 2, 5);
  scene.Finish();
  Build(&scene, 4);
  EXPECT_EQ(facts_.nodes, 0u);
  EXPECT_EQ(facts_.leaves, 1u);
  // The root reference may be a leaf itself, so its kind is checked before it is read as one.
  ASSERT_FALSE(IsBSPNode(theRayFrame.bspRoot));
  EXPECT_EQ(AsBSPLeaf(theRayFrame.bspRoot)->count, 8u);
}

// Small triangles near x = 0 of a box that reaches x = 10: a few, and more
// than a leaf whose facets are classified on many threads.
TEST_F(BSPTreeTest, FacetsAtOneEndAreCutOffJustOutsideThem) {
  // Nine is one more than the eight that stay in a single leaf, so even the small case has to
  // split.
  for (const int count : {9, 6000}) {
    for (const std::int32_t threads : {1, 16}) {
      SCOPED_TRACE(testing::Message() << count << " facets, " << threads << " threads");
      PurgeMemoryBlocks(nullptr);
      RayScene scene;
      GroupRec* g = scene.AddGroup();
      for (int i = 0; i < count; ++i) {
        // Spreads the facets over the same stretch of y for either count: steps of 0.1 for nine,
        // 0.00015 for 6000, with the top always below 0.95.
        const double y = i * (0.9 / count);
        scene.AddFacet(g, {{0, y, -5}, {0.5, y, -5}, {0.25, y + 0.05, -4}});
      }
      // No facet uses these two points; they only stretch the scene box to x = 10 and leave 9.5 of
      // its 10 units empty.
      scene.AddCoord(10, 0, -5);
      scene.AddCoord(10, 1, -4);
      scene.Finish();
      UseThreads(threads);
      BuildBSPTree();
      ASSERT_TRUE(IsBSPNode(theRayFrame.bspRoot));
      const BSPNode* root = AsBSPNode(theRayFrame.bspRoot);
      EXPECT_EQ(root->axis, 0u);
      // The plane lies a hair beyond the facets' largest x, 0.5, so none of them touches the upper
      // side, whose reference stays zero.
      EXPECT_DOUBLE_EQ(root->split, 0.5 + 1e-10);
      EXPECT_EQ(root->upper, 0u);
      bool listed = false;
      EXPECT_GE(RayTracerTest::CheckTree(scene.AllFacets(), &listed).leaves, 1u);
      EXPECT_TRUE(listed);
    }
  }
}

// Groups of several thousand facets between lines and empty groups: the
// tree holds every facet of three or four corners and no other, and each
// leaf keeps them in the groups' order.
TEST_F(BSPTreeTest, TheTreeTakesTheFacetsOfThreeOrFourCornersInTheGroupsOrder) {
  RayScene scene;
  std::vector<Facet*> inTree;
  const auto grid = [&](GroupRec* g, int n, double z) {
    // Corners are stored row by row, n + 1 to a row, so cell k has its opposite corner at k + n +
    // 2. For n = 90 that is 8281 points and 8100 quads.
    std::vector<Coord*> c((n + 1) * (n + 1));
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) c[j * (n + 1) + i] = scene.AddCoord(i * 0.1, j * 0.1, z);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const int k = j * (n + 1) + i;
        // Cells 0, 37, 74 and so on also get a two-corner facet, placed before the quad and left
        // out of the expected list.
        if ((j * n + i) % 37 == 0) scene.AddFacetOn(g, {c[k], c[k + 1]});  // a line
        inTree.push_back(scene.AddFacetOn(g, {c[k], c[k + 1], c[k + n + 2], c[k + n + 1]}));
      }
  };
  grid(scene.AddGroup(), 90, -10);
  scene.AddGroup();
  grid(scene.AddGroup(), 20, -12);
  scene.Finish();
  std::unordered_map<const Facet*, std::size_t> place;
  // The size is read before the insertion, so positions run 0, 1, 2 in the order the facets were
  // added.
  for (const Facet* f : inTree) place.emplace(f, place.size());
  for (const std::int32_t threads : {1, 16}) {
    SCOPED_TRACE(threads);
    PurgeMemoryBlocks(nullptr);
    UseThreads(threads);
    BuildBSPTree();
    ASSERT_FALSE(UEAborted()) << ErrorId();
    bool listed = false;
    CheckTree(inTree, &listed);
    EXPECT_TRUE(listed);
    std::uint32_t unordered = 0, strangers = 0;
    ForEachLeaf(theRayFrame.bspRoot, [&](const BSPLeaf* leaf) {
      for (std::uint32_t i = 0; i < leaf->count; ++i) {
        const auto at = place.find(leaf->Facets()[i]);
        if (at == place.end()) {
          ++strangers;
          continue;
        }
        // Comparing neighbours is enough to order the whole leaf, and the >= also catches a facet
        // listed twice. The count call comes first because operator[] would insert an unknown
        // facet at position 0.
        if (i && place.count(leaf->Facets()[i - 1]) && place[leaf->Facets()[i - 1]] >= at->second) ++unordered;
      }
    });
    EXPECT_EQ(strangers, 0u);
    EXPECT_EQ(unordered, 0u);
  }
}

TEST_F(BSPTreeTest, FacetsThatNoSplitSeparatesStopAtTheStallRule) {
  // Nine copies of one large triangle go to both sides of every split that
  // crosses them; without the stall rule they would be split until the
  // duplication limit.  Small triangles elsewhere keep the limits far.
  RayScene scene;
  GroupRec* g = scene.AddGroup();
  for (int i = 0; i < 9; ++i) scene.AddFacet(g, {{-5, -5, -10}, {5, -5, -10}, {0, 5, -10}});
  scene.RandomTriangles(3000, 0.05, 9);
  scene.Finish();
  Build(&scene, 1);
  const double facets = scene.FacetCount();
  // With 3009 facets these bounds are 30090 references and 6018 nodes.
  EXPECT_LE(theBSPHeap.facetReferences, 10 * facets);
  EXPECT_LE(theBSPHeap.nodes, 2 * facets);
  std::uint32_t deepest = 0;
  // The copies were added first, so facet 0 is one of them, and any one stands for all nine.
  const Facet* copy = scene.AllFacets()[0];
  ForEachLeaf(theRayFrame.bspRoot, [&](const BSPLeaf* leaf) {
    for (std::uint32_t i = 0; i < leaf->count; ++i)
      if (leaf->Facets()[i] == copy) deepest = std::max<std::uint32_t>(deepest, leaf->depth);
  });
  // The copies must be split several times before the rule stops them, yet end far above the depth
  // of 48 that Build allows.
  EXPECT_GE(deepest, 7u);
  EXPECT_LE(deepest, 16u);
}

TEST_F(BSPTreeTest, AFacetInTheSplitPlaneGoesToBothChildren) {
  // Nine facets, one of them in the plane x = 0 where the first median split falls.
  RayScene scene;
  GroupRec* g = scene.AddGroup();
  // The x range runs from -4 to 4, wider than y or z, so the middle of the longest axis is exactly
  // 0. Four facets lie clear of it on each side.
  Facet* inPlane = scene.AddFacet(g, {{0, -1, -6}, {0, 1, -6}, {0, 0, -3}});
  for (int i = 0; i < 4; ++i) scene.AddFacet(g, {{-4, i * 0.3, -6}, {-3, i * 0.3, -3}, {-3.5, i * 0.3 + 0.1, -6}});
  for (int i = 0; i < 4; ++i) scene.AddFacet(g, {{3, i * 0.3, -6}, {4, i * 0.3, -3}, {3.5, i * 0.3 + 0.1, -6}});
  scene.Finish();
  Build(&scene, 1);
  ASSERT_TRUE(IsBSPNode(theRayFrame.bspRoot));
  const BSPNode* root = AsBSPNode(theRayFrame.bspRoot);
  EXPECT_EQ(root->axis, 0u);
  EXPECT_DOUBLE_EQ(root->split, 0);
  // The node counts each facet once, although the shared one makes the children hold five each,
  // ten references in all.
  EXPECT_EQ(root->count, 9u);
  auto holds = [&](std::uintptr_t ref) {
    bool held = false;
    ForEachLeaf(ref, [&](const BSPLeaf* leaf) {
      for (std::uint32_t i = 0; i < leaf->count; ++i) held = held || leaf->Facets()[i] == inPlane;
    });
    return held;
  };
  EXPECT_TRUE(holds(root->lower));
  EXPECT_TRUE(holds(root->upper));
}

}  // namespace
