// One cubic Bezier segment of a parsed path and the geometric questions the
// library asks of it: length, box, intersections, cusps, loops.
#pragma once

#include <vector>

#include "animator/vectorart/polynomial.h"
#include "animator/vectorart/value_types.h"

namespace VUZ {

// Keeps a cubic as two end points with a tangent vector at each, plus the join kind; points()
// hands out the four-point form. The implicit form and the curvature polynomial are cached beside
// the geometry, so a new method that changes an end point or a tangent has to call
// invalidateCaches() as well.
class DSegment {
 public:
  enum JoinType { Smooth = 0, Corner = 1 };
  enum ParamType { Uniform = 0, ArcLength = 1 };

  DSegment() = default;
  DSegment(const Point& start, const Point& end, JoinType join);
  DSegment(const Point& p0, const Point& p1, const Point& p2, const Point& p3, JoinType join);
  DSegment(const Point& start, const Vector& startTangent, const Point& end, const Vector& endTangent, JoinType join);
  virtual ~DSegment() = default;
  DSegment(const DSegment&) = default;
  DSegment& operator=(const DSegment&) = default;

  const Point& startPoint() const { return p0_; }
  const Point& endPoint() const { return p3_; }
  const Vector& startTangent() const { return t0_; }
  const Vector& endTangent() const { return t1_; }
  JoinType joinType() const { return join_; }
  // Leaves both caches alone, since the join is not part of the curve's geometry.
  void setJoin(JoinType join) { join_ = join; }
  void points(Point out[4]) const;
  // Two coordinates for each of four points: the caller supplies room for eight doubles, as the
  // bound in the parameter is not enforced.
  void points(double out[8]) const;
  void convexHull(Point out[4]) const;

  void setStartPoint(const Point& p);
  void setEndPoint(const Point& p);
  void moveStartPoint(const Vector& v);
  void moveEndPoint(const Vector& v);
  void setStartTangent(const Vector& v);
  void setEndTangent(const Vector& v);
  void linearize();

  bool isLine() const;
  bool isPoint() const;
  bool isDegenerate() const;
  bool isLinear() const;
  bool isConcurrent(const DSegment& other) const;

  Point pointAtParam(double t) const;
  double paramAtPoint(const Point& p, double* second) const;
  double hullLength() const;
  double length(ParamType type = Uniform) const;
  double length2(ParamType type = Uniform) const;
  BBox boundingBox() const;

  std::vector<IntPoint> intersections(const DSegment& other) const;
  std::vector<IntPoint> rayIntersections(const Point& origin, const Vector& direction) const;
  // A crossing is a root of X(t) - x. With X(t) = 10t and x = 5 that is 10t - 5, so the curve
  // crosses at t = 0.5.
  std::vector<IntPoint> axisIntersectionsX(double x) const;
  std::vector<IntPoint> axisIntersectionsY(double y) const;
  bool hasCusp(double* t) const;
  bool hasLoop(IntPoint* where) const;

  // The coordinate polynomials X(t) and Y(t) in power form.
  Polynomial xPolynomial() const;
  Polynomial yPolynomial() const;

 private:
  // The implicit cubic as Sederberg's determinant of six lines a*x + b*y + c.
  struct Line {
    double a = 0, b = 0, c = 0;
  };
  // One line for each pair that can be drawn from the indices 3, 2, 1 and 0, which makes six.
  struct Implicit {
    Line l32, l31, l30, l21, l20, l10;
  };
  const Implicit& implicitForm() const;
  const Polynomial& curvatureNumerator() const;
  bool hullsMayIntersect(const DSegment& other) const;
  // The points where a coordinate minus the line's value vanishes.
  std::vector<IntPoint> axisIntersections(const Polynomial& offset) const;
  void invalidateCaches() { implicitValid_ = curvatureValid_ = false; }

  Point p0_, p3_;
  Vector t0_, t1_;
  JoinType join_ = Corner;
  // Mutable so that a const accessor can fill it. Copying a segment copies the value and its flag
  // together with the points, so the two still agree in the copy.
  mutable Implicit implicit_;
  mutable bool implicitValid_ = false;
  mutable Polynomial curvature_;
  mutable bool curvatureValid_ = false;
};

}  // namespace VUZ
