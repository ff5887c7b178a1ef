// Scan conversion of screen facets and facet parametrisation.
#include <array>
#include <cstring>
#include <map>
#include <utility>

#include "geometry_fixture.h"
#include "renderer/Source/FacetParams.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/ScanConvert.h"

namespace {

using Spans = std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>>;

// Screen facets are built by hand from points, without a group or projection, so the expected rows
// and columns can be worked out directly from the coordinates.
class ScanConvertTest : public GeometryTest {
 protected:
  // The covered columns of every row from `firstRow` to `lastRow` within a
  // band of columns [-100, 100).
  static Spans Scan(const Facet* f, ScreenFacet* s, std::int32_t firstRow, std::int32_t lastRow) {
    // The band is first row, first column, end row, end column, width and height, with both ends
    // exclusive. Rows -2 to 8 give {-2, -100, 9, 100, 200, 11}.
    const std::int32_t band[6] = {firstRow, -100, lastRow + 1, 100, 200, lastRow + 1 - firstRow};
    std::memcpy(s->band, band, sizeof band);
    // CalcEdges clips the edges to the band, so the band must be in place before it, and
    // SliceEdges needs the walkers it sets up.
    CalcEdges(f, s);
    Spans spans;
    for (std::int32_t r = firstRow; r <= lastRow; ++r) {
      std::int32_t a, b;
      // Uncovered rows get no entry, so comparing the maps also checks where the facet begins and
      // ends.
      if (SliceEdges(s, r, &a, &b)) spans[r] = {a, b};
    }
    return spans;
  }
  // The facet keeps pointers into `storage`, which must therefore outlive it. There is room for
  // five points, and the number is not checked.
  static ScreenFacet Points(std::initializer_list<std::array<double, 3>> points, double storage[5][3]) {
    ScreenFacet s{};
    int k = 0;
    for (const auto& p : points) {
      std::memcpy(storage[k], p.data(), sizeof storage[k]);
      s.point[k] = storage[k];
      ++k;
    }
    s.count = k;
    return s;
  }
};

TEST_F(ScanConvertTest, ATriangleCoversTheSubSamplesInsideIt) {
  double at[5][3];
  ScreenFacet s = Points({{0.5, 0.5, -1}, {4.5, 0.5, -1}, {0.5, 4.5, -1}}, at);
  const Facet f{};
  // Samples lie at whole coordinates. The long side is x + y = 5, so row r covers the columns from
  // 1 to 5 - r, with the sample on that side included; row 5 is already below the corner at 4.5.
  const Spans want = {{1, {1, 4}}, {2, {1, 3}}, {3, {1, 2}}, {4, {1, 1}}};
  EXPECT_EQ(Scan(&f, &s, -2, 8), want);
}

TEST_F(ScanConvertTest, APointCoversTheSquareOfItsHalfSize) {
  double at[5][3];
  ScreenFacet s = Points({{10.2, 10.2, -1}}, at);
  // The square runs from 9.7 to 10.7 both ways, and 10 is the one whole number in that range.
  s.halfWidth0 = 0.5f;
  const Facet f{};
  const Spans want = {{10, {10, 10}}};
  EXPECT_EQ(Scan(&f, &s, 5, 15), want);
}

TEST_F(ScanConvertTest, ALineIsItsQuadrilateralAndExtendedEndsPutItOnOneSide) {
  double at[5][3];
  ScreenFacet s = Points({{0, 10, -1}, {10, 10, -1}}, at);
  // A sample on the low border of a range is left out and one on the high border counts. That is
  // why y from 9 to 11 gives rows 10 and 11, and x from -1 to 11 gives columns 0 to 11.
  s.halfWidth0 = s.halfWidth1 = 1;
  Facet f{};
  // The ends stand out by the half-width: x from -1 to 11, y from 9 to 11.
  EXPECT_EQ(Scan(&f, &s, 0, 20), (Spans{{10, {0, 11}}, {11, {0, 11}}}));
  f.flags = kFacetExtendedEnds;  // the band lies on one side: y from 8 to 10
  EXPECT_EQ(Scan(&f, &s, 0, 20), (Spans{{9, {0, 11}}, {10, {0, 11}}}));
}

TEST_F(ScanConvertTest, NegativeColumnsWithinABillionthRoundUp) {
  struct Case {
    double x;
    std::int32_t firstColumn;
  };
  // The first column is the next whole number above x, so -2.5 gives -2 and 2.5 gives 3. A
  // negative x closer to zero than a billionth counts as zero and gives 1, while -0.000000002 is
  // far enough away to give 0.
  for (const Case& c : {Case{-0.0000000005, 1}, Case{-0.000000002, 0}, Case{-2.5, -2}, Case{2.5, 3}}) {
    ScreenFacet s{};
    const std::int32_t band[6] = {0, -10, 1, 10, 20, 1};
    std::memcpy(s.band, band, sizeof band);
    s.edgeCount = 2;
    // The walkers are filled in directly instead of by CalcEdges, so the tiny offsets reach
    // SliceEdges exactly as written.
    s.walker[0] = EdgeWalker{0, 0, 0, c.x};
    s.walker[1] = EdgeWalker{0, 0, 0, 5};
    std::int32_t a, b;
    ASSERT_TRUE(SliceEdges(&s, 0, &a, &b));
    EXPECT_EQ(a, c.firstColumn) << c.x;
    EXPECT_EQ(b, 5);
  }
}

TEST_F(ScanConvertTest, WalkersOutsideTheBandCoverNothing) {
  EdgeWalker w;
  SetEdge(&w, 10, 0, 2, 5, 8);  // ends above the band's first row
  EXPECT_EQ(w.firstRow, kNoRow);
  SetEdge(&w, 0, 0, 3, 5, 3);  // horizontal
  EXPECT_EQ(w.firstRow, kNoRow);
  SetEdge(&w, 4, 0, 2, 6, 8);  // starts above the band: enters at its first row
  EXPECT_EQ(w.firstRow, 4);
  // The edge from (0, 2) to (6, 8) moves one column per row, so two rows further down, at row 4, x
  // is 2.
  EXPECT_DOUBLE_EQ(w.x, 2);

  double at[5][3];
  ScreenFacet s = Points({{-50, 0.5, -1}, {-40, 0.5, -1}, {-50, 5.5, -1}}, at);
  const std::int32_t band[6] = {0, 0, 10, 10, 10, 10};  // the triangle lies left of it
  std::memcpy(s.band, band, sizeof band);
  const Facet f{};
  CalcEdges(&f, &s);
  // Both start at 0, which shows that SliceEdges stores the empty markers even when it returns
  // false.
  std::int32_t a = 0, b = 0;
  EXPECT_FALSE(SliceEdges(&s, 1, &a, &b));
  EXPECT_EQ(a, kNoRow);
  EXPECT_EQ(b, kNoLastRow);
}

class FacetParamTest : public GeometryTest {
 protected:
  // The base set-up comes first so that this focal setting is the one in force. Tests that need
  // perspective change it again themselves.
  void SetUp() override {
    GeometryTest::SetUp();
    SetFocal(1, false);  // parallel, focal 1: screen x, y are eye x, y
  }
  // A facet on the given points at depth 5, its UV record built.
  UVData Build(std::initializer_list<std::array<double, 2>> points, bool cutTriangle = false) {
    GroupRec* g = MakeGroup();
    for (const auto& p : points) AddCoord(g, p[0], p[1], 5);
    Facet f{};
    f.group = g;
    // The low bits of the flags hold the index of the last vertex: 2 for a triangle, 3 for a
    // quadrilateral.
    f.flags = static_cast<std::uint32_t>(points.size() - 1);
    for (std::uint32_t k = 0; k < points.size(); ++k) f.vertex[k] = GetCoordIndex(g, k);
    if (cutTriangle) f.flags = 2;  // the fourth vertex stays in slot 3
    UVData d{};
    EXPECT_TRUE(BuildUVData(g, &f, &d));
    return d;
  }
  // The corners p[0] to p[3] stand at (u, v) = (0, 0), (1, 0), (1, 1) and (0, 1). For the corners
  // (0, 0), (2, 0), (3, 2), (0, 1) the middle (0.5, 0.5) maps to (1.25, 0.75), the mean of the
  // four.
  static std::array<double, 2> Bilinear(const std::array<std::array<double, 2>, 4>& p, double u, double v) {
    std::array<double, 2> out;
    for (int i = 0; i < 2; ++i)
      out[i] = p[0][i] + u * (p[1][i] - p[0][i]) + v * (p[3][i] - p[0][i]) + u * v * (p[0][i] - p[1][i] + p[2][i] - p[3][i]);
    return out;
  }
};

TEST_F(FacetParamTest, TheUnitTriangleGivesItsOwnCoordinates) {
  UVData d = Build({{{0, 0}}, {{1, 0}}, {{0, 1}}});
  EXPECT_TRUE(d.flags & kUVAffine);
  // The four coefficients are the inverse of the matrix of the two edges from the first corner,
  // which is the identity for this triangle.
  EXPECT_DOUBLE_EQ(d.coef[0], 1);
  EXPECT_DOUBLE_EQ(d.coef[1], 0);
  EXPECT_DOUBLE_EQ(d.coef[2], 0);
  EXPECT_DOUBLE_EQ(d.coef[3], 1);
  float u, v;
  CalcUV(&d, 0.25, 0.5, &u, &v);
  EXPECT_FLOAT_EQ(u, 0.25f);
  EXPECT_FLOAT_EQ(v, 0.5f);
  // A triangle whose first edge is vertical takes the other inverse.
  d = Build({{{1, 1}}, {{1, 3}}, {{2, 1}}});
  // The edges from (1, 1) are (0, 2) for u and (1, 0) for v, so (1.5, 2) is half of each.
  CalcUV(&d, 1.5, 2, &u, &v);
  EXPECT_FLOAT_EQ(u, 0.5f);
  EXPECT_FLOAT_EQ(v, 0.5f);
}

TEST_F(FacetParamTest, QuadrilateralsInvertTheirBilinearMap) {
  struct Case {
    const char* name;
    std::array<std::array<double, 2>, 4> p;
    std::uint32_t kind;
  };
  const Case cases[] = {
      {"unit square", {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, kUVParallel2},
      {"trapezoid, first and third sides parallel", {{{0, 0}, {4, 0}, {3, 2}, {1, 2}}}, kUVParallel2},
      {"trapezoid, second and fourth sides parallel", {{{0, 0}, {2, 1}, {2, 3}, {0, 4}}}, kUVParallel1},
      {"general", {{{0, 0}, {2, 0}, {3, 2}, {0, 1}}}, 0},
      {"general, wound the other way", {{{0, 0}, {0, 1}, {3, 2}, {2, 0}}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UVData d = Build({c.p[0], c.p[1], c.p[2], c.p[3]});
    EXPECT_FALSE(d.flags & kUVAffine);
    // When both pairs of sides are parallel, as in the square, kUVParallel2 alone is set. No flag
    // means that neither pair is parallel.
    EXPECT_EQ(d.flags & (kUVParallel1 | kUVParallel2), c.kind);
    for (auto uv : {std::pair{0.3, 0.7}, std::pair{0.9, 0.1}, std::pair{0.5, 0.5}}) {
      const auto q = Bilinear(c.p, uv.first, uv.second);
      float u, v;
      // The point is made from a known (u, v) by the forward map, so CalcUV has to return that
      // same pair.
      CalcUV(&d, q[0], q[1], &u, &v);
      EXPECT_NEAR(u, uv.first, 1e-6) << uv.first << "," << uv.second;
      EXPECT_NEAR(v, uv.second, 1e-6);
    }
  }
}

TEST_F(FacetParamTest, ATriangleCutFromAQuadrilateralIsParametrisedAsTheWhole) {
  const std::array<std::array<double, 2>, 4> quad{{{0, 0}, {2, 0}, {3, 2}, {0, 1}}};
  UVData whole = Build({quad[0], quad[1], quad[2], quad[3]});
  UVData half = Build({quad[0], quad[1], quad[2], quad[3]}, true);
  EXPECT_EQ(half.flags, whole.flags);
  for (auto uv : {std::pair{0.6, 0.2}, std::pair{0.2, 0.6}}) {
    const auto q = Bilinear(quad, uv.first, uv.second);
    float u1, v1, u2, v2;
    CalcUV(&whole, q[0], q[1], &u1, &v1);
    CalcUV(&half, q[0], q[1], &u2, &v2);
    // Exact equality is asked for because the two halves of a cut quadrilateral must agree along
    // their common side.
    EXPECT_EQ(u1, u2);
    EXPECT_EQ(v1, v2);
    EXPECT_NEAR(u2, uv.first, 1e-6);
  }
}

TEST_F(FacetParamTest, AFacetFacingAwayGetsItsNormalReversed) {
  SetFocal(100, true);
  GroupRec* g = MakeGroup();
  // (P1 - P0) x (P2 - P1) points along +z, away from the camera.
  AddCoord(g, 0, 0, 5);
  AddCoord(g, 1, 0, 5);
  AddCoord(g, 0, 1, 5);
  // The projected coordinates have to exist before BuildUVData runs under perspective, so this
  // comes after all the points are added.
  CalcPerspective(g);
  Facet* f = AddFacet(g, {0, 1, 2});
  UVData d{};
  ASSERT_TRUE(BuildUVData(g, f, &d));
  EXPECT_TRUE(d.flags & kUVReversed);
  EXPECT_NEAR(d.normal[2], -1, 1e-12);
  EXPECT_EQ(d.flags & kUVAxisMask, 2u);
  // At focal 100 and depth 5 this corner projects to screen x = 20; getting 1 back shows that the
  // projection was undone.
  EXPECT_NEAR(d.corner[1][0], 1, 1e-12);  // corners back in eye space
  EXPECT_NEAR(d.corner[1][2], 5, 1e-12);
}

TEST_F(FacetParamTest, AQuadrilateralWithCollinearFirstVerticesHasANormal) {
  SetFocal(100, true);
  GroupRec* g = MakeGroup();
  // The first three vertices lie on y = -1, so the cross product of the first two edges is zero
  // and the normal has to involve the fourth vertex.
  const double q[4][3] = {{-1, -1, 5}, {0, -1, 5}, {1, -1, 5}, {0, 1, 5}};
  Facet* f = AddQuad(g, q);
  CalcPerspective(g);
  UVData d{};
  ASSERT_TRUE(BuildUVData(g, f, &d));
  EXPECT_NEAR(d.normal[2], -1, 1e-12);
  EXPECT_EQ(d.flags & kUVAxisMask, 2u);
}

TEST_F(FacetParamTest, DominantAxes) {
  struct Case {
    double n[3];
    std::int32_t axis;
    bool sign;
  };
  // The largest component by size picks the axis, so -3 beats 1, and a tie of all three goes to z.
  // The sign flag does not follow the component's sign alike on all axes: it is true for a
  // positive y but for a negative z.
  const Case cases[] = {{{0, 0, -1}, 2, true}, {{0, 0, 1}, 2, false}, {{0, 2, 1}, 1, true},
                        {{-3, 1, 1}, 0, false}, {{1, 3, 2}, 1, true}, {{1, 1, 1}, 2, false}};
  for (const Case& c : cases) {
    std::int32_t axis;
    bool sign;
    FindFacetAxis(c.n[0], c.n[1], c.n[2], &axis, &sign);
    EXPECT_EQ(axis, c.axis) << c.n[0] << " " << c.n[1] << " " << c.n[2];
    EXPECT_EQ(sign, c.sign);
  }
}

TEST_F(FacetParamTest, ScreenPositionsGoBackToTheFacetsPlane) {
  SetFocal(100, true);
  Facet f{};
  f.depthPlane[2] = -0.25;  // z = 4 everywhere
  double x, y, z;
  // x is 50 * 4 / 100 = 2 and y is -25 * 4 / 100 = -1, the screen position scaled by depth over
  // focal length.
  CalcPos(&f, &x, &y, &z, 50, -25);
  EXPECT_DOUBLE_EQ(z, 4);
  EXPECT_DOUBLE_EQ(x, 2);
  EXPECT_DOUBLE_EQ(y, -1);

  const double P[3] = {0, 0, 4};
  const float N[3] = {0, 0, -1};
  double right[3], down[3];
  // The step is 2 screen units, and the vectors point from the neighbouring hit back to P, hence
  // the minus signs below.
  CalcPositionVectors(P, N, 0, 0, 2, right, down);
  EXPECT_DOUBLE_EQ(right[0], -0.08);  // the ray through x = 2 meets z = 4 at x = 0.08
  EXPECT_DOUBLE_EQ(right[1], 0);
  EXPECT_DOUBLE_EQ(down[1], -0.08);
  // This plane, x = 0, contains the eye, so the ray one step down has no single meeting point with
  // it, and the down vector falls back to a unit length in y.
  const float edgeOn[3] = {1, 0, 0};
  const double Q[3] = {0, 0, 4};
  CalcPositionVectors(Q, edgeOn, 0, 0, 2, right, down);
  EXPECT_DOUBLE_EQ(down[1], 1);  // the ray runs in the plane
}

TEST_F(FacetParamTest, TheWindingOfAMirroredGroupIsNegativeAndCached) {
  GroupRec* g = MakeGroup();
  g->modelToCamera.m[0][0] = -1;
  EXPECT_FALSE(GetGroupWinding(g));
  EXPECT_TRUE(g->flags & kGroupWindingKnown);
  // Changing the matrix does not reset the cached winding. Code that alters modelToCamera must
  // clear kGroupWindingKnown, as done below, or the old answer stays in use.
  g->modelToCamera.m[0][0] = 1;
  EXPECT_FALSE(GetGroupWinding(g));  // the cached answer
  g->flags &= ~kGroupWindingKnown;
  EXPECT_TRUE(GetGroupWinding(g));
  EXPECT_TRUE(g->flags & kGroupWindingPositive);
}

}  // namespace
