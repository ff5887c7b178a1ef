/*
 * Checks boxes built from points, and tables of polygon edges, against counts and coordinates that
 * can be worked out by hand. A box is set, grown or transformed, and then its corners, kind and
 * flags are compared. Edge tables are filled either edge by edge, with one overflow byte carried
 * through the calls, or in a single step from a polygon set. Records whose first vertex is -1 are
 * empty, so the loops over a table leave them out of their counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "animator/display/drawing/edge_table.h"
#include "animator/display/drawing/region.h"
#include "base/dl_exception.h"
#include "base/math/matrix.h"

namespace {

// The far corner sits in the slot of the kind, corner 0 below it on every
// axis, and the kind counts the axes where they differ.
::testing::AssertionResult Consistent(const RegionBox& r) {
  if (r.kind < 0) return ::testing::AssertionSuccess();
  double o[3], f[3];
  RegionGetOrigin(r, o);
  RegionGetFarCorner(r, f);
  int differing = 0;
  for (int k = 0; k < 3; ++k) {
    if (f[k] < o[k]) return ::testing::AssertionFailure() << "far below origin on axis " << k;
    differing += f[k] != o[k];
  }
  if (differing != r.kind) return ::testing::AssertionFailure() << "kind " << r.kind << ", axes " << differing;
  if (r.kind == 3) {
    // Slot 3 holds the far corner of a full box, so the slot numbers cannot all be read as axis
    // bits. Slot 5 is sampled from the rest.
    const float* c = r.corners[5];
    if (c[0] != f[0] || c[1] != o[1] || c[2] != f[2]) return ::testing::AssertionFailure() << "corner 5";
  }
  return ::testing::AssertionSuccess();
}

TEST(RegionTest, SetBoxKindsCornersAndFlags) {
  RegionBox r;
  RegionSetBox(&r, 1, 2, 3, 1, 2, 3);
  EXPECT_EQ(r.kind, 0);
  EXPECT_EQ(r.flags, 0u);
  RegionSetBox(&r, 1, 2, 3, 1, 5, 3);
  EXPECT_EQ(r.kind, 1);
  EXPECT_EQ(r.corners[1][1], 5.0f);
  // A line along y is flat on x and z, giving 1 + 4; the rectangle below is flat on y alone,
  // giving 2. A point is flat on all three axes yet has no flags set.
  EXPECT_EQ(r.flags, 5u);
  // The x range is given backwards, 1 to 0, and must come out sorted. Corner 2 is the far one;
  // corners 1 and 3 are the mixed ones, (1, 2) and (0, 3) in x and z.
  RegionSetBox(&r, 1, 5, 2, 0, 5, 3);
  EXPECT_EQ(r.kind, 2);
  EXPECT_EQ(r.corners[0][0], 0.0f);
  EXPECT_EQ(r.corners[2][0], 1.0f);
  EXPECT_EQ(r.corners[2][2], 3.0f);
  EXPECT_EQ(r.corners[1][0], 1.0f);
  EXPECT_EQ(r.corners[1][2], 2.0f);
  EXPECT_EQ(r.corners[3][0], 0.0f);
  EXPECT_EQ(r.corners[3][2], 3.0f);
  EXPECT_EQ(r.flags, 2u);
  // Equal as floats counts as flat.
  RegionSetBox(&r, 0, 0, 0, 1, 1, 1e-300);
  EXPECT_EQ(r.kind, 2);
}

TEST(RegionTest, AddingPointsKeepsTheInvariants) {
  RegionBox r;
  RegionInit(&r, 1);
  // Each point after the first opens one more axis, so the kind goes 0, 1, 2, 3. The last one also
  // pushes x from 1 to 5.
  const float points[][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 1}};
  for (const auto& p : points) {
    RegionAddPoint(&r, p[0], p[1], p[2]);
    EXPECT_TRUE(Consistent(r));
  }
  EXPECT_EQ(r.kind, 3);
  double f[3];
  RegionGetFarCorner(r, f);
  EXPECT_EQ(f[0], 5.0);
  EXPECT_EQ(f[1], 1.0);
  EXPECT_EQ(f[2], 1.0);
  // A point inside changes nothing.
  RegionBox before = r;
  // Slot 3 is the far corner here, so 99 only widens the box and the point below is inside either
  // way. The mark is undone before the region is used again.
  r.corners[3][0] = 99;  // not refilled when nothing moves
  RegionAddPoint(&r, 1, 0.5f, 0.5f);
  EXPECT_EQ(r.corners[3][0], 99.0f);
  r.corners[3][0] = before.corners[3][0];
  EXPECT_EQ(r.value, 1);

  RegionBox sum;
  RegionInit(&sum, 0);
  RegionBox empty;
  RegionAddRegion(empty, &sum);
  EXPECT_EQ(sum.kind, -1);
  RegionAddRegion(r, &sum);
  EXPECT_TRUE(RegionEquals(sum, r));
}

TEST(RegionTest, QueriesAndTransforms) {
  RegionBox unit;
  RegionSetUnitBox(&unit, 1);
  EXPECT_NEAR(RegionGetRadius(unit), std::sqrt(3.0) / 2, 1e-12);
  RegionBox point;
  RegionSetBox(&point, 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(RegionGetRadius(point), 0.0);
  EXPECT_NEAR(RegionMaxDistance(unit, 0, 0, 0), std::sqrt(0.75), 1e-6);

  Atlas::Matrix4 turn;
  Atlas::MatrixRotateZ(turn, M_PI / 4);
  RegionBox turned;
  // The copy keeps each corner in its slot, so the box may lie askew: (-0.5, -0.5) turned by 45
  // degrees lands at (0, -0.7071), still in slot 0. Transforming in place gives an upright box
  // round the turned corners instead, and changes its source, so it comes second.
  RegionTransformCopy(unit, &turned, turn);
  EXPECT_EQ(turned.kind, 3);
  EXPECT_NEAR(turned.corners[0][1], -0.7071, 1e-4);
  EXPECT_NEAR(turned.corners[0][0], 0.0, 1e-6);
  RegionTransform(&unit, turn);
  EXPECT_TRUE(Consistent(unit));
  double box[6];
  RegionGetBoxDoubles(unit, box);
  EXPECT_NEAR(box[0], -0.7071, 1e-4);
  EXPECT_NEAR(box[4], 0.7071, 1e-4);
  EXPECT_NEAR(box[2], -0.5, 1e-6);
}

TEST(RegionTest, SnapToGridCube) {
  RegionBox r;
  RegionSetBox(&r, 0.2, 0.2, 0.2, 0.7, 0.9, 0.4);
  RegionSnapToGridCube(&r);
  double box[6];
  RegionGetBoxDoubles(r, box);
  const double cube[6] = {0, 0, 0, 1, 1, 1};
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(box[k], cube[k]) << k;

  // A box flat on z keeps its height of 0.3 rather than being moved to a grid plane.
  RegionSetBox(&r, 0.2, 0.2, 0.3, 0.7, 0.9, 0.3);
  RegionSnapToGridCube(&r);
  RegionGetBoxDoubles(r, box);
  EXPECT_FLOAT_EQ(box[2], 0.3f);
  EXPECT_FLOAT_EQ(box[5], 0.3f);

  // A value within 0.01 of a whole number counts as that number: 3.004 rounds up to 3, not 4,
  // while 3.2 goes on to 4.
  struct Case {
    double a, want;
    bool ceil;
  } cases[] = {{-2.0000001, -2, false}, {3.004, 3, true}, {3.2, 4, true}, {-2.5, -3, false}, {-2.5, -2, true}};
  for (const Case& c : cases)
    EXPECT_EQ(c.ceil ? CeilWithTolerance(c.a, 0.01) : FloorWithTolerance(c.a, 0.01), c.want) << c.a;
}

TEST(EdgeTableTest, QuadAndTriangleShareOneEdgeWithoutCompaction) {
  EdgeTable table(5);
  std::uint8_t overflow = 0;
  const std::int32_t quad[4] = {0, 1, 2, 3}, tri[3] = {0, 3, 4};
  // The last edge wraps round to the first corner, so the quad enters 3-0 and the triangle 0-3.
  // Both must land in one record, smaller vertex first, which leaves six records for seven edges.
  for (int j = 0; j < 4; ++j) EdgeTableAddEdge(&table, quad[j], quad[(j + 1) % 4], 0, -1, &overflow);
  for (int j = 0; j < 3; ++j) EdgeTableAddEdge(&table, tri[j], tri[(j + 1) % 3], 1, -1, &overflow);
  EXPECT_EQ(overflow, 0);
  int shared = 0, borders = 0;
  for (const EdgeRecord& e : table) {
    if (e.firstVertex < 0) continue;
    const int kind = EdgeClassify(e);
    shared += kind == 4, borders += kind == 3;
    if (kind == 4) {
      EXPECT_EQ(e.firstVertex, 0);
      EXPECT_EQ(e.secondVertex, 3);
      EXPECT_EQ(e.firstFace, 0);
      EXPECT_EQ(e.secondFace, 1);
    }
  }
  EXPECT_EQ(shared, 1);
  EXPECT_EQ(borders, 5);
  EXPECT_EQ(table[4].firstVertex, -1);  // vertex 4 heads no edge
  EXPECT_THROW(EdgeTableAddEdge(&table, 9, 12, 0, -1, &overflow), std::out_of_range);
}

TEST(EdgeTableTest, OverflowedVertexStillListsEachEdgeOnce) {
  PolygonSet fan;
  for (int i = 1; i <= 131; ++i) PolygonSetAddPolygon(&fan, 0, i, -1, -1);
  // Two-vertex polygons always get records of their own; build a chain with
  // triangles instead: vertex 0 is the smaller vertex of every spoke.
  PolygonSet triangles;
  // Each triangle gives vertex 0 two edges of its own, so 131 of them make the 262 expected from
  // the built table.
  for (int i = 1; i <= 131; ++i) PolygonSetAddPolygon(&triangles, 0, 2 * i + 200, 2 * i + 201, -1);
  EdgeTable table(600);
  std::uint8_t overflow = 0;
  // Vertex 0 takes 130 edges without overflow; the 131st sets the byte and turns the head's next
  // into -2. Compaction then has to bring the chained and the overflowed records together.
  for (int i = 1; i <= 130; ++i) EdgeTableAddEdge(&table, 0, 1000 + i, i, -1, &overflow);
  EXPECT_EQ(overflow, 0);
  EdgeTableAddEdge(&table, 0, 1131, 131, -1, &overflow);
  EXPECT_EQ(overflow, 1);
  EXPECT_EQ(table[0].next, -2);
  EdgeTableAddEdge(&table, 0, 1005, 200, -1, &overflow);  // a second use of a chained edge
  EdgeTableCompact(&table);
  int spokes = 0;
  for (const EdgeRecord& e : table) {
    if (e.firstVertex != 0) continue;
    ++spokes;
    if (e.secondVertex == 1005) {
      // The edge was entered for face 5 and again for face 200; the sum finds both in one record,
      // whichever slot each took.
      EXPECT_EQ(e.firstFace + e.secondFace, 205);
    }
  }
  EXPECT_EQ(spokes, 131);
  EXPECT_EQ(table[0].firstVertex, -1);  // the empty heads merged into one

  auto built = PolygonSetBuildEdges(triangles);
  ASSERT_NE(built, nullptr);
  int fromZero = 0;
  for (const EdgeRecord& e : *built) fromZero += e.firstVertex == 0;
  EXPECT_EQ(fromZero, 262);
  auto points = PolygonSetBuildEdges(fan);
  ASSERT_NE(points, nullptr);
  for (const EdgeRecord& e : *points)
    if (e.firstVertex >= 0) {
      EXPECT_EQ(EdgeClassify(e), 2);
    }
}

TEST(EdgeTableTest, OneCornerPolygonsForceCompaction) {
  PolygonSet set;
  PolygonSetAddPolygon(&set, 2, -1, -1, -1);
  PolygonSetAddPolygon(&set, 2, 3, 4, -1);
  auto table = PolygonSetBuildEdges(set);
  ASSERT_NE(table, nullptr);
  // Heads 0 and 1 were empty: one leading empty record after compaction.
  ASSERT_EQ(table->size(), 5u);
  EXPECT_EQ((*table)[0].firstVertex, -1);
  EXPECT_EQ((*table)[0].secondVertex, -1);
  EXPECT_EQ((*table)[1].firstVertex, 2);
  EXPECT_EQ((*table)[1].secondVertex, 2);
  EXPECT_EQ(EdgeClassify((*table)[1]), 1);
}

TEST(EdgeTableTest, ShrinkFollowsTheNinetyFivePercentRule) {
  // Of 100 reserved records, 95 in use leave the storage alone and 94 cause it to shrink to fit.
  for (int count : {95, 94}) {
    EdgeTable table;
    table.reserve(100);
    table.resize(std::size_t(count));
    EdgeTableShrink(&table);
    EXPECT_EQ(table.capacity(), count == 95 ? 100u : 94u);
  }
  EXPECT_EQ(EdgeTableByteSize(nullptr), 16);
}

TEST(EdgeTableTest, RegionWireframes) {
  // Drawn with 11 segments, a line has 12 vertices and 11 edges. The rectangle is four such lines,
  // and the box's 180 and 165 amount to fifteen. A point still gives one vertex and one edge
  // record.
  struct Case {
    double box[6];
    int vertices, edges;
  } cases[] = {{{-0.5, -0.5, -0.5, 0.5, 0.5, 0.5}, 180, 165},
               {{0, 0, 0, 1, 1, 0}, 48, 44},
               {{0, 0, 0, 1, 0, 0}, 12, 11},
               {{2, 2, 2, 2, 2, 2}, 1, 1}};
  for (const Case& c : cases) {
    RegionBox r;
    RegionSetBox(&r, c.box[0], c.box[1], c.box[2], c.box[3], c.box[4], c.box[5]);
    std::unique_ptr<EdgeTable> edges;
    std::unique_ptr<VertexList> vertices;
    RegionBuildWireframe(r, 11, &edges, &vertices);
    EXPECT_EQ(vertices->Count(), c.vertices);
    EXPECT_EQ(EdgeTableCount(edges.get()), c.edges);
  }
}

TEST(EdgeTableTest, VertexNormalsAndNegation) {
  CVertexListVec<Cxyz> v;
  const double p[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}};
  for (const auto& q : p) v.PushBack(q);
  PolygonSet set;
  PolygonSetAddPolygon(&set, 0, 1, 2, 3);
  // Vertex 4 belongs only to this two-vertex polygon, which has no face to give a normal, so its
  // vertex normal stays zero.
  PolygonSetAddPolygon(&set, 3, 4, -1, -1);
  auto normals = ComputeVertexNormals(&v, &set);
  double n[4];
  normals->Get(0, n);
  EXPECT_NEAR(std::fabs(n[2]), 1.0, 1e-9);
  normals->Get(4, n);
  EXPECT_EQ(n[0], 0.0);
  EXPECT_EQ(n[2], 0.0);
  EXPECT_EQ(ComputeVertexNormals(nullptr, &set), nullptr);
  VertexListNegate(&v);
  v.Get(4, n);
  EXPECT_EQ(n[1], -5.0);
  const float a[3] = {1, 0, 0}, b[3] = {0, 1, 0};
  float c[3];
  Vec3Cross(c, a, b);
  EXPECT_EQ(c[2], 1.0f);
}

TEST(DLExceptionTest, CarriesItsCodesInTheBaseFamily) {
  try {
    throw DLException(3, 4);
  } catch (const Atlas::Env_ExceptionX& e) {
    const auto& dl = dynamic_cast<const DLException&>(e);
    EXPECT_EQ(dl.First(), 3);
    EXPECT_EQ(dl.Second(), 4);
  }
}

}  // namespace

// Indices from a damaged mesh may name vertices the list does not hold: the
// polygon gets the degenerate normal and those corners add to no vertex.
TEST(EdgeTableTest, VertexNormalsIgnoreIndicesOutsideTheList) {
  CVertexListVec<Cxyz> v;
  const double p[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (const auto& q : p) v.PushBack(q);
  PolygonSet set;
  PolygonSetAddPolygon(&set, 0, 1, 2, -1);
  PolygonSetAddPolygon(&set, 0, 1, 7, -1);
  PolygonSetAddPolygon(&set, 2, 1, 0, 100000);
  auto normals = ComputeVertexNormals(&v, &set);
  ASSERT_NE(normals, nullptr);
  ASSERT_EQ(normals->Count(), 3);
  for (std::int32_t p = 1; p < 3; ++p) {
    EXPECT_EQ(set.normals[std::size_t(p)].z, 1.0f) << p;
    EXPECT_EQ(set.attributes[std::size_t(p)], 0u) << p;
  }
  for (std::int32_t i = 0; i < 3; ++i) {
    double n[4];
    normals->Get(i, n);
    EXPECT_TRUE(std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2])) << i;
  }
  // With vertex normals shorter than the polygon's indices, nothing is turned.
  CVertexListVec<Cxyz> shortNormals;
  const double down[3] = {0, 0, -1};
  // This one normal covers corner 0 only and points against the triangle's right-hand normal.
  // Since corners 1 and 2 have none, the winding must stay 0, 1, 2.
  shortNormals.PushBack(down);
  set.ComputePolygonNormal(0, v, &shortNormals);
  EXPECT_EQ(set.attributes[0] & kPolygonFlipped, 0u);
  EXPECT_EQ(set.IndicesOf(0)[1], 1);
}
