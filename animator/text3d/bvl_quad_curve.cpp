#include "animator/text3d/bvl_quad_curve.h"

double QuadraticBezierValue(double t, double p0, double p1, double p2) {
  return p0 + t * (t * (p0 - 2 * p1 + p2) + 2 * (p1 - p0));
}

double QuadraticBezierDerivative(double t, double p0, double p1, double p2) {
  return 2 * (t * (p0 - 2 * p1 + p2) + (p1 - p0));
}

void Bvl_QuadCurve::PointAt(double t, Bvl_Point& point) const {
  point = {QuadraticBezierValue(t, p0_.x, p1_.x, p2_.x), QuadraticBezierValue(t, p0_.y, p1_.y, p2_.y),
           QuadraticBezierValue(t, p0_.z, p1_.z, p2_.z)};
}

void Bvl_QuadCurve::TangentAt(double t, Bvl_Point& vector) const {
  vector = {QuadraticBezierDerivative(t, p0_.x, p1_.x, p2_.x), QuadraticBezierDerivative(t, p0_.y, p1_.y, p2_.y),
            QuadraticBezierDerivative(t, p0_.z, p1_.z, p2_.z)};
}
