// The octree of the GI: elements filed by their boxes, point queries that
// see every element whose box holds the point, splits, the depth limit and
// queries that end early.
#include <gtest/gtest.h>

#include <omp.h>

#include <array>
#include <random>
#include <set>
#include <vector>

#include "renderer/Source/GI/OcTree.h"
#include "renderer_fixture.h"

namespace {

struct Boxed {
  COctBox box;
  void GetBox(COctBox* b) const { *b = box; }
  bool Holds(const float p[3]) const {
    for (int k = 0; k < 3; ++k)
      if (p[k] < box.min[k] || p[k] > box.max[k]) return false;
    return true;
  }
};

// Collects what a query hands it; stops at `stopAt` when given.
struct Collect {
  std::vector<const Boxed*> seen;
  const Boxed* stopAt = nullptr;
  bool Found(const float*, Boxed* e) {
    seen.push_back(e);
    return e == stopAt;
  }
};

COctBox Box(float x0, float y0, float z0, float x1, float y1, float z1) { return COctBox{{x0, y0, z0}, {x1, y1, z1}}; }

using GIOcTreeTest = RendererTest;

TEST_F(GIOcTreeTest, QueriesSeeEveryElementWhoseBoxHoldsThePoint) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> at(0, 100), size(0, 3);
  std::vector<Boxed> elements(10000);
  for (Boxed& e : elements) {
    for (int k = 0; k < 3; ++k) {
      e.box.min[k] = at(random);
      e.box.max[k] = std::min(100.0f, e.box.min[k] + size(random));
    }
  }
  elements[0].box = Box(0, 0, 0, 100, 100, 100);  // larger than any node: stays at the root
  COcTree<Boxed> tree(8);
  tree.SetBox(Box(0, 0, 0, 100, 100, 100));
  for (Boxed& e : elements) ASSERT_TRUE(tree.AddPoint(&e));
  EXPECT_GT(tree.NodeCount(), 100u);

  // Many threads query at once; each query is checked against all boxes.
  std::vector<std::array<float, 3>> queries(2000);
  for (auto& q : queries) q = {at(random), at(random), at(random)};
  std::vector<int> misses(queries.size(), 0);
  std::vector<std::int32_t> visited(queries.size(), 0);
#pragma omp parallel for schedule(dynamic, 16) num_threads(4)
  for (std::size_t i = 0; i < queries.size(); ++i) {
    Collect c;
    visited[i] = tree.Lookup(queries[i].data(), c);
    const std::set<const Boxed*> seen(c.seen.begin(), c.seen.end());
    for (const Boxed& e : elements)
      if (e.Holds(queries[i].data()) && !seen.count(&e)) ++misses[i];
  }
  std::int64_t total = 0;
  for (std::size_t i = 0; i < queries.size(); ++i) {
    EXPECT_EQ(misses[i], 0) << i;
    total += visited[i];
  }
  // A query walks one path, not the whole tree.
  EXPECT_LT(total / std::int64_t(queries.size()), 200);
}

TEST_F(GIOcTreeTest, LeavesSplitWhenFullUnlessTheDepthLimitIsReached) {
  // Eight small elements, one per octant, fill the root; the ninth splits
  // it, and a box larger than the root's children stays at the root.
  std::vector<Boxed> e(10);
  for (int i = 0; i < 8; ++i) {
    const float x = (i & 1) ? 1 : 9, y = (i & 2) ? 1 : 9, z = (i & 4) ? 1 : 9;
    e[std::size_t(i)].box = Box(x, y, z, x + 0.5f, y + 0.5f, z + 0.5f);
  }
  e[8].box = Box(1, 1, 1, 1.5f, 1.5f, 1.5f);
  e[9].box = Box(-1, -1, -1, 11, 11, 11);
  COcTree<Boxed> tree(8);
  tree.SetBox(Box(0, 0, 0, 10, 10, 10));
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(tree.AddPoint(&e[std::size_t(i)]));
  EXPECT_EQ(tree.NodeCount(), 0u);
  ASSERT_TRUE(tree.AddPoint(&e[8]));
  EXPECT_EQ(tree.NodeCount(), 8u);
  ASSERT_TRUE(tree.AddPoint(&e[9]));
  const float p[3] = {1.2f, 1.2f, 1.2f};
  Collect c;
  EXPECT_EQ(tree.Lookup(p, c), 3);  // the root's large box, then both low-octant elements
  EXPECT_EQ(c.seen.front(), &e[9]);
  // A predicate that is satisfied at the root ends the query there.
  Collect first;
  first.stopAt = &e[9];
  EXPECT_EQ(tree.Lookup(p, first), 1);
  EXPECT_EQ(first.seen.size(), 1u);

  // Outside the box nothing is visited; its boundary is inside.
  const float outside[3] = {10.01f, 5, 5}, boundary[3] = {10, 10, 10};
  Collect none, edge;
  EXPECT_EQ(tree.Lookup(outside, none), 0);
  EXPECT_TRUE(none.seen.empty());
  EXPECT_GE(tree.Lookup(boundary, edge), 1);

  // Cells stop above 5e-6; a full leaf at the limit keeps all.
  struct Depth {
    float extent;
    std::uint32_t depth;
  } depths[] = {{0, 1}, {3e-5f, 3}, {1, 18}, {1e30f, 48}};
  for (const Depth& d : depths) {
    COcTree<Boxed> t(8);
    t.SetBox(Box(0, 0, 0, d.extent, d.extent, d.extent));
    EXPECT_EQ(t.MaxDepth(), d.depth) << d.extent;
  }
  COcTree<Boxed> tiny(2);
  tiny.SetBox(Box(0, 0, 0, 3e-5f, 3e-5f, 3e-5f));
  std::vector<Boxed> same(20);
  for (Boxed& s : same) {
    s.box = Box(1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f);
    ASSERT_TRUE(tiny.AddPoint(&s));
  }
  const float q[3] = {1e-6f, 1e-6f, 1e-6f};
  Collect all;
  EXPECT_EQ(tiny.Lookup(q, all), 20);
}

TEST_F(GIOcTreeTest, ElementsGoToEveryOctantTheirBoxesReach) {
  COcTree<Boxed> tree(1);
  tree.SetBox(Box(0, 0, 0, 10, 10, 10));
  Boxed a{Box(1, 1, 1, 2, 2, 2)}, straddle{Box(4, 1, 1, 6, 2, 2)}, touch{Box(3, 1, 1, 5, 2, 2)};
  ASSERT_TRUE(tree.AddPoint(&a));
  ASSERT_TRUE(tree.AddPoint(&straddle));
  ASSERT_TRUE(tree.AddPoint(&touch));
  // The box touching the centre plane x = 5 from below is only in the low
  // half; the straddling one in both.
  const float high[3] = {5.5f, 1.5f, 1.5f}, onPlane[3] = {5, 1.5f, 1.5f};
  Collect h, on;
  tree.Lookup(high, h);
  EXPECT_EQ(std::set<const Boxed*>(h.seen.begin(), h.seen.end()), std::set<const Boxed*>{&straddle});
  tree.Lookup(onPlane, on);  // a point on the plane looks in the low half
  const std::set<const Boxed*> low(on.seen.begin(), on.seen.end());
  EXPECT_TRUE(low.count(&touch));
  EXPECT_TRUE(low.count(&straddle));

  // A tree that runs out of memory says so and can still be released.
  COcTree<Boxed> failing(1);
  failing.SetBox(Box(0, 0, 0, 10, 10, 10));
  ASSERT_TRUE(failing.AddPoint(&a));
  FailAllocationAfter(0);
  EXPECT_FALSE(failing.AddPoint(&straddle));
  FailAllocationAfter(-1);
  failing.FreeAll();
  ASSERT_TRUE(failing.AddPoint(&a));
}

}  // namespace
