/*
 * Checks the flat faces that close a character's solid in front and at the back. Outline fixtures
 * pass through BuildTextShapes to become regions, each an outer loop with its holes; Mod_FrontFace
 * and Mod_BackFace turn these into facets at one z, and ReadPart copies the result into a mesh
 * that the tests measure. Loops written out by hand supply the faulty regions and the square whose
 * bevel rings have known coordinates.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "animator/text3d/character_parts.h"
#include "animator/text3d/tests/outline_fixture.h"

namespace Glyphar {
namespace {

using testing::FlatLoop;
using testing::PartMesh;
using testing::ReadPart;

const RGBColor kRed{1, 0, 0};

// A fixture's regions, as the shape builder sorts them.
struct FixtureShapes {
  // Regions refer to their loops by pointer, so keep this object alive while its shapes are in
  // use.
  explicit FixtureShapes(const std::string& name) : text(BuildTextShapes({testing::ReadOutline(name)}, 100, 170)) {}
  const std::vector<Fnt_Shape>& shapes() const { return text.shapes[0]; }
  TextShapes text;
};

// The mean of the corners lies inside a triangle, so testing this one point tells which side of a
// loop the facet is on.
Point Centroid(const PartMesh& m, const IndexList& f) {
  Point c;
  for (std::int32_t v : f) {
    c.x += m.vertices[std::size_t(v)].x / double(f.size());
    c.y += m.vertices[std::size_t(v)].y / double(f.size());
  }
  return c;
}

// The z of the cross product of the first two edges, which is twice a triangle's signed area. It
// is positive for counterclockwise corners with y up: (0,0), (1,0), (0,1) gives 1.
double FacetNormalZ(const PartMesh& m, const IndexList& f) {
  const Bvl_Point &a = m.vertices[std::size_t(f[0])], &b = m.vertices[std::size_t(f[1])], &c = m.vertices[std::size_t(f[2])];
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

TEST(FaceModifiers, TheOIsOnePieceBetweenItsLoopsFacingOutwards) {
  FixtureShapes o("letter_o.txt");
  ASSERT_EQ(o.shapes().size(), 1u);
  const Mod_FrontFace front(o.shapes(), -2.5f, kRed);
  const Mod_BackFace back(o.shapes(), 30, {0, 1, 0});
  const PartMesh f = ReadPart(front), b = ReadPart(back);
  ASSERT_GT(f.facets.size(), 0u);
  ASSERT_EQ(f.facets.size(), b.facets.size());
  const PointList outer = ContourPoints(*o.shapes()[0].outer), hole = ContourPoints(*o.shapes()[0].holes[0]);
  for (std::size_t i = 0; i < f.facets.size(); ++i) {
    // Both faces must list the same triangles in the same order, the back ones with their corners
    // reversed so that they face the other way.
    IndexList reversed = b.facets[i];
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(f.facets[i], reversed) << i;
    const Point c = Centroid(f, f.facets[i]);
    EXPECT_TRUE(PointInPolygon(outer, c) && !PointInPolygon(hole, c)) << "facet " << i << " lies between the loops";
    // The winding has to agree with the vertex normals below: the front face looks towards -z and
    // the back face towards +z.
    EXPECT_LT(FacetNormalZ(f, f.facets[i]), 0) << i;
    EXPECT_GT(FacetNormalZ(b, b.facets[i]), 0) << i;
  }
  for (std::int32_t v = 0; v < front.NumVertices(); ++v) {
    Bvl_Point n, p;
    front.GetVertexNormal(v, n);
    front.GetVertex(v, p);
    EXPECT_EQ(n.x, 0);
    EXPECT_EQ(n.y, 0);
    EXPECT_EQ(n.z, -1);
    EXPECT_EQ(p.z, -2.5);
  }
  Bvl_Point n;
  back.GetVertexNormal(0, n);
  EXPECT_EQ(n.z, 1);
  EXPECT_EQ(front.GetColor(), kRed);
}

TEST(FaceModifiers, TheSecondPiecesIndicesFollowTheFirstsVertices) {
  FixtureShapes i("letter_i.txt");
  ASSERT_EQ(i.shapes().size(), 2u);
  const Mod_FrontFace both(i.shapes(), 0, kRed);
  // Each region built alone serves as the reference for its share of the combined face.
  const Mod_FrontFace stem({i.shapes()[0]}, 0, kRed);
  const Mod_FrontFace dot({i.shapes()[1]}, 0, kRed);
  ASSERT_EQ(both.NumVertices(), stem.NumVertices() + dot.NumVertices());
  ASSERT_EQ(both.NumFacets(), stem.NumFacets() + dot.NumFacets());
  IndexList got, alone;
  both.GetFacet(stem.NumFacets(), got);
  dot.GetFacet(0, alone);
  // The second region's facets count from its own vertex 0, so in the combined face they move up
  // by the first region's vertex count.
  for (std::int32_t& v : alone) v += stem.NumVertices();
  EXPECT_EQ(got, alone);
  Bvl_Point p, q;
  both.GetVertex(stem.NumVertices(), p);
  dot.GetVertex(0, q);
  EXPECT_EQ(p.y, q.y);

  // Out of range, GetFacet empties the list, which still holds corners from the call above, while
  // GetVertex leaves its output as it was.
  both.GetFacet(both.NumFacets(), got);
  EXPECT_TRUE(got.empty()) << "past the end";
  both.GetFacet(-1, got);
  EXPECT_TRUE(got.empty());
  Bvl_Point untouched{7, 7, 7};
  both.GetVertex(both.NumVertices(), untouched);
  EXPECT_EQ(untouched.x, 7);
}

TEST(FaceModifiers, BadRegionsRaiseTheirErrors) {
  // Fnt_Shape takes addresses, so the loops are named variables that outlive each face built from
  // them.
  Fnt_FlatContour outer = FlatLoop({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  Fnt_FlatContour outside = FlatLoop({{20, 2}, {22, 2}, {22, 4}});
  // The edges (0,0)-(1,1) and (1,0)-(0,1) cross at (0.5, 0.5).
  Fnt_FlatContour eight = FlatLoop({{0, 0}, {1, 1}, {1, 0}, {0, 1}});
  Fnt_FlatContour line = FlatLoop({{0, 0}, {1, 0}, {2, 0}});
  EXPECT_THROW(Mod_FrontFace({Fnt_Shape{&outer, {&outside}}}, 0, kRed), Mod_InvalidCurvesX);
  EXPECT_THROW(Mod_BackFace({Fnt_Shape{&eight, {}}}, 0, kRed), Mod_SelfIntersectingX);
  EXPECT_THROW(Mod_FrontFace({Fnt_Shape{&outer, {&eight}}}, 0, kRed), Mod_SelfIntersectingX);
  // No triangle fills a flat region: the face would leave the solid open.
  EXPECT_THROW(Mod_FrontFace({Fnt_Shape{&line, {}}}, 0, kRed), Mod_CantTriangulateX);
  // The same error must also be catchable through the base class.
  try {
    Mod_BackFace({Fnt_Shape{&line, {}}}, 0, kRed);
    ADD_FAILURE() << "no error";
  } catch (const Mod_ExceptionX&) {
  }
  // No regions at all is not an error but gives an empty face.
  EXPECT_EQ(Mod_FrontFace({}, 0, kRed).NumVertices(), 0);
}

TEST(FaceModifiers, ABevelBackFaceLiesOnTheRingsAlone) {
  Fnt_FlatContour outer = FlatLoop({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  Fnt_FlatContour hole = FlatLoop({{3, 3}, {7, 3}, {7, 7}, {3, 7}});
  // A bevel of 1 moves the outer ring out from 0..10 to -1..11 and the hole's ring in from 3..7 to
  // 4..6. The face uses those 4 + 4 corners only, and its area is 144 - 4 = 140.
  const Bvl_Shape ring = MakeBevelShape(Fnt_Shape{&outer, {&hole}}, 1);
  const Mod_BackFace face({ring}, 5, kRed);
  const PartMesh m = ReadPart(face);
  ASSERT_EQ(m.vertices.size(), 8u);
  for (const Bvl_Point& v : m.vertices) {
    EXPECT_TRUE(v.x == -1 || v.x == 11 || v.x == 4 || v.x == 6) << v.x;
    EXPECT_EQ(v.z, 5);
  }
  double area = 0;
  for (const IndexList& f : m.facets) area += FacetNormalZ(m, f) / 2;
  EXPECT_NEAR(area, 12 * 12 - 2 * 2, 1e-9);

  Bvl_Shape crossing = ring;
  // The ring begins at offsetStart within the points. Swapping two neighbouring corners of a
  // square makes it cross itself.
  std::swap(crossing.holes[0].points[std::size_t(crossing.holes[0].offsetStart)],
            crossing.holes[0].points[std::size_t(crossing.holes[0].offsetStart) + 1]);
  EXPECT_NO_THROW(Mod_BackFace({crossing}, 5, kRed)) << "hole rings are not tested";
  Bvl_Shape eight = ring;
  const auto start = std::size_t(eight.outer.offsetStart);
  std::swap(eight.outer.points[start], eight.outer.points[start + 1]);
  EXPECT_THROW(Mod_BackFace({eight}, 5, kRed), Mod_SelfIntersectingX);
}

TEST(FaceModifiers, ControlColoursTakeRedFromTheThirdByte) {
  // The third byte FF is red, the second 80 is 128 of 255 green and the lowest is blue. The top
  // byte has no effect, as the AA below shows.
  const RGBColor c = PartColorFromControl(0x00FF8000);
  EXPECT_EQ(c.red, 1);
  EXPECT_FLOAT_EQ(c.green, 128 / 255.0f);
  EXPECT_EQ(c.blue, 0);
  EXPECT_EQ(PartColorFromControl(0xAA0000FF), (RGBColor{0, 0, 1}));
}

}  // namespace
}  // namespace Glyphar
