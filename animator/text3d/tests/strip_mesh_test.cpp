/*
 * Checks the strip meshes that join two depths of a letter: the bevel between an outline and its
 * offset ring, and the straight side along a contour. The cases take a small loop, from points or
 * a fixture, build a strip on it and compare positions, face index lists and normals with values
 * worked out by hand. Vertices are numbered along the strip in groups that share an outline point,
 * so expected indices follow from the point's number. Shared helpers then tie the stored normals
 * to the winding of the faces.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "animator/text3d/bevel_offset_ring.h"
#include "animator/text3d/strip_mesh.h"
#include "animator/text3d/tests/outline_fixture.h"

namespace Glyphar {
namespace {

using testing::FlatLoop;

const PointList kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

void ExpectVector(const Bvl_Point& got, const Bvl_Point& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
  EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

// The cross product of the edges from the first corner to the second and third. It is not
// normalized, and a fourth corner plays no part, so only the direction counts.
Bvl_Point FacetNormal(const Mod_StripMesh& m, const IndexList& f) {
  const Bvl_Point a = m.Position(f[0]), b = m.Position(f[1]), c = m.Position(f[2]);
  const Bvl_Point u{b.x - a.x, b.y - a.y, b.z - a.z}, w{c.x - a.x, c.y - a.y, c.z - a.z};
  return {u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
}

double Dot(const Bvl_Point& a, const Bvl_Point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Every vertex normal of every face points to the side the face's winding faces.
void ExpectNormalsAgreeWithWinding(const Mod_StripMesh& m, const char* what) {
  // The comparison is strict, so a facet whose first three corners are collinear fails too: its
  // cross product is zero.
  for (std::size_t f = 0; f < m.faces.size(); ++f)
    for (std::int32_t v : m.faces[f]) EXPECT_GT(Dot(FacetNormal(m, m.faces[f]), m.Normal(v)), 0) << what << " face " << f;
}

// Four links give four columns. Column k owns vertex 2k on the outline and 2k + 1 on the ring, and
// the last facet closes the loop by returning to column 0.
TEST(ProfileStrip, AFlatBevelHasTwoVertexColumnsStitchedLastToFirst) {
  const Bvl_Loop loop = MakeBevelLoop(FlatLoop(kSquare), 1);
  const Bvl_ProfileStrip strip(loop, -1, 0, true, 40, 0);
  ASSERT_EQ(strip.VertexCount(), 8);
  ASSERT_EQ(strip.FacetCount(), 4);
  // Column k: the outline point after link k's start at depth a, then its ring corner at depth b.
  ExpectVector(strip.Position(0), {10, 0, -1}, "outline");
  ExpectVector(strip.Position(1), {9, 1, 0}, "ring");
  ExpectVector(strip.Position(6), {0, 0, -1}, "last column");
  // Along the ring from 1 to 3, then back along the outline from 2 to 0. The corners (9, 1, 0),
  // (9, 9, 0) and (10, 10, -1) give the normal (-8, 0, -8): inwards and towards lower z.
  EXPECT_EQ(strip.faces[0], (IndexList{1, 3, 2, 0}));
  EXPECT_EQ(strip.faces[3], (IndexList{7, 1, 0, 6}));
  for (std::int32_t v = 0; v < 8; ++v) EXPECT_EQ(strip.corners[std::size_t(v)], std::make_pair(v, v));
  ExpectNormalsAgreeWithWinding(strip, "flat");
  ExpectVector(strip.Normal(0), {0, 0, -1}, "at the outline the profile leaves along the face");
  ExpectVector(strip.Normal(1), {-std::sqrt(0.5), std::sqrt(0.5), 0}, "at the ring it meets the side");
}

TEST(ProfileStrip, StepsRoundTheProfileAlongAQuadratic) {
  const Bvl_Loop loop = MakeBevelLoop(FlatLoop(kSquare), 1);
  const Bvl_ProfileStrip strip(loop, -1, 0, false, 40, 2);
  // Two steps put two vertices between the ends of each column, so a column has 4 vertices and 3
  // facets.
  ASSERT_EQ(strip.VertexCount(), 4 * 4);
  ASSERT_EQ(strip.FacetCount(), 4 * 3);
  // Outline (10, 0, -1), control (9, 1, -1), ring (9, 1, 0) at t = 1/3.
  const double t = 1.0 / 3, u = 1 - t;
  // The weights at t = 1/3 are 4/9, 4/9 and 1/9, so x = (40 + 36 + 9) / 9 = 9.444, y = 5/9 and z =
  // -8/9.
  ExpectVector(strip.Position(1), {u * u * 10 + 2 * u * t * 9 + t * t * 9, u * u * 0 + 2 * u * t + t * t, -u * u - 2 * u * t},
               "t = 1/3");
  for (std::int32_t v = 0; v < strip.VertexCount(); ++v) {
    const Bvl_Point n = strip.Normal(v);
    EXPECT_NEAR(std::sqrt(Dot(n, n)), 1, 1e-12) << v;
  }
  ExpectNormalsAgreeWithWinding(strip, "rounded");
}

// With equal depths or zero width the normal is a constant chosen by the case and the flag. It is
// the same at every vertex, whichever side of the square the column lies on.
TEST(ProfileStrip, FlatProfilesTakeFixedNormals) {
  const Bvl_Loop wide = MakeBevelLoop(FlatLoop(kSquare), 1);
  const Bvl_ProfileStrip level(wide, 5, 5, true, 40, 1, true);
  for (std::int32_t v = 0; v < level.VertexCount(); ++v) ExpectVector(level.Normal(v), {0, -1, 0}, "equal depths");
  const Bvl_ProfileStrip levelFront(wide, 5, 5, true, 40, 1);
  for (std::int32_t v = 0; v < levelFront.VertexCount(); ++v)
    ExpectVector(levelFront.Normal(v), {0, 0, 1}, "equal depths, flag clear");
  const Bvl_Loop none = MakeBevelLoop(FlatLoop(kSquare), 0);
  const Bvl_ProfileStrip band(none, 0, 5, true, 40, 0);
  for (std::int32_t v = 0; v < band.VertexCount(); ++v) ExpectVector(band.Normal(v), {0, 1, 0}, "zero width");
  const Bvl_ProfileStrip bandBack(none, 0, 5, true, 40, 0, true);
  for (std::int32_t v = 0; v < bandBack.VertexCount(); ++v)
    ExpectVector(bandBack.Normal(v), {0, 0, -1}, "zero width, flag set");
}

TEST(ProfileStrip, AFanLinkMakesATriangle) {
  const Bvl_Loop loop = MakeBevelLoop(testing::FlatFixture("notched_square.txt"), 1);
  ASSERT_EQ(loop.links[1][0], loop.links[1][1]) << "a fan";
  const Bvl_ProfileStrip strip(loop, 0, 1, true, 40, 0);
  // The quadrilateral would be 1, 3, 2, 0. Vertices 1 and 3 share a position, so 3 is dropped and
  // no zero-length edge remains.
  EXPECT_EQ(strip.faces[0], (IndexList{1, 2, 0})) << "columns 0 and 1 end at the same ring corner";
  EXPECT_EQ(strip.faces[1], (IndexList{3, 4, 2}));
  // The removed edges left the next ring corner on the same spot.
  EXPECT_EQ(strip.faces[2].size(), 3u);
  EXPECT_EQ(strip.faces[3], (IndexList{7, 9, 8, 6}));
}

// The two strips differ only in the last argument, so leaving it out is not the same as passing
// false. A reversed index list keeps the corners but turns the facet to face the other way.
TEST(ProfileStrip, TheBackWithTheFlagClearReversesTheFront) {
  const Bvl_Loop loop = MakeBevelLoop(FlatLoop(kSquare), 1);
  const Bvl_ProfileStrip front(loop, 30, 37, true, 40, 2);
  const Bvl_ProfileStrip back(loop, 30, 37, true, 40, 2, false);
  ASSERT_EQ(front.faces.size(), back.faces.size());
  for (std::size_t f = 0; f < front.faces.size(); ++f) {
    IndexList reversed = front.faces[f];
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(back.faces[f], reversed) << f;
  }
  const Bvl_ProfileStrip kept(loop, 30, 37, true, 40, 2, true);
  ExpectNormalsAgreeWithWinding(kept, "back, flag set");
}

TEST(SideStrip, TwoPointsMakeOneQuadrilateral) {
  const Mod_SideStrip strip({{0, 0}, {4, 0}}, 0, 30, true, 40);
  ASSERT_EQ(strip.VertexCount(), 4);
  // Even vertices are at the first depth and odd ones at the second. From (0, 0, 0) the edges to
  // vertices 1 and 3 are (0, 0, 30) and (4, 0, 30), whose cross product (0, 120, 0) points left of
  // the direction of travel.
  EXPECT_EQ(strip.faces, (std::vector<IndexList>{{0, 1, 3, 2}}));
  ExpectVector(strip.Position(1), {0, 0, 30}, "back vertex");
  for (std::int32_t v = 0; v < 4; ++v) ExpectVector(strip.Normal(v), {0, 1, 0}, "left of the direction");
  EXPECT_EQ(strip.baseNormalCount, 2);
  ExpectNormalsAgreeWithWinding(strip, "two points");
}

// The normals each face's corners use, for a loop side.
void ExpectFlatFaces(const Mod_LoopSide& side) {
  for (const Mod_SideStrip& strip : side.items)
    for (const IndexList& f : strip.faces) {
      // Normals averaged across a corner would differ from the facet's own, so equality at each
      // corner proves that the facets share no smoothed normal.
      const Bvl_Point n = FacetNormal(strip, f);
      const double l = std::sqrt(Dot(n, n));
      for (std::int32_t v : f) ExpectVector(strip.Normal(v), {n.x / l, n.y / l, n.z / l}, "flat face");
    }
}

TEST(LoopSide, SharpCornersSplitWithSmoothOnAndAverageWithItOff) {
  Bvl_Loop ring;
  ring.points = kSquare;  // as its own ring
  const Mod_LoopSide sharp(ring, 0, 30, true, 40);
  ASSERT_EQ(sharp.items.size(), 1u);
  // The closed ring has 5 points, the first one repeated, and so 10 vertices. Each 90 degree turn
  // exceeds 40, and splitting an inner corner adds one front and one back vertex. The seam already
  // has separate vertices for its two ends.
  EXPECT_EQ(sharp.VertexCount(), 10 + 2 * 3) << "three split corners";
  EXPECT_EQ(sharp.FacetCount(), 4);
  ExpectFlatFaces(sharp);

  const Mod_LoopSide soft(ring, 0, 30, false, 40);
  EXPECT_EQ(soft.VertexCount(), 10);
  const double h = std::sqrt(0.5);
  // Left of a counter-clockwise loop: inwards.
  ExpectVector(soft.Normal(0), {h, h, 0}, "the seam at the first corner");
  ExpectVector(soft.Normal(8), {h, h, 0}, "the seam at the repeated point");
  ExpectVector(soft.Normal(2), {-h, h, 0}, "second corner");
  ExpectVector(soft.Normal(4), {-h, -h, 0}, "third corner");

  // A turn of exactly the smoothing angle is neither split nor kept sharp at the seam.
  const Mod_LoopSide exact(ring, 0, 30, true, 90);
  EXPECT_EQ(exact.VertexCount(), 10);
  ExpectVector(exact.Normal(0), {h, h, 0}, "seam at exactly the angle");
  ExpectVector(exact.Normal(4), {-h, -h, 0}, "corner at exactly the angle");
}

TEST(LoopSide, TangentialCurveSeamsAreSmoothedEitherWay) {
  const Fnt_FlatContour round = testing::FlatFixture("tangential_quadratics.txt");
  ASSERT_EQ(round.pieces.size(), 4u);
  for (bool smooth : {true, false}) {
    const Mod_LoopSide side(round, 0, 30, smooth, 40);
    ASSERT_EQ(side.items.size(), 4u);
    // Index in the whole side of the current strip's first vertex.
    std::int32_t start = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const Mod_SideStrip& p = side.items[k];
      const std::int32_t next = start + p.VertexCount();
      // Point i of a strip has its front vertex at 2i, so this is the front vertex of the strip's
      // last point.
      const Bvl_Point end = side.Normal(start + 2 * (p.baseNormalCount - 1));
      // The remainder brings the last strip round to vertex 0, so the closing seam is checked like
      // the others.
      const Bvl_Point begin = side.Normal(next % side.VertexCount());
      ExpectVector(end, begin, "seam " + std::to_string(k));
      ExpectVector(side.Normal(start + 2 * (p.baseNormalCount - 1) + 1), end, "its back vertex");
      start = next;
    }
    // The contour runs counter-clockwise: the seam at (0, 10) faces the centre.
    ExpectVector(side.Normal(2 * (side.items[0].baseNormalCount - 1)), {0, -1, 0}, "left of the contour");
    for (const Mod_SideStrip& s : side.items) ExpectNormalsAgreeWithWinding(s, "round");
  }
}

TEST(LoopSide, FacetsCountOnAcrossStrips) {
  const Mod_LoopSide side(FlatLoop(kSquare), 0, 30, true, 40);
  ASSERT_EQ(side.items.size(), 4u);
  EXPECT_EQ(side.VertexCount(), 16);
  IndexList facet;
  side.AppendFacet(2, facet, 0);
  // Each edge is a strip of 4 vertices and one facet here. Facet 2 is therefore the third strip's
  // 0, 1, 3, 2 shifted by the 8 vertices before it.
  EXPECT_EQ(facet, (IndexList{8, 9, 11, 10}));
  ExpectVector(side.Position(9), {10, 10, 30}, "third strip's back start");
}

}  // namespace
}  // namespace Glyphar
