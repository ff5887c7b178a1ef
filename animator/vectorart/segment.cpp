/*
 * Models a cubic Bezier segment as two end points plus a tangent vector at each, measured from its
 * own end; zero tangents on both sides mean a straight line. Geometric questions are turned into
 * polynomials in the curve parameter and answered by Polynomial::solve() over 0 to 1. To intersect
 * two segments, one is put into the implicit equation of the other, and each root is mapped back
 * to a parameter by paramAtPoint(). The implicit form and the curvature numerator are computed on
 * first use and kept, so each setter must call invalidateCaches().
 */
#include "animator/vectorart/segment.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace VUZ {

namespace {

// Control values 0, 0, 1, 1 become 3t^2 - 2t^3, which is 0.5 at t = 0.5.
Polynomial bezierToPower(double q0, double q1, double q2, double q3) {
  Polynomial p(3);
  p[0] = q0;
  p[1] = 3 * (q1 - q0);
  p[2] = 3 * (q0 - 2 * q1 + q2);
  p[3] = -q0 + 3 * q1 - 3 * q2 + q3;
  return p;
}

double dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y; }

// The closed test of edge a-b against edge c-d.
bool segmentsIntersect(const Point& A, const Point& B, const Point& C, const Point& D) {
  if (C == A || D == B) return true;
  if (std::max(A.x, B.x) < std::min(C.x, D.x) || std::max(C.x, D.x) < std::min(A.x, B.x)) return false;
  // Collinear edges that lie apart give zeros in all the products below, so these box tests are
  // what tells them from overlapping ones.
  if (std::max(A.y, B.y) < std::min(C.y, D.y) || std::max(C.y, D.y) < std::min(A.y, B.y)) return false;
  const Vector a = B - A, b = C - D, c = A - C;
  const double den = b.x * a.y - b.y * a.x;
  const double num1 = c.x * b.y - c.y * b.x;
  const double num2 = a.x * c.y - a.y * c.x;
  // Tests num / den against 0 to 1 without dividing. Edge (0,0)-(2,2) against (0,2)-(2,0) has den
  // = -8 and both numerators -4, so they meet halfway along each. When den is 0, a nonzero
  // numerator counts as outside, which drops parallel edges on different lines.
  auto outside = [den](double num) { return den > 0 ? (num < 0 || num > den) : (num > 0 || num < den); };
  if (outside(num1) || outside(num2)) return false;
  if (den == 0) return num1 == 0 && num2 == 0;
  return true;
}

bool boxesOverlap(const BBox& a, const BBox& b) {
  return a.maxX >= b.minX && a.minX <= b.maxX && a.maxY >= b.minY && a.minY <= b.maxY;
}

BBox boxOf(const Point q[4]) {
  Point lo = q[0], hi = q[0];
  for (int i = 1; i < 4; ++i) {
    lo = {std::min(lo.x, q[i].x), std::min(lo.y, q[i].y)};
    hi = {std::max(hi.x, q[i].x), std::max(hi.y, q[i].y)};
  }
  return BBox(lo, hi);
}

// a*x + b*y + c composed with the other segment's coordinates.
Polynomial lineAlong(double a, double b, double c, const Polynomial& x, const Polynomial& y) {
  Polynomial r = x * a + y * b;
  r += c;
  return r;
}

}  // namespace

DSegment::DSegment(const Point& start, const Point& end, JoinType join) : p0_(start), p3_(end), join_(join) {}
DSegment::DSegment(const Point& p0, const Point& p1, const Point& p2, const Point& p3, JoinType join)
    : p0_(p0), p3_(p3), t0_(p1 - p0), t1_(p2 - p3), join_(join) {}
DSegment::DSegment(const Point& start, const Vector& startTangent, const Point& end, const Vector& endTangent,
                   JoinType join)
    : p0_(start), p3_(end), t0_(startTangent), t1_(endTangent), join_(join) {}

void DSegment::points(Point out[4]) const {
  out[0] = p0_;
  out[1] = p0_ + t0_;
  out[2] = p3_ + t1_;
  out[3] = p3_;
}
void DSegment::points(double out[8]) const {
  Point q[4];
  points(q);
  for (int i = 0; i < 4; ++i) {
    out[2 * i] = q[i].x;
    out[2 * i + 1] = q[i].y;
  }
}
void DSegment::convexHull(Point out[4]) const {
  points(out);
  // Puts the four points in an order whose closed loop does not cross itself, as
  // hullsMayIntersect() walks its edges in turn. If 0-1 crosses 2-3, these are the diagonals, and
  // the order becomes 0, 2, 1, 3.
  if (segmentsIntersect(out[0], out[1], out[2], out[3])) std::swap(out[1], out[2]);
  else if (segmentsIntersect(out[0], out[3], out[1], out[2])) std::swap(out[2], out[3]);
}

void DSegment::setStartPoint(const Point& p) {
  // The control point stays where it is, so the tangent must be worked out before p0_ changes:
  // start (0,0) with tangent (1,0), set to (0,1), gets tangent (1,-1). On a straight segment this
  // leaves a nonzero tangent, and isLine() turns false; moveStartPoint() keeps the tangent and
  // carries the control point along.
  t0_ = (p0_ + t0_) - p;
  p0_ = p;
  invalidateCaches();
}
void DSegment::setEndPoint(const Point& p) {
  t1_ = (p3_ + t1_) - p;
  p3_ = p;
  invalidateCaches();
}
void DSegment::moveStartPoint(const Vector& v) {
  p0_ = p0_ + v;
  invalidateCaches();
}
void DSegment::moveEndPoint(const Vector& v) {
  p3_ = p3_ + v;
  invalidateCaches();
}
void DSegment::setStartTangent(const Vector& v) {
  t0_ = v;
  invalidateCaches();
}
void DSegment::setEndTangent(const Vector& v) {
  t1_ = v;
  invalidateCaches();
}
void DSegment::linearize() {
  t0_ = t1_ = Vector();
  invalidateCaches();
}

bool DSegment::isLine() const { return t0_.x == 0 && t0_.y == 0 && t1_.x == 0 && t1_.y == 0; }
bool DSegment::isPoint() const { return isLine() && p0_ == p3_; }
bool DSegment::isDegenerate() const { return (t0_.x == 0 && t0_.y == 0) || (t1_.x == 0 && t1_.y == 0); }
bool DSegment::isLinear() const {
  const Vector c = p3_ - p0_;
  const double cc = dot(c, c);
  const double a = dot(t0_, c), b = dot(t1_, c);
  // The two sides are equal when a tangent is parallel to the chord, or when either of them is
  // zero. The comparison is exact, so a tangent slightly off the chord already fails.
  return a * a == cc * dot(t0_, t0_) && b * b == cc * dot(t1_, t1_);
}
bool DSegment::isConcurrent(const DSegment& o) const {
  return p0_ == o.p0_ && p3_ == o.p3_ && t0_ == o.t0_ && t1_ == o.t1_;
}

// A straight segment runs at constant speed, as pointAtParam evaluates it:
// its cubic form would give parameters that point elsewhere.
Polynomial DSegment::xPolynomial() const {
  if (isLine()) return Polynomial(p3_.x - p0_.x, p0_.x);
  Point q[4];
  points(q);
  return bezierToPower(q[0].x, q[1].x, q[2].x, q[3].x);
}
Polynomial DSegment::yPolynomial() const {
  if (isLine()) return Polynomial(p3_.y - p0_.y, p0_.y);
  Point q[4];
  points(q);
  return bezierToPower(q[0].y, q[1].y, q[2].y, q[3].y);
}

Point DSegment::pointAtParam(double t) const {
  // Parameters outside 0 to 1 are clamped, and the ends come back exactly, free of rounding.
  if (t <= 0) return p0_;
  if (t >= 1) return p3_;
  if (isLine()) return {(1 - t) * p0_.x + t * p3_.x, (1 - t) * p0_.y + t * p3_.y};
  Point q[4];
  points(q);
  const double s = 1 - t;
  const double b[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
  Point r;
  for (int i = 0; i < 4; ++i) {
    r.x += b[i] * q[i].x;
    r.y += b[i] * q[i].y;
  }
  return r;
}

// Solves x and y separately and keeps the parameters on which both agree; -1 means the point is
// not on the segment. second is written only when another match turns up, so the caller must set
// it beforehand.
double DSegment::paramAtPoint(const Point& p, double* second) const {
  Polynomial x = xPolynomial(), y = yPolynomial();
  x -= p.x;
  y -= p.y;
  const std::vector<double> xs = x.solve(0, 1), ys = y.solve(0, 1);
  if (xs.empty() || ys.empty()) {
    // A coordinate that does not vary has no equation to solve: take the
    // parameter from the one that varies, where the other matches.
    Point q[4];
    points(q);
    const BBox hull = boxOf(q);
    // On a line from (0,5) to (10,5) the point (4,5) leaves y with no equation, while x gives t =
    // 0.4; the y found there matches, so 0.4 is returned.
    const bool xVaries = hull.width() >= hull.height();
    const std::vector<double>& roots = xVaries ? xs : ys;
    double first = -1;
    for (double t : roots) {
      const Point at = pointAtParam(t);
      if (std::fabs(xVaries ? at.y - p.y : at.x - p.x) >= 0.0001) continue;
      if (first == -1) first = t;
      else if (second) *second = t;
    }
    if (first != -1) return first;
    return std::fabs(p.x - p0_.x) < 0.0001 && std::fabs(p.y - p0_.y) < 0.0001 ? 0 : -1;
  }
  double first = -1;
  for (double tx : xs)
    for (double ty : ys)
      if (std::fabs(tx - ty) < 0.00001) {
        if (first == -1) first = tx;
        else if (second) *second = tx;
      }
  return first;
}

double DSegment::hullLength() const {
  Point q[4];
  points(q);
  double sum = 0;
  for (int i = 0; i < 3; ++i) sum += std::hypot(q[i + 1].x - q[i].x, q[i + 1].y - q[i].y);
  return sum;
}

double DSegment::length(ParamType) const {
  if (isLine()) return std::hypot(p3_.x - p0_.x, p3_.y - p0_.y);
  // Widened to double, 0.01f is slightly less than 0.01, so a hundred additions stay below 1 and
  // the last chord is not lost. The sum of chords comes out a little short of the true length.
  const double h = static_cast<double>(0.01f);
  double sum = 0;
  Point previous = p0_;
  for (double t = h; t <= 1; t += h) {
    const Point q = pointAtParam(t);
    sum += std::hypot(q.x - previous.x, q.y - previous.y);
    previous = q;
  }
  return sum;
}
double DSegment::length2(ParamType type) const {
  const double l = length(type);
  return l * l;
}

BBox DSegment::boundingBox() const {
  if (isLinear()) return BBox(p0_, p3_);
  Point lo{std::min(p0_.x, p3_.x), std::min(p0_.y, p3_.y)};
  Point hi{std::max(p0_.x, p3_.x), std::max(p0_.y, p3_.y)};
  for (int axis = 0; axis < 2; ++axis) {
    const Polynomial d = (axis == 0 ? xPolynomial() : yPolynomial()).deriv();
    std::vector<double> ts;
    if (d.degree() == 2) {
      const double a = d.at(2), b = d.at(1), c = d.at(0);
      const double disc = b * b - 4 * a * c;
      if (disc > 0) {
        ts.push_back(-(b + std::sqrt(disc)) / 2 / a);
        ts.push_back(-(b - std::sqrt(disc)) / 2 / a);
      } else if (disc == 0) {
        ts.push_back(-b / (2 * a));
      }
    } else if (d.degree() == 1) {
      // Control values 0, 1, 1, 0 give 3t - 3t^2, whose derivative 3 - 6t is only of degree 1. Its
      // root 0.5 gives the extreme 0.75, below the control points at 1.
      ts.push_back(-d.at(0) / d.at(1));
    }
    for (double t : ts) {
      // Roots outside 0 to 1 need no filter, since pointAtParam() clamps them to an end point
      // already in the box.
      const Point q = pointAtParam(t);
      const double v = axis == 0 ? q.x : q.y;
      double& low = axis == 0 ? lo.x : lo.y;
      double& high = axis == 0 ? hi.x : hi.y;
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  return BBox(lo, hi);
}

const DSegment::Implicit& DSegment::implicitForm() const {
  if (implicitValid_) return implicit_;
  Point q[4];
  points(q);
  auto line = [&q](int i, int j, double weight) {
    // The expression is zero on the line through control points i and j. Each weight is the
    // product of the two points' binomial coefficients, such as 3 * 3 = 9 for the pair 2, 1.
    return Line{weight * (q[i].y - q[j].y), -weight * (q[i].x - q[j].x), weight * (q[i].x * q[j].y - q[j].x * q[i].y)};
  };
  implicit_ = {line(3, 2, 3), line(3, 1, 3), line(3, 0, 1), line(2, 1, 9), line(2, 0, 3), line(1, 0, 3)};
  implicitValid_ = true;
  return implicit_;
}

const Polynomial& DSegment::curvatureNumerator() const {
  if (curvatureValid_) return curvature_;
  const Polynomial dx = xPolynomial().deriv(), dy = yPolynomial().deriv();
  // The cross product of first and second derivatives. Its cubic terms cancel, so it is at most
  // quadratic, which hasCusp() relies on.
  curvature_ = dx * dy.deriv() - dx.deriv() * dy;
  curvatureValid_ = true;
  return curvature_;
}

bool DSegment::hullsMayIntersect(const DSegment& other) const {
  Point a[4], b[4];
  convexHull(a);
  other.convexHull(b);
  if (boxesOverlap(boxOf(a), boxOf(b)))
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        if (segmentsIntersect(a[i], a[(i + 1) % 4], b[j], b[(j + 1) % 4])) return true;
  // Hulls whose edges do not cross may still meet, one lying inside the other, so the bounding
  // boxes decide. A true here only lets intersections() go on to the full algebra.
  return boxesOverlap(boundingBox(), other.boundingBox());
}

std::vector<IntPoint> DSegment::intersections(const DSegment& other) const {
  std::vector<IntPoint> result;
  if (isConcurrent(other)) {
    std::cerr << "WARNING: Concurrent segments encountered, is this intent?" << std::endl;
    return result;
  }
  if (!hullsMayIntersect(other)) return result;
  const Implicit& f = implicitForm();
  const Polynomial x = other.xPolynomial(), y = other.yPolynomial();
  auto l = [&](const Line& k) { return lineAlong(k.a, k.b, k.c, x, y); };
  const Polynomial m00 = l(f.l32), m01 = l(f.l31), m02 = l(f.l30);
  const Polynomial m11 = l(f.l30) + l(f.l21), m12 = l(f.l20), m22 = l(f.l10);
  const Polynomial& m10 = m01;
  const Polynomial& m20 = m02;
  const Polynomial& m21 = m12;
  // The determinant is zero where the other segment lies on this curve. If this segment is
  // straight with line L, m00 and m22 vanish and g comes to 8L^3: a triple root, which is why the
  // Sturm sequence has to divide out repeated factors.
  const Polynomial g = m00 * (m11 * m22 - m12 * m21) - m01 * (m10 * m22 - m12 * m20) + m02 * (m10 * m21 - m11 * m20);
  for (double t : g.solve(0, 1)) {
    const Point q = other.pointAtParam(t);
    double second = -1;
    // The implicit equation also covers the curve beyond its two ends, so a root counts only if
    // its point has a parameter on this segment. At a point where this curve crosses itself, both
    // parameters are reported with the same t.
    const double u = paramAtPoint(q, &second);
    if (u == -1) continue;
    result.emplace_back(q, u, t);
    if (second != -1) result.emplace_back(q, second, t);
  }
  return result;
}

std::vector<IntPoint> DSegment::rayIntersections(const Point& o, const Vector& d) const {
  std::vector<IntPoint> result;
  if (d.x == 0 && d.y == 0) return result;
  Polynomial y = yPolynomial(), x = xPolynomial();
  y -= o.y;
  x -= o.x;
  // Zero where the point is on the ray's line, in either direction. With d = (2,0), a hit 6 to the
  // right of o gets s = 3, and one to the left gets a negative s and is dropped.
  const Polynomial r = y * d.x - x * d.y;
  const std::vector<double> roots = r.solve(0, 1);
  if (roots.empty()) {
    if (std::fabs(o.x - p0_.x) < 0.0001 && std::fabs(o.y - p0_.y) < 0.0001) result.emplace_back(o, 0, 0);
    return result;
  }
  for (double t : roots) {
    const Point p = pointAtParam(t);
    const double s = d.x == 0 ? (p.y - o.y) / d.y : (p.x - o.x) / d.x;
    if (s >= 0) result.emplace_back(p, s, t);
  }
  return result;
}

std::vector<IntPoint> DSegment::axisIntersectionsX(double x) const {
  Polynomial p = xPolynomial();
  p -= x;
  return axisIntersections(p);
}
std::vector<IntPoint> DSegment::axisIntersectionsY(double y) const {
  Polynomial p = yPolynomial();
  p -= y;
  return axisIntersections(p);
}
std::vector<IntPoint> DSegment::axisIntersections(const Polynomial& offset) const {
  std::vector<IntPoint> result;
  // The parameter goes in the first slot and the second stays 0. A segment whose coordinate is
  // constant yields nothing, even when it lies on the axis line itself.
  for (double t : offset.solve(0, 1)) result.emplace_back(pointAtParam(t), t, 0);
  return result;
}

bool DSegment::hasCusp(double* t) const {
  if (isDegenerate() || isLinear()) return false;
  const Polynomial& k = curvatureNumerator();
  if (k.degree() <= 1) return false;
  const double k0 = k.at(0), k1 = k.at(1), k2 = k.at(2);
  // A cusp shows as a double root of the curvature numerator. Control points (0,0), (1,1), (0,1),
  // (1,0) give 72t^2 - 72t + 18, with discriminant 0 and the cusp at 72 / 144 = 0.5.
  if (k1 * k1 - 4 * k0 * k2 != 0) return false;
  if (t) *t = -k1 / (2 * k2);
  return true;
}

bool DSegment::hasLoop(IntPoint* where) const {
  const std::vector<double> roots = (xPolynomial() - yPolynomial()).solve(0, 1);
  if (roots.empty()) return false;
  if (where) {
    const double second = roots.size() > 1 ? roots[1] : roots[0];
    *where = IntPoint(pointAtParam(roots[0]), roots[0], second);
  }
  return true;
}

}  // namespace VUZ
