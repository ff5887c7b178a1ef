#pragma once
// Turns one outline segment into points: lines in equal steps no longer than
// a length, Beziers halved adaptively until every piece is short enough or
// straight enough.  Also the Bezier evaluations the outlines and bevel
// profiles share.
#include "animator/text3d/glyph_outline.h"

namespace Glyphar {

// One coordinate of a quadratic or cubic Bezier; t is not clamped.
double BezierQuadratic(double t, double p0, double p1, double p2);
double BezierQuadraticDerivative(double t, double p0, double p1, double p2);
double BezierCubic(double t, double p0, double p1, double p2, double p3);
// The angle at q between q->p and q->r, 0..180 degrees; 180 when p = q or q = r.
double CornerAngle(const Point& p, const Point& q, const Point& r);

// Most pieces one segment is cut into, so that a tiny length limit cannot
// ask for billions of points.
inline constexpr std::int64_t kMaxSegmentPieces = 65536;

// Kind 0 gives no points.  A maxLength at or below 0, or not finite, sets no
// length limit.  minAngle is in degrees: pieces and joints flatter than it
// count as straight.
PointList Fnt_SampleSegment(const Fnt_CurveSegment& segment, double maxLength, double minAngle);

}  // namespace Glyphar
