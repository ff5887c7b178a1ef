/*
 * Evaluates a 3-D quadratic Bezier curve and its derivative by applying the scalar formulas to x,
 * y and z with the same t, which is passed on without clamping.
 */
#include "animator/text3d/bvl_quad_curve.h"

#include "animator/text3d/outline_sampling.h"

using Glyphar::BezierQuadratic;
using Glyphar::BezierQuadraticDerivative;

void Bvl_QuadCurve::PointAt(double t, Bvl_Point& point) const {
  point = {BezierQuadratic(t, p0_.x, p1_.x, p2_.x), BezierQuadratic(t, p0_.y, p1_.y, p2_.y),
           BezierQuadratic(t, p0_.z, p1_.z, p2_.z)};
}

void Bvl_QuadCurve::TangentAt(double t, Bvl_Point& vector) const {
  vector = {BezierQuadraticDerivative(t, p0_.x, p1_.x, p2_.x), BezierQuadraticDerivative(t, p0_.y, p1_.y, p2_.y),
            BezierQuadraticDerivative(t, p0_.z, p1_.z, p2_.z)};
}
