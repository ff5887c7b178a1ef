#pragma once
// The plane through three points, the distance from a point to a line and the
// foot of the perpendicular on a line.
#include "base/math/vector3.h"

namespace Atlas {

// The plane q·normal + d = 0 through p0, p1, p2.  False, with the normal
// (0, 0, 1), when the points are (nearly) collinear.
bool PlaneFromPoints(const Vector3& p0, const Vector3& p1, const Vector3& p2, Vector3& normal, double& d);

// Distance from p to the line through a with direction dir (any length);
// 0 for a null direction.
double PointLineDistance(const Vector3& p, const Vector3& a, const Vector3& dir);

// out := the foot of the perpendicular from p on the line through a with
// direction dir; a itself for a null direction.
void ClosestPointOnLine(const Vector3& p, const Vector3& a, const Vector3& dir, Vector3& out);

}  // namespace Atlas
