/*
 * Checks cubic segments: evaluation, boxes, edits, and crossings with other segments, rays and
 * axes. Random crossings are compared with a slow search written here, which halves both curves
 * for as long as their control boxes overlap and so shares no method with a solver of equations. A
 * crossing holds a point and two parameters, the first on the segment whose method is called and
 * the second on the other one. Both lists are sorted by that second parameter before they are
 * compared pair by pair.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "animator/vectorart/segment.h"
#include "animator/vectorart/tests/fixture_rows.h"

namespace VUZ {
namespace {

// Takes eight numbers, x before y: the start, the two control points and the end.
DSegment fromControls(const std::vector<double>& v) {
  return DSegment(Point(v[0], v[1]), Point(v[2], v[3]), Point(v[4], v[5]), Point(v[6], v[7]), DSegment::Corner);
}

// The reference: halve the segment whose control box is larger until both
// boxes are below 1e-10, then merge neighbouring hits.
struct Piece {
  Point q[4];
  // The part of the whole segment's parameter range that this piece covers, so that a hit deep in
  // the recursion can be given in the parameter of the original.
  double t0, t1;
};

// De Casteljau's construction at the middle: averaging neighbours three times leaves f, the point
// on the curve, which ends the left piece and starts the right one. For the x values 0, 1, 1, 0
// the averages are 0.5, 1, 0.5, then 0.75 twice, so f is at 0.75.
void halve(const Piece& p, Piece& left, Piece& right) {
  const auto mid = [](const Point& a, const Point& b) { return Point((a.x + b.x) / 2, (a.y + b.y) / 2); };
  const Point a = mid(p.q[0], p.q[1]), b = mid(p.q[1], p.q[2]), c = mid(p.q[2], p.q[3]);
  const Point d = mid(a, b), e = mid(b, c), f = mid(d, e);
  const double tm = (p.t0 + p.t1) / 2;
  left = {{p.q[0], a, d, f}, p.t0, tm};
  right = {{f, e, c, p.q[3]}, tm, p.t1};
}

// The box of the control points, not of the curve. A Bezier curve never leaves the hull of its
// controls, so boxes that are apart prove that the pieces do not meet.
BBox controlBox(const Piece& p) {
  Point lo = p.q[0], hi = p.q[0];
  for (const Point& q : p.q) {
    lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
    hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
  }
  return BBox(lo, hi);
}

void reference(const Piece& a, const Piece& b, std::vector<std::pair<double, double>>& hits, int depth) {
  const BBox ba = controlBox(a), bb = controlBox(b);
  // Strict comparisons, so boxes that only touch are kept. A level line has a box of no height and
  // could otherwise be dropped at the crossing itself.
  if (ba.maxX < bb.minX || bb.maxX < ba.minX || ba.maxY < bb.minY || bb.maxY < ba.minY) return;
  const double sa = std::max(ba.width(), ba.height()), sb = std::max(bb.width(), bb.height());
  // A size of 1 falls below 1e-10 after 34 halvings, so two such curves need about 68 levels, well
  // under 120. The depth limit ends the recursion where boxes stop shrinking.
  if ((sa < 1e-10 && sb < 1e-10) || depth > 120) {
    hits.emplace_back((a.t0 + a.t1) / 2, (b.t0 + b.t1) / 2);
    return;
  }
  Piece l, r;
  // Only the larger piece is split, which keeps both at a similar size and lets the boxes separate
  // sooner.
  if (sa >= sb) {
    halve(a, l, r);
    reference(l, b, hits, depth + 1);
    reference(r, b, hits, depth + 1);
  } else {
    halve(b, l, r);
    reference(a, l, hits, depth + 1);
    reference(a, r, hits, depth + 1);
  }
}

std::vector<Point> referenceCrossings(const DSegment& a, const DSegment& b) {
  Piece pa{{}, 0, 1}, pb{{}, 0, 1};
  a.points(pa.q);
  b.points(pb.q);
  std::vector<std::pair<double, double>> hits;
  reference(pa, pb, hits, 0);
  // Neighbouring pieces can report the same crossing more than once. Sorting by the parameter on b
  // puts such hits next to each other for the merge below.
  std::sort(hits.begin(), hits.end(), [](auto& x, auto& y) { return x.second < y.second; });
  std::vector<Point> points;
  double last = -1;
  for (const auto& [s, t] : hits) {
    // The gap is measured from the last hit kept: after 0.5, a hit at 0.5000001 is dropped and one
    // at 0.50001 is kept. A negative value of last means that none has been kept yet.
    if (last >= 0 && t - last < 1e-6) continue;
    last = t;
    points.push_back(b.pointAtParam(t));
  }
  return points;
}

TEST(VectorArtSegment, Evaluation) {
  const DSegment curve(Point(0, 0), Point(1, 2), Point(3, 2), Point(4, 0), DSegment::Smooth);
  // Parameters outside 0 to 1 give the nearer end point.
  EXPECT_EQ(curve.pointAtParam(-0.5), Point(0, 0));
  EXPECT_EQ(curve.pointAtParam(2), Point(4, 0));
  const DSegment line(Point(0, 0), Point(4, 8), DSegment::Corner);
  EXPECT_TRUE(line.isLine());
  EXPECT_TRUE(line.isLinear());
  EXPECT_FALSE(line.isPoint());
  EXPECT_EQ(line.length(), std::hypot(4.0, 8.0));
  EXPECT_EQ(line.pointAtParam(0.25), Point(1, 2));
  // 100 chords from P0, ending short of P3.
  double chords = 0;
  Point previous(0, 0);
  double t = 0;
  for (int i = 1; i <= 100; ++i) {
    // The step is 0.01 as a float, slightly below 0.01, so 100 of them stop just short of 1.
    // EXPECT_DOUBLE_EQ allows only a few rounding steps, so a step of plain 0.01 here would not
    // match the length.
    t += static_cast<double>(0.01f);
    const Point q = curve.pointAtParam(t);
    chords += std::hypot(q.x - previous.x, q.y - previous.y);
    previous = q;
  }
  EXPECT_DOUBLE_EQ(curve.length(), chords);
  EXPECT_DOUBLE_EQ(curve.length2(), chords * chords);
  EXPECT_LT(curve.length(), curve.hullLength());
}

TEST(VectorArtSegment, PredicatesAndBoxes) {
  const DSegment closedLoop(Point(1, 1), Point(3, 4), Point(-2, 5), Point(1, 1), DSegment::Corner);
  EXPECT_TRUE(closedLoop.isLinear());
  const BBox point = closedLoop.boundingBox();
  EXPECT_EQ(point.width(), 0);
  EXPECT_EQ(point.minX, 1);
  const DSegment oneHandle(Point(0, 0), Vector(0, 0), Point(4, 0), Vector(-1, 2), DSegment::Corner);
  EXPECT_TRUE(oneHandle.isDegenerate());
  // An impossible parameter, to show that t is left alone when there is no cusp.
  double t = -7;
  EXPECT_FALSE(oneHandle.hasCusp(&t));
  EXPECT_EQ(t, -7);
  // The arch with x control values 0, 1, 1, 0 has its interior x extreme at 0.75.
  const DSegment arch(Point(0, 0), Point(1, 1), Point(1, 2), Point(0, 3), DSegment::Corner);
  // With these controls x is 3t(1 - t), largest at t = 0.5. The box is thus tighter than the
  // control points, which reach 1.
  EXPECT_DOUBLE_EQ(arch.boundingBox().maxX, 0.75);
  const DSegment cusp(Point(0, 0), Point(1, 1), Point(0, 1), Point(1, 0), DSegment::Corner);
  // Here x' is 3(1 - 2t)^2 and y' is 3(1 - 2t). Both vanish at t = 0.5, where the curve stops and
  // turns back.
  ASSERT_TRUE(cusp.hasCusp(&t));
  EXPECT_DOUBLE_EQ(t, 0.5);
  IntPoint where;
  const DSegment straight(Point(0, 0), Point(1, 3), DSegment::Corner);
  EXPECT_TRUE(straight.hasLoop(&where));  // X(t) - Y(t) vanishes only at t = 0
  EXPECT_EQ(where.first, where.second);
}

TEST(VectorArtSegment, EditsKeepOrMoveTheHandles) {
  DSegment s(Point(0, 0), Point(1, 1), Point(2, 1), Point(3, 0), DSegment::Corner);
  Point q[4];
  // Setting an end point leaves its handle where it was, while moving it carries the handle along:
  // the start goes from (-1,0) to (0,1) and its handle from (1,1) to (2,2).
  s.setStartPoint(Point(-1, 0));
  s.points(q);
  EXPECT_EQ(q[1], Point(1, 1));
  s.moveStartPoint(Vector(1, 1));
  s.points(q);
  EXPECT_EQ(q[0], Point(0, 1));
  EXPECT_EQ(q[1], Point(2, 2));
  s.setEndPoint(Point(5, 5));
  s.points(q);
  EXPECT_EQ(q[2], Point(2, 1));
  // A cache filled before an edit does not outlive it.
  const DSegment crossing(Point(0, -10), Point(0, 10), DSegment::Corner);
  // This first call lets the segment store its result. After the edits it is a straight line from
  // (-10,1) to (5,5), which passes x = 0 at about y = 3.7, so a stored count would show up as
  // unchanged.
  const std::size_t before = s.intersections(crossing).size();
  s.linearize();
  s.moveStartPoint(Vector(-10, 0));
  EXPECT_NE(s.intersections(crossing).size(), before);
}

TEST(VectorArtSegment, CopyIsConcurrentAndHasNoIntersections) {
  const DSegment s(Point(0, 0), Point(1, 2), Point(3, 2), Point(4, 0), DSegment::Smooth);
  // Equal curves meet everywhere, so there is no separate crossing to list. The result is empty
  // and a warning goes to stderr, whose exact text is checked.
  const DSegment copy = s;
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(s.intersections(copy).empty());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "WARNING: Concurrent segments encountered, is this intent?\n");
}

TEST(VectorArtSegment, HorizontalAndVerticalLinesCross) {
  const DSegment horizontal(Point(0, 0), Point(10, 0), DSegment::Corner);
  const DSegment vertical(Point(5, -5), Point(5, 5), DSegment::Corner);
  // Both orders are tried because each line has one coordinate that does not change, and the roles
  // of the two swap.
  for (const auto& [a, b] : {std::pair{horizontal, vertical}, std::pair{vertical, horizontal}}) {
    const std::vector<IntPoint> hits = a.intersections(b);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].point.x, 5, 1e-12);
    EXPECT_NEAR(hits[0].point.y, 0, 1e-12);
    EXPECT_NEAR(hits[0].first, 0.5, 1e-12);
    EXPECT_NEAR(hits[0].second, 0.5, 1e-12);
  }
  EXPECT_NEAR(horizontal.paramAtPoint(Point(7.5, 0), nullptr), 0.75, 1e-12);
  // A point one unit off the line has no parameter, which is reported as -1.
  EXPECT_EQ(horizontal.paramAtPoint(Point(7.5, 1), nullptr), -1);
}

TEST(VectorArtSegment, Rays) {
  const DSegment line(Point(0, 1), Point(2, 0), DSegment::Corner);
  // The ray runs along y = 0.5 and meets the line at x = 1, halfway along it. The direction has
  // length 1, so the ray's parameter is the distance from its origin, also 0.5.
  const std::vector<IntPoint> hits = line.rayIntersections(Point(0.5, 0.5), Vector(1, 0));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0].point.x, 1, 1e-12);
  EXPECT_NEAR(hits[0].first, 0.5, 1e-12);
  EXPECT_NEAR(hits[0].second, 0.5, 1e-12);
  // A direction of zero length points nowhere and gives no hit.
  EXPECT_TRUE(line.rayIntersections(Point(0.5, 0.5), Vector(0, 0)).empty());
  // From P0, meeting the segment nowhere else.
  const DSegment away(Point(0, 0), Point(3, 3), DSegment::Corner);
  const std::vector<IntPoint> start = away.rayIntersections(Point(0, 0), Vector(1, -1));
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(start[0].point, Point(0, 0));
  EXPECT_EQ(start[0].first, 0);
  EXPECT_EQ(start[0].second, 0);
  // An axis has no parameter of its own, so the second one is 0; x = 1.5 is halfway to 3.
  const std::vector<IntPoint> axis = away.axisIntersectionsX(1.5);
  ASSERT_EQ(axis.size(), 1u);
  EXPECT_NEAR(axis[0].first, 0.5, 1e-12);
  EXPECT_EQ(axis[0].second, 0);
}

TEST(VectorArtSegment, CoordinatesNotFiniteGiveNothing) {
  const DSegment bad(Point(0, 0), Point(NAN, 1), Point(2, 1), Point(3, 0), DSegment::Corner);
  // Each of the first two x values fits a double, but their difference, 2e308, does not, so the
  // arithmetic overflows even before the infinite coordinate comes in.
  const DSegment huge(Point(-1e308, 0), Point(1e308, 1), Point(2, INFINITY), Point(3, 0), DSegment::Corner);
  const DSegment line(Point(0, -1), Point(3, 1), DSegment::Corner);
  for (const DSegment* s : {&bad, &huge}) {
    EXPECT_TRUE(s->intersections(line).empty());
    EXPECT_TRUE(line.intersections(*s).empty());
    EXPECT_TRUE(s->rayIntersections(Point(0, 0), Vector(1, 0)).size() <= 1);
    // Neither this result nor that of hasCusp is checked: the calls only have to return.
    s->boundingBox();
    double t = 0;
    s->hasCusp(&t);
  }
  EXPECT_EQ(line.paramAtPoint(Point(NAN, 0), nullptr), -1);
}

TEST(VectorArtSegment, FixturePairs) {
  const auto rows = testing::fixtureRows("segment_pairs.txt");
  ASSERT_EQ(rows.size(), 7u) << "fixture missing or changed";
  ::testing::internal::CaptureStderr();
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 4u) << row[0];
    const DSegment sa = fromControls(testing::numbers(row[1])), sb = fromControls(testing::numbers(row[2]));
    const std::vector<IntPoint> hits = sa.intersections(sb);
    // A row holds a name, the controls of both segments and the number of crossings.
    ASSERT_EQ(hits.size(), static_cast<std::size_t>(std::stoi(row[3]))) << row[0];
    for (const IntPoint& hit : hits) {
      // The file gives no positions, so each hit is checked against itself: both parameters have
      // to lead back to the reported point.
      const Point onA = sa.pointAtParam(hit.first), onB = sb.pointAtParam(hit.second);
      EXPECT_LT(std::hypot(onA.x - hit.point.x, onA.y - hit.point.y), 1e-7) << row[0];
      EXPECT_LT(std::hypot(onB.x - hit.point.x, onB.y - hit.point.y), 1e-7) << row[0];
    }
  }
  ::testing::internal::GetCapturedStderr();
}

TEST(VectorArtSegment, RandomPairsAgreeWithSubdivision) {
  // A fixed seed repeats the same pairs in each run of one build, so the number in a failure
  // message can be looked up again.
  std::mt19937 random(36110);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int crossings = 0;
  for (int n = 0; n < 500; ++n) {
    std::vector<double> a(8), b(8);
    for (double& v : a) v = unit(random);
    for (double& v : b) v = unit(random);
    const DSegment sa = fromControls(a), sb = fromControls(b);
    std::vector<Point> expected = referenceCrossings(sa, sb);
    std::vector<IntPoint> hits = sa.intersections(sb);
    std::sort(hits.begin(), hits.end(), [](auto& x, auto& y) { return x.second < y.second; });
    // Has to stop the test, because the loop below reads both lists up to the length of one.
    ASSERT_EQ(hits.size(), expected.size()) << "pair " << n;
    for (std::size_t i = 0; i < hits.size(); ++i) {
      EXPECT_NEAR(hits[i].point.x, expected[i].x, 1e-7) << "pair " << n;
      EXPECT_NEAR(hits[i].point.y, expected[i].y, 1e-7) << "pair " << n;
    }
    crossings += static_cast<int>(hits.size());
  }
  // Guards against an empty success: if neither search found anything, all the comparisons above
  // would still pass.
  EXPECT_GT(crossings, 100);
}

}  // namespace
}  // namespace VUZ
