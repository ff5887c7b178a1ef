/*
 * Builds small polygon sets by hand and checks how they are filled, joined, given normals,
 * counted, split into runs and compared. Polygons refer to points by index, so the tests that need
 * geometry pass a separate vertex list made by Points, while the others use indices with no points
 * behind them. Each test makes its own sets and carries nothing over to the next, but within a
 * test the later checks build on the state left by the earlier steps.
 */
#include "animator/display/polygons/polygon_set.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::unique_ptr<VertexList> Points(std::initializer_list<std::array<double, 3>> points) {
  auto list = std::make_unique<CVertexListVec<Cxyz>>();
  for (const auto& p : points) list->PushBack(p.data());
  return list;
}

// Indices after the first negative one are dropped even when they are valid: {0, -1, 5, 6} keeps
// one vertex. A leading -1 still adds a polygon, an empty one, so the polygon count is 1 in each
// case.
TEST(PolygonSetTest, AddPolygonEndsAtTheFirstNegativeIndex) {
  struct Case {
    std::int32_t i[4];
    std::int32_t count;
  } cases[] = {{{0, 1, -1, -1}, 2}, {{0, -1, 5, 6}, 1}, {{-1, 2, 3, 4}, 0}, {{0, 1, 2, 3}, 4}};
  for (const Case& c : cases) {
    PolygonSet set;
    PolygonSetAddPolygon(&set, c.i[0], c.i[1], c.i[2], c.i[3]);
    ASSERT_EQ(set.PolygonCount(), 1);
    EXPECT_EQ(set.VertexCountOf(0), c.count);
    EXPECT_EQ(set.colours[0], (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(set.attributes[0], 0u);
  }
}

TEST(PolygonSetTest, AppendKeepsEverythingAndSkipsEmptySets) {
  PolygonSet set, other, empty;
  PolygonSetAddPolygon(&set, 0, 1, 2, -1);
  PolygonSetAddPolygon(&other, 3, 4, -1, -1);
  other.SetFlags(0, 5);
  // A null source and an empty one must both leave the single polygon of the set alone.
  PolygonSetAppend(&set, nullptr);
  PolygonSetAppend(&set, &empty);
  EXPECT_EQ(set.PolygonCount(), 1);
  PolygonSetAppend(&set, &other);
  ASSERT_EQ(set.PolygonCount(), 2);
  EXPECT_EQ(set.IndicesOf(1)[0], 3);  // not renumbered
  EXPECT_EQ(set.attributes[1], 5u);
  // Three plus two indices of 4 bytes make 20, and 24 bytes for each of the two polygons make 48,
  // so 68 in all.
  EXPECT_EQ(set.ByteSize(), 5 * 4 + 2 * 24);
}

TEST(PolygonSetTest, NormalsOfDegenerateAndCollinearPolygons) {
  auto v = Points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}});
  PolygonSet set;
  PolygonSetAddPolygon(&set, 0, -1, -1, -1);
  // Points 0, 1 and 2 lie on the x axis, where the edges have a zero cross product. The normal can
  // come out along z only if vertex 3 is taken into account.
  PolygonSetAddPolygon(&set, 0, 1, 2, 3);  // first three collinear
  set.ComputeNormals(*v, nullptr);
  // A single vertex spans no plane; z = 1 is the exact fallback, hence no tolerance.
  EXPECT_EQ(set.normals[0].z, 1.0f);
  EXPECT_NEAR(std::fabs(set.normals[1].z), 1.0f, 1e-6);
  EXPECT_EQ(set.attributes[1], 0u);
  PolygonSet none;
  EXPECT_EQ(none.ComputeNormals(*v, nullptr), 0);
  EXPECT_EQ(none.ByteSize(), 0);
}

TEST(PolygonSetTest, DisagreeingVertexNormalsTurnThePolygonOnce) {
  auto v = Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 0.5, 0}});
  PolygonSet set;
  const std::int32_t five[5] = {0, 1, 2, 3, 4};
  PolygonSetAddPolygonIndices(&set, five, 5, {255, 255, 255, 255});
  set.ComputeNormals(*v, nullptr);
  // The sign is read back instead of assumed, so the opposing vertex normals below are right for
  // either winding convention.
  const float plain = set.normals[0].z;
  ASSERT_NEAR(std::fabs(plain), 1.0f, 1e-6);
  // Vertex normals against the computed normal.
  auto against = Points({{0, 0, -plain}, {0, 0, -plain}, {0, 0, -plain}, {0, 0, -plain}, {0, 0, -plain}});
  set.ComputeNormals(*v, against.get());
  EXPECT_EQ(set.normals[0].z, -plain);
  EXPECT_EQ(set.indices[0], (std::vector<std::int32_t>{4, 3, 2, 1, 0}));
  EXPECT_EQ(set.attributes[0] & kPolygonFlipped, kPolygonFlipped);
  // Turned, it agrees with the vertex normals: a second pass leaves it.
  set.ComputeNormals(*v, against.get());
  EXPECT_EQ(set.attributes[0] & kPolygonFlipped, kPolygonFlipped);
  EXPECT_EQ(set.indices[0][0], 4);
  // Each explicit flip toggles the bit.
  set.FlipAll();
  // ComputeNormals left the bit set, so the first flip clears it and the second sets it again.
  EXPECT_EQ(set.attributes[0] & kPolygonFlipped, 0u);
  set.FlipAll();
  EXPECT_EQ(set.attributes[0] & kPolygonFlipped, kPolygonFlipped);
}

TEST(PolygonSetTest, CountBySizeSkipsLargePolygons) {
  PolygonSet set;
  const std::int32_t six[6] = {0, 1, 2, 3, 4, 5};
  PolygonSetAddPolygonIndices(&set, six, 6, {1, 2, 3, 4});
  PolygonSetAddPolygon(&set, 0, 1, 2, -1);
  PolygonSetAddPolygon(&set, 0, -1, -1, -1);
  std::int32_t counts[4];
  set.CountBySize(counts);
  // counts[n - 1] holds the number of polygons with n vertices. The six-sided one has no slot and
  // must not spill into the last.
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[1], 0);
  EXPECT_EQ(counts[2], 1);
  EXPECT_EQ(counts[3], 0);
}

TEST(PolygonSetTest, RunsBreakOnSizeColourAndSkippedPolygons) {
  PolygonSet set;
  for (int i = 0; i < 3; ++i) PolygonSetAddPolygon(&set, 0, 1, 2, -1);
  PolygonSetAddPolygon(&set, 0, 1, 2, 3);
  PolygonSetAddPolygon(&set, 0, 1, 2, 3);
  set.colours[4] = {0, 1, 2, 3};
  PolygonSetAddPolygon(&set, 0, 1, 2, 3);
  // The kPolygonHidden mask leaves polygon 5 out, so the quads before and after it cannot share a
  // run.
  set.SetFlagBit(5, 2);
  PolygonSetAddPolygon(&set, 0, 1, 2, 3);
  std::vector<std::pair<std::int32_t, std::int32_t>> plain, coloured;
  PolygonSetBuildRuns(set, &plain, false, kPolygonHidden);
  PolygonSetBuildRuns(set, &coloured, true, kPolygonHidden);
  using Runs = std::vector<std::pair<std::int32_t, std::int32_t>>;
  // A run is the first polygon and one past the last: {3, 5} covers polygons 3 and 4. Comparing
  // colours splits that run, because polygon 4 was recoloured.
  EXPECT_EQ(plain, (Runs{{0, 3}, {3, 5}, {6, 7}}));
  EXPECT_EQ(coloured, (Runs{{0, 3}, {3, 4}, {4, 5}, {6, 7}}));
}

TEST(PolygonSetTest, EqualityComparesIndicesOnly) {
  PolygonSet a, b;
  PolygonSetAddPolygon(&a, 0, 1, 2, -1);
  PolygonSetAddPolygon(&b, 0, 1, 2, -1);
  // Different flags must not make the sets unequal; the extra polygon added further down must.
  b.SetFlags(0, 7);
  EXPECT_TRUE(PolygonSetEqual(&a, &b));
  EXPECT_TRUE(PolygonSetEqual(&a, &a));
  EXPECT_FALSE(PolygonSetEqual(&a, nullptr));
  PolygonSetAddPolygon(&b, 3, -1, -1, -1);
  EXPECT_FALSE(PolygonSetEqual(&a, &b));
}

TEST(PolygonSetTest, CentroidAndNormalList) {
  auto v = Points({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
  PolygonSet set;
  PolygonSetAddPolygonWithNormal(&set, 0, 1, 2, 3, *v);
  float c[3];
  set.Centroid(0, *v, c);
  // The mean of the four x values is (0 + 2 + 2 + 0) / 4 = 1, and y gives the same.
  EXPECT_EQ(c[0], 1.0f);
  EXPECT_EQ(c[1], 1.0f);
  auto normals = PolygonSetNormalList(set);
  double n[4];
  normals->Get(0, n);
  // 24 bytes are three doubles, so the fourth slot of n is spare.
  EXPECT_EQ(normals->ElementSize(), 24);
  EXPECT_NEAR(std::fabs(n[2]), 1.0, 1e-6);
}

}  // namespace
