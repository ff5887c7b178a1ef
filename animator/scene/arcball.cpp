#include "animator/scene/arcball.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/math/matrix.h"
#include "base/math/vector3.h"

using Atlas::Matrix4;
using Atlas::Vector3;

namespace {

struct Ball {
  double cx = 0, cy = 0, radiusSquared = 0;
};

// The point on the unit ball under a mouse point, or none outside it.  The
// horizontal axis points left so that a drag turns the scene with the hand.
// Distances are compared squared in pixels, so that a corner of the bounds
// lies on the rim exactly rather than a rounding outside it.
std::optional<Vector3> OnBall(const Ball& ball, FWPoint p) {
  const double dx = ball.cx - p.h, dy = p.v - ball.cy;
  const double rest = ball.radiusSquared - (dx * dx + dy * dy);
  if (rest < 0) return std::nullopt;
  const double radius = std::sqrt(ball.radiusSquared);
  return Vector3(dx / radius, dy / radius, std::sqrt(rest) / radius);
}

}  // namespace

void ArcballRotate(const FWRect& bounds, FWPoint from, FWPoint to, Matrix4& out, const Matrix4* prior) {
  Ball ball;
  // Halves first, as 16-bit coordinates near the limits would overflow a sum.
  ball.cx = bounds.left / 2.0 + bounds.right / 2.0;
  ball.cy = bounds.top / 2.0 + bounds.bottom / 2.0;
  const double halfWidth = ball.cx - bounds.left, halfHeight = ball.cy - bounds.top;
  ball.radiusSquared = halfWidth * halfWidth + halfHeight * halfHeight;
  const Matrix4 unchanged = prior ? *prior : Matrix4();
  std::optional<Vector3> p, q;
  if (ball.radiusSquared > 0) p = OnBall(ball, from), q = OnBall(ball, to);
  if (!p || !q) {
    out = unchanged;
    return;
  }
  Vector3 axis;
  Atlas::Vector3Cross(*p, *q, axis);
  const double length = Atlas::Vector3Normalize(axis);
  if (!(length > 0)) {
    out = unchanged;
    return;
  }
  // Both points are unit vectors: the length is at most 1 but for rounding.
  Matrix4 drag;
  Atlas::MatrixFromAxisAngle(drag, axis.x, axis.y, axis.z, std::asin(std::min(length, 1.0)));
  if (prior)
    Atlas::MatrixMultiply(drag, *prior, out);
  else
    out = drag;
}
