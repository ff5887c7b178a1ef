/*
 * Checks the plane geometry behind the text models: lowering segments to simpler kinds, evaluating
 * and flattening them, and testing loops for area, direction, crossings and containment. Input is
 * either literal points or a data file that goes through ReadOutline and FlattenContour, so some
 * tests also exercise the fixture helpers. The tests share no state but a constant unit square.
 * Many cases sit on a boundary, such as touching ends or zero area, and settle which side of it
 * the answer falls on.
 */
#include <gtest/gtest.h>

#include "animator/text3d/glyph_outline.h"
#include "animator/text3d/tests/outline_fixture.h"

namespace Glyphar {
namespace {

using testing::FlatFixture;
using testing::FlatLoop;

// Counter-clockwise with y up, so its signed area is +1; tests that need the other direction
// reverse a copy.
const PointList kUnitSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

TEST(GlyphOutline, ConstructionLowersDegenerateSegments) {
  // No three of these points lie on one line, so a lowered kind in the table comes from equal
  // points alone. Kind 0 is a segment without extent, 1 a line, 2 a quadratic, 3 a cubic. Equal
  // ends do not lower a cubic whose controls lie elsewhere, as the closed cubic shows.
  const Point a(0, 0), b(3, 1), c(5, 4), d(7, 0);
  struct Case {
    const char* what;
    Fnt_CurveSegment segment;
    std::int32_t kind;
  } cases[] = {
      {"line with equal ends", MakeLine(a, a), 0},
      {"line", MakeLine(a, b), 1},
      {"quadratic, all equal", MakeQuadratic(a, a, a), 0},
      {"quadratic, control at start", MakeQuadratic(a, a, b), 1},
      {"quadratic, control at end", MakeQuadratic(a, b, b), 1},
      {"quadratic", MakeQuadratic(a, b, c), 2},
      {"quadratic out and back", MakeQuadratic(a, b, a), 1},
      {"cubic, all equal", MakeCubic(a, a, a, a), 0},
      {"cubic, controls on the other ends", MakeCubic(a, d, a, d), 1},
      {"cubic, controls at the start", MakeCubic(a, a, a, d), 1},
      {"cubic", MakeCubic(a, b, c, d), 3},
      {"closed cubic", MakeCubic(a, b, c, a), 3},
  };
  for (const Case& k : cases) EXPECT_EQ(k.segment.kind, k.kind) << k.what;
}

// With equal ends the curve runs to a tip and returns over itself. At parameter 0.5 the control
// (4, 2) has weight one half, which puts the tip at (2, 1), and the segment's end moves there from
// (0, 0).
TEST(GlyphOutline, AQuadraticOutAndBackBecomesTheLineToItsTip) {
  const Fnt_CurveSegment s = MakeQuadratic({0, 0}, {4, 2}, {0, 0});
  EXPECT_EQ(s.kind, 1);
  EXPECT_EQ(GetEnd(s), Point(2, 1));
  EXPECT_EQ(GetControl1(s), Point(4, 2)) << "the control is kept";
  // As a line to (2, 1) the halfway point is (1, 0.5). Putting the kept control into the quadratic
  // formula would give (2.5, 1.25), so the kind has to decide, not the presence of a control.
  const Point mid = Evaluate(s, 0.5);
  EXPECT_DOUBLE_EQ(mid.x, 1);
  EXPECT_DOUBLE_EQ(mid.y, 0.5);
  // Straight above the start the parameter has no value: the tip is halfway.
  EXPECT_EQ(GetEnd(MakeQuadratic({1, 1}, {1, 5}, {1, 1})), Point(1, 3));
}

TEST(GlyphOutline, EvaluationFollowsTheKind) {
  const Fnt_CurveSegment q = MakeQuadratic({0, 0}, {2, 4}, {4, 0});
  EXPECT_EQ(Evaluate(q, 0.5), Point(2, 2));
  const Fnt_CurveSegment c = MakeCubic({0, 0}, {0, 3}, {3, 3}, {3, 0});
  // The weights at 0.5 are 1/8, 3/8, 3/8 and 1/8: x = (9 + 3) / 8 = 1.5 and y = (9 + 9) / 8 =
  // 2.25.
  EXPECT_EQ(Evaluate(c, 0.5), Point(1.5, 2.25));
  EXPECT_EQ(Evaluate(c, 1), Point(3, 0));
  // Each control lies on the opposite end, which makes this a line. A quarter of 6 is 1.5, where
  // the cubic formula would give 2.625.
  const Fnt_CurveSegment lowered = MakeCubic({0, 0}, {6, 0}, {0, 0}, {6, 0});
  EXPECT_EQ(Evaluate(lowered, 0.25), Point(1.5, 0)) << "a lowered cubic ignores its controls";
}

TEST(GlyphOutline, FlatteningSkipsPointsAndLoopsDropEachPiecesLastPoint) {
  const Fnt_FlatContour none = FlattenContour(testing::ReadOutline("degenerate.txt").at(0), 100, 170);
  EXPECT_TRUE(none.pieces.empty());
  EXPECT_TRUE(ContourPoints(none).empty());

  Fnt_FlatContour square = FlatFixture("square.txt");
  ASSERT_EQ(square.pieces.size(), 4u);
  // A piece's last point is the next piece's first, so four pieces of two points give four
  // corners, not eight.
  EXPECT_EQ(ContourPoints(square), (PointList{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  // Both the order of the pieces and the points inside each are turned round. The old last piece,
  // (0, 10) to (0, 0), comes first, so the loop still starts at (0, 0).
  ReverseContour(square);
  EXPECT_EQ(ContourPoints(square), (PointList{{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
  EXPECT_FALSE(IsCounterClockwise(ContourPoints(square)));
}

TEST(PlanarGeometry, AreaAndDirection) {
  EXPECT_DOUBLE_EQ(SignedArea(kUnitSquare), 1);
  EXPECT_TRUE(IsCounterClockwise(kUnitSquare));
  const PointList clockwise(kUnitSquare.rbegin(), kUnitSquare.rend());
  EXPECT_DOUBLE_EQ(SignedArea(clockwise), -1);
  EXPECT_FALSE(IsCounterClockwise(clockwise));
  EXPECT_EQ(SignedArea({}), 0);
  EXPECT_TRUE(IsCounterClockwise({{0, 0}, {1, 1}, {2, 2}})) << "zero area counts as counter-clockwise";
  EXPECT_DOUBLE_EQ(TriangleArea({1, 0}, {0, 1}, {0, 0}), 0.5);
}

// Touching counts differently by direction: segments on one line meet even when they share just an
// end, while segments at an angle must cross inside both. An ordinary corner of a loop is
// therefore no crossing, but an edge folding back over its neighbour is.
TEST(PlanarGeometry, SegmentsMeet) {
  struct Case {
    const char* what;
    Point a, b, c, d;
    bool meet;
  } cases[] = {
      {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
      {"crossing edges touching at an end", {0, 0}, {2, 2}, {2, 2}, {4, 0}, false},
      {"T touching", {0, 0}, {2, 0}, {1, 0}, {1, 3}, false},
      {"collinear sharing an end", {0, 0}, {1, 0}, {1, 0}, {3, 0}, true},
      {"collinear overlapping", {0, 0}, {2, 0}, {3, 0}, {1, 0}, true},
      {"collinear apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false},
      {"collinear before", {2, 0}, {3, 0}, {0, 0}, {1, 0}, false},
      {"vertical collinear overlapping", {0, 0}, {0, 2}, {0, 1}, {0, 5}, true},
      {"vertical collinear apart", {0, 0}, {0, 2}, {0, 3}, {0, 5}, false},
      // A vertical edge split into pieces whose ends are off by rounding:
      // the parameters go along the longer extent.
      {"nearly vertical collinear apart", {26.234375, 97.203125}, {26.234375000000004, 87.4828125}, {26.234375, 77.7625},
       {26.234375, 68.0421875}, false},
      {"nearly vertical collinear overlapping", {26.234375, 97.203125}, {26.234375000000004, 87.4828125},
       {26.234375, 90}, {26.234375, 68.0421875}, true},
      {"parallel", {0, 0}, {2, 0}, {0, 1}, {2, 1}, false},
      {"zero length", {1, 1}, {1, 1}, {0, 0}, {2, 2}, false},
  };
  for (const Case& k : cases) EXPECT_EQ(SegmentsIntersect(k.a, k.b, k.c, k.d), k.meet) << k.what;
}

TEST(PlanarGeometry, SelfIntersection) {
  EXPECT_TRUE(LoopSelfIntersects({{0, 0}, {1, 1}, {1, 0}, {0, 1}}));
  EXPECT_TRUE(ContourSelfIntersects(FlatFixture("figure_eight.txt")));
  EXPECT_FALSE(LoopSelfIntersects(kUnitSquare));
  EXPECT_FALSE(LoopSelfIntersects({{0, 0}, {5, 0}, {0, 5}}));
  EXPECT_FALSE(LoopSelfIntersects({{0, 0}, {5, 0}, {-1, 0}})) << "a triangle never does, even a flat one";
  // The closing edge against an edge away from it.
  EXPECT_TRUE(LoopSelfIntersects({{0, 0}, {4, 0}, {4, 4}, {2, -1}, {1, 3}}));
  // DejaVu Sans's "I" at 100 points, its edges in pieces of at most 10.
  const Point a{13.078125, 97.203125}, b{26.234375, 97.203125}, c{26.234375, 0}, d{13.078125, 0};
  // At a limit of 10 the 97.2 high sides become ten pieces of 9.72, and these are the nearly
  // vertical coordinates in SegmentsMeet. Neighbouring pieces of one side are collinear and share
  // an end, which SegmentsIntersect counts as meeting, so the loop test must not count neighbours.
  const Fnt_Contour bar = {MakeLine(a, b), MakeLine(b, c), MakeLine(c, d), MakeLine(d, a)};
  EXPECT_FALSE(ContourSelfIntersects(FlattenContour(bar, 10, 10)));
}

TEST(PlanarGeometry, PointsInsideLoopsAndHoles) {
  EXPECT_TRUE(PointInPolygon(kUnitSquare, {0.5, 0.5}));
  EXPECT_TRUE(PointInPolygon(kUnitSquare, {1, 0.5})) << "on the right edge";
  EXPECT_FALSE(PointInPolygon(kUnitSquare, {1.5, 0.5}));
  EXPECT_FALSE(PointInPolygon(kUnitSquare, {-0.5, 0.5}));
  EXPECT_FALSE(PointInPolygon({}, {0, 0}));

  const Fnt_FlatContour outer = FlatLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_TRUE(HoleStartsInside(outer, FlatLoop({{2, 2}, {2, 8}, {8, 8}})));
  EXPECT_FALSE(HoleStartsInside(outer, FlatLoop({{12, 2}, {12, 8}, {18, 8}})));
  EXPECT_FALSE(HoleStartsInside(outer, Fnt_FlatContour()));
  // Slanted outer edges: the crossing decides when the point lies between an edge's ends.
  const Fnt_FlatContour diamond = FlatLoop({{5, 0}, {10, 5}, {5, 10}, {0, 5}});
  // At y = 4 the lower right edge is at x = 9, so the point at x = 8 is inside.
  EXPECT_TRUE(HoleStartsInside(diamond, FlatLoop({{8, 4}, {5, 5}, {5, 4}})));
  // At y = 1 the same edge is at x = 6. The point at x = 9 lies within the edge's x range of 5 to
  // 10 and is still outside.
  EXPECT_FALSE(HoleStartsInside(diamond, FlatLoop({{9, 1}, {9, 2}, {8, 2}})));
}

TEST(PlanarGeometry, VectorOperations) {
  EXPECT_EQ(Difference({3, 4}, {1, 1}), Point(2, 3));
  EXPECT_EQ(Scale({3, 4}, 2), Point(6, 8));
  EXPECT_DOUBLE_EQ(Length({3, 4}), 5);
  EXPECT_EQ(Normalize({3, 4}), Point(0.6, 0.8));
  // True turns the vector a quarter clockwise with y up, (x, y) to (y, -x), which is outward for a
  // counter-clockwise loop; false gives the opposite vector.
  EXPECT_EQ(Perpendicular({1, 2}, true), Point(2, -1));
  EXPECT_EQ(Perpendicular({1, 2}, false), Point(-2, 1));
}

}  // namespace
}  // namespace Glyphar
