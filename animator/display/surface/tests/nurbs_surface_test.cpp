/*
 * Tests the patch and surface records: the arrays Setup makes, what IsValid refuses, how AddPatch
 * joins control lists, and how Regenerate and the deep copy treat ownership. Regenerate is driven
 * by a small tessellator that emits one quad with chosen patch numbers and counts its own
 * deletions. Flat patches with known centres show which patch each sample was evaluated on.
 */
#include "animator/display/surface/nurbs_surface.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

// Point i has x = base + i, which tells the lists of two patches apart; the weight of 0.5 would
// show if it were replaced by a default of 1.
std::unique_ptr<VertexList> Points(std::int32_t n, double base) {
  auto list = std::make_unique<CVertexListVec<Fxyzw>>(n);
  for (std::int32_t i = 0; i < n; ++i) {
    const double v[4] = {base + i, 0, 0, 0.5};
    list->Set(i, v);
  }
  return list;
}

// Setup leaves every knot at 1.0. Equal knots are in order, so the patch passes IsValid although
// it has no span of any width.
std::unique_ptr<NURBSPatch> Patch(std::int32_t degree, std::int32_t count) {
  auto patch = std::make_unique<NURBSPatch>();
  patch->Setup(2, degree, count, 2, degree, count);
  return patch;
}

TEST(NURBSPatchRecord, SetupAllocatesKnotsAndGrid) {
  auto patch = Patch(2, 9);
  // 9 points + degree 2 + 1.
  EXPECT_EQ(patch->knotCountU, 12);
  EXPECT_EQ(patch->knotCountV, 12);
  EXPECT_EQ(patch->knotsU, std::vector<double>(12, 1.0));
  EXPECT_EQ(patch->knotsV, std::vector<double>(12, 1.0));
  ASSERT_EQ(patch->grid.size(), 81u);
  EXPECT_EQ(patch->grid.front(), 0);
  EXPECT_EQ(patch->grid.back(), 80);
  // Column 3 + row 2 * 9 columns.
  EXPECT_EQ(patch->ControlIndex(2, 3), 21);
  EXPECT_TRUE(patch->IsValid(81));

  NURBSPatch empty;
  // No rows means no grid, although 0 + 2 + 1 = 3 knots are still made along u; the lookup falls
  // back to 0.
  empty.Setup(2, 2, 0, 2, 2, 9);
  EXPECT_TRUE(empty.grid.empty());
  EXPECT_EQ(empty.ControlIndex(0, 0), 0);
  EXPECT_FALSE(empty.IsValid(81));
  empty.Reset();
  EXPECT_EQ(empty.tag1, 2);
  EXPECT_EQ(empty.degreeU, 0);
}

TEST(NURBSPatchRecord, ValidityChecksKnotCountsAndGridEntries) {
  struct Case {
    const char* name;
    void (*damage)(NURBSPatch*);
  };
  // Each entry breaks one rule of a patch that is otherwise valid, so a refusal can come from that
  // rule alone. The lambdas capture nothing, which lets them convert to plain function pointers.
  const Case cases[] = {
      {"knot count u one short", [](NURBSPatch* p) { p->knotCountU = 11; }},
      {"knots v cut", [](NURBSPatch* p) { p->knotsV.pop_back(); }},
      {"grid entry past the points", [](NURBSPatch* p) { p->grid[40] = 81; }},
      {"negative grid entry", [](NURBSPatch* p) { p->grid[0] = -1; }},
      {"grid shorter than the counts", [](NURBSPatch* p) { p->grid.pop_back(); }},
      {"degree 0", [](NURBSPatch* p) { p->degreeV = 0; }},
      {"a knot that is not a number", [](NURBSPatch* p) { p->knotsU[5] = std::nan(""); }},
      {"an infinite knot", [](NURBSPatch* p) { p->knotsV.back() = HUGE_VAL; }},
      {"knots that fall", [](NURBSPatch* p) { p->knotsU[3] = 0.5; }},
  };
  for (const Case& c : cases) {
    // A fresh patch for each case keeps one damage from hiding the next.
    auto patch = Patch(2, 9);
    c.damage(patch.get());
    EXPECT_FALSE(patch->IsValid(81)) << c.name;
  }
}

// Degrees and counts near the int32 limit make no knot count that wrapped.
TEST(NURBSPatchRecord, OversizedDegreesGiveAnInvalidPatch) {
  NURBSPatch patch;
  // 2 + 2147483647 + 1 is past int32, so the knot count becomes 0 and no knots are allocated.
  patch.Setup(2, INT32_MAX, 2, 2, 1, 2);
  EXPECT_TRUE(patch.knotsU.empty());
  EXPECT_FALSE(patch.IsValid(4));
  // Along v the sum is twice INT32_MAX, and so is the number of grid points; the first leaves no
  // knots and the second no grid.
  patch.Setup(2, 1, 2, 2, INT32_MAX - 1, INT32_MAX);
  EXPECT_TRUE(patch.knotsV.empty());
  EXPECT_TRUE(patch.grid.empty()) << "no grid of 2^32 entries for a patch that cannot be valid";
  EXPECT_FALSE(patch.IsValid(4));
}

TEST(NURBSurfaceRecord, SecondPatchSharesTheControlList) {
  NURBSurfaceData surface;
  surface.AddPatch(Patch(2, 9), Points(81, 0));
  surface.AddPatch(Patch(2, 9), Points(81, 1000));
  ASSERT_EQ(surface.controlPoints->Count(), 162);
  // The second grid ran from 0 to 80 and was shifted by the 81 points already held.
  EXPECT_EQ(surface.patches[1]->grid.front(), 81);
  EXPECT_EQ(surface.patches[1]->grid.back(), 161);
  double v[4];
  // Entry 81 is the first appended point.
  surface.controlPoints->Get(81, v);
  EXPECT_EQ(v[0], 1000);
  EXPECT_EQ(v[3], 0.5);  // w kept
  EXPECT_TRUE(surface.patches[1]->IsValid(surface.controlPoints->Count()));
}

// Makes one quad over four vertices with one sample per vertex, each on the
// patch the test names.
class QuadTessellator : public NURBTesselator {
 public:
  // The counter belongs to the test and must outlive the tessellator, whose destructor writes to
  // it.
  explicit QuadTessellator(std::vector<std::int32_t> patches, int* deleted) : patches_(std::move(patches)), deleted_(deleted) {}
  ~QuadTessellator() override { ++*deleted_; }
  bool Tesselate(NURBSurfaceData*, std::unique_ptr<VertexList>* vertices, std::unique_ptr<VertexList>* normals,
                 std::unique_ptr<VertexList>*, std::unique_ptr<PolygonSet>* polygons,
                 std::vector<ParameterRecord>* parameters) override {
    *vertices = std::make_unique<CVertexListVec<Cxyz>>(4);
    *normals = std::make_unique<CVertexListVec<Cxyz>>(4);
    // No point of the flat patches has a coordinate of -7, so a vertex still at the mark was not
    // evaluated.
    const double mark[4] = {-7, -7, -7, 1};
    for (std::int32_t i = 0; i < 4; ++i) (*vertices)->Set(i, mark);
    *polygons = std::make_unique<PolygonSet>();
    PolygonSetAddPolygon(polygons->get(), 0, 1, 2, 3);
    // The patch numbers are passed on unchecked, so a test can name patches that do not exist.
    for (std::int32_t patch : patches_) parameters->push_back({patch, 0.5f, 0.5f});
    return true;
  }

 private:
  std::vector<std::int32_t> patches_;
  int* deleted_;
};

// A bilinear patch over [0, 1] whose points (i, j) sit at (base + i, j, 0).
std::unique_ptr<NURBSPatch> FlatPatch() {
  auto patch = std::make_unique<NURBSPatch>();
  patch->Setup(2, 1, 2, 2, 1, 2);
  // Setup's equal knots would leave no span to evaluate. These four fit 2 points + degree 1 + 1
  // and run the domain from 0 to 1.
  patch->knotsU = patch->knotsV = {0, 0, 1, 1};
  return patch;
}

std::unique_ptr<VertexList> FlatPoints(double base) {
  auto list = std::make_unique<CVertexListVec<Fxyzw>>(4);
  for (std::int32_t i = 0; i < 4; ++i) {
    // Integer division gives the row and the remainder the column: i = 3 lands at (base + 1, 1).
    const double v[4] = {base + i / 2, double(i % 2), 0, 1};
    list->Set(i, v);
  }
  return list;
}

TEST(NURBSurfaceRegenerate, RunsThePendingTessellatorOnce) {
  int deleted = 0;
  NURBSurfaceData surface;
  surface.AddPatch(FlatPatch(), FlatPoints(0));
  surface.pendingTessellator = std::make_unique<QuadTessellator>(std::vector<std::int32_t>{0, 0, 0, 0}, &deleted);

  // Copied while a tessellator is pending: the copy gets none, so its Regenerate answers false and
  // makes no vertices.
  NURBSurfaceData copy;
  copy.Copy(surface);
  EXPECT_EQ(copy.pendingTessellator, nullptr);
  EXPECT_FALSE(copy.Regenerate());
  EXPECT_EQ(copy.vertices, nullptr);

  ASSERT_TRUE(surface.Regenerate());
  // Regenerate has already deleted the tessellator by the time it returns.
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(surface.pendingTessellator, nullptr);
  ASSERT_TRUE(surface.edgeTable);
  std::int32_t edges = 0;
  // Entries with a negative first vertex are not counted as edges; one quad has four.
  for (const EdgeRecord& e : *surface.edgeTable) edges += e.firstVertex >= 0;
  EXPECT_EQ(edges, 4);
  EXPECT_EQ(surface.parameterCount, 4);
  double v[4];
  // Each sample lies at u = v = 0.5, so all four vertices move from the mark to the centre of the
  // patch.
  surface.vertices->Get(3, v);
  EXPECT_EQ(v[0], 0.5);
  EXPECT_EQ(v[1], 0.5);
  EXPECT_FALSE(surface.Regenerate());

  // The deep copy owns lists of its own.
  NURBSurfaceData second;
  second.Copy(surface);
  EXPECT_NE(second.vertices.get(), surface.vertices.get());
  EXPECT_NE(second.patches[0].get(), surface.patches[0].get());
  EXPECT_EQ(second.parameterCount, 4);
  ASSERT_TRUE(second.edgeTable);
  second.Free();
  EXPECT_TRUE(second.patches.empty());
  EXPECT_EQ(second.vertices, nullptr);
  EXPECT_EQ(second.parameterCount, 0);
}

TEST(NURBSurfaceRegenerate, SamplesCountValidPatchesAndSkipTheRest) {
  int deleted = 0;
  NURBSurfaceData surface;
  surface.AddPatch(FlatPatch(), FlatPoints(0));
  surface.AddPatch(FlatPatch(), FlatPoints(100));
  surface.AddPatch(FlatPatch(), FlatPoints(200));
  // Two points of degree 1 need 4 knots, so 5 makes the middle patch invalid.
  surface.patches[1]->knotCountU = 5;  // bad knot count: not a patch to evaluate
  surface.pendingTessellator = std::make_unique<QuadTessellator>(std::vector<std::int32_t>{0, 1, 2, kNoPatch}, &deleted);
  ASSERT_TRUE(surface.Regenerate());
  // Patches 0 and 2 remain valid and are numbered 0 and 1. Sample 1 therefore lands at the centre
  // of the patch based at 200, while the last two samples leave their vertices at the mark.
  const double want[4] = {0.5, 200.5, -7, -7};  // sample 1 is the second valid patch; 2 and -1 are none
  for (std::int32_t i = 0; i < 4; ++i) {
    double v[4];
    surface.vertices->Get(i, v);
    EXPECT_EQ(v[0], want[i]) << i;
  }
  // The surface's own records keep their patches.
  EXPECT_EQ(surface.parameters[1].patch, 1);
}

}  // namespace
