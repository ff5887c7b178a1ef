#pragma once
// The forms a glyph takes in the text tool (curve segments, flattened
// contours, shapes with holes, bevel loops) and the planar geometry the shape
// builder, the bevels and the faces share.  Coordinates are doubles, y up.
#include <cstdint>
#include <vector>

#include "animator/vectorart/value_types.h"

namespace Glyphar {

using VUZ::Point;
using PointList = std::vector<Point>;

// kind: 0 a point (degenerate), 1 a line, 2 a quadratic, 3 a cubic Bezier.
struct Fnt_CurveSegment {
  std::int32_t kind = 0;
  Point start, control1, control2, end;
};

using Fnt_Contour = std::vector<Fnt_CurveSegment>;
using Fnt_GlyphOutline = std::vector<Fnt_Contour>;
// One entry per character; empty for characters without an outline.
using Fnt_TextOutline = std::vector<Fnt_GlyphOutline>;

// One piece per segment that is not a point, each running from the
// segment's start to its end (both included).
struct Fnt_FlatContour {
  std::vector<PointList> pieces;
};

// The referenced contours belong to the glyph's list of flattened contours
// and outlive the shape.
struct Fnt_Shape {
  Fnt_FlatContour* outer = nullptr;
  std::vector<Fnt_FlatContour*> holes;
};

// A contour and its offset ring: points holds the own points, then the
// ring's; the first two entries of a link count ring corners, the last two
// own points, all as indices into points.
struct Bvl_Loop {
  PointList points;
  std::vector<std::vector<std::int32_t>> links;
  std::int32_t offsetStart = 0;
};

struct Bvl_Shape {
  Bvl_Loop outer;
  std::vector<Bvl_Loop> holes;
};

// Construction lowers degenerate segments (equal points) to lines or points;
// a quadratic that returns to its start becomes the line to its tip.
Fnt_CurveSegment MakeLine(const Point& start, const Point& end);
Fnt_CurveSegment MakeQuadratic(const Point& start, const Point& control, const Point& end);
Fnt_CurveSegment MakeCubic(const Point& start, const Point& control1, const Point& control2, const Point& end);
// The point at t in [0, 1] by the segment's kind.
Point Evaluate(const Fnt_CurveSegment& segment, double t);
inline const Point& GetStart(const Fnt_CurveSegment& s) { return s.start; }
inline const Point& GetControl1(const Fnt_CurveSegment& s) { return s.control1; }
inline const Point& GetControl2(const Fnt_CurveSegment& s) { return s.control2; }
inline const Point& GetEnd(const Fnt_CurveSegment& s) { return s.end; }

// maxLength and minAngle (degrees) go to Fnt_SampleSegment unchanged.
Fnt_FlatContour FlattenContour(const Fnt_Contour& contour, double maxLength, double minAngle);
// Appends the point loop: the pieces' points, each piece without its last.
void ContourPoints(const Fnt_FlatContour& contour, PointList& loop);
PointList ContourPoints(const Fnt_FlatContour& contour);
// Makes the point loop run backwards.
void ReverseContour(Fnt_FlatContour& contour);

// A contour's offset ring at distance (see Bvl_OffsetRing); raises
// Bvl_DegenerateBevelX when the ring collapses.
Bvl_Loop MakeBevelLoop(const Fnt_FlatContour& contour, float distance);
// Offsets the loop's ring once more, so bevels stack.
Bvl_Loop MakeBevelLoop(const Bvl_Loop& loop, float distance);
Bvl_Shape MakeBevelShape(const Fnt_Shape& shape, float distance);
Bvl_Shape MakeBevelShape(const Bvl_Shape& shape, float distance);

// Half of (p - o) x (q - o): positive when p, q, o run counter-clockwise.
double TriangleArea(const Point& p, const Point& q, const Point& o);
double SignedArea(const PointList& loop);
// A zero area counts as counter-clockwise.
bool IsCounterClockwise(const PointList& loop);
// Even-odd; a point on a right or top edge may count as inside.
bool PointInPolygon(const PointList& loop, const Point& p);
// Closed intervals for collinear segments, open ones for crossing segments.
bool SegmentsIntersect(const Point& a, const Point& b, const Point& c, const Point& d);
bool LoopSelfIntersects(const PointList& loop);
bool ContourSelfIntersects(const Fnt_FlatContour& contour);
bool HoleStartsInside(const Fnt_FlatContour& outer, const Fnt_FlatContour& hole);

// Small 2-D vector operations on points.
inline Point MakePoint(double x, double y) { return Point(x, y); }
inline Point Difference(const Point& a, const Point& b) { return Point(a.x - b.x, a.y - b.y); }
inline Point Scale(const Point& p, double s) { return Point(p.x * s, p.y * s); }
double Length(const Point& p);
Point Normalize(const Point& p);
// flag set: (y, -x); clear: (-y, x).
inline Point Perpendicular(const Point& p, bool flag) { return flag ? Point(p.y, -p.x) : Point(-p.y, p.x); }

}  // namespace Glyphar
