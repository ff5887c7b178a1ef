// The quad phases of the GI grid: the mesh records, the quads' layers, the
// Delaunay joiner, the evaluation and triangulation of quads over a grid,
// and the interpolation of a sample inside a quad.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/CellLayers.h"
#include "renderer/Source/GI/Delaunay.h"
#include "renderer/Source/GI/EvalPhasesGI.h"
#include "renderer/Source/GI/Interpolate.h"
#include "renderer/Source/GI/MeshLookups.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/GI/QuadLayers.h"
#include "renderer/Source/GI/QuadMesh.h"
#include "renderer/Source/GI/QuadPoint.h"
#include "renderer/Source/GI/QuadWork.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"
#include "gi_grid_arming.h"
#include "gi_screen_camera.h"
#include "renderer_fixture.h"

namespace {

class GIQuadTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    UseScreenCameraGI();
  }
  void TearDown() override {
    omp_set_num_threads(savedThreads_);
    theBufferGI.Destroy();
    gRenderScene = RenderScene{};
    RendererTest::TearDown();
  }
  // A 64 x 64 frame's grid with the quad size of the sample area, all
  // lines allocated, `threads` per-thread states.
  void Arm(std::int32_t sampleArea, std::int32_t threads = 1) {
    ArmGridGI(64, 64, 1, sampleArea, 0, threads);
    CBufferGI& b = theBufferGI;
    for (std::int32_t y = 0; y < b.mNumLines; ++y)
      for (std::int32_t x = 0; x < b.mNumCols; ++x) b.mLines[std::uint32_t(y)][x] = nullptr;
  }
  Facet Plane(GroupRec* group) {
    Facet f{};
    f.group = group;
    f.plane[2] = -1;
    return f;
  }
  // A point of cell (x, y) on the plane z = depth facing the eye, with
  // grey light; first in its cell.
  CRPoint* Put(std::int32_t x, std::int32_t y, Facet* f, float light, double depth = 10, std::uint32_t flags = 0) {
    // From the line store, as the gather pass files them.
    auto* record = static_cast<CRPoint*>(theBufferGI.mLineStore.Alloc(gPointSizes.point, y));
    EXPECT_NE(record, nullptr);
    std::memset(static_cast<void*>(record), 0, gPointSizes.point);
    points_.push_back(record);
    CRPoint& p = *record;
    p.flags = flags;
    p.facet = f;
    p.position[0] = (x + 0.5) * depth / 320;
    p.position[1] = (y + 0.5) * depth / 320;
    p.position[2] = depth;
    p.normal[2] = -1;
    p.radius = float(0.85 * theBufferGI.mQuadSize * depth / 320);
    p.irradiance[0] = p.irradiance[1] = p.irradiance[2] = light;
    CRPoint*& cell = theBufferGI.mLines[std::uint32_t(y)][x];
    p.link = cell;
    cell = &p;
    return &p;
  }
  // Gives a computed point its octagon, as the corner pass does.
  void Octagon(CRPoint* p) {
    COctagon& o = octagons_.emplace_back();
    p->octagon = &o;
    InitOctagon(p, &o, 0.85f * float(theBufferGI.mQuadSize));
  }
  // On one thread, two by two quads of 8 over a plane whose light steps at
  // column 5 by more than the colour threshold; the quad corners computed,
  // the quads evaluated and listed.
  void StepQuads(TVector<CellGI>* quads) {
    Arm(3);
    omp_set_num_threads(1);
    stepFacet_ = Plane(&group_);
    Facet* f = &stepFacet_;
    const float low = 1, high = 1 + 4 * theBufferGI.mRayStep;
    for (std::int32_t y = 0; y <= 16; ++y)
      for (std::int32_t x = 0; x <= 16; ++x) {
        CRPoint* p = Put(x, y, f, x < 5 ? low : high);
        if (x % 8 == 0 && y % 8 == 0) {
          p->flags |= kPointComputed;
          Octagon(p);
        }
      }
    for (std::int32_t y = 0; y < 16; y += 8)
      for (std::int32_t x = 0; x < 16; x += 8) {
        ASSERT_TRUE(EvalQuad(&theBufferGI, x, y, 0)) << ErrorId();
        ASSERT_TRUE(quads->Append(CellGI{x, y}));
      }
  }
  // After the evaluation (whose packing keeps copies of the lit points
  // only): each computed point's cell, radius and octagon radii.
  std::vector<float> ComputedPoints(std::int32_t* count = nullptr) const {
    std::vector<float> out;
    std::int32_t n = 0;
    const CBufferGI& b = theBufferGI;
    for (std::int32_t y = 0; y < b.mNumLines; ++y)
      for (std::int32_t x = 0; x < b.mNumCols; ++x)
        for (const CAPoint* a = b.mLines[std::uint32_t(y)][x]; IsPointLink(a); a = a->link) {
          if (!(a->flags & kPointComputed)) continue;
          const auto* p = static_cast<const CRPoint*>(a);
          ++n;
          out.insert(out.end(), {float(x), float(y), p->radius});
          if (p->octagon) out.insert(out.end(), p->octagon->radii, p->octagon->radii + 8);
        }
    if (count) *count = n;
    return out;
  }
  // The edges the slab's quads give: the evaluation hands its mesh on and
  // releases it, so the quads of the grid left are triangulated again.
  std::uint32_t Edges() {
    CBufferGI& b = theBufferGI;
    for (CThreadGI& t : b.mThreads) t.mEdges.FreeAll();
    for (std::int32_t y = 0; y < b.mNumLines - 1; y += b.mQuadSize)
      for (std::int32_t x = 0; x < b.mNumCols - 1; x += b.mQuadSize) EXPECT_TRUE(ExecDelaunay(&b, x, y));
    std::uint32_t n = 0;
    for (const CThreadGI& t : b.mThreads) n += t.mEdges.Count();
    return n;
  }

  GroupRec group_{}, other_{};
  Facet stepFacet_{};
  std::vector<CRPoint*> points_;
  std::deque<COctagon> octagons_;
  int savedThreads_ = omp_get_max_threads();
};

// The frame's sample lines, lent to the evaluation.
struct Lines {
  unsigned char* row = static_cast<unsigned char*>(AllocateMemoryBlock(64));
  unsigned char* rows[1] = {row};
  GILineBuffers buffers{};
  Lines() {
    buffers.lineCount = 1;
    buffers.firstSize = buffers.secondSize = 64;
    buffers.arrays[0] = rows;
  }
  ~Lines() { ReleaseMemoryBlock(rows[0]); }
};

TEST_F(GIQuadTest, AUniformlyLitPlaneComputesOnlyItsQuadCornersAndEachQuadGivesFiveEdges) {
  Arm(3);  // quad size 8
  ASSERT_EQ(theBufferGI.mQuadSize, 8);
  Facet f = Plane(&group_);
  for (std::int32_t y = 0; y <= 16; ++y)
    for (std::int32_t x = 0; x <= 16; ++x) Put(x, y, &f, 0.5f);
  Lines lines;
  ASSERT_TRUE(theBufferGI.EvalBuffer(&lines.buffers)) << ErrorId();
  // The slab is the frame's last: its octagons went with its mesh, so each
  // computed point is its cell and radius alone.
  const std::vector<float> computed = ComputedPoints();
  ASSERT_EQ(computed.size(), 9u * 3u);
  for (std::size_t i = 0; i < computed.size(); i += 3)
    EXPECT_TRUE(std::int32_t(computed[i]) % 8 == 0 && std::int32_t(computed[i + 1]) % 8 == 0)
        << computed[i] << ", " << computed[i + 1];
  // Four whole quads of five edges; the quads of the grid beyond the plane
  // hold two of its corners on one side, one edge each.
  EXPECT_EQ(Edges(), 4u * 5u + 4u);
}

// The light the slab's mesh gave the points it filled, by cell.
std::vector<float> FilledPoints(std::int32_t* count) {
  std::vector<float> out;
  *count = 0;
  const CBufferGI& b = theBufferGI;
  for (std::int32_t y = 0; y < b.mNumLines; ++y)
    for (std::int32_t x = 0; x < b.mNumCols; ++x)
      for (const CAPoint* a = b.mLines[std::uint32_t(y)][x]; IsPointLink(a); a = a->link) {
        if ((a->flags & (kPointMeshVisited | kPointComputed | kPointRemoved)) != kPointMeshVisited) continue;
        ++*count;
        out.insert(out.end(), {float(x), float(y), a->irradiance[0], a->irradiance[1], a->irradiance[2]});
      }
  return out;
}

TEST_F(GIQuadTest, TheSlabMeshFillsPointsBetweenTheComputedOnesAlikeOnOneThreadAndSixteen) {
  std::vector<std::vector<float>> results;
  for (int threads : {1, 16}) {
    SCOPED_TRACE(testing::Message() << "threads " << threads);
    omp_set_num_threads(threads);
    Arm(3, threads);
    Facet f = Plane(&group_);
    for (std::int32_t y = 0; y <= 32; ++y)
      for (std::int32_t x = 0; x <= 32; ++x) Put(x, y, &f, x < 13 ? 0.1f : 0.9f);
    Lines lines;
    ASSERT_TRUE(theBufferGI.EvalBuffer(&lines.buffers)) << ErrorId();
    float low = 1e9f, high = -1e9f;
    for (std::int32_t y = 0; y <= 32; ++y)
      for (std::int32_t x = 0; x <= 32; ++x)
        for (const CAPoint* a = theBufferGI.mLines[std::uint32_t(y)][x]; IsPointLink(a); a = a->link)
          if ((a->flags & (kPointComputed | kPointRemoved)) == kPointComputed)
            low = std::min(low, a->irradiance[0]), high = std::max(high, a->irradiance[0]);
    std::int32_t filled = 0;
    std::vector<float> r = FilledPoints(&filled);
    EXPECT_GT(filled, 40);
    // Each filled point is a blend of computed ones.
    for (std::size_t i = 0; i < r.size(); i += 5) {
      EXPECT_GE(r[i + 2], low - 1e-6f) << r[i] << ", " << r[i + 1];
      EXPECT_LE(r[i + 2], high + 1e-6f) << r[i] << ", " << r[i + 1];
    }
    results.push_back(r);
    theBufferGI.Destroy();
    points_.clear();
  }
  ASSERT_EQ(results[0].size(), results[1].size());
  EXPECT_EQ(std::memcmp(results[0].data(), results[1].data(), results[0].size() * sizeof(float)), 0);
}

TEST_F(GIQuadTest, ASlabWithoutEdgesGivesItsPointsTheirOctagonsBack) {
  Arm(3);
  Facet f = Plane(&group_);
  CRPoint* p = Put(5, 5, &f, 0.5f, 10, kPointComputed);
  Octagon(p);
  p->flags |= kPointMeshMarked | kPointMeshVisited;
  // The lines the next slab keeps hold their octagons in the second store.
  CRPoint* kept = Put(5, theBufferGI.mNumLines - 1, &f, 0.5f, 10, kPointComputed);
  kept->octagon = theBufferGI.mStore[1]->Alloc();
  ASSERT_NE(kept->octagon, nullptr);
  COctagon* keptOctagon = kept->octagon;
  TVector<CellGI> quads;
  ASSERT_TRUE(FixREdges(&theBufferGI, quads));
  for (const CRPoint* q : {p, kept}) EXPECT_FALSE(q->flags & (kPointNoOctagon | kPointMeshMarked | kPointMeshVisited));
  // The slab's own octagons were released with its mesh; the kept line's stays.
  EXPECT_EQ(p->octagon, nullptr);
  EXPECT_EQ(kept->octagon, keptOctagon);
  // The next slab detaches them again without tripping over a stale mark.
  ASSERT_TRUE(FixREdges(&theBufferGI, quads));
  EXPECT_FALSE(kept->flags & kPointNoOctagon);
}

TEST_F(GIQuadTest, TheMeshRepairComputesMorePointsWhereTheLightStepsAcrossATriangle) {
  TVector<CellGI> quads;
  StepQuads(&quads);
  for (const CellGI& q : quads) ASSERT_TRUE(ExecDelaunay(&theBufferGI, q.x, q.y)) << ErrorId();
  std::int32_t before = 0, after = 0;
  ComputedPoints(&before);
  ASSERT_TRUE(FixREdges(&theBufferGI, quads)) << ErrorId();
  ComputedPoints(&after);
  EXPECT_GT(after, before);
}

TEST_F(GIQuadTest, AMeshRepairThatRunsOutOfMemoryStopsWithAReportAndGivesTheOctagonsBack) {
  TVector<CellGI> quads;
  StepQuads(&quads);
  std::int32_t failures = 0;
  bool succeeded = false;
  for (std::int64_t successes = 0; successes < 600 && !succeeded; ++successes) {
    SCOPED_TRACE(successes);
    std::vector<std::pair<CRPoint*, COctagon*>> octagons;
    for (CRPoint* p : points_)
      if ((p->flags & kPointComputed) && p->octagon) octagons.emplace_back(p, p->octagon);
    for (CThreadGI& t : theBufferGI.mThreads) {
      t.mEdges.FreeAll();
      t.mEdgeRuns.Free();
    }
    for (const CellGI& q : quads) ASSERT_TRUE(ExecDelaunay(&theBufferGI, q.x, q.y));
    FailAllocationAfter(successes);
    succeeded = FixREdges(&theBufferGI, quads);
    FailAllocationAfter(-1);
    if (succeeded) break;
    ++failures;
    EXPECT_TRUE(UEAborted());
    EXPECT_EQ(ErrorId().substr(0, 4), "GILL");
    for (const auto& [p, o] : octagons) {
      EXPECT_EQ(p->octagon, o);
      EXPECT_FALSE(p->flags & kPointNoOctagon);
    }
    UEInitialize();
  }
  EXPECT_TRUE(succeeded);
  EXPECT_GT(failures, 3);
}

TEST_F(GIQuadTest, QuadsComputePointsTheCornersDoNotCoverAlikeOnOneThreadAndSixteen) {
  for (std::int32_t area : {1, 3}) {
    std::vector<std::vector<float>> results;
    std::vector<std::uint32_t> edges;
    for (int threads : {1, 16}) {
      SCOPED_TRACE(testing::Message() << "area " << area << " threads " << threads);
      omp_set_num_threads(threads);
      Arm(area, threads);
      Facet f = Plane(&group_), g = Plane(&other_);
      for (std::int32_t y = 0; y <= 32; ++y)
        for (std::int32_t x = 0; x <= 32; ++x) {
          // Light changes across column 13; a second surface stands in
          // front of a block of cells.
          Put(x, y, &f, x < 13 ? 0.1f : 0.9f);
          if (x >= 20 && x <= 26 && y >= 5 && y <= 11) Put(x, y, &g, 0.4f, 8);
        }
      Lines lines;
      ASSERT_TRUE(theBufferGI.EvalBuffer(&lines.buffers)) << ErrorId();
      std::int32_t computed = 0, corners = 0;
      std::vector<float> r = ComputedPoints(&computed);
      for (std::int32_t y = 0; y <= 32; y += theBufferGI.mQuadSize)
        for (std::int32_t x = 0; x <= 32; x += theBufferGI.mQuadSize) ++corners;
      EXPECT_GT(computed, corners);  // the quads asked for rays
      results.push_back(r);
      edges.push_back(Edges());
      EXPECT_GT(edges.back(), 0u);
      theBufferGI.Destroy();
      points_.clear();
    }
    ASSERT_EQ(results[0].size(), results[1].size());
    EXPECT_EQ(std::memcmp(results[0].data(), results[1].data(), results[0].size() * sizeof(float)), 0);
    EXPECT_EQ(edges[0], edges[1]);
  }
}

TEST_F(GIQuadTest, ComputedPointsAroundAQuadAreReadButNeverNarrowed) {
  Arm(3);
  omp_set_num_threads(1);
  Facet f = Plane(&group_);
  for (std::int32_t y = 0; y <= 32; ++y)
    for (std::int32_t x = 0; x <= 32; ++x) Put(x, y, &f, 0.5f);
  // The quad (8, 8) of a later pass: its corners and the border strip
  // points one cell outside it are computed.
  std::vector<CRPoint*> border;
  for (std::int32_t y = 0; y <= 32; ++y)
    for (std::int32_t x = 0; x <= 32; ++x) {
      CRPoint* p = theBufferGI.mLines[std::uint32_t(y)][x];
      const bool corner = x % 8 == 0 && y % 8 == 0;
      const bool strip = (x == 7 || x == 17) && y >= 8 && y <= 16;
      if (!corner && !strip) continue;
      p->flags |= kPointComputed;
      Octagon(p);
      if (strip) border.push_back(p);
    }
  std::vector<float> before;
  for (const CRPoint* p : border) before.insert(before.end(), p->octagon->radii, p->octagon->radii + 8);
  ASSERT_TRUE(EvalQuad(&theBufferGI, 8, 8, 1)) << ErrorId();
  std::vector<float> after;
  for (const CRPoint* p : border) after.insert(after.end(), p->octagon->radii, p->octagon->radii + 8);
  EXPECT_EQ(before, after);
  // The quad's own corner beside them was narrowed toward them.
  EXPECT_LT(theBufferGI.mLines[8][8]->radius, 0.85f * 8 * 10 / 320 * 0.9f);
}

TEST_F(GIQuadTest, AQuadWithoutLivePointsOrWithEveryPointComputedDoesNothing) {
  Arm(3);
  ASSERT_TRUE(EvalQuad(&theBufferGI, 0, 0, 1));
  EXPECT_EQ(theBufferGI.mThreads[0].mOctagons.Count(), 0u);
  Facet f = Plane(&group_);
  for (std::int32_t y = 0; y <= 8; ++y)
    for (std::int32_t x = 0; x <= 8; ++x) Octagon(Put(x, y, &f, 0.5f, 10, kPointComputed));
  ASSERT_TRUE(EvalQuad(&theBufferGI, 0, 0, 0));
  EXPECT_EQ(theBufferGI.mThreads[0].mOctagons.Count(), 0u);
  // A quad without computed points gives no edge.
  ASSERT_TRUE(ExecDelaunay(&theBufferGI, 16, 16));
  EXPECT_EQ(theBufferGI.mThreads[0].mEdges.Count(), 0u);
}

TEST_F(GIQuadTest, AQuadThatRunsOutOfMemoryStopsWithAReportAndLeavesNoOctagonInScratch) {
  Arm(3);
  omp_set_num_threads(1);
  Facet f = Plane(&group_), g = Plane(&other_);
  std::vector<CRPoint*> corners;
  for (std::int32_t y = 0; y <= 8; ++y)
    for (std::int32_t x = 0; x <= 8; ++x) {
      CRPoint* p = Put(x, y, &f, x < 4 ? 0.1f : 0.9f);
      if (x % 8 == 0 && y % 8 == 0) {
        p->flags |= kPointComputed;
        Octagon(p);
        corners.push_back(p);
      }
      if (x > 5 && y > 5) Put(x, y, &g, 0.3f, 7);
    }
  std::int32_t failures = 0;
  for (std::int64_t successes = 0; successes < 40; ++successes) {
    SCOPED_TRACE(successes);
    theBufferGI.mThreads[0].mScratch.Reset();
    FailAllocationAfter(successes);
    const bool quad = EvalQuad(&theBufferGI, 0, 0, 0);
    const bool joined = quad && ExecDelaunay(&theBufferGI, 0, 0);
    FailAllocationAfter(-1);
    if (!joined) {
      ++failures;
      EXPECT_TRUE(UEAborted());
      EXPECT_EQ(ErrorId().substr(0, 4), "GILL");
    }
    // No point keeps an octagon in the scratch blocks released above.
    theBufferGI.mThreads[0].mScratch.Reset();
    for (CRPoint* p : points_)
      if (!(p->flags & kPointComputed)) EXPECT_EQ(p->octagon, nullptr);
    UEInitialize();
    for (CRPoint* p : points_)
      if (std::find(corners.begin(), corners.end(), p) == corners.end()) {
        p->flags &= ~kPointComputed;
        p->octagon = nullptr;
      }
  }
  EXPECT_GT(failures, 5);
}

// --- mesh records ---

struct MeshPoints {
  std::deque<CRPoint> records;
  CSPoint At(std::int32_t x, std::int32_t y) {
    CSPoint s;
    s.Init(x, y, &records.emplace_back());
    return s;
  }
};

TEST_F(GIQuadTest, MeshEdgeDistancesAndSides) {
  MeshPoints m;
  CREdge e;
  e.sp0 = m.At(0, 0);
  e.sp1 = m.At(4, 0);
  struct Case {
    std::int32_t x, y;
    double distance, t;
  } cases[] = {{0, 3, 3, 1}, {4, 2, 2, 0}, {1, 1, 1, 0.75}, {5, 0, -1, -7}, {-1, 2, -1, -7}};
  for (const Case& c : cases) {
    double t = -7;
    EXPECT_DOUBLE_EQ(m.At(c.x, c.y).Distance2(e, &t), c.distance) << c.x << ", " << c.y;
    EXPECT_DOUBLE_EQ(t, c.t) << c.x << ", " << c.y;
  }
  // An isolated edge takes any apex, even one on its line; with one apex
  // only a point on the other side; a closed edge none.
  EXPECT_TRUE(e.CanAdd23(m.At(8, 0)));
  e.sp2 = m.At(2, 2);
  EXPECT_TRUE(e.CanAdd23(m.At(2, -3)));
  EXPECT_FALSE(e.CanAdd23(m.At(2, 5)));
  EXPECT_FALSE(e.CanAdd23(m.At(9, 0)));
  e.sp3 = m.At(2, -3);
  EXPECT_FALSE(e.CanAdd23(m.At(2, -1)));
}

TEST_F(GIQuadTest, MeshEdgesAreMadeInOneOrderAndTrianglesAreListedOnce) {
  MeshPoints m;
  CScratchGI pool;
  CChunkArray<CREdge> edges;
  const CSPoint a = m.At(0, 0), b = m.At(2, 0), c = m.At(0, 2), d = m.At(2, 2), none;
  for (const CSPoint& p : {a, b, c, d}) SetLinks(p.mRPoint, nullptr);
  // The square a b d c with diagonal b-c: two triangles.
  CREdge* diagonal = MakeNewEdge(c, b, a, d, &edges, &pool);
  CREdge* again = MakeNewEdge(b, c, a, d, &edges, &pool);
  ASSERT_TRUE(diagonal && again);
  EXPECT_EQ(diagonal->sp0.mRPoint, again->sp0.mRPoint);
  EXPECT_EQ(diagonal->sp1.mRPoint, again->sp1.mRPoint);
  again->SetDeleted();
  RemRLink(b.mRPoint, again);
  RemRLink(c.mRPoint, again);
  ASSERT_TRUE(MakeNewEdge(a, b, c, none, &edges, &pool));
  ASSERT_TRUE(MakeNewEdge(a, c, b, none, &edges, &pool));
  ASSERT_TRUE(MakeNewEdge(b, d, c, none, &edges, &pool));
  ASSERT_TRUE(MakeNewEdge(c, d, b, none, &edges, &pool));
  EXPECT_TRUE(a.HasOverEdge(b));
  EXPECT_FALSE(a.HasOverEdge(d));
  EXPECT_EQ(b.LookREdge(c), diagonal);
  PackEdges(&edges);
  EXPECT_EQ(edges.Count(), 5u);
  CChunkArray<CRTriangle> triangles;
  ASSERT_TRUE(CollectTriangles(&edges, &triangles));
  EXPECT_EQ(triangles.Count(), 2u);
  pool.Reset();
}

TEST_F(GIQuadTest, AFlipTurnsTheDiagonalOfAThinQuadrilateralButNotOfASquare) {
  Arm(1);
  for (bool square : {true, false}) {
    SCOPED_TRACE(square ? "square" : "thin");
    MeshPoints m;
    CScratchGI pool;
    CChunkArray<CREdge> edges;
    GroupRec group{};
    Facet f{};
    f.group = &group;
    // a (0, 0), b (4, 0), c (0, 4) and d (4, 4), or d far out at (9, 9):
    // the diagonal b-c then faces an angle sum above 180 degrees.
    const CSPoint a = m.At(0, 0), b = m.At(4, 0), c = m.At(0, 4), d = square ? m.At(4, 4) : m.At(9, 9);
    for (const CSPoint& p : {a, b, c, d}) {
      p.mRPoint->facet = &f;
      p.mRPoint->normal[2] = -1;
      SetLinks(p.mRPoint, nullptr);
    }
    const CSPoint none;
    CREdge* e = MakeNewEdge(a, d, b, c, &edges, &pool);
    ASSERT_TRUE(MakeNewEdge(a, b, d, none, &edges, &pool) && MakeNewEdge(b, d, a, none, &edges, &pool) &&
                MakeNewEdge(a, c, d, none, &edges, &pool) && MakeNewEdge(c, d, a, none, &edges, &pool));
    // A square's angle sum is 180 degrees: equal join weights keep it.
    EXPECT_EQ(e->Flip(), !square);
    if (!square) {
      EXPECT_TRUE(e->Has01(b.mRPoint) && e->Has01(c.mRPoint));
      EXPECT_EQ(b.LookREdge(c), e);
      EXPECT_EQ(a.LookREdge(d), nullptr);
      EXPECT_TRUE(a.LookREdge(b)->Has23(c.mRPoint));
      // Turned once, it is not turned back: the other diagonal is gone.
      EXPECT_FALSE(e->Flip());
    }
    pool.Reset();
  }
}

// --- quad points, layers, joiner ---

TEST(GIQuadPointTest, CoverageOrderAndJoinRecords) {
  CRPoint r{};
  CTPoint p{}, q{}, s{};
  p.Init(0, 0, &r);
  p.CalcWeight();
  EXPECT_EQ(p.sumW, 0.0f);
  q.Init(1, 0, &r);
  EXPECT_FALSE(p.FartherDist(&q));  // equal minD and bound
  q.bound = -1;
  EXPECT_TRUE(p.FartherDist(&q));
  EXPECT_TRUE(p.FartherDist(nullptr));
  CJoinInfo j{nullptr, 1}, k{nullptr, 2};
  s.Init(2, 0, &r);
  p.SetJoinInfo(&j);
  q.SetJoinInfo(&j);
  s.SetJoinInfo(&j);  // list s, q, p
  p.MergeJoinInfo(&k);
  EXPECT_EQ(k.mHead, &p);
  EXPECT_EQ(p.mJoinNext, &q);
  EXPECT_EQ(q.mJoinNext, &s);
  EXPECT_EQ(s.mJoinInfo, &k);
}

class GILayerTest : public GIQuadTest {
 protected:
  std::vector<CTPoint*> Points(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    std::vector<CTPoint*> out;
    for (std::int32_t y = y0; y <= y1; ++y)
      for (std::int32_t x = x0; x <= x1; ++x)
        for (CAPoint* a = theBufferGI.mLines[std::uint32_t(y)][x]; IsPointLink(a); a = a->link) {
          CTPoint& t = tpoints_.emplace_back();
          t.Init(x, y, static_cast<CRPoint*>(a));
          out.push_back(&t);
        }
    return out;
  }
  std::deque<CTPoint> tpoints_;
};

TEST_F(GILayerTest, APlaneIsOneLayerAndTwoDepthsAreTwoThatShareNoCell) {
  Arm(1);  // quad size 2
  Facet f = Plane(&group_), g = Plane(&group_);
  for (std::int32_t y = 0; y <= 2; ++y)
    for (std::int32_t x = 0; x <= 2; ++x) Put(x, y, &f, 0.5f);
  CScratchGI& pool = theBufferGI.mThreads[0].mScratch;
  {
    CQuadBuilder builder(0, 0, 2, 2, 0, 0, 2, &pool);
    for (CTPoint* t : Points(0, 0, 2, 2)) ASSERT_TRUE(builder.AddPoint(t));
    ASSERT_TRUE(builder.BuildQuad());
    ASSERT_NE(builder.Layers(), nullptr);
    EXPECT_EQ(builder.Layers()->NumPt(), 9);
    EXPECT_EQ(builder.Layers()->next, nullptr);
  }
  // The same cells again, a surface far behind: two layers of nine.
  for (std::int32_t y = 0; y <= 2; ++y)
    for (std::int32_t x = 0; x <= 2; ++x) Put(x, y, &g, 0.5f, 30);
  for (CRPoint* p : points_) p->layers = 0;
  CQuadBuilder builder(0, 0, 2, 2, 0, 0, 2, &pool);
  for (CTPoint* t : Points(0, 0, 2, 2)) ASSERT_TRUE(builder.AddPoint(t));
  ASSERT_TRUE(builder.BuildQuad());
  std::vector<CQuadLayer*> layers;
  for (CQuadLayer* l = builder.Layers(); l; l = l->next) layers.push_back(l);
  ASSERT_EQ(layers.size(), 2u);
  for (CQuadLayer* l : layers) {
    EXPECT_EQ(l->NumPt(), 9);
    std::vector<std::pair<int, int>> cells;
    double depth = -1;
    for (CTPoint* list : {l->calcPts, l->intrPts})
      for (CTPoint* p = list; p; p = p->next) {
        cells.emplace_back(int(p->x), int(p->y));
        if (depth < 0) depth = p->mRPoint->position[2];
        EXPECT_EQ(p->mRPoint->position[2], depth);
      }
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(std::adjacent_find(cells.begin(), cells.end()), cells.end());
  }
  // Numbered 1 and 2 in the quad's slots; a layout regroups them.
  CQuadLayout layout(&pool);
  std::vector<CTPoint*> again = Points(0, 0, 2, 2);
  for (CTPoint* t : again) layout.AddPoint(t);
  CQuadLayer* regrouped = nullptr;
  ASSERT_TRUE(layout.CreateLayers(&regrouped, 0, 0, 2));
  ASSERT_TRUE(regrouped && regrouped->next && !regrouped->next->next);
  EXPECT_EQ(regrouped->intrPts->mTIndex, 2);
  EXPECT_EQ(regrouped->next->intrPts->mTIndex, 1);
}

TEST_F(GILayerTest, ALayoutListsTheHighestNumberFirstAndTheUnnumberedLast) {
  Arm(1);
  Facet f = Plane(&group_);
  GICellTest quad;
  const std::uint16_t numbers[3] = {1, 2, 0};
  for (std::int32_t x = 0; x < 3; ++x) {
    CRPoint* p = Put(x, 1, &f, 0.5f);
    quad.Init(x, 1, 0, 0, 2);
    ASSERT_TRUE(quad.SetLayer(p, numbers[x]));
  }
  CQuadLayout layout(&theBufferGI.mThreads[0].mScratch);
  for (CTPoint* t : Points(0, 1, 2, 1)) layout.AddPoint(t);
  CQuadLayer* l = nullptr;
  ASSERT_TRUE(layout.CreateLayers(&l, 0, 0, 2));
  std::vector<int> order;
  for (; l; l = l->next) order.push_back(l->intrPts->mTIndex);
  EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
}

TEST_F(GILayerTest, PointsOnTheSideOfABuiltNeighbourEndInOneLayerThoughApartInsideTheQuad) {
  Arm(1);
  Facet f = Plane(&group_);
  // Column 2 is the left side of quad (2, 0); the left neighbour (0, 0)
  // numbered its points 1.  Inside the quad two separate bands of one
  // facet, so the flood alone would give two layers.
  GICellTest left;
  for (std::int32_t y = 0; y <= 2; y += 2) {
    CRPoint* p = Put(2, y, &f, 0.5f, 10 + y * 2.0);
    left.Init(2, y, 0, 0, 2);
    ASSERT_TRUE(left.SetLayer(p, 1));
    Put(3, y, &f, 0.5f, 10 + y * 2.0);
    Put(4, y, &f, 0.5f, 10 + y * 2.0);
  }
  CQuadBuilder builder(2, 0, 4, 2, 2, 0, 2, &theBufferGI.mThreads[0].mScratch);
  for (CTPoint* t : Points(2, 0, 4, 2)) ASSERT_TRUE(builder.AddPoint(t));
  ASSERT_TRUE(builder.BuildQuad());
  ASSERT_NE(builder.Layers(), nullptr);
  EXPECT_EQ(builder.Layers()->next, nullptr);
  EXPECT_EQ(builder.Layers()->NumPt(), 6);
}

// A facet behind another with two points in some cells: which of them
// joins the facet's first layer, and so every layer, is the same whichever
// of the facets lies first in memory.
TEST_F(GILayerTest, LayersOfTwoFacetsDoNotFollowWhereTheFacetsLie) {
  Arm(3);  // quad size 8
  Facet facets[2] = {Plane(&group_), Plane(&group_)};
  // Each layer's points as cell and depth, in list order.
  auto layers = [&](bool swapped) {
    Facet* front = &facets[swapped ? 1 : 0];
    Facet* back = &facets[swapped ? 0 : 1];
    for (std::int32_t y = 0; y <= 8; ++y)
      for (std::int32_t x = 0; x <= 8; ++x) {
        theBufferGI.mLines[std::uint32_t(y)][x] = nullptr;
        if (x % 2 == 0 && y % 2 == 0) {
          Put(x, y, back, 0.5f, 20);
          Put(x, y, back, 0.5f, 20.3);
        }
        Put(x, y, front, 0.5f, 10);
      }
    CScratchGI& pool = theBufferGI.mThreads[0].mScratch;
    pool.Reset();
    CQuadBuilder builder(0, 0, 8, 8, 0, 0, 8, &pool);
    for (CTPoint* t : Points(0, 0, 8, 8)) EXPECT_TRUE(builder.AddPoint(t));
    EXPECT_TRUE(builder.BuildQuad());
    std::vector<std::vector<double>> out;
    for (CQuadLayer* l = builder.Layers(); l; l = l->next) {
      std::vector<double>& points = out.emplace_back();
      for (CTPoint* list : {l->calcPts, l->intrPts})
        for (CTPoint* p = list; p; p = p->next) points.insert(points.end(), {p->x, p->y, p->mRPoint->position[2]});
    }
    return out;
  };
  const std::vector<std::vector<double>> one = layers(false);
  ASSERT_GE(one.size(), 3u);
  EXPECT_EQ(layers(true), one);
}

class GIDelaunayTest : public GIQuadTest {
 protected:
  // Triangulates jittered points of the cells; the edges it gives.
  std::vector<CREdge> Join(const std::vector<std::pair<int, int>>& cells) {
    CThreadGI& t = theBufferGI.mThreads[0];
    t.mEdges.FreeAll();
    std::vector<CTPoint*> pts;
    for (auto [x, y] : cells) {
      CTPoint& p = tpoints_.emplace_back();
      p.Init(x, y, &records_.emplace_back());
      JitterGI(&p);
      pts.push_back(&p);
    }
    CDelaunay d(&t, 0, 0, 8);
    d.mPts = pts.data();
    d.mNumPts = std::int32_t(pts.size());
    EXPECT_TRUE(d.Exec());
    std::vector<CREdge> out;
    for (std::uint32_t i = 0; i < t.mEdges.Count(); ++i) out.push_back(t.mEdges[i]);
    t.mScratch.Reset();
    return out;
  }
  std::deque<CTPoint> tpoints_;
  std::deque<CRPoint> records_;
};

TEST_F(GIDelaunayTest, TwoPointsCollinearPointsAndACellSquare) {
  Arm(3);
  CTPoint origin{};
  origin.Init(0, 0, nullptr);
  JitterGI(&origin);
  EXPECT_NEAR(origin.x, 2.87e-7, 1e-9);
  EXPECT_NEAR(origin.y, 0.0828, 1e-4);

  std::vector<CREdge> two = Join({{0, 0}, {3, 1}});
  ASSERT_EQ(two.size(), 1u);
  EXPECT_TRUE(two[0].IsIsolated());

  std::vector<CREdge> line = Join({{0, 0}, {1, 0}, {2, 0}});
  ASSERT_EQ(line.size(), 1u);
  EXPECT_TRUE(line[0].IsIsolated());
  EXPECT_EQ(std::abs(line[0].sp0.x - line[0].sp1.x), 1);

  const std::vector<std::pair<int, int>> square = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  std::vector<CREdge> first = Join(square);
  ASSERT_EQ(first.size(), 5u);
  std::int32_t closed = 0;
  for (const CREdge& e : first) closed += !e.IsOpened();
  EXPECT_EQ(closed, 1);  // the diagonal has a triangle on both sides
  // The diagonal's two ends, whichever way round the edge runs (its ends
  // follow the records' addresses).
  const auto diagonal = [](const std::vector<CREdge>& edges) {
    for (const CREdge& e : edges)
      if (!e.IsOpened()) {
        const std::pair a{e.sp0.x, e.sp0.y}, b{e.sp1.x, e.sp1.y};
        return std::pair{std::min(a, b), std::max(a, b)};
      }
    return std::pair{std::pair{-1, -1}, std::pair{-1, -1}};
  };
  EXPECT_EQ(diagonal(first), diagonal(Join(square)));

  // A 3 x 3 block: 9 points, 8 triangles, 16 edges.
  std::vector<std::pair<int, int>> block;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) block.emplace_back(x * 4, y * 4);
  EXPECT_EQ(Join(block).size(), 16u);
}

// --- interpolation ---

TEST_F(GIQuadTest, InterpolationInsideAQuadFromItsCorners) {
  Arm(1);  // quad size 2: the quad (0, 0)-(2, 2)
  Facet f = Plane(&group_);
  struct Case {
    const char* name;
    float light[4];  // per corner c0 (0,0), c1 (2,0), c2 (2,2), c3 (0,2); < 0 no point
    float x, y;
    float want;
  } cases[] = {
      {"one corner, anywhere", {-1, -1, 0.6f, -1}, 0.3f, 0.4f, 0.6f},
      {"top edge, linear", {0.2f, 1.0f, -1, -1}, 1.5f, 1.5f, 0.2f + 0.8f * 0.75f},
      {"top edge in its first row at the floor column", {0.2f, 1.0f, -1, -1}, 1.5f, 0.5f, 0.2f + 0.8f * 0.5f},
      {"left edge at the floor row", {0.2f, -1, -1, 1.0f}, 0.5f, 1.5f, 0.2f + 0.8f * 0.5f},
      {"four corners, first row takes the top edge at its floor column", {0.2f, 1.0f, 0.5f, 0.5f}, 1.5f, 0.5f,
       0.2f + 0.8f * 0.5f},
      {"four corners, bilinear", {0.0f, 1.0f, 1.0f, 0.0f}, 1.5f, 1.5f, 0.75f},
      {"three corners, barycentric", {0.0f, 1.0f, 0.5f, -1}, 1.5f, 1.0f, 0.25f * 0 + 0.25f * 1.0f + 0.5f * 0.5f},
      {"three corners, outside the triangle: the diagonal", {0.0f, -1, 1.0f, 0.4f}, 1.75f, 1.25f, 0.75f},
      {"diagonal at its corner", {0.3f, -1, 0.9f, -1}, 2.0f, 2.0f, 0.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::int32_t y = 0; y <= 2; ++y)
      for (std::int32_t x = 0; x <= 2; ++x) theBufferGI.mLines[std::uint32_t(y)][x] = nullptr;
    const std::int32_t cx[4] = {0, 2, 2, 0}, cy[4] = {0, 0, 2, 2};
    for (int k = 0; k < 4; ++k)
      if (c.light[k] >= 0) Put(cx[k], cy[k], &f, c.light[k], 10, kPointComputed);
    alignas(CRPoint) unsigned char storage[256] = {};
    auto* s = reinterpret_cast<CRPoint*>(storage);
    s->facet = &f;
    s->position[0] = (c.x + 0.5) * 10 / 320;
    s->position[1] = (c.y + 0.5) * 10 / 320;
    s->position[2] = 10;
    s->normal[2] = -1;
    s->radius = 1000000;
    GICellTest test;
    test.Init(0, 0, 0, 0, 2);
    ASSERT_TRUE(InterpQuad(&theBufferGI, s, &test, c.x, c.y, 0, 0, 2, 2, true, false));
    EXPECT_NEAR(s->irradiance[0], c.want, 1e-5);
  }
  for (std::int32_t y = 0; y <= 2; ++y)
    for (std::int32_t x = 0; x <= 2; ++x) theBufferGI.mLines[std::uint32_t(y)][x] = nullptr;
  alignas(CRPoint) unsigned char storage[256] = {};
  auto* s = reinterpret_cast<CRPoint*>(storage);
  s->facet = &f;
  s->irradiance[0] = 7;
  GICellTest test;
  EXPECT_FALSE(InterpQuad(&theBufferGI, s, &test, 1, 1, 0, 0, 2, 2, true, false));
  EXPECT_EQ(s->irradiance[0], 7.0f);
}

// --- neighbour lookups of uncovered samples ---

class GILookupTest : public GIQuadTest {
 protected:
  // Points of one surface in one layer of a quad cell that spans the grid.
  CSPoint At(std::int32_t x, std::int32_t y) {
    CRPoint* p = Put(x, y, &facet_, 0.5f);
    p->layers = 0x01010101;
    COctagon& o = octagons_.emplace_back();
    p->octagon = &o;
    InitOctagon(p, &o, 100);
    CSPoint s;
    s.Init(x, y, p);
    return s;
  }
  Facet facet_ = Plane(&group_);
};

TEST_F(GILookupTest, EdgeLookupKeepsTheTwoNearestEdgesWhoseFootLiesOnThem) {
  Arm(1);
  const CSPoint sample = At(10, 10);
  CREdgeLookup look(&sample, theBufferGI.mNumCols - 1, theBufferGI.mNumLines - 1, 64);
  std::deque<CREdge> edges;
  auto edge = [&](std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    CREdge& e = edges.emplace_back();
    e.sp0 = At(x0, y0);
    e.sp1 = At(x1, y1);
    look.Found(nullptr, &e);
    return &e;
  };
  CREdge* near = edge(5, 13, 15, 13);   // distance 3
  CREdge* far = edge(5, 16, 15, 16);    // 6
  edge(5, 4, 15, 4);                    // 6 again: not below the second
  EXPECT_EQ(look.mMaxRE.edge, far);
  edge(11, 11, 20, 11);                 // foot beyond the end, however close
  EXPECT_EQ(look.mMinRE.edge, near);
  CREdge* between = edge(5, 6, 15, 6);  // 4: replaces only the second
  EXPECT_EQ(look.mMinRE.edge, near);
  EXPECT_EQ(look.mMaxRE.edge, between);
  EXPECT_DOUBLE_EQ(look.mMinRE.distance, 3);
  EXPECT_DOUBLE_EQ(look.mMinRE.t, 0.5);
  EXPECT_EQ(look.mNumTested, 5);
}

TEST_F(GILookupTest, PointLookupKeepsTheBest32ByWeightOverDistance) {
  Arm(1);
  const CSPoint sample = At(10, 40);
  CPointLookup look(&sample, theBufferGI.mNumCols - 1, theBufferGI.mNumLines - 1, 64);
  std::vector<CSPoint> candidates;
  for (std::int32_t d = 2; d <= 33; ++d) candidates.push_back(At(10 + d, 40));
  for (CSPoint& c : candidates) look.Found(nullptr, &c);
  EXPECT_EQ(look.mNumHits, 32u);
  EXPECT_FALSE(look.mSorted);
  CSPoint worse = At(10, 40 - 35);
  look.Found(nullptr, &worse);  // the 33rd sorts, and is farther than all
  ASSERT_TRUE(look.mSorted);
  EXPECT_NEAR(look.mHits[31].distance, 33, 1e-9);
  CSPoint best = At(11, 40);
  look.Found(nullptr, &best);
  EXPECT_NEAR(look.mHits[0].distance, 1, 1e-9);
  EXPECT_NEAR(look.mHits[31].distance, 32, 1e-9);  // the farthest fell out
  for (std::uint32_t i = 1; i < kPointHits; ++i) EXPECT_GE(look.mHits[i - 1].Ratio(), look.mHits[i].Ratio());
  // A candidate in the sample's own cell counts at distance 1e-8.
  CPointLookup own(&sample, theBufferGI.mNumCols - 1, theBufferGI.mNumLines - 1, 64);
  CSPoint same = At(10, 40);
  own.Found(nullptr, &same);
  ASSERT_EQ(own.mNumHits, 1u);
  EXPECT_EQ(own.mHits[0].distance, 1e-8);
}

}  // namespace
