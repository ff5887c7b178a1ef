/*
 * Builds curve segments, flattens contours into point loops and answers the planar questions asked
 * of those loops: area, direction, containment and self-crossing. FlattenContour samples each
 * segment into its own piece, and ContourPoints joins the pieces into one closed loop whose last
 * point links back to the first without being repeated. The area, containment and crossing tests
 * rely on that implied closing edge. Bevel shapes are assembled loop by loop with MakeBevelLoop.
 * No state is kept between calls.
 */
#include "animator/text3d/glyph_outline.h"

#include <algorithm>
#include <cmath>

#include "animator/text3d/outline_sampling.h"

namespace Glyphar {

// Equal ends give kind 0, which FlattenContour later skips, so a zero-length line adds no piece.
Fnt_CurveSegment MakeLine(const Point& start, const Point& end) {
  return {start == end ? 0 : 1, start, Point(), Point(), end};
}

Fnt_CurveSegment MakeQuadratic(const Point& start, const Point& control, const Point& end) {
  Fnt_CurveSegment s{2, start, control, Point(), end};
  if (control == start && end == control) {
    s.kind = 0;
  } else if (control == start || end == control) {
    s.kind = 1;
  } else if (end == start) {
    // A curve out and back is the line to its tip.  With the control
    // straight above or below the start the parameter has no value; the tip
    // is then the midpoint of start and control, where t = 1/2 puts it.
    const double denominator = start.x - 2 * control.x + end.x;
    // With end equal to start the quotient comes to one half. For x values 0, 10, 0 it is -10 /
    // -20 = 0.5, and the new end has x = 5.
    double t = denominator != 0 ? (start.x - control.x) / denominator : 0.5;
    t = std::clamp(t, 0.0, 1.0);
    s.kind = 1;
    s.end = Point(BezierQuadratic(t, start.x, control.x, end.x), BezierQuadratic(t, start.y, control.y, end.y));
  }
  return s;
}

Fnt_CurveSegment MakeCubic(const Point& start, const Point& control1, const Point& control2, const Point& end) {
  Fnt_CurveSegment s{3, start, control1, control2, end};
  if (start == control1 && control1 == control2 && control2 == end) {
    // Only a cubic whose ends differ and whose controls both sit on an end is lowered to a line.
    // One with equal ends and a control elsewhere is a real loop and stays a cubic.
    s.kind = 0;
  } else if (start != end && (control1 == start || control1 == end) && (control2 == start || control2 == end)) {
    s.kind = 1;
  }
  return s;
}

// For a line, t = 0 and t = 1 give the stored ends exactly, so sampled neighbours still meet at
// the same point. Any kind other than 1 to 3 yields the start, whatever t is.
Point Evaluate(const Fnt_CurveSegment& s, double t) {
  switch (s.kind) {
    case 1:
      return Point((1 - t) * s.start.x + t * s.end.x, (1 - t) * s.start.y + t * s.end.y);
    case 2:
      return Point(BezierQuadratic(t, s.start.x, s.control1.x, s.end.x),
                   BezierQuadratic(t, s.start.y, s.control1.y, s.end.y));
    case 3:
      return Point(BezierCubic(t, s.start.x, s.control1.x, s.control2.x, s.end.x),
                   BezierCubic(t, s.start.y, s.control1.y, s.control2.y, s.end.y));
    default:
      return s.start;
  }
}

// Skipping points matters beyond saving work: the sampler returns an empty list for kind 0, and
// ContourPoints needs every piece to hold at least one point.
Fnt_FlatContour FlattenContour(const Fnt_Contour& contour, double maxLength, double minAngle) {
  Fnt_FlatContour flat;
  for (const Fnt_CurveSegment& s : contour)
    if (s.kind != 0) flat.pieces.push_back(Fnt_SampleSegment(s, maxLength, minAngle));
  return flat;
}

void ContourPoints(const Fnt_FlatContour& contour, PointList& loop) {
  // A piece's last point is the next piece's first, and the final one closes the loop, so dropping
  // it keeps joints from appearing twice. An empty piece would make end() - 1 invalid.
  for (const PointList& piece : contour.pieces) loop.insert(loop.end(), piece.begin(), piece.end() - 1);
}

PointList ContourPoints(const Fnt_FlatContour& contour) {
  PointList loop;
  ContourPoints(contour, loop);
  return loop;
}

// Both levels must be reversed. Pieces A-B, B-C become C-B, B-A, so each piece still starts where
// the one before it ends.
void ReverseContour(Fnt_FlatContour& contour) {
  std::reverse(contour.pieces.begin(), contour.pieces.end());
  for (PointList& piece : contour.pieces) std::reverse(piece.begin(), piece.end());
}

Bvl_Shape MakeBevelShape(const Fnt_Shape& shape, float distance) {
  Bvl_Shape result;
  // The outer pointer must be set, since it is dereferenced unchecked. Holes keep their order, and
  // an exception from any ring abandons the whole shape.
  result.outer = MakeBevelLoop(*shape.outer, distance);
  for (const Fnt_FlatContour* hole : shape.holes) result.holes.push_back(MakeBevelLoop(*hole, distance));
  return result;
}

Bvl_Shape MakeBevelShape(const Bvl_Shape& shape, float distance) {
  Bvl_Shape result;
  result.outer = MakeBevelLoop(shape.outer, distance);
  for (const Bvl_Loop& hole : shape.holes) result.holes.push_back(MakeBevelLoop(hole, distance));
  return result;
}

double TriangleArea(const Point& p, const Point& q, const Point& o) {
  return 0.5 * ((p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x));
}

// Sums the triangles each edge forms with one fixed point; around a closed loop the choice of that
// point cancels out. The unit square run counter-clockwise gives 0 + 0 + 0.5 + 0.5 = 1. An empty
// loop gives 0, because the wrapped prev is never used.
double SignedArea(const PointList& loop) {
  double area = 0;
  const Point origin;
  for (std::size_t i = 0, prev = loop.size() - 1; i < loop.size(); prev = i++)
    area += TriangleArea(loop[prev], loop[i], origin);
  return area;
}

bool IsCounterClockwise(const PointList& loop) { return SignedArea(loop) >= 0; }

namespace {

// Whether the edge prev-cur crosses the horizontal through p.
bool Counts(const Point& prev, const Point& cur, const Point& p) { return (p.y <= prev.y) != (p.y <= cur.y); }

// Call only after Counts has returned true: that guarantees prev.y and cur.y differ, so the
// division is defined. For the edge (4,0)-(0,4) and p = (1,2) the crossing is at x = 2, and p lies
// left of it.
bool LeftOfCrossing(const Point& prev, const Point& cur, const Point& p) {
  return p.x <= cur.x + (p.y - cur.y) * (prev.x - cur.x) / (prev.y - cur.y);
}

}  // namespace

// Casts a ray from p towards +x and flips the answer at each edge it meets. Counts treats a vertex
// level with p as above it, so a ray through a vertex where the outline passes on upwards flips
// once, not twice.
bool PointInPolygon(const PointList& loop, const Point& p) {
  bool inside = false;
  for (std::size_t i = 0, prev = loop.size() - 1; i < loop.size(); prev = i++) {
    const Point &a = loop[prev], &b = loop[i];
    if (!Counts(a, b, p)) continue;
    if ((p.x <= a.x && p.x <= b.x) || LeftOfCrossing(a, b, p)) inside = !inside;
  }
  return inside;
}

// Only the hole's first point is tested, so this does not show that the rest of the hole stays
// inside. An empty contour on either side gives false.
bool HoleStartsInside(const Fnt_FlatContour& outer, const Fnt_FlatContour& hole) {
  const PointList o = ContourPoints(outer), h = ContourPoints(hole);
  if (o.empty() || h.empty()) return false;
  const Point& p = h.front();
  bool inside = false;
  for (std::size_t i = 0, prev = o.size() - 1; i < o.size(); prev = i++) {
    const Point &a = o[prev], &b = o[i];
    if (!Counts(a, b, p)) continue;
    const bool leftOfA = p.x <= a.x, leftOfB = p.x <= b.x;
    // An edge wholly left of p cannot be met by the ray, so the crossing is computed only when p.x
    // falls between the ends.
    if (leftOfA && leftOfB)
      inside = !inside;
    else if (leftOfA != leftOfB && LeftOfCrossing(a, b, p))
      inside = !inside;
  }
  return inside;
}

bool SegmentsIntersect(const Point& a, const Point& b, const Point& c, const Point& d) {
  // A zero-length segment meets nothing; leaving here also keeps the divisor in along from being
  // zero.
  if (a == b || c == d) return false;
  const Point u = Difference(b, a), w = Difference(d, c), ac = Difference(c, a);
  const double v = u.x * w.y - u.y * w.x;
  // v is the cross product of the directions, near zero when they are parallel. For (0,0)-(2,2)
  // and (0,2)-(2,0), v = -8 and t = s = 0.5, a crossing. Touching at an end gives 0 or 1 and does
  // not count.
  if (std::fabs(v) >= 1e-8) {
    const double t = (ac.x * w.y - ac.y * w.x) / v;
    const double s = (ac.x * u.y - ac.y * u.x) / v;
    return t > 0 && t < 1 && s > 0 && s < 1;
  }
  // Parallel, but c lies off the line through a and b.
  if (std::fabs(u.y * ac.x - u.x * ac.y) >= 1e-8) return false;
  // Collinear: the parameters of c and d along a-b, on its longer extent (an
  // edge split into pieces is vertical only up to rounding).
  const bool vertical = std::fabs(u.y) > std::fabs(u.x);
  auto along = [&](const Point& q) { return vertical ? (q.y - a.y) / (b.y - a.y) : (q.x - a.x) / (b.x - a.x); };
  const double tc = along(c), td = along(d);
  const double lo = std::min(tc, td), hi = std::max(tc, td);
  // Tests whether lo..hi meets 0..1: 0.5..2 does, 1.2..2 does not.
  return lo <= 0 ? hi >= 0 : lo <= 1;
}

bool LoopSelfIntersects(const PointList& loop) {
  const std::size_t n = loop.size();
  if (n < 4) return false;
  for (std::size_t i = 0; i + 3 <= n; ++i) {
    // Starting at i + 2 skips the neighbouring edge, which shares a point with edge i.
    for (std::size_t j = i + 2; j + 2 <= n; ++j)
      if (SegmentsIntersect(loop[i], loop[i + 1], loop[j], loop[j + 1])) return true;
    // The closing edge is tested apart. Edge 0 is left out because it touches that edge at
    // loop[0].
    if (i >= 1 && SegmentsIntersect(loop[i], loop[i + 1], loop[n - 1], loop[0])) return true;
  }
  return false;
}

bool ContourSelfIntersects(const Fnt_FlatContour& contour) { return LoopSelfIntersects(ContourPoints(contour)); }

double Length(const Point& p) { return std::sqrt(p.x * p.x + p.y * p.y); }

// Divides by the length, so p must not be the zero vector.
Point Normalize(const Point& p) {
  const double l = Length(p);
  return Point(p.x / l, p.y / l);
}

}  // namespace Glyphar
