#pragma once
// The roll of a tracked camera: the turn, in degrees, of its down direction
// (x, y in the picture's plane) away from -Y, negative towards +X.  A camera
// looking straight up or down has no such turn and gets 0; the cosine is
// kept within -1 to 1 against rounding.
#include <algorithm>
#include <cmath>

inline double CameraRollOfDown(double x, double y) {
  const double length = std::sqrt(x * x + y * y);
  if (!(length > 1e-12)) return 0;
  const double roll = std::acos(std::clamp(-y / length, -1.0, 1.0)) * 57.29578;
  // (0, -1, 0) x (x, y, 0) has the z of -x.
  return -x > 0 ? -roll : roll;
}
