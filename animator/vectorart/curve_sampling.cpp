#include "animator/vectorart/curve_sampling.h"

#include <cmath>

namespace VUZ::CU {

namespace {

Point lerp(const Point& a, const Point& b, double s) { return {(1 - s) * a.x + s * b.x, (1 - s) * a.y + s * b.y}; }

void splitAt(const Point p[4], double s, Point left[4], Point right[4]) {
  const Point q1 = lerp(p[0], p[1], s), m = lerp(p[1], p[2], s), r2 = lerp(p[2], p[3], s);
  const Point q2 = lerp(q1, m, s), r1 = lerp(m, r2, s);
  const Point split = lerp(q2, r1, s);
  left[0] = p[0], left[1] = q1, left[2] = q2, left[3] = split;
  right[0] = split, right[1] = r1, right[2] = r2, right[3] = p[3];
}

double cross(const Vector& u, const Vector& w) { return u.x * w.y - u.y * w.x; }

Vector unitVector(const Vector& v) {
  const double length = std::hypot(v.x, v.y);
  if (length < 1e-12) return {};
  return {v.x / length, v.y / length};
}

// A piece whose chord and handles are all this short is a point: no
// predicate can tell it apart from a line, and 0 > 0 would never pass.
bool negligible(const Point p[4]) {
  constexpr double kTiny = 1e-9;
  auto shorter = [](const Point& u, const Point& w) { return std::hypot(w.x - u.x, w.y - u.y) < kTiny; };
  return shorter(p[0], p[3]) && shorter(p[0], p[1]) && shorter(p[3], p[2]);
}

struct Subdivision {
  FlatnessPredicate flat;
  double a, b;
  std::vector<PathPoint>& out;

  void run(const Point piece[4], double t0, double t1, unsigned depth) {
    Point left[4], right[4];
    splitAt(piece, 0.5, left, right);
    const double tm = t0 + (t1 - t0) * 0.5;
    if (depth >= kMaxSubdivisionDepth || negligible(piece) || flat(piece, a, b)) {
      out.emplace_back(tm, left[3]);
      return;
    }
    run(left, t0, tm, depth + 1);
    run(right, tm, t1, depth + 1);
  }
};

// The interior parameters step, 2 step, ... below 1 - step / 2, by repeated addition.
template <class At> void addInterior(std::vector<PathPoint>& out, double step, At at) {
  if (!(step > 0)) return;
  unsigned n = 0;
  for (double t = step; t < 1 - step / 2 && n < kMaxInteriorSamples; t += step, ++n) out.emplace_back(t, at(t));
}

}  // namespace

std::vector<PathPoint> sampleLineUniform(const DSegment& segment, double step) {
  const Point p0 = segment.startPoint(), p3 = segment.endPoint();
  std::vector<PathPoint> out{{0, p0}};
  addInterior(out, step, [&](double t) { return lerp(p0, p3, t); });
  out.emplace_back(1, p3);
  return out;
}

std::vector<PathPoint> sampleUniform(const DSegment& segment, double density) {
  const double step = 1 / (segment.hullLength() * density);
  if (segment.isLine()) return sampleLineUniform(segment, step);
  std::vector<PathPoint> out{{0, segment.startPoint()}};
  addInterior(out, step, [&](double t) { return segment.pointAtParam(t); });
  out.emplace_back(1, segment.endPoint());
  return out;
}

std::vector<PathPoint> sampleAdaptive(const DSegment& segment, FlatnessPredicate flat, double a, double b) {
  std::vector<PathPoint> out{{0, segment.startPoint()}};
  Point p[4];
  segment.points(p);
  Subdivision subdivision{flat, a, b, out};
  double cusp = 0;
  // A cusp outside the segment does not split it.
  if (segment.hasCusp(&cusp) && cusp > 0 && cusp < 1) {
    Point left[4], right[4];
    splitAt(p, cusp, left, right);
    subdivision.run(left, 0, cusp, 0);
    subdivision.run(right, cusp, 1, 0);
  } else {
    subdivision.run(p, 0, 1, 0);
  }
  out.emplace_back(1, segment.endPoint());
  return out;
}

std::vector<PathPoint> sampleAdaptiveDistance(const DSegment& segment, double tolerance) {
  return sampleAdaptive(segment, isFlatDistance, tolerance, 0);
}

std::vector<PathPoint> sampleAdaptiveDistanceAngle(const DSegment& segment, double tolerance, double angle) {
  return sampleAdaptive(segment, isFlatDistanceAngle, tolerance, angle);
}

bool isFlatDistance(const Point p[4], double tolerance, double) {
  // tolerance·|v|² > s², divided through by |v|² so that coordinates near
  // the double range do not overflow into inf > inf.
  const Vector v = p[3] - p[0];
  const double length = std::hypot(v.x, v.y);
  if (!(length > 0)) return false;
  const Vector unit{v.x / length, v.y / length};
  const double d = std::fabs(cross(p[2] - p[3], unit)) + std::fabs(cross(p[1] - p[3], unit));
  return tolerance > d * d;
}

bool isFlatDistanceAngle(const Point p[4], double tolerance, double angle) {
  const Vector u = unitVector(p[3] - p[2]), w = unitVector(p[1] - p[0]);
  const double c = w.x * u.x + w.y * u.y;
  // A cosine just above 1 by rounding would give no angle at all.
  const double handle = c == 0 ? 0 : std::fabs(std::acos(std::fmax(-1.0, std::fmin(1.0, c))));
  // A handle angle that is not a number cannot be bettered by halving.
  if (std::isnan(handle)) return true;
  return isFlatDistance(p, tolerance, 0) && angle > handle;
}

}  // namespace VUZ::CU
