// The slab mesh's closing and flipping, the removal of flat border
// triangles, the quads' marks and the fill of the marked points.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/CellLayers.h"
#include "renderer/Source/GI/MeshLookups.h"
#include "renderer/Source/GI/Octagon.h"
#include "renderer/Source/GI/MeshClosing.h"
#include "renderer/Source/GI/MeshRepair.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/GI/QuadMesh.h"
#include "renderer/Source/GI/ThreadGI.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RenderScene.h"
#include "gi_grid_arming.h"
#include "gi_mesh_grid.h"
#include "gi_screen_camera.h"
#include "renderer_fixture.h"

namespace {

// Builds small meshes by hand from points of one plane, without filing those points in the grid.
// The armed grid supplies the global settings that the averaging reads.
class GIMeshClosingTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    UseScreenCameraGI();
    ArmGridGI(64, 64, 1, 1);
  }
  // Edges and pool are given back before the grid and the scene are reset, and the base class
  // closes last, mirroring the order in SetUp.
  void TearDown() override {
    pool_.Reset();
    edges_.FreeAll();
    theBufferGI.Destroy();
    gRenderScene = RenderScene{};
    RendererTest::TearDown();
  }
  // The second side is left empty, so an edge starts isolated without an apex and open with one. A
  // test that needs a closed edge sets sp3 itself.
  CREdge* Edge(const CSPoint& a, const CSPoint& b, const CSPoint& apex = CSPoint{}) {
    CREdge* e = MakeNewEdge(a, b, apex, CSPoint{}, &edges_, &pool_);
    EXPECT_NE(e, nullptr);
    return e;
  }
  // At makes a new record on each call, even for the same coordinates, so the cases of a loop
  // never share flags or links. Two calls with equal coordinates therefore give two different
  // points.
  PlanePointsGI m_;
  CScratchGI pool_;
  CChunkArray<CREdge> edges_;
};

// The far ends (4, 0) and (0, 4) lie 4 cells apart along each axis: exactly two quad sizes of 2,
// which is accepted, but more than two of 1. The collinear ends are 8 apart, within two quad sizes
// of 4, so there the turn alone refuses.
TEST_F(GIMeshClosingTest, TwoOpenEdgesAtAPointCloseOnlyWithinTheTurnAndSpanLimits) {
  struct Case {
    const char* name;
    std::int32_t bx, by, quadSize;
    std::int32_t made;
  } cases[] = {
      {"a right angle", 0, 4, 2, 1},
      {"the far ends more than two quad sizes apart", 0, 4, 1, 0},
      {"a turn of 135 degrees", -4, 4, 2, 0},
      {"collinear", -4, 0, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    edges_.FreeAll();
    const CSPoint centre = m_.At(0, 0), a = m_.At(4, 0), b = m_.At(c.bx, c.by);
    CREdge* e1 = Edge(centre, a);
    CREdge* e2 = Edge(centre, b);
    CFlipper stack(&pool_);
    EXPECT_EQ(CombineEdges(centre, &edges_, c.quadSize, &stack, &pool_), c.made);
    EXPECT_EQ(edges_.Count(), 2u + std::uint32_t(c.made));
    // The centre counts as visited even when no edge could be made.
    EXPECT_TRUE(centre.mRPoint->flags & kPointMeshVisited);
    if (c.made) {
      // Index 2 is the edge made after e1 and e2. It joins their far ends with the centre as its
      // apex, and each old edge takes the other's far end, so all three edges describe the same
      // triangle.
      const CREdge& made = edges_.At(2);
      EXPECT_TRUE(made.Has01(a.mRPoint) && made.Has01(b.mRPoint) && made.Has23(centre.mRPoint));
      EXPECT_TRUE(made.GetFlag(4));
      EXPECT_TRUE(e1->Has23(b.mRPoint) && e2->Has23(a.mRPoint));
      // The new edge is also left on the stack for the steps that follow.
      EXPECT_EQ(stack.Pop(), &made);
    } else {
      EXPECT_TRUE(e1->IsIsolated() && e2->IsIsolated());
      EXPECT_TRUE(stack.Empty());
    }
  }
}

// Edge centre-a already has a triangle on one side, and centre-b could close its other side.
// Visited flags on both ends are enough to suppress that.
TEST_F(GIMeshClosingTest, AnOpenEdgeWhoseEndsWereVisitedMakesNothing) {
  const CSPoint centre = m_.At(0, 0), a = m_.At(4, 0), b = m_.At(0, 4);
  CREdge* e = Edge(centre, a, m_.At(2, -2));
  Edge(centre, b);
  centre.mRPoint->flags |= kPointMeshVisited;
  a.mRPoint->flags |= kPointMeshVisited;
  CFlipper stack(&pool_);
  ASSERT_TRUE(stack.PushOpened(e));
  EXPECT_EQ(CombineOpened(&edges_, 2, &stack, &pool_), 0);
  EXPECT_EQ(edges_.Count(), 2u);
  // Unvisited, the same edge closes the gap at its first end.
  centre.mRPoint->flags &= ~kPointMeshVisited;
  // Only the centre is unvisited again; a keeps its flag, so one unvisited end is enough. The gap
  // between a and b is a right angle within the span limit, which gives one new edge.
  ASSERT_TRUE(stack.PushOpened(e));
  EXPECT_EQ(CombineOpened(&edges_, 2, &stack, &pool_), 1);
}

// Push2Flip returns true for edges it skips as well, so the result doesn't tell whether anything
// was pushed; the stack has to be looked at. An edge is closed when both sp2 and sp3 are set, and
// flag 1 keeps it from being pushed.
TEST_F(GIMeshClosingTest, OnlyClosedEdgesNotYetFlippedArePushedForAFlip) {
  const CSPoint a = m_.At(0, 0), b = m_.At(4, 0), c = m_.At(2, 2), d = m_.At(2, -2);
  CREdge* closed = Edge(a, b, c);
  closed->sp3 = d;
  CREdge* open = Edge(a, c, b);
  CFlipper stack(&pool_);
  EXPECT_TRUE(stack.Push2Flip(open));
  EXPECT_TRUE(stack.Empty());
  closed->SetFlag(1);
  EXPECT_TRUE(stack.Push2Flip(closed));
  EXPECT_TRUE(stack.Empty());
  closed->ClrFlag(1);
  EXPECT_TRUE(stack.Push2Flip(closed));
  EXPECT_EQ(stack.Pop(), closed);
}

TEST_F(GIMeshClosingTest, AnIsolatedEdgeTakesATriangleFromAnOpenNeighbourOrStaysIsolated) {
  const CSPoint r = m_.At(0, 0), s = m_.At(4, 0), p = m_.At(0, 4);
  CREdge* q = Edge(r, s);
  CFlipper stack(&pool_);
  ASSERT_TRUE(stack.PushEdge(q));
  ASSERT_TRUE(CombineIsolated(&edges_, &stack, &pool_));
  EXPECT_TRUE(q->IsIsolated());  // no other edge at its ends
  // The new edge shares end r with q, which makes the triangle r, s, p possible: q takes p, d
  // takes s, and the added edge s-p takes r.
  CREdge* d = Edge(r, p);
  ASSERT_TRUE(stack.PushEdge(q));
  ASSERT_TRUE(CombineIsolated(&edges_, &stack, &pool_));
  ASSERT_EQ(edges_.Count(), 3u);
  EXPECT_EQ(q->sp2.mRPoint, p.mRPoint);
  EXPECT_TRUE(d->Has23(s.mRPoint));
  const CREdge& made = edges_.At(2);
  EXPECT_TRUE(made.Has01(s.mRPoint) && made.Has01(p.mRPoint) && made.Has23(r.mRPoint));
}

// From s, a lies at 0 degrees and b = (-2, 1) at about 153, beyond the limit; b = (0, 1) gives 90
// and stays.
TEST_F(GIMeshClosingTest, BorderTrianglesWithAnApexOf135DegreesOrMoreAreRemoved) {
  struct Case {
    std::int32_t x0, y0, x1, y1;
    bool removed;
  } cases[] = {{2, 0, -2, 1, true}, {1, 0, 0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed ? "153 degrees" : "90 degrees");
    edges_.FreeAll();
    const CSPoint s = m_.At(0, 0), a = m_.At(c.x0, c.y0), b = m_.At(c.x1, c.y1);
    CREdge* e = Edge(a, b, s);
    CREdge* ea = Edge(a, s, b);
    CREdge* eb = Edge(b, s, a);
    CFlipper stack(&pool_);
    // The edge opposite the apex s is the one handed over, because it is the open border side that
    // goes when the triangle is flat.
    ASSERT_TRUE(stack.PushOpened(e));
    EXPECT_EQ(RemoveObtused(&stack), c.removed ? 1 : 0);
    EXPECT_EQ(e->IsDeleted(), c.removed);
    // The two other sides survive but lose their only triangle, which turns them from open into
    // isolated.
    EXPECT_EQ(ea->IsIsolated(), c.removed);
    EXPECT_EQ(eb->IsIsolated(), c.removed);
    // Deleting also unlinks the edge from its end points, so a lookup from a no longer finds b.
    EXPECT_EQ(a.LookREdge(b) == nullptr, c.removed);
  }
}

TEST_F(GIMeshClosingTest, AComputedPointTakesTheMeanOfItsLikeNeighboursAndOfTheFarCornerOfAWideGap) {
  // The ray step belongs to the global grid and decides how far colours may differ, so it is put
  // back at the end.
  const float savedStep = theBufferGI.mRayStep;
  struct Case {
    const char* name;
    std::int32_t ax, ay, bx, by, dx, dy;
    bool diagonal;
    float rayStep;
  } cases[] = {
      {"a square quad: the diagonal point at 45 degrees", 4, 0, 0, 4, 4, 4, true, 1e6f},
      {"the far point 11 degrees from a neighbour", 4, 0, 0, 4, 5, 1, false, 1e6f},
      {"a gap across 0 degrees", 6, -1, 1, 6, 7, 5, true, 1e6f},
      {"colours too far apart", 4, 0, 0, 4, 4, 4, false, 0.01f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    theBufferGI.mRayStep = c.rayStep;
    const CSPoint p = m_.At(0, 0), a = m_.At(c.ax, c.ay), b = m_.At(c.bx, c.by), d = m_.At(c.dx, c.dy);
    // With p at 1 and its neighbours at 0, the mean is exactly 1 divided by the sum of the
    // weights, so the output shows which neighbours were counted.
    for (const CSPoint& s : {p, a, b, d})
      for (float& v : s.mRPoint->irradiance) v = s == p ? 1.0f : 0.0f;
    float alone[3] = {};
    AveragePoint(&theBufferGI, p.mRPoint, alone, nullptr);  // no links yet
    EXPECT_EQ(alone[0], 1.0f);
    Edge(p, a, b);
    Edge(p, b, a);
    CREdge* far = Edge(a, b, p);
    // Point d has no edge to p; it is reached only across a-b, the side of the triangle facing p.
    // In the third case a lies at about -9 degrees, b at 81 and d at 36, so the gap's angles must
    // be handled across zero.
    far->sp3 = d;
    // Join weights from 0.5 to 1 become mean weights from 0 to 1, so a neighbour at 0.5 adds
    // nothing.
    auto v = [&](const CSPoint& n) { return float((JoinWeight(p.mRPoint, n.mRPoint) - 0.5) * 2); };
    double weight = 1;
    // With the small ray step, a colour difference of 1 shuts out all neighbours, and p keeps its
    // own value with weight 1.
    if (c.rayStep > 1) weight += v(a) + v(b) + (c.diagonal ? v(d) : 0);
    float out[3] = {};
    AveragePoint(&theBufferGI, p.mRPoint, out, nullptr);
    EXPECT_NEAR(out[0], 1 / weight, 1e-6);
    EXPECT_NEAR(out[2], 1 / weight, 1e-6);
  }
  theBufferGI.mRayStep = savedStep;
}

// The side b-c is the line x + y = 8, so (4, 4) lies on it and counts as covered while (5, 5)
// doesn't. A removed point is skipped even when marked and inside.
TEST_F(GIMeshGridTest, ATriangleFillsTheMarkedPointsInsideItAndNothingElse) {
  Arm(3);
  ASSERT_EQ(theBufferGI.mQuadSize, 8);
  const CSPoint a = Put(0, 0, kPointComputed), b = Put(8, 0, kPointComputed), c = Put(0, 8, kPointComputed);
  struct Case {
    std::int32_t x, y;
    std::uint32_t flags;
    bool filled;
  } cases[] = {
      {2, 3, kPointMeshMarked, true},   // inside
      {4, 4, kPointMeshMarked, true},   // on the edge b-c
      {5, 0, kPointMeshMarked, true},   // on the edge a-b
      {5, 5, kPointMeshMarked, false},  // outside
      {3, 1, 0, false},                 // not marked
      {1, 1, kPointMeshMarked | kPointRemoved, false},
  };
  std::map<const CRPoint*, const Case*> points;
  for (const Case& k : cases) {
    const CSPoint s = Put(k.x, k.y, k.flags);
    // Linear never goes below 0.1 on the grid, so -1 can only mean that the point wasn't written.
    for (float& v : s.mRPoint->irradiance) v = -1;
    points[s.mRPoint] = &k;
  }
  const float corner = a.mRPoint->irradiance[0];
  RenderSTria(&theBufferGI, a, b, c);
  for (const auto& [p, k] : points) {
    SCOPED_TRACE(testing::Message() << k->x << ", " << k->y);
    EXPECT_EQ((p->flags & kPointMeshVisited) != 0, k->filled);
    for (int ch = 0; ch < 3; ++ch) {
      if (k->filled) {
        // Blending the corners of a linear light gives the same linear light inside. At (2, 3) the
        // weights are 3/8, 2/8 and 3/8 of 0.1, 0.5 and 0.26, which is 0.26, the value of Linear(2,
        // 3, 0).
        EXPECT_NEAR(p->irradiance[ch], Linear(k->x, k->y, ch), 1e-6);
        EXPECT_NEAR(p->lightDirection[ch], 2 * Linear(k->x, k->y, ch), 1e-6);
      } else {
        EXPECT_EQ(p->irradiance[ch], -1);
      }
    }
  }
  // Corners are only read: they keep their light and don't become visited.
  EXPECT_EQ(a.mRPoint->irradiance[0], corner);
  EXPECT_FALSE(a.mRPoint->flags & kPointMeshVisited);
}

// Point (3, 5) lies on b-c, the side that a-b-c and b-c-d share. Bytes are compared, not near
// values, because summing the same corners in another order can change the last bits of a float.
TEST_F(GIMeshGridTest, APointOnASharedEdgeGetsTheSameBytesFromBothTrianglesInAnyCornerOrder) {
  Arm(3);
  const CSPoint a = Put(0, 0, kPointComputed), b = Put(8, 0, kPointComputed), c = Put(0, 8, kPointComputed),
                d = Put(8, 8, kPointComputed);
  const CSPoint p = Put(3, 5, kPointMeshMarked);
  const CSPoint* triangles[][3] = {{&a, &b, &c}, {&c, &b, &a}, {&b, &a, &c}, {&b, &c, &d}, {&d, &c, &b}};
  std::vector<std::vector<unsigned char>> written;
  for (const auto& t : triangles) {
    // Clearing the light makes each triangle prove that it writes. The visited flag isn't cleared,
    // so the later triangles must also write over a point that is already visited.
    std::memset(p.mRPoint->irradiance, 0, sizeof p.mRPoint->irradiance);
    RenderSTria(&theBufferGI, *t[0], *t[1], *t[2]);
    const auto* bytes = reinterpret_cast<const unsigned char*>(p.mRPoint->irradiance);
    written.emplace_back(bytes, bytes + sizeof p.mRPoint->irradiance);
  }
  for (const auto& w : written) EXPECT_EQ(w, written[0]);
  EXPECT_NEAR(p.mRPoint->irradiance[0], Linear(3, 5, 0), 1e-6);
}

TEST_F(GIMeshGridTest, AnUncoveredSampleTakesItsLightFromTheNearestEdgeOrPointsOrLosesItsMark) {
  Arm(3);
  CChunkArray<CREdge> edges;
  // Nothing near: the mark goes and the sample keeps no value.
  const CSPoint alone = Put(40, 40, kPointMeshMarked);
  // Computed points only: their weighted mean.
  const CSPoint near = Put(1, 1, kPointMeshMarked);
  // All three points get the same light, so their mean is 0.5 whatever their weights, and the test
  // doesn't depend on the weighting.
  for (const CSPoint& c : {Put(0, 0, kPointComputed), Put(8, 0, kPointComputed), Put(0, 8, kPointComputed)})
    Light(c, 0.5f);
  ASSERT_TRUE(Extrapolate(&theBufferGI, &edges));
  // Having neither flag tells a sample without a value from one that still waits for its light.
  EXPECT_FALSE(alone.mRPoint->flags & (kPointMeshMarked | kPointMeshVisited));
  EXPECT_TRUE(near.mRPoint->flags & kPointMeshVisited);
  EXPECT_NEAR(near.mRPoint->irradiance[0], 0.5f, 1e-6);
  EXPECT_NEAR(near.mRPoint->lightDirection[2], 0.5f, 1e-6);
  // This array belongs to the test and not to the fixture, so it is released by hand.
  edges.FreeAll();
}

TEST_F(GIMeshGridTest, AnEdgeNearerThanEveryPointGivesItsBlendAndItsEndsStayOutOfThePointMean) {
  Arm(3);
  CChunkArray<CREdge> edges;
  const CSPoint s0 = Put(0, 8, kPointComputed), s1 = Put(8, 8, kPointComputed), apex = Put(0, 0, kPointComputed);
  Light(s0, 0.2f);
  Light(s1, 0.6f);
  // A light of 5 is far above both ends, so any share of the apex in the result would show at
  // once.
  Light(apex, 5);
  CREdge* e = edges.Alloc();
  ASSERT_NE(e, nullptr);
  // The edge is filled in directly and isn't linked to its points. With sp3 empty it's open on the
  // side where the sample lies.
  e->sp0 = s0, e->sp1 = s1, e->sp2 = apex;  // open below the row
  // The sample is 2 cells from the edge but about 2.8 from s0, the nearest point, so the edge
  // wins.
  const CSPoint sample = Put(2, 10, kPointMeshMarked);
  ASSERT_TRUE(Extrapolate(&theBufferGI, &edges));
  ASSERT_TRUE(sample.mRPoint->flags & kPointMeshVisited);
  // The foot lies a quarter along the edge; each end weighs by its join factor.
  const double w0 = 0.75 * JoinFactor(sample.mRPoint, s0.mRPoint), w1 = 0.25 * JoinFactor(sample.mRPoint, s1.mRPoint);
  EXPECT_NEAR(sample.mRPoint->irradiance[0], (0.2 * w0 + 0.6 * w1) / (w0 + w1), 1e-6);
  edges.FreeAll();
}

// A quad of size 2 or 4 as a grid of its positions: 'C' computed, 'u'
// uncomputed, '.' no point.
struct MarkGrid {
  std::int32_t size;
  // A deque keeps its elements in place while it grows, so the pointers stored in grid stay valid.
  std::deque<CAPoint> points;
  std::vector<CAPoint*> grid;
  // The picture is read row by row without a length check and must hold (s + 1) * (s + 1)
  // characters: 9 for size 2, 25 for size 4.
  MarkGrid(std::int32_t s, const char* rows) : size(s), grid(std::size_t((s + 1) * (s + 1)), nullptr) {
    for (std::size_t i = 0; i < grid.size(); ++i) {
      if (rows[i] == '.') continue;
      CAPoint& p = points.emplace_back();
      p.flags = rows[i] == 'C' ? kPointComputed : 0;
      grid[i] = &p;
    }
  }
  // The marks as the same picture: 'M' marked, 'L' the level bit on a
  // corner, 'B' both.
  std::string Marks() const {
    std::string out;
    for (const CAPoint* p : grid) {
      // The level test accepts any bit above the low 22, so it shows that some level is set but
      // not which one.
      const bool mark = p && (p->flags & kPointMeshMarked), level = p && (p->flags & ~0x3fffffu);
      out += mark && level ? 'B' : mark ? 'M' : level ? 'L' : '-';
    }
    return out;
  }
};

// A quad with only its corners computed gets no mark and no level. In the other cases the level
// goes to the first corner, and computed points are never marked. In the size 4 case only the
// midpoints of the four sides are marked, not the uncomputed points between them.
TEST(GIQuadMarksTest, QuadsMarkThePointsTheirTrianglesFill) {
  struct Case {
    const char* name;
    std::int32_t size;
    const char* grid;
    const char* marks;
  } cases[] = {
      {"computed corners, the rest of one layer", 2, "CuCuuuCuC", "---------"},
      {"the top midpoint computed too", 2, "CCCuuuCuC", "L--MMM-M-"},
      {"no centre", 2, "CuCu.uCuC", "LM-M-M-M-"},
      {"computed corners and centre", 4, "CuuuCuuuuuuuCuuuuuuuCuuuC", "L-M-------M---M-------M--"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MarkGrid g(c.size, c.grid);
    MarkSubQuads(g.grid.data(), c.size, 0, 0, c.size, c.size, kPointFirstLevel);
    EXPECT_EQ(g.Marks(), c.marks);
  }
}

}  // namespace
