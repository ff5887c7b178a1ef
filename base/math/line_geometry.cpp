#include "base/math/line_geometry.h"

#include <cmath>

namespace Atlas {

bool PlaneFromPoints(const Vector3& p0, const Vector3& p1, const Vector3& p2, Vector3& normal, double& d) {
  Vector3 e1, e2, n;
  Vector3Subtract(p1, p0, e1);
  Vector3Subtract(p2, p1, e2);
  Vector3Cross(e1, e2, n);
  const double length = Vector3Length(n);
  // Three coincident points give a null normal: collinear too.
  const bool spans = length > 0.0 && !(length < 1e-6 * (Vector3Length(e1) + Vector3Length(e2)));
  if (spans)
    Vector3Scaled(n, 1.0 / length, normal);
  else
    normal.Set(0.0, 0.0, 1.0);
  d = -Vector3Dot(p0, normal);
  return spans;
}

double PointLineDistance(const Vector3& p, const Vector3& a, const Vector3& dir) {
  Vector3 w, c, n;
  Vector3Subtract(p, a, w);
  Vector3Cross(dir, w, c);
  if (c.x == 0.0 && c.y == 0.0 && c.z == 0.0) return 0.0;
  Vector3Cross(c, dir, n);  // the part of w across the line, scaled by |dir|²
  return std::fabs(Vector3Dot(w, n)) / Vector3Length(n);
}

void ClosestPointOnLine(const Vector3& p, const Vector3& a, const Vector3& dir, Vector3& out) {
  // The signed distance along the line is the projection of p - a on dir; it
  // equals sqrt(|p - a|² - h²) with the sign of (p - a)·dir, without the
  // square root of a difference that rounding can make negative.
  const double squared = Vector3Dot(dir, dir);
  if (squared == 0.0) {
    out = a;
    return;
  }
  Vector3 w;
  Vector3Subtract(p, a, w);
  Vector3MultiplyAdd(dir, a, Vector3Dot(w, dir) / squared, out);
}

}  // namespace Atlas
