#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ray_scene.h"
#include "ray_tracer_fixture.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/BSPHeap.h"
#include "renderer/Source/RayTracer/BSPLayout.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"

namespace {

// A tree made by hand: one node splitting x at 0 into two leaves over the
// box [-1, 1]^3, each leaf listing the facets given.
class CastRayTest : public RayTracerTest {
 protected:
  void MakeTree(std::vector<Facet*> lower, std::vector<Facet*> upper, double boxHalf = 1) {
    theBSPHeap.Init(1 << 20);
    BSPNode* node = theBSPHeap.CreateBSPParent();
    node->axis = 0;
    node->split = 0;
    node->count = static_cast<std::uint32_t>(lower.size() + upper.size());
    auto leaf = [&](const std::vector<Facet*>& facets, double x0, double x1) {
      BSPLeaf* l = theBSPHeap.CreateBSPLeaf(static_cast<std::uint32_t>(facets.size()));
      l->parent = node;
      l->depth = 1;
      const double mn[3] = {x0, -boxHalf, -boxHalf}, mx[3] = {x1, boxHalf, boxHalf};
      std::memcpy(l->boxMin, mn, sizeof mn);
      std::memcpy(l->boxMax, mx, sizeof mx);
      for (std::size_t i = 0; i < facets.size(); ++i) l->Facets()[i] = facets[i];
      return TagLeaf(l);
    };
    node->lower = leaf(lower, -boxHalf, 0);
    node->upper = leaf(upper, 0, boxHalf);
    theRayFrame.bspRoot = TagNode(node);
    for (int k = 0; k < 3; ++k) {
      theRayFrame.sceneBoxMin[k] = -1;
      theRayFrame.sceneBoxMax[k] = 1;
    }
  }
  bool Cast(const std::vector<double>& o, const std::vector<double>& d, double maximum = 10) {
    PrepareRay(&ray_, o.data(), d.data(), maximum);
    return CastRay(&ray_);
  }
  RayRecord ray_{};
};

TEST_F(CastRayTest, SplitPlaneAndParallelRaysVisitOneChild) {
  RayScene scene;
  GroupRec* g = scene.AddGroup();
  // A wall at y = 0.5 across both halves, listed in one leaf only at a time.
  Facet* wall = scene.AddFacet(g, {{-0.9, 0.5, -0.9}, {0.9, 0.5, -0.9}, {0.9, 0.5, 0.9}, {-0.9, 0.5, 0.9}});
  struct Case {
    const char* name;
    bool wallBelow;
    std::vector<double> origin, direction;
    bool hit;
  };
  const Case cases[] = {
      {"on the plane, d = 0 takes the lower child", true, {0, 0, 0}, {0, 1, 0}, true},
      {"on the plane, d = 0 does not see the upper child", false, {0, 0, 0}, {0, 1, 0}, false},
      {"on the plane, d > 0 takes the upper child", false, {0, 0, 0}, {1e-3, 1, 0}, true},
      {"on the plane, d > 0 skips the lower child", true, {0, 0, 0}, {1e-3, 1, 0}, false},
      {"parallel in the upper half sees only it", true, {0.5, 0, 0}, {0, 1, 0}, false},
      {"parallel in the upper half", false, {0.5, 0, 0}, {0, 1, 0}, true},
  };
  for (const Case& c : cases) {
    MakeTree(c.wallBelow ? std::vector<Facet*>{wall} : std::vector<Facet*>{},
             c.wallBelow ? std::vector<Facet*>{} : std::vector<Facet*>{wall});
    EXPECT_EQ(Cast(c.origin, c.direction), c.hit) << c.name;
  }
}

// Direction components with no ordinary reciprocal: the walk still takes the
// child a crossing within reach leads to.  The wall at y = 0.5 is listed in
// the lower (x < 0) leaf only; each ray starts at y = -0.9.
TEST_F(CastRayTest, DirectionsWithoutAnOrdinaryReciprocalChooseTheChildrenTheyCross) {
  RayScene scene;
  GroupRec* g = scene.AddGroup();
  Facet* wall = scene.AddFacet(g, {{-0.9, 0.5, -0.9}, {0.9, 0.5, -0.9}, {0.9, 0.5, 0.9}, {-0.9, 0.5, 0.9}});
  MakeTree({wall}, {});
  struct Case {
    const char* name;
    double x, dx;  // origin and direction along the split's axis
    bool hit;
  };
  const Case cases[] = {
      // x = 0 is crossed at distance 1, before the wall at 1.4.
      {"subnormal towards the split", 4e-309, -4e-309, true},
      {"subnormal away from the split", 4e-309, 4e-309, false},
      {"negative zero in the upper half", 0.5, -0.0, false},
      {"negative zero in the lower half", -0.5, -0.0, true},
      {"zero in the lower half", -0.5, 0.0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cast({c.x, -0.9, 0}, {c.dx, 1, 0}), c.hit) << c.name;
    if (c.hit) {
      EXPECT_EQ(ray_.hitFacet, wall) << c.name;
      EXPECT_NEAR(ray_.hitDistance, 1.4, 1e-12) << c.name;
    }
  }
}

TEST_F(CastRayTest, HitsOnTheSharedFaceBelongToTheFirstLeafAndTheBoxAndMaximumBound) {
  RayScene scene;
  GroupRec* a = scene.AddGroup();
  GroupRec* b = scene.AddGroup();
  const std::initializer_list<std::initializer_list<double>> face = {
      {0, -0.5, -0.5}, {0, 0.5, -0.5}, {0, 0.5, 0.5}, {0, -0.5, 0.5}};
  Facet* fa = scene.AddFacet(a, face);
  Facet* fb = scene.AddFacet(b, face);
  MakeTree({fa}, {fb});
  ASSERT_TRUE(Cast({-0.5, 0, 0}, {1, 0, 0}));
  EXPECT_EQ(ray_.hitFacet, fa);
  ASSERT_TRUE(Cast({0.5, 0, 0}, {-1, 0, 0}));
  EXPECT_EQ(ray_.hitFacet, fb);
  EXPECT_DOUBLE_EQ(ray_.hitDistance, 0.5);
  // The surface list beyond the hit holds the crossed group.
  ASSERT_EQ(ray_.shade.surfaceVolumes.count, 1u);
  EXPECT_EQ(ray_.shade.surfaceVolumes.entry[1].group, b);
  EXPECT_FALSE(Cast({0.5, 0, 0}, {-1, 0, 0}, 0.49));
  EXPECT_DOUBLE_EQ(ray_.hitDistance, 0.49);

  // Leaves as large as space, a facet ahead of a ray that starts outside the
  // scene box and leaves it: the box clip ends the ray before any node.
  Facet* far = scene.AddFacet(a, {{5, -1, -1}, {5, 1, -1}, {5, 1, 1}, {5, -1, 1}});
  MakeTree({}, {far}, 100);
  for (int k = 0; k < 3; ++k) {
    theRayFrame.sceneBoxMin[k] = -1;
    theRayFrame.sceneBoxMax[k] = 1;
  }
  EXPECT_FALSE(Cast({2, 0, 0}, {1, 0, 0}));
  EXPECT_TRUE(Cast({-2, 0, 0}, {1, 0, 0}));
  EXPECT_EQ(ray_.hitFacet, far);
}

// A chain of nodes deeper than the walk's stack: node k splits x at a point
// nearer the origin's side than node k - 1, its lower child is node k + 1 and
// its upper one a leaf, so that a ray along x from the lower end crosses
// every split and keeps every upper leaf for later.  The stack holds what it
// can and the walk goes on; the tree as built and its layout alike.
TEST_F(CastRayTest, AWalkDeeperThanItsStackStaysInTheStackAndEndsInOrder) {
  constexpr std::uint32_t kNodes = kTraversalDepth + 50;
  RayScene scene;
  GroupRec* g = scene.AddGroup();
  const auto wallAt = [&](double x) {
    return scene.AddFacet(g, {{x, -0.5, -0.5}, {x, 0.5, -0.5}, {x, 0.5, 0.5}, {x, -0.5, 0.5}});
  };
  struct Case {
    const char* name;
    bool deepest;  // the wall in the deepest lower leaf, else in the first node's upper one
    double wall, t;
  };
  const Case cases[] = {
      {"the nearest leaf, reached before any entry is taken back", true, -0.92, 0.03},
      {"the farthest leaf, taken back from the bottom of the stack", false, 0.95, 1.9},
  };
  const auto split = [](std::uint32_t k) { return 0.9 - 1.8 * k / kNodes; };
  for (const Case& c : cases) {
    Facet* wall = wallAt(c.wall);
    theBSPHeap.Init(64 << 20);
    const auto leaf = [&](double x0, double x1, Facet* f) {
      BSPLeaf* l = theBSPHeap.CreateBSPLeaf(f ? 1 : 0);
      const double mn[3] = {x0, -1, -1}, mx[3] = {x1, 1, 1};
      std::memcpy(l->boxMin, mn, sizeof mn);
      std::memcpy(l->boxMax, mx, sizeof mx);
      if (f) l->Facets()[0] = f;
      return l;
    };
    std::uintptr_t* below = &theRayFrame.bspRoot;
    BSPNode* parent = nullptr;
    for (std::uint32_t k = 0; k < kNodes; ++k) {
      BSPNode* node = theBSPHeap.CreateBSPParent();
      node->parent = parent;
      node->axis = 0;
      node->split = split(k);
      node->count = 1;
      BSPLeaf* upper = leaf(split(k), k ? split(k - 1) : 1, k || c.deepest ? nullptr : wall);
      upper->parent = node;
      node->upper = TagLeaf(upper);
      *below = TagNode(node);
      below = &node->lower;
      parent = node;
    }
    BSPLeaf* deepest = leaf(-1, split(kNodes - 1), c.deepest ? wall : nullptr);
    deepest->parent = parent;
    *below = TagLeaf(deepest);
    for (int k = 0; k < 3; ++k) {
      theRayFrame.sceneBoxMin[k] = -1;
      theRayFrame.sceneBoxMax[k] = 1;
    }
    for (const bool laidOut : {false, true}) {
      if (laidOut) ASSERT_TRUE(LayOutBSPForWalk(1, &wall, 1)) << c.name;
      ASSERT_TRUE(Cast({-0.95, 0, 0}, {1, 0, 0})) << c.name << (laidOut ? ", laid out" : "");
      EXPECT_EQ(ray_.hitFacet, wall) << c.name;
      EXPECT_NEAR(ray_.hitDistance, c.t, 1e-12) << c.name;
    }
    theRayFrame.layout = BSPLayout{};
  }
}

// Leaves above the leaf limit come from the build's store while it has room
// (the heap's figures as without it), a deleted one's block goes to the next
// leaf of its size class, and a store leaf is never freed alone: ASan sees a
// bad free if it is, a leak if a heap leaf past a full store is not freed.
TEST_F(CastRayTest, StoreLeavesAreReusedByTheirSizeClassAndNeverFreedAlone) {
  theBSPHeap.Init(1 << 20);
  BSPLeafStore store;
  ASSERT_TRUE(store.Reserve(512));  // two blocks of 256 bytes
  theBSPHeap.store = &store;
  BSPLeaf* a = theBSPHeap.CreateBSPLeaf(9);    // 144 bytes
  BSPLeaf* b = theBSPHeap.CreateBSPLeaf(20);   // 232
  BSPLeaf* c = theBSPHeap.CreateBSPLeaf(9);    // past the full store
  EXPECT_TRUE(store.Holds(a));
  EXPECT_TRUE(store.Holds(b));
  EXPECT_FALSE(store.Holds(c));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 64, 0u);
  EXPECT_EQ(reinterpret_cast<unsigned char*>(b) - reinterpret_cast<unsigned char*>(a), 256);
  EXPECT_EQ(theBSPHeap.allocated, 144u + 232 + 144);
  EXPECT_EQ(theBSPHeap.leaves, 3u);

  theBSPHeap.DeleteBSPLeaf(a);
  BSPLeaf* d = theBSPHeap.CreateBSPLeaf(30);  // 312 bytes: no spare of its class
  BSPLeaf* e = theBSPHeap.CreateBSPLeaf(12);  // 168: a's block
  EXPECT_FALSE(store.Holds(d));
  EXPECT_EQ(e, a);
  EXPECT_EQ(e->count, 12u);
  BSPLeaf* moved = theBSPHeap.Leaf2Chunk(b);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->count, 20u);
  EXPECT_EQ(theBSPHeap.CreateBSPLeaf(10), b);
  EXPECT_EQ(theBSPHeap.allocated, kBSPChunkCharge + 144 + 312 + 168 + 152);

  for (BSPLeaf* leaf : {c, d, e, b}) theBSPHeap.DeleteBSPLeaf(leaf);
  EXPECT_EQ(theBSPHeap.allocated, kBSPChunkCharge);
  EXPECT_EQ(theBSPHeap.leaves, 1u);
  theBSPHeap.Init(1 << 20);
}

TEST_F(CastRayTest, HeapChunksAndLeafSelector) {
  theBSPHeap.Init(1 << 20);
  BSPLeaf* small = theBSPHeap.CreateBSPLeaf(8);
  EXPECT_EQ(theBSPHeap.allocated, kBSPChunkCharge);
  BSPLeaf* large = theBSPHeap.CreateBSPLeaf(9);
  EXPECT_EQ(theBSPHeap.allocated, kBSPChunkCharge + 72 + 72);
  EXPECT_EQ(theBSPHeap.leaves, 2u);
  EXPECT_EQ(theBSPHeap.facetReferences, 17);
  BSPLeaf* moved = theBSPHeap.Leaf2Chunk(large);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->count, 9u);
  EXPECT_EQ(theBSPHeap.allocated, kBSPChunkCharge);
  EXPECT_EQ(reinterpret_cast<unsigned char*>(moved) - reinterpret_cast<unsigned char*>(small), 72 + 64);
  for (std::uint32_t i = 0; i < kBSPNodesPerChunk; ++i) ASSERT_NE(theBSPHeap.CreateBSPParent(), nullptr);
  EXPECT_EQ(theBSPHeap.allocated, 2 * kBSPChunkCharge);
  theBSPHeap.CreateBSPParent();
  EXPECT_EQ(theBSPHeap.allocated, 3 * kBSPChunkCharge);
  // The budget decides for the directly allocated children only.
  theBSPHeap.budget = theBSPHeap.allocated + 72 + 8 * 100;
  EXPECT_TRUE(theBSPHeap.CanSubdivide(100, 3));
  EXPECT_FALSE(theBSPHeap.CanSubdivide(101, 3));

  // The first leaf sets the scale (bucket 127); falling densities sink
  // until the top bucket is below 128 / 2.2, when the next take rescales to
  // the best remaining leaf.
  BSPLeaf l100{}, l50{}, l40{}, l30{}, l120{};
  l100.count = 100;
  l50.count = 100;
  l50.depth = 2;
  l40.count = 40;
  l30.count = 90;
  l30.depth = 3;
  l120.count = 240;
  l120.depth = 2;
  theLeafSelector.Reset();
  for (BSPLeaf* l : {&l100, &l50, &l40, &l30, &l120}) theLeafSelector.AddLeafToTree(l);
  EXPECT_EQ(theLeafSelector.Count(), 5u);
  struct Step {
    BSPLeaf* leaf;
    std::int32_t top;  // after the take
  };
  // Density 120 and 100 share bucket 127 (last in, first out).
  const Step steps[] = {{&l120, 127}, {&l100, 127}, {&l50, 63}, {&l40, 127}, {&l30, 95}};
  for (const Step& step : steps) {
    EXPECT_EQ(theLeafSelector.GetLeafFromTree(), step.leaf);
    EXPECT_EQ(step.leaf->next, nullptr);
    EXPECT_EQ(theLeafSelector.Top(), step.top);
  }
  EXPECT_EQ(theLeafSelector.GetLeafFromTree(), nullptr);
  EXPECT_EQ(theLeafSelector.Count(), 0u);
}

}  // namespace
