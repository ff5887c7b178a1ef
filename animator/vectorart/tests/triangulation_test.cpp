/*
 * Triangulates polygons read from text files or built in place, and judges each mesh by its
 * properties rather than by an exact list of triangles. The helpers compute area, orientation,
 * angles and hole membership, and summarise folds them over a whole mesh. That works because input
 * points keep their indices at the front of the output, while points added by the triangulation
 * follow them. Further tests cover refused input, appending to a filled output, crossing loops,
 * large inputs and random polygons.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "animator/vectorart/tests/polygon_fixture.h"

namespace VUZ {
namespace {

using testing::readPolygon;
using Triangle = std::array<std::int32_t, 3>;

// The triangle's indices have meaning only with the output it came from, and k must be 0, 1 or 2.
const TriangulationPoint& corner(const TriangulationOutput& out, const Triangle& t, int k) {
  return out.points[static_cast<std::size_t>(t[static_cast<std::size_t>(k)])];
}

// Positive for counterclockwise corners, negative for clockwise ones: (0,0), (1,0), (0,1) gives
// 0.5.
double signedArea(const TriangulationOutput& out, const Triangle& t) {
  const auto &a = corner(out, t, 0), &b = corner(out, t, 1), &c = corner(out, t, 2);
  return 0.5 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
}

// The centroid lies inside its triangle, so testing this one point tells whether a triangle covers
// part of a hole.
TriangulationPoint centroid(const TriangulationOutput& out, const Triangle& t) {
  const auto &a = corner(out, t, 0), &b = corner(out, t, 1), &c = corner(out, t, 2);
  return {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3};
}

// Even-odd test: a ray from p towards larger x flips the answer at each edge it crosses. An empty
// loop gives false, since the body never runs.
bool insideLoop(const TriangulationInput& in, const std::vector<std::int32_t>& loop, TriangulationPoint p) {
  bool inside = false;
  for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
    const auto& a = in.points[static_cast<std::size_t>(loop[i])];
    const auto& b = in.points[static_cast<std::size_t>(loop[j])];
    // The first comparison passes only edges whose ends lie on different sides of p.y, so a
    // horizontal edge never reaches the division.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

double smallestAngle(const TriangulationOutput& out, const Triangle& t) {
  double smallest = 180;
  for (int k = 0; k < 3; ++k) {
    const auto &a = corner(out, t, k), &b = corner(out, t, (k + 1) % 3), &c = corner(out, t, (k + 2) % 3);
    const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - a.x, vy = c.y - a.y;
    // atan2 of the cross product's size and the dot product needs no normalising and ignores
    // orientation: u = (1,0), v = (1,1) gives atan2(1, 1), 45 degrees.
    const double angle = std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy) * 180 / M_PI;
    smallest = std::min(smallest, angle);
  }
  return smallest;
}

// The defaults are the starting values of the fold. An empty mesh keeps them and still reports
// counterclockwise, so that flag means little without a check on the area or the triangle count.
struct Summary {
  double area = 0;
  bool allCounterClockwise = true;
  int centroidsInHoles = 0;
  double smallestAngle = 180;
};

Summary summarise(const TriangulationInput& in, const TriangulationOutput& out) {
  Summary s;
  for (const Triangle& t : out.triangles) {
    const double a = signedArea(out, t);
    s.area += a;
    // A triangle of zero area clears the flag too.
    s.allCounterClockwise = s.allCounterClockwise && a > 0;
    // Holes of fewer than three points enclose nothing and are skipped. A centroid inside two
    // overlapping holes counts twice.
    for (const auto& hole : in.holes)
      if (hole.size() >= 3 && insideLoop(in, hole, centroid(out, t))) ++s.centroidsInHoles;
    s.smallestAngle = std::min(s.smallestAngle, smallestAngle(out, t));
  }
  return s;
}

// Coordinates are compared exactly because input points are copied, not recomputed. A failed
// ASSERT leaves only this helper; the calling test goes on.
void expectInputPointsFirst(const TriangulationInput& in, const TriangulationOutput& out) {
  ASSERT_GE(out.points.size(), in.points.size());
  for (std::size_t i = 0; i < in.points.size(); ++i) {
    EXPECT_EQ(out.points[i].x, in.points[i].x);
    EXPECT_EQ(out.points[i].y, in.points[i].y);
  }
}

TEST(VectorArtTriangulation, SquareWithHole) {
  const TriangulationInput in = readPolygon("square_hole.txt");
  TriangulationOutput plain;
  TriangulatePolygon(in, plain, false);
  EXPECT_EQ(plain.points.size(), 8u);
  expectInputPointsFirst(in, plain);
  Summary s = summarise(in, plain);
  EXPECT_NEAR(s.area, 84, 1e-9);
  EXPECT_TRUE(s.allCounterClockwise);
  EXPECT_EQ(s.centroidsInHoles, 0);

  TriangulationOutput fine;
  TriangulatePolygon(in, fine, true);
  expectInputPointsFirst(in, fine);
  s = summarise(in, fine);
  EXPECT_NEAR(s.area, 84, 1e-9);
  // 15 degrees is the mesher's angle bound, and the margin allows for rounding.
  EXPECT_GE(s.smallestAngle, 15 - 1e-6);
  EXPECT_EQ(s.centroidsInHoles, 0);
  EXPECT_TRUE(s.allCounterClockwise);
}

// A hole that finds no seed stays open all the same.
TEST(VectorArtTriangulation, HolesStayOpenWithoutSeeds) {
  const TriangulationInput in = readPolygon("degenerate_hole.txt");
  // With no seed to be had, the hole can stay open only through the nesting levels of the faces.
  EXPECT_FALSE(FindHolePoint(in, in.holes[0]).has_value());
  for (bool quality : {false, true}) {
    TriangulationOutput out;
    TriangulatePolygon(in, out, quality);
    ASSERT_FALSE(out.triangles.empty());
    const Summary s = summarise(in, out);
    EXPECT_EQ(s.centroidsInHoles, 0) << (quality ? "quality" : "plain");
    EXPECT_NEAR(s.area, 200 - 16, 1e-9);
  }
}

TEST(VectorArtTriangulation, TwoHolesAndTheirSeeds) {
  const TriangulationInput in = readPolygon("two_holes.txt");
  TriangulationOutput out;
  TriangulatePolygon(in, out, true);
  const Summary s = summarise(in, out);
  EXPECT_EQ(s.centroidsInHoles, 0);
  EXPECT_NEAR(s.area, 200 - 36 - 16, 1e-9);
  for (const auto& hole : in.holes) {
    const auto seed = FindHolePoint(in, hole);
    ASSERT_TRUE(seed.has_value());
    EXPECT_TRUE(insideLoop(in, hole, *seed));
    // The seed of a hole depends on that hole alone.
    TriangulationInput alone;
    // Copies the hole's points in loop order, so they become indices 0 to 3. This needs holes of
    // exactly four points.
    for (std::int32_t i : hole) alone.points.push_back(in.points[static_cast<std::size_t>(i)]);
    alone.outer = {0, 1, 2, 3};
    const auto again = FindHolePoint(alone, alone.outer);
    ASSERT_TRUE(again.has_value());
    // Exact equality holds because FindHolePoint itself copies just the loop's points, so both
    // calls triangulate the same coordinates in the same order.
    EXPECT_EQ(again->x, seed->x);
    EXPECT_EQ(again->y, seed->y);
  }
}

TEST(VectorArtTriangulation, TooFewPointsOrBadInputAppendNothing) {
  TriangulationInput two;
  two.points = {{0, 0}, {1, 1}};
  two.outer = {0, 1};
  TriangulationInput badIndex = readPolygon("square_hole.txt");
  // The file has eight points, so 99 is out of range and the whole call is refused, not just this
  // hole.
  badIndex.holes[0][2] = 99;
  TriangulationInput notFinite = readPolygon("square_hole.txt");
  notFinite.points[5].x = NAN;
  TriangulationInput infinite = readPolygon("square_hole.txt");
  infinite.points[1].y = INFINITY;
  for (const TriangulationInput* in : {&two, &badIndex, &notFinite, &infinite})
    for (bool quality : {false, true}) {
      TriangulationOutput out;
      // A point already present shows that a refused call leaves the output untouched.
      out.points = {{1, 2}};
      TriangulatePolygon(*in, out, quality);
      EXPECT_EQ(out.points.size(), 1u);
      EXPECT_TRUE(out.triangles.empty());
    }
}

TEST(VectorArtTriangulation, AppendsBehindExistingEntries) {
  const TriangulationInput in = readPolygon("square_hole.txt");
  TriangulationOutput fresh, out;
  out.points = {{-1, -1}, {-2, -2}, {-3, -1}};
  out.triangles = {{0, 1, 2}};
  TriangulatePolygon(in, fresh, false);
  TriangulatePolygon(in, out, false);
  ASSERT_EQ(out.points.size(), 3 + fresh.points.size());
  ASSERT_EQ(out.triangles.size(), 1 + fresh.triangles.size());
  // The appended triangles equal the fresh ones: their indices are not shifted by the three
  // earlier points but count from the first point of their own call.
  for (std::size_t i = 0; i < fresh.triangles.size(); ++i) EXPECT_EQ(out.triangles[i + 1], fresh.triangles[i]);
}

TEST(VectorArtTriangulation, BowTieGetsItsCrossingPoint) {
  const TriangulationInput in = readPolygon("bow_tie.txt");
  TriangulationOutput out;
  TriangulatePolygon(in, out, false);
  // Four input points plus the crossing, which is numbered after them and so gets index 4.
  ASSERT_EQ(out.points.size(), 5u);
  expectInputPointsFirst(in, out);
  EXPECT_NEAR(out.points[4].x, 5, 1e-9);
  EXPECT_NEAR(out.points[4].y, 5, 1e-9);
  const Summary s = summarise(in, out);
  EXPECT_NEAR(s.area, 50, 1e-9);  // both lobes
  // The two lobes of the input run in opposite directions, yet every triangle comes out
  // counterclockwise.
  EXPECT_TRUE(s.allCounterClockwise);
}

TEST(VectorArtTriangulation, HoleTouchingTheOuterLoop) {
  const TriangulationInput in = readPolygon("touching_hole.txt");
  for (bool quality : {false, true}) {
    TriangulationOutput out;
    TriangulatePolygon(in, out, quality);
    const Summary s = summarise(in, out);
    EXPECT_EQ(s.centroidsInHoles, 0);
    EXPECT_NEAR(s.area, 100 - 8, 1e-9);
  }
}

TEST(VectorArtTriangulation, CombInQualityModeEnds) {
  const TriangulationInput in = readPolygon("comb_200.txt");
  ASSERT_EQ(in.points.size(), 800u);
  TriangulationOutput out;
  TriangulatePolygon(in, out, true);
  // Refinement stops once 50000 points have been added, so this bound holds even for a mesh that
  // was cut short.
  EXPECT_LE(out.points.size(), 800u + 50000u);
  const Summary s = summarise(in, out);
  EXPECT_NEAR(s.area, 399 + 200 * 10, 1e-6);
  EXPECT_GE(s.smallestAngle, 15 - 1e-6);
}

TEST(VectorArtTriangulation, LargeRingWithHole) {
  TriangulationInput in;
  // Off a circle, so that CGAL's exact fallback for cocircular points stays rare.
  const int half = 5000;
  for (int loop = 0; loop < 2; ++loop)
    for (int i = 0; i < half; ++i) {
      // The wave moves the radius by at most 3, so the loops stay far apart: at least 997 outside,
      // at most 503 inside.
      const double a = 2 * M_PI * i / half, r = (loop == 0 ? 1000 : 500) + 3 * std::sin(13 * a);
      // Pushed first, so that size() - 1 below is this point's index: 0 to 4999 for the outer
      // loop, 5000 to 9999 for the hole.
      in.points.push_back({r * std::cos(a), r * std::sin(a)});
      (loop == 0 ? in.outer : (in.holes.empty() ? in.holes.emplace_back() : in.holes.back()))
          .push_back(static_cast<std::int32_t>(in.points.size() - 1));
    }
  TriangulationOutput out;
  TriangulatePolygon(in, out, false);
  // Loops that do not cross get no added points in plain mode.
  EXPECT_EQ(out.points.size(), in.points.size());
  const Summary s = summarise(in, out);
  EXPECT_NEAR(s.area, M_PI * (1000.0 * 1000 - 500.0 * 500), 200);  // the waves cancel out
  EXPECT_EQ(s.centroidsInHoles, 0);
}

// Random polygons with random holes, some crossing, some with repeated points.
TEST(VectorArtTriangulation, RandomPolygonsNeverEscape) {
  // A fixed seed repeats the sequence on each run, so the polygon number in a failure message
  // leads back to the same input.
  std::mt19937 random(36140);
  std::uniform_real_distribution<double> coordinate(-100, 100);
  for (int n = 0; n < 2000; ++n) {
    TriangulationInput in;
    auto loop = [&](std::size_t size) {
      std::vector<std::int32_t> indices;
      for (std::size_t k = 0; k < size; ++k) {
        // The empty check also guards the modulo below. Repeats may come from earlier loops, so a
        // hole can share points with the outer loop.
        if (!in.points.empty() && random() % 10 == 0) {
          indices.push_back(static_cast<std::int32_t>(random() % in.points.size()));  // a repeated point
          continue;
        }
        indices.push_back(static_cast<std::int32_t>(in.points.size()));
        in.points.push_back({coordinate(random), coordinate(random)});
      }
      return indices;
    };
    // The outer loop gets 3 to 14 indices. Up to three holes get 0 to 6 each, so empty and
    // two-point holes occur as well.
    in.outer = loop(3 + random() % 12);
    for (unsigned h = static_cast<unsigned>(random() % 4); h > 0; --h) in.holes.push_back(loop(random() % 7));
    const bool quality = n % 2 == 1;
    TriangulationOutput out;
    EXPECT_NO_THROW(TriangulatePolygon(in, out, quality));
    // An empty result passes: only the range of the indices is checked, since random loops have no
    // known area.
    for (const Triangle& t : out.triangles)
      for (std::int32_t i : t) {
        ASSERT_GE(i, 0);
        ASSERT_LT(static_cast<std::size_t>(i), out.points.size()) << "polygon " << n;
      }
  }
}

}  // namespace
}  // namespace VUZ
