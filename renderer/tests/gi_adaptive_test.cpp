// The refinement of a slab's mesh: which edges split and where, the split
// itself, the blocked splits queued for the next pass, the passes with the
// computation of their points, and the run inside the mesh repair.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "renderer/Source/GI/AdaptiveRefinement.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/CellLayers.h"
#include "renderer/Source/GI/EvalPhasesGI.h"
#include "renderer/Source/GI/MeshClosing.h"
#include "renderer/Source/GI/MeshRepair.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/GI/QuadMesh.h"
#include "renderer/Source/GI/ThreadGI.h"
#include "renderer/Source/UMemory.h"
#include "gi_mesh_grid.h"

namespace {

// The first fault of the mesh, or "": every complete edge is listed once
// by each end, every link names an edge of its point, and each apex has its
// two side edges, each with the edge's other end as an apex.
std::string MeshFault(const CChunkArray<CREdge>& edges) {
  auto where = [](const CREdge& e) {
    return "(" + std::to_string(e.sp0.x) + "," + std::to_string(e.sp0.y) + ")-(" + std::to_string(e.sp1.x) + "," +
           std::to_string(e.sp1.y) + ")";
  };
  for (std::uint32_t i = 0; i < edges.Count(); ++i) {
    const CREdge& e = edges.At(i);
    if (e.IsDeleted()) continue;
    for (const CSPoint* end : {&e.sp0, &e.sp1}) {
      int listed = 0;
      for (const CRLink* l = LinksOf(end->mRPoint); l; l = l->next) {
        if (!l->mREdge->Has01(end->mRPoint)) return "a link of an end names another point's edge at " + where(e);
        listed += l->mREdge == &e;
      }
      if (listed != 1) return "listed " + std::to_string(listed) + " times by an end: " + where(e);
    }
    for (const CSPoint* apex : {&e.sp2, &e.sp3}) {
      if (apex->IsEmpty()) continue;
      const CREdge* a = e.sp0.LookREdge(*apex);
      const CREdge* b = e.sp1.LookREdge(*apex);
      if (!a || !b) return "an apex without its side edges at " + where(e);
      if (!a->Has23(e.sp1.mRPoint) || !b->Has23(e.sp0.mRPoint)) return "a side edge lacks the apex at " + where(e);
    }
    if (!e.sp2.IsEmpty() && !e.sp3.IsEmpty() &&
        (std::int64_t(e.sp0.Cross(e.sp1, e.sp2)) > 0) == (std::int64_t(e.sp0.Cross(e.sp1, e.sp3)) > 0))
      return "both apexes on one side of " + where(e);
  }
  return "";
}

class GIAdaptiveTest : public GIMeshGridTest {
 protected:
  void TearDown() override {
    omp_set_num_threads(savedThreads_);
    pool_.Reset();
    edges_.FreeAll();
    detached_.Free();
    GIMeshGridTest::TearDown();
  }
  // The points' slots become free for links, as the repair makes them.
  void Detach() { ASSERT_TRUE(PushOctagons(&theBufferGI, &detached_)); }
  CREdge* Edge(const CSPoint& a, const CSPoint& b, const CSPoint& c, const CSPoint& d = CSPoint{}) {
    CREdge* e = MakeNewEdge(a, b, c, d, &edges_, &pool_);
    EXPECT_NE(e, nullptr);
    return e;
  }
  // The rectangle (x, y)-(x + w, y + h) as two triangles with the
  // diagonal from the top-left corner; every cell of it holds a point lit
  // by `light`, computed at the corners.  A `shuffle` seed places the
  // points in a shuffled order, so that their addresses follow no cell order.
  CREdge* Quad(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
               float (*light)(std::int32_t, std::int32_t), double tilt = 0, std::uint32_t shuffle = 0) {
    std::map<std::pair<std::int32_t, std::int32_t>, CSPoint> at;
    std::vector<std::pair<std::int32_t, std::int32_t>> order;
    for (std::int32_t j = y; j <= y + h; ++j)
      for (std::int32_t i = x; i <= x + w; ++i) order.emplace_back(i, j);
    if (shuffle) std::shuffle(order.begin(), order.end(), std::mt19937(shuffle));
    for (const auto& [i, j] : order) {
      const bool corner = (i == x || i == x + w) && (j == y || j == y + h);
      const CSPoint p = Put(i, j, corner ? kPointComputed : 0);
      Light(p, light(i, j));
      if (tilt != 0) {
        // A surface that bends a little from cell to cell: neighbours join
        // less than fully and narrow each other's footprints.
        const double a = tilt * ((i * 7 + j * 3) % 5);
        p.mRPoint->normal[0] = float(std::sin(a));
        p.mRPoint->normal[2] = float(-std::cos(a));
      }
      at[{i, j}] = p;
    }
    Detach();
    const CSPoint a = at[{x, y}], b = at[{x + w, y}], c = at[{x, y + h}], d = at[{x + w, y + h}];
    CREdge* diagonal = Edge(a, d, b, c);
    Edge(a, b, d);
    Edge(b, d, a);
    Edge(a, c, d);
    Edge(c, d, a);
    return diagonal;
  }
  // The computed points and their radii, cell by cell.
  std::vector<float> Computed() const {
    std::vector<float> out;
    const CBufferGI& b = theBufferGI;
    for (std::int32_t y = 0; y < b.mNumLines; ++y)
      for (std::int32_t x = 0; x < b.mNumCols; ++x)
        for (const CAPoint* a = b.mLines[std::uint32_t(y)][x]; IsPointLink(a); a = a->link)
          if (a->flags & kPointComputed) out.insert(out.end(), {float(x), float(y), a->radius});
    return out;
  }
  bool RunOnce() {
    CFlipper stack(&pool_);
    return AdaptiveRun(&theBufferGI, &edges_, &stack, &pool_, &detached_);
  }

  CScratchGI pool_;
  CChunkArray<CREdge> edges_;
  TVector<CDetachedOctagon> detached_;
  int savedThreads_ = omp_get_max_threads();
};

float StepAt13(std::int32_t x, std::int32_t) { return x < 13 ? 0.1f : 0.9f; }
float Even(std::int32_t, std::int32_t) { return 0.5f; }

TEST_F(GIAdaptiveTest, AnEdgeSplitsWhenItsEndsDifferInLightOrSurfaceButNeverBetweenNeighbouringCells) {
  Arm(3);
  GroupRec otherGroup{};
  Facet otherFacet{};
  otherFacet.group = &otherGroup;
  otherFacet.plane[2] = -1;
  struct Case {
    const char* name;
    std::int32_t x1, y1;
    float light1;
    bool otherSurface, split;
  } cases[] = {
      {"neighbouring cells of unlike light", 1, 1, 0.9f, false, false},
      {"two cells apart, unlike light", 2, 0, 0.9f, false, true},
      {"two cells apart, light within the limit", 0, 2, 0.55f, false, false},
      {"like light on another surface", 3, 3, 0.5f, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CSPoint a = Put(10, 10, kPointComputed), b = Put(10 + c.x1, 10 + c.y1, kPointComputed);
    Light(a, 0.5f);
    Light(b, c.light1);
    if (c.otherSurface) b.mRPoint->facet = &otherFacet;
    CREdge e;
    e.sp0 = a, e.sp1 = b;
    EXPECT_EQ(NeedsSplit(e, 0.1f, 0.5), c.split);
    CREdge* blocking = nullptr;
    if (c.x1 <= 1 && c.y1 <= 1) EXPECT_FALSE(FindMidEdge(&theBufferGI, &e, &blocking));
  }
}

TEST_F(GIAdaptiveTest, TheSplitPointIsTheBestUncomputedPointNearTheMiddleThatLiesInsideBothTriangles) {
  // The edge (2, 4)-(6, 4) with its apexes above and at (4, 6) below.
  struct Candidate {
    std::int32_t x, y;
    std::uint32_t flags;
    bool otherLayer;
  };
  enum Blocking { kNone, kSp0Sp2, kSp1Sp2 };
  struct Case {
    const char* name;
    std::int32_t apexY;
    std::vector<Candidate> candidates;
    bool found;
    std::int32_t midX, midY;
    Blocking blocking;
  } cases[] = {
      {"an uncomputed point in the middle cell", 2, {{4, 4, 0, false}}, true, 4, 4, kNone},
      {"beside the middle along the flat edge before across it", 2,
       {{4, 4, kPointComputed, false}, {4, 3, 0, false}, {3, 4, 0, false}}, true, 3, 4, kNone},
      {"only computed or removed points", 2, {{4, 4, kPointComputed, false}, {3, 4, kPointRemoved, false}}, false, 0,
       0, kNone},
      {"a point of another layer", 2, {{4, 4, 0, true}}, false, 0, 0, kNone},
      {"a point on the line sp0-sp2", 2, {{3, 3, 0, false}}, false, 0, 0, kSp0Sp2},
      {"a point on the line sp1-sp2", 2, {{5, 3, 0, false}}, false, 0, 0, kSp1Sp2},
      {"beyond both outer lines: the first blocking edge counts", 3, {{3, 3, 0, false}, {5, 3, 0, false}}, false, 0, 0,
       kSp0Sp2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arm(3);
    const CSPoint s0 = Put(2, 4, kPointComputed), s1 = Put(6, 4, kPointComputed), s2 = Put(4, c.apexY, kPointComputed),
                  s3 = Put(4, 6, kPointComputed);
    std::vector<CSPoint> placed;
    for (const Candidate& k : c.candidates) {
      placed.push_back(Put(k.x, k.y, k.flags));
      if (k.otherLayer) {
        GICellTest t;
        t.Init(k.x, k.y, 0, 0, 8);
        ASSERT_TRUE(t.SetLayer(placed.back().mRPoint, 2));
      }
    }
    Detach();
    CREdge* e = Edge(s0, s1, s2, s3);
    CREdge* s0s2 = Edge(s0, s2, s1);
    CREdge* s1s2 = Edge(s1, s2, s0);
    Edge(s0, s3, s1);
    Edge(s1, s3, s0);
    CREdge* blocking = nullptr;
    EXPECT_EQ(FindMidEdge(&theBufferGI, e, &blocking), c.found);
    if (c.found) {
      EXPECT_TRUE(e->mid.At(c.midX, c.midY));
      EXPECT_NE(e->mid.mRPoint, nullptr);
      EXPECT_FALSE(e->mid.mRPoint->flags & kPointComputed);
    } else {
      EXPECT_TRUE(e->mid.IsEmpty());
    }
    EXPECT_EQ(blocking, c.blocking == kSp0Sp2 ? s0s2 : c.blocking == kSp1Sp2 ? s1s2 : nullptr);
    theBufferGI.Destroy();
    edges_.FreeAll();
    pool_.Reset();
    detached_.Free();
  }
}

TEST_F(GIAdaptiveTest, TheSideTestsHoldOnFramesTooWideForTheirProducts) {
  // The diamond of the test above, a million cells a unit: the products of
  // the side tests no longer fit in 64 bits.
  PlanePointsGI m;
  constexpr std::int32_t S = 1 << 20;
  const CSPoint s0 = m.At(S, 2 * S), s1 = m.At(3 * S, 2 * S), s2 = m.At(2 * S, S), s3 = m.At(2 * S, 3 * S);
  CREdge* e = Edge(s0, s1, s2, s3);
  Edge(s0, s2, s1);
  Edge(s1, s2, s0);
  Edge(s0, s3, s1);
  Edge(s1, s3, s0);
  struct Case {
    std::int32_t x, y;
    bool valid;
  } cases[] = {{2 * S, 2 * S, true}, {3 * S / 2, 3 * S / 2, false}, {2 * S, 3 * S / 2 + 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    e->mid = m.At(c.x, c.y);
    CREdge* blocking = nullptr;
    EXPECT_EQ(ValidMid(*e, &blocking), c.valid);
  }
}

TEST_F(GIAdaptiveTest, ASplitAddsTwoEdgesToAnOpenEdgeAndThreeToAClosedOneAndKeepsTheMeshConsistent) {
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed" : "open");
    Arm(3);
    const CSPoint s0 = Put(2, 4, kPointComputed), s1 = Put(6, 4, kPointComputed), s2 = Put(4, 2, kPointComputed),
                  s3 = Put(4, 6, kPointComputed), m = Put(4, 4, 0);
    Detach();
    CREdge* e = Edge(s0, s1, s2, closed ? s3 : CSPoint{});
    Edge(s0, s2, s1);
    Edge(s1, s2, s0);
    if (closed) {
      Edge(s0, s3, s1);
      Edge(s1, s3, s0);
    }
    ASSERT_EQ(MeshFault(edges_), "");
    const std::uint32_t before = edges_.Count();
    e->mid = m;
    ASSERT_TRUE(InsertMid(e, &edges_, &pool_));
    EXPECT_EQ(edges_.Count() - before, closed ? 3u : 2u);
    EXPECT_EQ(MeshFault(edges_), "");
    EXPECT_TRUE(e->Has01(s0.mRPoint) && e->Has01(m.mRPoint));
    EXPECT_TRUE(e->mid.IsEmpty());
    // The middle point joins both ends and every apex.
    for (const CSPoint& o : {s0, s1, s2}) EXPECT_NE(m.LookREdge(o), nullptr);
    EXPECT_EQ(m.LookREdge(s3) != nullptr, closed);
    EXPECT_EQ(s0.LookREdge(s1), nullptr);
    CChunkArray<CRTriangle> triangles;
    ASSERT_TRUE(CollectTriangles(&edges_, &triangles));
    EXPECT_EQ(triangles.Count(), closed ? 4u : 2u);
    triangles.FreeAll();
    theBufferGI.Destroy();
    edges_.FreeAll();
    pool_.Reset();
    detached_.Free();
  }
}

TEST_F(GIAdaptiveTest, ABlockedSplitQueuesItsBlockingEdgeWhichSplitsWithoutTheTestWhileStillOnTheStack) {
  Arm(3);
  theBufferGI.mRayStep = 0.1f;
  // The only candidate of the edge lies beyond the line sp0-sp2.
  const CSPoint s0 = Put(2, 4, kPointComputed), s1 = Put(6, 4, kPointComputed), s2 = Put(4, 3, kPointComputed),
                s3 = Put(4, 6, kPointComputed), m = Put(3, 3, 0);
  for (const CSPoint& p : {s0, s2, s3, m}) Light(p, 0.5f);
  Light(s1, 0.9f);
  Detach();
  CREdge* e = Edge(s0, s1, s2, s3);
  CREdge* k = Edge(s0, s2, s1);
  Edge(s1, s2, s0);
  Edge(s0, s3, s1);
  Edge(s1, s3, s0);
  CFlipper stack(&pool_);
  CAdaptiveRun run(&theBufferGI, &edges_, &stack, &pool_, &detached_);
  ASSERT_TRUE(run.Examine(e));
  EXPECT_EQ(run.NewPoints(), 0u);
  EXPECT_TRUE(k->GetFlag(8) && k->GetFlag(16));
  std::vector<CREdge*> next;
  run.NextPassList().ForEach([&](CREdge* f) { next.push_back(f); });
  EXPECT_EQ(next, std::vector<CREdge*>{k});
  // Its ends are alike, yet it splits at the point that blocked.
  ASSERT_FALSE(NeedsSplit(*k, 0.1f, 0.5));
  ASSERT_TRUE(run.Examine(k));
  EXPECT_EQ(run.NewPoints(), 1u);
  EXPECT_TRUE(k->Has01(m.mRPoint));
  EXPECT_TRUE(m.mRPoint->flags & kPointComputed);  // no other split takes it
  // Without the flag, the same alike edge is left alone.
  CREdge* alike = Edge(s2, s3, CSPoint{});
  ASSERT_TRUE(run.Examine(alike));
  EXPECT_EQ(run.NewPoints(), 1u);
}

TEST_F(GIAdaptiveTest, AMeshWithNothingToSplitEndsAfterOnePassWithoutComputing) {
  Arm(3);
  theBufferGI.mRayStep = 0.1f;
  Quad(0, 0, 8, 8, Even);
  const std::vector<float> before = Computed();
  theBufferGI.mCalcPhase.Init(1000);
  ASSERT_TRUE(RunOnce());
  EXPECT_EQ(theBufferGI.mCalcPhase.lastTick, 0);
  EXPECT_EQ(Computed(), before);
  EXPECT_EQ(edges_.Count(), 5u);
}

TEST_F(GIAdaptiveTest, AStepInTheLightIsRefinedAlongTheStepAndItsPointsComeBackWithOctagons) {
  Arm(5);  // quad size 32
  theBufferGI.mRayStep = 0.1f;
  Quad(0, 0, 32, 32, StepAt13);
  const std::uint32_t corners = detached_.Count();
  theBufferGI.mCalcPhase.Init(1000);
  ASSERT_TRUE(RunOnce()) << ErrorId();
  EXPECT_EQ(MeshFault(edges_), "");
  EXPECT_GT(theBufferGI.mCalcPhase.lastTick, 40);  // more than one pass
  const std::uint32_t added = detached_.Count() - corners;
  EXPECT_GT(added, 8u);
  for (std::uint32_t i = corners; i < detached_.Count(); ++i) {
    const CRPoint* p = detached_[i].point;
    EXPECT_TRUE(p->flags & kPointComputed);
    EXPECT_TRUE(p->flags & kPointNoOctagon);
    EXPECT_NE(LinksOf(p), nullptr);  // the slot holds its links again
    EXPECT_GT(detached_[i].octagon->radii[0], 0.0f);
  }
  // The new points gather along the step, and no edge inside the mesh is
  // left that could still split (the border edges take one split only).
  std::uint32_t nearStep = 0;
  for (std::uint32_t i = corners; i < detached_.Count(); ++i) {
    const CRPoint* p = detached_[i].point;
    const double x = p->position[0] * 320 / 10 - 0.5;
    nearStep += x > 10.5 && x < 14.5;
  }
  EXPECT_GE(4 * nearStep, 3 * added);
  for (std::uint32_t i = 0; i < edges_.Count(); ++i) {
    CREdge& e = edges_.At(i);
    CREdge* blocking = nullptr;
    if (!e.IsOpened() && NeedsSplit(e, 0.1f, 0.5))
      EXPECT_FALSE(FindMidEdge(&theBufferGI, &e, &blocking)) << e.sp0.x << "," << e.sp0.y << " " << e.sp1.x << ","
                                                             << e.sp1.y;
  }
  PopOctagons(&detached_);
  for (std::uint32_t i = corners; i < detached_.Count(); ++i)
    EXPECT_EQ(detached_[i].point->octagon, detached_[i].octagon);
}

// A point whose octagon is pushed keeps it in the list, whatever its slot
// holds meanwhile: a second push neither loses the list nor takes the
// point's mesh links for an octagon, and the pop gives every octagon back.
TEST_F(GIAdaptiveTest, ASecondPushLeavesThePushedPointsAloneAndThePopGivesEveryOctagonBack) {
  Arm(3);
  const CSPoint a = Put(0, 0, kPointComputed), b = Put(8, 0, kPointComputed), c = Put(4, 4, 0);
  const COctagon* octagons[2] = {a.mRPoint->octagon, b.mRPoint->octagon};
  Detach();
  ASSERT_EQ(detached_.Count(), 2u);
  for (const CSPoint& p : {a, b}) EXPECT_TRUE(p.mRPoint->flags & kPointNoOctagon);
  EXPECT_FALSE(c.mRPoint->flags & kPointNoOctagon);
  // The mesh lays its links into the slots.
  CREdge* e = Edge(a, b, c);
  ASSERT_NE(LinksOf(a.mRPoint), nullptr);
  Detach();
  EXPECT_EQ(detached_.Count(), 2u);
  EXPECT_NE(LinksOf(a.mRPoint), nullptr);
  EXPECT_TRUE(e->Has01(a.mRPoint));
  RestorePointOctagons(&theBufferGI, &detached_);
  EXPECT_EQ(a.mRPoint->octagon, octagons[0]);
  EXPECT_EQ(b.mRPoint->octagon, octagons[1]);
  EXPECT_EQ(c.mRPoint->octagon, nullptr);
  for (const CSPoint& p : {a, b, c}) EXPECT_FALSE(p.mRPoint->flags & kPointNoOctagon);
}

TEST_F(GIAdaptiveTest, TheRunStopsAfterTenPassesThoughEdgesStillFail) {
  // A long strip whose light steps far from its ends halves its edges
  // across the step pass by pass.
  Arm(5, 1100, 8);
  theBufferGI.mRayStep = 0.1f;
  Quad(0, 0, 1024, 4, [](std::int32_t x, std::int32_t) { return x < 700 ? 0.1f : 0.9f; });
  theBufferGI.mCalcPhase.Init(1000);
  ASSERT_TRUE(RunOnce()) << ErrorId();
  EXPECT_EQ(theBufferGI.mCalcPhase.lastTick, 10 * 40);
  EXPECT_EQ(MeshFault(edges_), "");
  // A second run still finds splits to make.
  const std::uint32_t first = detached_.Count();
  ASSERT_TRUE(RunOnce());
  EXPECT_GT(detached_.Count(), first);
}

TEST_F(GIAdaptiveTest, OneThreadAndSixteenComputeTheSamePointsWithTheSameFootprints) {
  std::vector<std::vector<float>> results;
  // Shuffled placings put the points at addresses that follow no cell order.
  struct Run {
    int threads;
    std::uint32_t shuffle;
  } runs[] = {{1, 0}, {16, 0}, {1, 7}, {16, 7}, {16, 1234}};
  for (const Run& run : runs) {
    SCOPED_TRACE(testing::Message() << run.threads << " threads, shuffle " << run.shuffle);
    omp_set_num_threads(run.threads);
    Arm(5, 64, 64, run.threads);
    theBufferGI.mRayStep = 0.1f;
    Quad(0, 0, 32, 32, StepAt13, 0.05, run.shuffle);
    ASSERT_TRUE(RunOnce()) << ErrorId();
    std::vector<float> r = Computed();
    for (const CDetachedOctagon& d : detached_) r.insert(r.end(), d.octagon->radii, d.octagon->radii + 8);
    results.push_back(r);
    theBufferGI.Destroy();
    edges_.FreeAll();
    pool_.Reset();
    detached_.Free();
  }
  for (std::size_t i = 1; i < results.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(results[0].size(), results[i].size());
    EXPECT_EQ(std::memcmp(results[0].data(), results[i].data(), results[0].size() * sizeof(float)), 0);
  }
}

TEST_F(GIAdaptiveTest, ARunThatRunsOutOfMemoryStopsWithAReportAndLeavesNoLinkInAnySlot) {
  std::int32_t failures = 0;
  bool succeeded = false;
  for (std::int64_t successes = 0; successes < 400 && !succeeded; ++successes) {
    SCOPED_TRACE(successes);
    Arm(5);
    theBufferGI.mRayStep = 0.1f;
    Quad(0, 0, 32, 32, StepAt13);
    FailAllocationAfter(successes);
    // A failed octagon aborts the frame without failing the pass: the next
    // phase sees the abort.
    succeeded = RunOnce() && !UEAborted();
    FailAllocationAfter(-1);
    if (!succeeded) {
      ++failures;
      EXPECT_TRUE(UEAborted());
      EXPECT_EQ(ErrorId().substr(0, 4), "GILL");
      UEInitialize();
    }
    // As the repair leaves the grid on every return: no slot keeps a link
    // cell of the mesh, and a point counts as computed only when it was.
    RestorePointOctagons(&theBufferGI, &detached_);
    std::set<const COctagon*> octagons;
    for (const CDetachedOctagon& d : detached_) octagons.insert(d.octagon);
    const CBufferGI& b = theBufferGI;
    for (std::int32_t y = 0; y < b.mNumLines; ++y)
      for (std::int32_t x = 0; x < b.mNumCols; ++x)
        for (const CAPoint* a = b.mLines[std::uint32_t(y)][x]; IsPointLink(a); a = a->link) {
          const auto* p = static_cast<const CRPoint*>(a);
          EXPECT_TRUE(!p->octagon || octagons.count(p->octagon)) << x << ", " << y;
          if (p->flags & kPointComputed) EXPECT_NE(p->octagon, nullptr) << x << ", " << y;
        }
    theBufferGI.Destroy();
    edges_.FreeAll();
    pool_.Reset();
    detached_.Free();
  }
  EXPECT_TRUE(succeeded);
  EXPECT_GT(failures, 3);
}

}  // namespace
