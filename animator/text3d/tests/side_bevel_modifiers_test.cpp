/*
 * Checks the parts that form the sides of the text, the extrusion and the front and back bevels,
 * mostly through vertex and facet counts and the order of their indexes. The parts are built from
 * flat shapes or from bevel rings made of the same shapes. Several tests build two parts and hold
 * one against the other, so ExpectSameMesh carries much of the checking.
 */
#include <gtest/gtest.h>

#include "animator/text3d/mod_part.h"
#include "animator/text3d/tests/outline_fixture.h"

namespace Glyphar {
namespace {

using testing::FlatLoop;
using testing::PartMesh;
using testing::ReadPart;

const RGBColor kYellow{1, 1, 0};

// Two squares side by side, each with a square hole, outer loops clockwise.
struct TwoRings {
  // The order of the members matters: shapes holds the addresses of the four contours above it,
  // and rings is computed from shapes. A copy of this struct would still point at the contours of
  // the original, so each test makes its own. The holes run counter-clockwise, against the outer
  // loops.
  Fnt_FlatContour outerA = FlatLoop({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  Fnt_FlatContour holeA = FlatLoop({{3, 3}, {7, 3}, {7, 7}, {3, 7}});
  Fnt_FlatContour outerB = FlatLoop({{20, 0}, {20, 10}, {30, 10}, {30, 0}});
  Fnt_FlatContour holeB = FlatLoop({{23, 3}, {27, 3}, {27, 7}, {23, 7}});
  std::vector<Fnt_Shape> shapes{{&outerA, {&holeA}}, {&outerB, {&holeB}}};
  std::vector<Bvl_Shape> rings{MakeBevelShape(shapes[0], 1), MakeBevelShape(shapes[1], 1)};
};

// Coordinates are compared exactly, since equal settings must give the same arithmetic. The size
// checks come first and leave the function on a mismatch, so the loops never ask one part for an
// index that only the other has.
void ExpectSameMesh(const Mod_Part& a, const Mod_Part& b, const char* what) {
  ASSERT_EQ(a.NumVertices(), b.NumVertices()) << what;
  ASSERT_EQ(a.NumFacets(), b.NumFacets()) << what;
  for (std::int32_t v = 0; v < a.NumVertices(); ++v) {
    Bvl_Point p, q, m, n;
    a.GetVertex(v, p);
    b.GetVertex(v, q);
    a.GetVertexNormal(v, m);
    b.GetVertexNormal(v, n);
    EXPECT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z) << what << " vertex " << v;
    EXPECT_TRUE(m.x == n.x && m.y == n.y && m.z == n.z) << what << " normal " << v;
  }
  for (std::int32_t f = 0; f < a.NumFacets(); ++f) {
    IndexList x, y;
    a.GetFacet(f, x);
    b.GetFacet(f, y);
    EXPECT_EQ(x, y) << what << " facet " << f;
  }
  EXPECT_EQ(a.GetColor(), b.GetColor()) << what;
}

TEST(SideModifiers, TheSecondShapesVerticesFollowAllOfTheFirsts) {
  TwoRings t;
  const Mod_Extrusion both(t.shapes, 0, 30, true, 40, kYellow);
  const Mod_Extrusion first({t.shapes[0]}, 0, 30, true, 40, kYellow);
  const Mod_Extrusion second({t.shapes[1]}, 0, 30, true, 40, kYellow);
  // Eight edges in all with four vertices each, 32; edges do not share vertices at the corners
  // here.
  ASSERT_EQ(first.NumVertices(), 2 * 16) << "two loops of four one-edge strips";
  ASSERT_EQ(both.NumVertices(), first.NumVertices() + second.NumVertices());
  IndexList got, alone;
  both.GetFacet(first.NumFacets(), got);
  second.GetFacet(0, alone);
  // Facets hold positions in the whole part, so the second shape's must be moved up by the 32
  // vertices of the first.
  for (std::int32_t& v : alone) v += first.NumVertices();
  EXPECT_EQ(got, alone);
  // The hole's strips follow the outer loop's inside a shape.
  first.GetFacet(4, got);
  // The outer loop takes facets 0 to 3 and vertices 0 to 15. Vertices come in pairs, z = 0 then z
  // = 30, so going round the quad takes the second pair backwards; 16, 17, 18, 19 would cross over
  // itself.
  EXPECT_EQ(got, (IndexList{16, 17, 19, 18}));
  Bvl_Point p;
  first.GetVertex(16, p);
  EXPECT_TRUE(p.x == 3 && p.y == 3 && p.z == 0);
  first.GetVertex(17, p);
  EXPECT_EQ(p.z, 30);
  // One past the last facet gives an empty list.
  both.GetFacet(both.NumFacets(), got);
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(both.GetColor(), kYellow);
}

TEST(SideModifiers, AnEmptyListOfShapesHasNothing) {
  const Mod_Extrusion sides(std::vector<Fnt_Shape>{}, 0, 30, true, 40, kYellow);
  EXPECT_EQ(sides.NumVertices(), 0);
  EXPECT_EQ(sides.NumFacets(), 0);
  // Filled beforehand, so an index out of range must clear the list, not just leave it alone.
  IndexList facet{1, 2};
  sides.GetFacet(0, facet);
  EXPECT_TRUE(facet.empty());
  const Mod_FrontBevel bevel({}, 0, 1, true, 40, 0, kYellow);
  EXPECT_EQ(bevel.NumVertices(), 0);
}

TEST(SideModifiers, SidesOnTheRingsAndBevelsPerLoop) {
  TwoRings t;
  const Mod_Extrusion sides(t.rings, 0, 30, true, 40, kYellow);
  EXPECT_EQ(sides.NumFacets(), 2 * (4 + 4)) << "one ring strip per loop";
  Bvl_Point p;
  sides.GetVertex(0, p);
  // The ring lies 1 outside the outline, which moves the corner (0, 0) to (-1, -1).
  EXPECT_TRUE(p.x == -1 && p.y == -1) << "the outer ring";

  const Mod_FrontBevel flat(t.rings, -1, 0, true, 40, 0, {0, 0, 1});
  // Two shapes of two loops with four corners make 16 corners. Without steps each has two
  // vertices, 32 in all, and each edge one facet.
  EXPECT_EQ(flat.NumVertices(), 2 * 2 * 4 * 2) << "step count 0 still builds a strip per loop";
  EXPECT_EQ(flat.NumFacets(), 2 * 2 * 4);
  const Mod_BackBevel back(t.rings, 31, 30, true, 40, 3, false, {1, 0, 1});
  // Each step adds one vertex per corner and one facet per edge: three steps give 5 and 4, so 80
  // vertices and 64 facets.
  EXPECT_EQ(back.NumVertices(), 2 * 2 * 4 * 5);
  EXPECT_EQ(back.NumFacets(), 2 * 2 * 4 * 4);
}

// A copy that lost a setting, such as the step count of 2, would differ in its counts, positions,
// normals or colour.
TEST(SideModifiers, ACopyAnswersAlike) {
  TwoRings t;
  const Mod_Extrusion sides(t.shapes, 0, 30, true, 40, kYellow);
  const Mod_FrontBevel front(t.rings, -1, 0, true, 40, 2, {0, 0, 1});
  const Mod_BackBevel back(t.rings, 31, 30, false, 40, 1, true, {1, 0, 1});
  ExpectSameMesh(Mod_Extrusion(sides), sides, "extrusion");
  ExpectSameMesh(Mod_FrontBevel(front), front, "front bevel");
  ExpectSameMesh(Mod_BackBevel(back), back, "back bevel");
}

// Counts outside the range are moved to its nearer end, not refused, so a bad setting still gives
// a usable bevel of bounded size.
TEST(SideModifiers, BevelStepCountsAreHeldToZeroThroughAThousand) {
  TwoRings t;
  const std::vector<Bvl_Shape> one{t.rings[0]};
  const RGBColor blue{0, 0, 1};
  ExpectSameMesh(Mod_FrontBevel(one, -1, 0, true, 40, -1, blue), Mod_FrontBevel(one, -1, 0, true, 40, 0, blue),
                 "front, -1 as 0");
  ExpectSameMesh(Mod_BackBevel(one, 31, 30, true, 40, -1, false, blue),
                 Mod_BackBevel(one, 31, 30, true, 40, 0, false, blue), "back, -1 as 0");
  ExpectSameMesh(Mod_FrontBevel(one, -1, 0, true, 40, 100000, blue), Mod_FrontBevel(one, -1, 0, true, 40, 1000, blue),
                 "front, 100000 as 1000");
  // Two loops of four corners with 1000 + 2 vertices each, 8016; an unheld 100000 would make
  // 800016.
  EXPECT_EQ(Mod_FrontBevel(one, -1, 0, true, 40, 1000, blue).NumVertices(), 2 * 4 * 1002);
}

}  // namespace
}  // namespace Glyphar
