/*
 * Turns the drag of a point in a view into a rotation by mapping view points onto a unit sphere. A
 * DragFrame is first given its rectangle, scale, points, constraint and starting angles or target;
 * setting the matrices then fixes the anchor vector. After that, each new current point followed
 * by a Get call yields the turn from anchor to current vector, applied to the starting angles.
 * TrackballMatrix goes straight from two points to a matrix, without a frame.
 */
#include "animator/scene/drag_frame.h"

#include <algorithm>
#include <cmath>

#include "base/math/matrix.h"
#include "base/math/quaternion.h"

using namespace Atlas;

namespace {

constexpr double kRadiansPerDegree = 0.01745329238474369;
constexpr double kDegreesPerRadian = 57.295780181884766;

// Multiplies a row vector by the upper 3x3 part only, so a translation in the matrix has no
// effect.
Vector3 Direction(const Vector3& v, const Matrix4& m) {
  return Vector3(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
                 v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                 v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]);
}

}  // namespace

// Leaves scale, sphereMode, target and targetLength as they are.
void DragFrame::Init() {
  viewRect = FWRect();
  centre = FWPoint();
  viewMatrix = Matrix4();
  sphereCentre = anchorPoint = anchorVector = currentPoint = currentVector = Vector3();
  constraintMode = 0;
  constraintAxisSource = constraintAxis = Vector3();
  axisMatrix = Matrix4();
  currentAngles = EulerAngles(0, 0, 0, 5);
  baseAngles = EulerAngles(0, 0, 0, 5);
  matrix = Matrix4();
}

void DragFrame::SetViewRect(const FWRect& rect) {
  viewRect = rect;
  centre.v = static_cast<int16_t>((rect.top + rect.bottom) / 2);
  centre.h = static_cast<int16_t>((rect.left + rect.right) / 2);
}

// Depends on centre and scale, so both must be set before any of the point setters is called.
Vector3 DragFrame::Normalised(FWPoint point) const {
  return Vector3((point.h - centre.h) * 2 / scale, (point.v - centre.v) * 2 / scale, 0);
}

void DragFrame::SetSphereCentre(FWPoint point) { sphereCentre = Normalised(point); }
void DragFrame::SetAnchorPoint(FWPoint point) { anchorPoint = Normalised(point); }
void DragFrame::SetCurrentPoint(FWPoint point) { currentPoint = Normalised(point); }

void DragFrame::SetAngles(double a, double b, double c, int16_t order) {
  baseAngles = EulerAngles(a * -kRadiansPerDegree, b * -kRadiansPerDegree, c * kRadiansPerDegree, order);
  currentAngles = baseAngles;
}

void DragFrame::SetTarget(double x, double y, double z, double rollDegrees, int16_t order) {
  target = Vector3(x, y, z);
  targetLength = std::sqrt(x * x + y * y + z * z);
  // Heading first, then pitch against the horizontal distance: for x = 1, z = 1, h is about -0.785
  // and cos(h) * z - sin(h) * x gives 1.414.
  const double h = AngleFromAxes(z, x);
  const double p = -AngleFromAxes(std::cos(h) * z - std::sin(h) * x, y);
  baseAngles = EulerAngles(p, h, rollDegrees * kRadiansPerDegree, order);
  currentAngles = baseAngles;
}

void DragFrame::SetMatrix(const Matrix4& m) {
  matrix = m;
  axisMatrix = Matrix4();
  // The anchor vector is computed here, so sphere centre, anchor point, modes and axis source must
  // already be set.
  ComputeAnchorVector();
}

void DragFrame::SetMatrices(const Matrix4& m, const Matrix4& axis) {
  matrix = m;
  axisMatrix = axis;
  ComputeAnchorVector();
}

Vector3 DragFrame::MapToSphere(const Vector3& point) const {
  const double dx = point.x - sphereCentre.x;
  const double dy = point.y - sphereCentre.y;
  const double g = dx * dx + dy * dy;
  // Points within the unit circle are lifted onto the sphere, others are pulled to its rim. In the
  // default mode (0.6, 0) gives (0.6, 0, -0.8), and (3, 4) with s = 5 gives (0.6, -0.8, 0).
  const bool inside = g < 1;
  const double s = inside ? 0 : std::sqrt(g);
  const double lift = inside ? std::sqrt(1 - g) : 0;
  auto out = [&](double x, double y, double z) {
    return inside ? Vector3(x, y, z) : Vector3(x / s, y / s, z / s);
  };
  switch (sphereMode) {
    case 1: return g == 0 ? Vector3(0, 1, 0) : out(dx, lift, -dy);
    case 2: return g == 0 ? Vector3(0, 1, 0) : out(dx, lift, dy);
    case 3: return g == 0 ? Vector3(1, 0, 0) : out(lift, -dy, dx);
    case 4: return g == 0 ? Vector3(1, 0, 0) : out(lift, dy, dx);
    case 6: return g == 0 ? Vector3(0, 0, -1) : out(dx, dy, -lift);
    default: return g == 0 ? Vector3(0, 0, -1) : out(dx, -dy, -lift);
  }
}

Vector3 DragFrame::SphereVector(const Vector3& point) const {
  Vector3 v = MapToSphere(point);
  // Mode 7 uses the default mapping and then turns the result by the view matrix.
  if (sphereMode == 7) v = Direction(v, viewMatrix);
  v = Direction(v, matrix);
  v.z = -v.z;
  if (constraintMode != 0) Vector3_RemoveComponent(v, constraintAxis, v);
  return v;
}

void DragFrame::ComputeAnchorVector() {
  if (constraintMode >= 1 && constraintMode <= 3)
    constraintAxis = Direction(constraintAxisSource, axisMatrix);
  else if (constraintMode == 4)
    constraintAxis = Direction(constraintAxisSource, matrix);
  // SphereVector flips z as well; the axis must match, or the wrong component would be removed.
  constraintAxis.z = -constraintAxis.z;
  anchorVector = SphereVector(anchorPoint);
}

void DragFrame::ComputeRotation(EulerAngles& angles) {
  currentVector = SphereVector(currentPoint);
  QuaternionD turn;
  turn.SetRotationBetween(anchorVector, currentVector);
  // The turn is applied to the angles from the start of the drag, so rounding does not build up
  // from step to step. currentAngles only helps to pick the nearest of the equivalent angle sets.
  const QuaternionD base(baseAngles);
  QuaternionD both;
  QuaternionD::Multiply(both, turn, base);
  angles.FromQuaternion(both);
  angles.SetClosestTo(currentAngles);
  currentAngles = angles;
}

void DragFrame::GetAnglesDegrees(double& a, double& b, double& c) {
  EulerAngles angles(0, 0, 0, baseAngles.order);
  ComputeRotation(angles);
  // The signs undo those of SetAngles, so a drag without a turn gives back equivalent angles.
  a = angles.x * -kDegreesPerRadian;
  b = angles.y * -kDegreesPerRadian;
  c = angles.z * kDegreesPerRadian;
}

void DragFrame::GetTargetAndRoll(double& x, double& y, double& z, double& roll) {
  EulerAngles angles(0, 0, 0, baseAngles.order);
  ComputeRotation(angles);
  roll = angles.z * kDegreesPerRadian;
  // In mode 3 only the roll changes and the target is returned as it was set.
  if (constraintMode == 3) {
    x = target.x;
    y = target.y;
    z = target.z;
    return;
  }
  // Turning a vector of the original length keeps the target's distance.
  Vector3 v(0, 0, targetLength);
  EulerAngles turned(-angles.x, -angles.y, angles.z, angles.order);
  turned.RotateVector(v);
  x = v.x;
  y = v.y;
  z = v.z;
}

double AngleFromAxes(double a, double b) {
  double e;
  if (a != 0)
    e = std::atan(std::fabs(b) / std::fabs(a));
  else if (b != 0)
    e = 1.5707963146269321;
  else
    e = 0;
  if (a < 0) e = 3.1415926292538643 - e;
  // The sign is opposite to b's: a = 1, b = 1 gives about -0.785, and a = -1, b = -1 gives about
  // 2.356. Both zero gives 0.
  return b >= 0 ? -e : e;
}

void Vector3_RemoveComponent(const Vector3& v, const Vector3& axis, Vector3& out) {
  // Removes the whole component only for an axis of unit length: (1, 2, 3) along (0, 0, 1) leaves
  // (1, 2, 0). d is computed before out is written, so out may be v itself.
  const double d = axis.x * v.x + axis.y * v.y + axis.z * v.z;
  out = Vector3(v.x - axis.x * d, v.y - axis.y * d, v.z - axis.z * d);
}

void TrackballMatrix(const FWRect& rect, FWPoint p1, FWPoint p2, Matrix4& out, const Matrix4* base) {
  const double ch = (rect.left + rect.right) / 2;
  const double cv = (rect.top + rect.bottom) / 2;
  // Half the diagonal, so the corners lie on the rim: in an 80 by 60 rectangle r is 50 and the top
  // left corner gives x = 0.8, y = -0.6, z = 0.
  const double r = std::sqrt((ch - rect.left) * (ch - rect.left) + (cv - rect.top) * (cv - rect.top));
  const Matrix4 unchanged = base ? *base : Matrix4();
  if (r <= 0) {
    out = unchanged;
    return;
  }
  Vector3 s[2];
  const FWPoint points[2] = {p1, p2};
  for (int i = 0; i < 2; ++i) {
    const double x = (ch - points[i].h) / r;
    const double y = (points[i].v - cv) / r;
    const double z2 = 1 - x * x - y * y;
    // Outside the circle there is no point on the sphere, so the result is the base unchanged.
    if (z2 < 0) {
      out = unchanged;
      return;
    }
    s[i] = Vector3(x, y, std::sqrt(z2));
  }
  Vector3 axis;
  Vector3Cross(s[0], s[1], axis);
  const double length = Vector3Length(axis);
  // Equal points (or a zero cross product) turn nothing.
  if (!(length > 0)) {
    out = unchanged;
    return;
  }
  // The cross product of two unit vectors is as long as the sine of their angle; rounding can push
  // it just over 1, where asin would give NaN.
  const double angle = std::asin(std::min(length, 1.0));
  Matrix4 rotation;
  MatrixFromAxisAngle(rotation, axis.x / length, axis.y / length, axis.z / length, angle);
  if (base)
    MatrixMultiply(rotation, *base, out);
  else
    out = rotation;
}
