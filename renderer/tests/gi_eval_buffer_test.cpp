// The evaluation of a slab's GI grid: which points its corner pass
// computes, the order of its later phases, cancels, its progress bar, and
// results that do not depend on the number of threads.  The quads, their
// triangulation and the mesh repair are doubles here that record their calls
// (the quads through the evaluation's phase table).
#include <gtest/gtest.h>
#include <omp.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "gi_screen_camera.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/EvalPhasesGI.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer_fixture.h"

namespace {

struct PhaseLog {
  std::vector<std::string> calls;
  std::vector<CellGI> quads;     // EvalQuad's corners
  std::vector<std::int32_t> borders;
  bool linesLent = false;        // the frame's lines were out while the quads ran
  bool failQuads = false;
  GILineBuffers* lines = nullptr;
  std::int32_t computedBeforeQuads = 0;
  // Layer words the quads give points (the evaluation clears them first).
  std::vector<std::pair<CAPoint*, std::uint32_t>> layers;
};
PhaseLog gLog;

bool RecordEvalQuad(CBufferGI*, std::int32_t x, std::int32_t y, std::int32_t border) {
#pragma omp critical
  {
    gLog.quads.push_back({x, y});
    gLog.borders.push_back(border);
    for (auto& [point, word] : gLog.layers) point->layers = word;
    if (gLog.lines) gLog.linesLent = gLog.lines->arrays[0][0] == nullptr;
  }
  return !gLog.failQuads;
}
bool RecordExecDelaunay(CBufferGI*, std::int32_t, std::int32_t) {
#pragma omp critical
  gLog.calls.push_back("delaunay");
  return true;
}
bool RecordFixREdges(CBufferGI*, const TVector<CellGI>& quads) {
  gLog.calls.push_back("edges " + std::to_string(quads.Count()));
  return true;
}

constexpr std::uint32_t kSeveral = 0x1000;

// Appends the point at the end of cell (x, y)'s list.
void AppendToCell(std::int32_t x, std::int32_t y, CRPoint* p) {
  CRPoint*& cell = theBufferGI.mLines[std::uint32_t(y)][x];
  if (!IsPointLink(cell)) {
    cell = p;
    return;
  }
  CAPoint* a = cell;
  while (IsPointLink(a->link)) a = a->link;
  a->link = p;
}

class GIEvalBufferTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    gLog = PhaseLog{};
    gQuadPhasesGI = QuadPhasesGI{RecordEvalQuad, RecordExecDelaunay, RecordFixREdges};
    UseScreenCameraGI();
    savedThreads_ = omp_get_max_threads();
  }
  void TearDown() override {
    gQuadPhasesGI = QuadPhasesGI{EvalQuad, ExecDelaunay, FixREdges};
    omp_set_num_threads(savedThreads_);
    theBufferGI.Destroy();
    SetHostCallbacks(nullptr, nullptr);
    RendererTest::TearDown();
  }
  // An empty grid of the given size, quad size q, slab from line first.
  void Grid(std::int32_t cols, std::int32_t lines, std::int32_t q, std::int32_t first = 0) {
    CBufferGI& b = theBufferGI;
    b.mNumCols = cols;
    b.mNumLines = lines;
    b.mQuadSize = q == 1 ? 2 : q;
    b.m1x1 = q == 1;
    b.mFirstLine = first;
    b.mCos80 = float(std::cos(80 * 3.14159265358979 / 180));
    ASSERT_TRUE(b.mLines.SetCapacity(std::uint32_t(lines)));
    for (std::int32_t y = 0; y < lines; ++y) {
      auto* cells = static_cast<CRPoint**>(AllocateMemoryBlock(sizeof(CRPoint*) * std::uint32_t(cols)));
      ASSERT_NE(cells, nullptr);
      for (std::int32_t x = 0; x < cols; ++x) cells[x] = reinterpret_cast<CRPoint*>(1);  // empty
      b.mLines.Append(cells);
    }
    ASSERT_TRUE(b.mThreads.SetCapacity(16));
    for (int t = 0; t < 16; ++t) b.mThreads.AppendNew();
  }
  // Adds a point to cell (x, y), behind the ones there; depth varies with
  // a fixed pattern so that neighbours narrow each other.
  CRPoint* Add(std::int32_t x, std::int32_t y, std::uint32_t flags = 0, float dx = 0.5f) {
    CRPoint& p = points_.emplace_back();
    p.flags = flags;
    const double pixel = 10.0 / 320;
    p.position[0] = (x + dx) * pixel;
    p.position[1] = (y + 0.5) * pixel;
    p.position[2] = 10 + 0.02 * ((x * 7 + y * 13) % 5);
    p.normal[2] = -1;
    p.link = reinterpret_cast<CAPoint*>(1);
    AppendToCell(x, y, &p);
    return &p;
  }
  bool Computed(const CRPoint* p) const { return p->flags & kPointComputed; }

  std::deque<CRPoint> points_;
  int savedThreads_ = 1;
};

// Lines the frame lends to the evaluation.
struct FrameLines {
  std::vector<unsigned char*> rows;
  GILineBuffers buffers{};
  explicit FrameLines(std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) rows.push_back(static_cast<unsigned char*>(AllocateMemoryBlock(64)));
    buffers.lineCount = n;
    buffers.firstSize = buffers.secondSize = 64;
    buffers.arrays[0] = rows.data();
  }
  ~FrameLines() {
    for (unsigned char* r : rows) ReleaseMemoryBlock(r);
  }
};

TEST_F(GIEvalBufferTest, OnlyTheLiveUncomputedPointsOfCornerCellsAreComputed) {
  struct Case {
    std::int32_t first;  // the slab's first line
    std::int32_t q;
  } cases[] = {{0, 2}, {2, 2}, {0, 4}, {4, 4}, {0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "first " << c.first << " q " << c.q);
    Grid(9, 9, c.q, c.first);
    std::vector<std::pair<CRPoint*, bool>> expect;  // point, computed afterwards
    for (std::int32_t y = 0; y < 9; ++y)
      for (std::int32_t x = 0; x < 9; ++x) {
        const bool corner = c.q == 1 || (x % c.q == 0 && y % c.q == 0);
        const bool row = y >= c.first + (c.first != 0);
        expect.push_back({Add(x, y), corner && row});
      }
    const std::int32_t q = std::max(c.q, 2);
    // Cell (0, 8): the head says the cell holds several points, so its
    // live follower is computed too, but not the removed entry after it.
    theBufferGI.mLines[8][0]->flags |= kSeveral;
    CRPoint* follower = Add(0, 8, 0, 0.9f);
    CRPoint* removed = Add(0, 8, kPointRemoved, 0.1f);
    // Cell (q, 8): a head without the flag is computed alone.
    CRPoint* alone = Add(q, 8, 0, 0.9f);
    // Cell (2q, 8): a head computed earlier is left as it is.
    theBufferGI.mLines[8][2 * q]->flags |= kPointComputed;
    FrameLines lines(1);
    ASSERT_TRUE(theBufferGI.EvalBuffer(&lines.buffers)) << ErrorId();
    for (auto& [p, want] : expect) EXPECT_EQ(Computed(p), want) << p->position[0] << ", " << p->position[1];
    EXPECT_TRUE(Computed(follower));
    EXPECT_FALSE(Computed(removed));
    EXPECT_FALSE(Computed(alone));
    EXPECT_EQ(theBufferGI.mLines[8][2 * q]->octagon, nullptr);
    EXPECT_NE(theBufferGI.mLines[8][0]->octagon, nullptr);
    theBufferGI.Destroy();
    points_.clear();
  }
}

TEST_F(GIEvalBufferTest, AnEmptyGridRunsEveryPhaseAndGivesTheLinesBack) {
  Grid(9, 9, 2);
  FrameLines lines(3);
  gLog.lines = &lines.buffers;
  ASSERT_TRUE(theBufferGI.EvalBuffer(&lines.buffers)) << ErrorId();
  EXPECT_TRUE(gLog.linesLent);
  for (unsigned char* r : lines.rows) EXPECT_NE(r, nullptr);
  // Four passes over interleaved quads cover every quad once; the later two
  // take the border points.
  ASSERT_EQ(gLog.quads.size(), 16u);
  std::vector<int> seen(16, 0);
  for (std::size_t i = 0; i < gLog.quads.size(); ++i) {
    const CellGI& c = gLog.quads[i];
    ASSERT_EQ(c.x % 2, 0);
    ASSERT_EQ(c.y % 2, 0);
    ++seen[std::size_t(c.y / 2 * 4 + c.x / 2)];
    const bool laterPass = (c.x % 4 == 2) != (c.y % 4 == 2);
    EXPECT_EQ(gLog.borders[i], laterPass ? 1 : 0) << c.x << ", " << c.y;
  }
  for (int n : seen) EXPECT_EQ(n, 1);
  std::vector<std::string> want(16, "delaunay");
  want.push_back("edges 16");
  EXPECT_EQ(gLog.calls, want);

  // The smallest sample area averages instead of building quads.
  theBufferGI.Destroy();
  gLog = PhaseLog{};
  Grid(4, 4, 1);
  ASSERT_TRUE(theBufferGI.EvalBuffer(&lines.buffers));
  EXPECT_TRUE(gLog.calls.empty());
  EXPECT_TRUE(gLog.quads.empty());
}

void CancelNow() { HostRecordSet32(kHRAbortRequest, 1); }

TEST_F(GIEvalBufferTest, ACancelDuringTheCornersStopsBeforeTheQuads) {
  omp_set_num_threads(1);
  Grid(40, 40, 2);
  std::vector<CRPoint*> corners;
  for (std::int32_t y = 0; y < 40; y += 2)
    for (std::int32_t x = 0; x < 40; x += 2) corners.push_back(Add(x, y));
  SetHostCallbacks(CancelNow, nullptr);
  FrameLines lines(1);
  EXPECT_FALSE(theBufferGI.EvalBuffer(&lines.buffers));
  EXPECT_TRUE(UEAborted());
  EXPECT_TRUE(gLog.quads.empty());
  EXPECT_TRUE(gLog.calls.empty());
  // The master thread's first cell reported progress; the callback's answer
  // stopped the rest.
  std::int32_t computed = 0;
  for (CRPoint* p : corners) computed += Computed(p);
  EXPECT_EQ(computed, 1);
}

TEST_F(GIEvalBufferTest, AFailedQuadStopsTheSlab) {
  // Four threads: each takes at most one quad of the first pass before it
  // sees the failure (more threads than its nine quads would take them all).
  omp_set_num_threads(4);
  Grid(9, 9, 2);
  gLog.failQuads = true;
  FrameLines lines(1);
  EXPECT_FALSE(theBufferGI.EvalBuffer(&lines.buffers));
  EXPECT_TRUE(gLog.calls.empty());
  // Quads of the first pass that other threads took before the failure
  // showed may still run; none of a later pass does.
  ASSERT_GE(gLog.quads.size(), 1u);
  EXPECT_LE(gLog.quads.size(), 4u);
  for (const CellGI& c : gLog.quads) EXPECT_TRUE(c.x % 4 == 0 && c.y % 4 == 0) << c.x << ", " << c.y;
}

// The corner points of a stepped surface narrow each other; with points
// near the cells' edges every corner has neighbours on other threads.
TEST_F(GIEvalBufferTest, OneThreadAndSixteenGiveTheSameBytes) {
  std::vector<std::vector<float>> results;
  for (int threads : {1, 16}) {
    omp_set_num_threads(threads);
    Grid(33, 33, 2);
    std::vector<CRPoint*> all;
    for (std::int32_t y = 0; y < 33; ++y)
      for (std::int32_t x = 0; x < 33; ++x) {
        all.push_back(Add(x, y, 0, (x * 5 + y * 3) % 2 ? 0.95f : 0.05f));
        if ((x + y) % 3 == 0) {
          theBufferGI.mLines[std::uint32_t(y)][x]->flags |= kSeveral;
          all.push_back(Add(x, y, 0, 0.5f));
        }
      }
    FrameLines lines(1);
    ASSERT_TRUE(theBufferGI.EvalBuffer(&lines.buffers)) << ErrorId();
    std::vector<float> r;
    std::int32_t narrowed = 0;
    for (const CRPoint* p : all) {
      r.push_back(p->radius);
      if (!p->octagon) continue;
      r.insert(r.end(), p->octagon->radii, p->octagon->radii + 8);
      narrowed += p->radius < 0.85f * 2 * 10.0f / 320 * 0.999f;
    }
    EXPECT_GT(narrowed, 20);  // the neighbours did narrow
    results.push_back(r);
    theBufferGI.Destroy();
    points_.clear();
  }
  ASSERT_EQ(results[0].size(), results[1].size());
  EXPECT_EQ(std::memcmp(results[0].data(), results[1].data(), results[0].size() * sizeof(float)), 0);
}

TEST(GICalcPhaseTest, PhasesShareTheBarAndReportFromTheMasterThread) {
  CCalcPhase c;
  c.Init(1000);
  c.Begin(30, 500);
  EXPECT_EQ(c.firstTick, 0);
  EXPECT_EQ(c.lastTick, 300);
  EXPECT_EQ(c.Tick(250), 150);
  c.Add(25);
  EXPECT_EQ(c.done, 25);
  c.Begin(10, 4);
  EXPECT_EQ(c.done, 0);
  EXPECT_EQ(c.firstTick, 300);
  EXPECT_EQ(c.lastTick, 400);
  EXPECT_EQ(c.Tick(2), 350);
  c.Begin(0, 0);
  EXPECT_EQ(c.firstTick, 400);
  c.Update(0);  // a phase without items reports nothing (no division)
}

class GIProgressTest : public RendererTest {
 protected:
  void TearDown() override {
    SetHostCallbacks(nullptr, nullptr);
    StatusEnable(0);
    RendererTest::TearDown();
  }
};

TEST_F(GIProgressTest, OnlyTheMasterReportsAndTheHostsAnswerCanCancel) {
  StatusEnable(1);
  CCalcPhase c;
  c.Init(1000);
  c.Begin(30, 100);
  HostRecordSet32(kHRStatusTick, 1);
#pragma omp parallel num_threads(2)
  if (omp_get_thread_num() == 1) c.Add(50);
  EXPECT_EQ(c.done, 50);
  EXPECT_EQ(HostRecordGet32(kHRStatusTick), 1);  // not reported
  c.Add(10);
  EXPECT_EQ(HostRecordGet32(kHRStatusTick), 0);
  EXPECT_EQ(HostRecordGet32(kSRCurrentNumber), 180);  // 60 of 100 items of 300 ticks
  EXPECT_FALSE(UEAborted());
  SetHostCallbacks(CancelNow, nullptr);
  c.Add(1);
  EXPECT_TRUE(UEAborted());
}

// Packing: points are held in the line store's blocks as the gather pass
// leaves them.
class GIPackingTest : public GIEvalBufferTest {
 protected:
  void SetUp() override {
    GIEvalBufferTest::SetUp();
    gCosTolerance = std::cos(30 * 3.14159265358979 / 180) + 1;
    for (Facet* f : {&floor_, &other_}) {
      f->plane[2] = -1;
      f->plane[3] = 10;
    }
    floor_.group = &floorGroup_;
    other_.group = &otherGroup_;
    Grid(5, 5, 2);
    for (int y = 0; y < 5; ++y) ASSERT_NE(theBufferGI.mLineStore.mLines.AppendNew(), nullptr);
  }
  // Points take layer 1 in all four slots unless told otherwise.
  CRPoint* Stored(std::int32_t x, std::int32_t y, std::uint32_t flags, Facet* facet, std::uint32_t layers = 0x01010101) {
    auto* p = static_cast<CRPoint*>(theBufferGI.mLineStore.Alloc(sizeof(CRPoint), y));
    EXPECT_NE(p, nullptr);
    *p = CRPoint{};
    p->flags = flags;
    p->facet = facet;
    p->layers = layers;
    gLog.layers.emplace_back(p, layers);
    const double pixel = 10.0 / 320;
    p->position[0] = (x + 0.5) * pixel;
    p->position[1] = (y + 0.5) * pixel;
    p->position[2] = 10;
    p->normal[2] = -1;
    p->radius = 0.01f;
    p->link = nullptr;
    AppendToCell(x, y, p);
    return p;
  }
  std::vector<CRPoint*> Cell(std::int32_t x, std::int32_t y) {
    std::vector<CRPoint*> out;
    for (CAPoint* a = theBufferGI.mLines[std::uint32_t(y)][x]; IsPointLink(a); a = a->link)
      out.push_back(static_cast<CRPoint*>(a));
    return out;
  }
  static bool Green(const CRPoint* p) {
    return p->irradiance[0] == 0 && p->irradiance[1] == 1 && p->irradiance[2] == 0 && (p->flags & 0x100000);
  }
  GroupRec floorGroup_{}, otherGroup_{};
  Facet floor_{}, other_{};
};

TEST_F(GIPackingTest, KeptPointsAreThoseWithLightOrWithoutAStandIn) {
  // (1, 1): a computed point of the same surface stands for its neighbour.
  Stored(1, 1, kPointComputed, &floor_)->irradiance[0] = 0.3f;
  Stored(1, 1, 0, &floor_);
  // (3, 1): the only stand-in lies in another layer of the cell.
  Stored(3, 1, kPointComputed, &floor_, 0x01010101);
  Stored(3, 1, 0, &floor_, 0x02020202);
  // (1, 3): the stand-in is the quad corner above, (0, 2).
  Stored(0, 2, kPointComputed, &floor_);
  Stored(1, 3, 0, &floor_);
  // (3, 3): nothing of its surface anywhere near.
  Stored(3, 3, 0, &other_);
  // (1, 4): the grid's last line is left as the gather pass made it.
  CRPoint* last = Stored(1, 4, 0, &other_);
  Stored(2, 0, kPointRemoved, &floor_);  // a coverage record only

  const std::uint64_t before = theBufferGI.mLineStore.GetMemUsage();
  FrameLines lines(1);
  ASSERT_TRUE(theBufferGI.EvalBuffer(&lines.buffers)) << ErrorId();
  EXPECT_LE(theBufferGI.mLineStore.GetMemUsage(), before);

  auto cell = Cell(1, 1);
  ASSERT_EQ(cell.size(), 1u);
  EXPECT_EQ(cell[0]->irradiance[0], 0.3f);
  EXPECT_TRUE(cell[0]->flags & 0x20000);
  cell = Cell(3, 1);
  ASSERT_EQ(cell.size(), 2u);
  EXPECT_FALSE(Green(cell[0]));
  EXPECT_TRUE(Green(cell[1]));
  EXPECT_TRUE(Cell(1, 3).empty());
  EXPECT_EQ(Cell(0, 2).size(), 1u);
  cell = Cell(3, 3);
  ASSERT_EQ(cell.size(), 1u);
  EXPECT_TRUE(Green(cell[0]));
  EXPECT_TRUE(cell[0]->flags & 0x20000);
  EXPECT_TRUE(Cell(2, 0).empty());
  cell = Cell(1, 4);
  ASSERT_EQ(cell.size(), 1u);
  EXPECT_EQ(cell[0], last);
  EXPECT_FALSE(last->flags & 0x20000);
}

TEST_F(GIPackingTest, ACopyThatFindsNoMemoryEmptiesTheRestOfItsLine) {
  for (std::int32_t x = 0; x < 5; ++x) Stored(x, 1, kPointComputed, &floor_);
  // Everything the budget has left is taken.
  std::vector<void*> hog;
  while (void* b = AllocateMemoryBlock(1 << 20)) hog.push_back(b);
  while (void* b = AllocateMemoryBlock(4096)) hog.push_back(b);
  UESetQuiet(true);
  EXPECT_FALSE(theBufferGI.CopyKeptPoints());
  UESetQuiet(false);
  EXPECT_TRUE(UEAborted());
  for (std::int32_t x = 0; x < 5; ++x) EXPECT_TRUE(Cell(x, 1).empty()) << x;
  for (void* b : hog) ReleaseMemoryBlock(b);
}

}  // namespace
