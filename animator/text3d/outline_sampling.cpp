/*
 * Cuts one outline segment into a list of points that includes both its ends. Lines are divided
 * evenly, while curves go through CurveSampler, which keeps an ordered list of Bezier pieces and
 * repeatedly halves the one with the largest error until none has any or the piece limit is
 * reached. The error combines bend angles and chord length, and it depends on neighbouring pieces,
 * so each split also refreshes the errors beside it.
 */
#include "animator/text3d/outline_sampling.h"

#include <algorithm>
#include <cmath>

namespace Glyphar {

// Nested form of the Bernstein sum. For 0, 10, 0 at t = 0.5 it gives 0.5 * (-20 * 0.5 + 20) = 5.
double BezierQuadratic(double t, double p0, double p1, double p2) {
  return p0 + t * ((p0 - 2 * p1 + p2) * t + 2 * (p1 - p0));
}

double BezierQuadraticDerivative(double t, double p0, double p1, double p2) {
  return 2 * ((p0 - 2 * p1 + p2) * t + (p1 - p0));
}

double BezierCubic(double t, double p0, double p1, double p2, double p3) {
  return p0 + (p3 - 3 * p2 + 3 * p1 - p0) * t * t * t + 3 * (p0 - 2 * p1 + p2) * t * t + 3 * (p1 - p0) * t;
}

double CornerAngle(const Point& p, const Point& q, const Point& r) {
  // Coincident points have no direction and would divide by zero below; 180 makes them count as
  // straight.
  if (p == q || q == r) return 180;
  const Point u = Difference(p, q), w = Difference(r, q);
  double c = (u.x * w.x + u.y * w.y) / (Length(u) * Length(w));
  // Rounding can push the cosine just past 1 or -1, where acos returns NaN.
  c = std::clamp(c, -1.0, 1.0);
  return std::acos(c) * 57.29577951308232;
}

namespace {

bool HasLengthLimit(double maxLength) { return std::isfinite(maxLength) && maxLength > 0; }

PointList SampleLine(const Fnt_CurveSegment& s, double maxLength) {
  std::int64_t n = 1;
  if (HasLengthLimit(maxLength)) {
    const double steps = std::ceil(Length(Difference(s.end, s.start)) / maxLength);
    // Clamped while still a double, since converting an out-of-range value to an integer is
    // undefined. A length of 10 with a limit of 4 gives ceil(2.5) = 3 pieces and 4 points.
    n = std::isfinite(steps) ? std::int64_t(std::clamp(steps, 1.0, double(kMaxSegmentPieces))) : kMaxSegmentPieces;
  }
  PointList out;
  out.reserve(std::size_t(n) + 1);
  for (std::int64_t i = 0; i <= n; ++i) out.push_back(Evaluate(s, double(i) / double(n)));
  return out;
}

// A Bezier piece: points[0] start, then the controls, the end last.
struct Piece {
  Point p[4];
  double error = 0;
};

class CurveSampler {
 public:
  CurveSampler(const Fnt_CurveSegment& s, double maxLength, double minAngle)
      : cubic_(s.kind == 3), maxLength_(maxLength), minAngle_(minAngle) {
    Piece whole;
    Read(s, whole);
    pieces_.push_back(whole);
    // Error reads pieces_, so the piece has to be in the list first.
    pieces_[0].error = Error(0);
  }

  PointList Run() {
    // A split adds one piece, so the size limit also bounds the number of rounds.
    for (std::size_t worst = Worst(); pieces_[worst].error > 0 && pieces_.size() < std::size_t(kMaxSegmentPieces);
         worst = Worst()) {
      Piece first, second;
      Split(pieces_[worst], first, second);
      pieces_[worst] = first;
      pieces_.insert(pieces_.begin() + std::ptrdiff_t(worst) + 1, second);
      pieces_[worst].error = Error(worst);
      pieces_[worst + 1].error = Error(worst + 1);
      // The neighbours' own points are unchanged, but their joint angles are measured to the far
      // end of the adjoining piece, which the split has moved closer.
      if (worst > 0) pieces_[worst - 1].error = Error(worst - 1);
      if (worst + 2 < pieces_.size()) pieces_[worst + 2].error = Error(worst + 2);
    }
    PointList out;
    out.reserve(pieces_.size() + 1);
    // Taking just the starts, then the final end, lists each joint once.
    for (const Piece& piece : pieces_) out.push_back(piece.p[0]);
    out.push_back(End(pieces_.back()));
    return out;
  }

 private:
  const Point& End(const Piece& piece) const { return piece.p[cubic_ ? 3 : 2]; }

  // Ties go to the earliest piece. The list is never empty, so index 0 is valid.
  std::size_t Worst() const {
    std::size_t worst = 0;
    for (std::size_t i = 1; i < pieces_.size(); ++i)
      if (pieces_[i].error > pieces_[worst].error) worst = i;
    return worst;
  }

  // How far a piece misses the limits, as a plain sum of degrees and length units; it serves for
  // ranking and for the test against zero. A lone quadratic (0,0), (50,50), (100,0) with minAngle
  // 160 and no length limit bends at 90 degrees and scores 70.
  double Error(std::size_t i) const {
    const Piece& piece = pieces_[i];
    const double chord = Length(Difference(End(piece), piece.p[0]));
    // A chord of one unit or less is final however sharply it bends, which stops endless halving
    // at a cusp.
    if (chord <= 1) return 0;
    const double own = cubic_ ? std::min(CornerAngle(piece.p[0], piece.p[1], piece.p[2]),
                                         CornerAngle(piece.p[1], piece.p[2], piece.p[3]))
                              : CornerAngle(piece.p[0], piece.p[1], piece.p[2]);
    // The segment's outer ends have no neighbour here, so they are given minAngle_ and add
    // nothing. Corners between segments are not judged.
    const double atStart = i == 0 ? minAngle_ : CornerAngle(pieces_[i - 1].p[0], piece.p[0], End(piece));
    const double atEnd = i + 1 == pieces_.size() ? minAngle_ : CornerAngle(piece.p[0], End(piece), End(pieces_[i + 1]));
    double error = 0;
    if (own < minAngle_) error += minAngle_ - own;
    if (HasLengthLimit(maxLength_) && chord > maxLength_) error += chord - maxLength_;
    if (atStart < minAngle_) error += minAngle_ - atStart;
    if (atEnd < minAngle_) error += minAngle_ - atEnd;
    return error;
  }

  static Point Mid(const Point& a, const Point& b) { return Point((a.x + b.x) / 2, (a.y + b.y) / 2); }

  // Halves at t = 1/2 by de Casteljau, each made as a segment of its kind.
  void Split(const Piece& piece, Piece& first, Piece& second) const {
    const Point* p = piece.p;
    if (cubic_) {
      const Point m01 = Mid(p[0], p[1]), m12 = Mid(p[1], p[2]), m23 = Mid(p[2], p[3]);
      const Point m012 = Mid(m01, m12), m123 = Mid(m12, m23), m = Mid(m012, m123);
      Read(MakeCubic(p[0], m01, m012, m), first);
      Read(MakeCubic(m, m123, m23, p[3]), second);
    } else {
      const Point m01 = Mid(p[0], p[1]), m12 = Mid(p[1], p[2]), m = Mid(m01, m12);
      Read(MakeQuadratic(p[0], m01, m), first);
      Read(MakeQuadratic(m, m12, p[2]), second);
    }
  }

  // Goes by cubic_, not by the segment's kind, so a half that was lowered to a line is still
  // stored with the degree of the whole curve.
  void Read(const Fnt_CurveSegment& s, Piece& piece) const {
    piece.p[0] = s.start;
    piece.p[1] = s.control1;
    if (cubic_) {
      piece.p[2] = s.control2;
      piece.p[3] = s.end;
    } else {
      piece.p[2] = s.end;
    }
  }

  bool cubic_;
  double maxLength_, minAngle_;
  // In order along the curve; Error and Run take adjacent entries to be adjoining pieces.
  std::vector<Piece> pieces_;
};

}  // namespace

PointList Fnt_SampleSegment(const Fnt_CurveSegment& segment, double maxLength, double minAngle) {
  switch (segment.kind) {
    case 1:
      return SampleLine(segment, maxLength);
    case 2:
    case 3:
      return CurveSampler(segment, maxLength, minAngle).Run();
    default:
      return {};
  }
}

}  // namespace Glyphar
