/*
 * Checks a quadratic curve's points and tangents against values worked out from its three control
 * points.
 */
#include <gtest/gtest.h>

#include "animator/text3d/bvl_quad_curve.h"

namespace {

void ExpectNear(const Bvl_Point& a, const Bvl_Point& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-12) << what;
  EXPECT_NEAR(a.y, b.y, 1e-12) << what;
  EXPECT_NEAR(a.z, b.z, 1e-12) << what;
}

TEST(Bvl_QuadCurve, PointsAndTangentsAtTheEndsAndTheMiddle) {
  // The control point shares x and y with the start and z with the end, so the curve leaves along
  // z and arrives within the plane.
  const Bvl_Point p0{1, 2, 0}, p1{1, 2, -3}, p2{4, -2, -3};
  const Bvl_QuadCurve curve(p0, p1, p2);
  Bvl_Point at;
  curve.PointAt(0, at);
  ExpectNear(at, p0, "start");
  curve.PointAt(1, at);
  ExpectNear(at, p2, "end");
  curve.PointAt(0.5, at);
  ExpectNear(at, {(p0.x + 2 * p1.x + p2.x) / 4, (p0.y + 2 * p1.y + p2.y) / 4, (p0.z + 2 * p1.z + p2.z) / 4}, "middle");
  curve.PointAt(0.25, at);
  // The weights at 0.25 are 0.5625, 0.375 and 0.0625, which gives (1.1875, 1.75, -1.3125).
  ExpectNear(at, {1 + 3 * 0.0625, 2 - 4 * 0.0625, -3 * (2 * 0.25 * 0.75) - 3 * 0.0625}, "the Bernstein form");

  curve.TangentAt(0, at);
  ExpectNear(at, {2 * (p1.x - p0.x), 2 * (p1.y - p0.y), 2 * (p1.z - p0.z)}, "start tangent");
  curve.TangentAt(1, at);
  ExpectNear(at, {2 * (p2.x - p1.x), 2 * (p2.y - p1.y), 2 * (p2.z - p1.z)}, "end tangent");

  const Bvl_QuadCurve still(p1, p1, p1);
  for (double t : {0.0, 0.3, 1.0, 2.0}) {
    still.TangentAt(t, at);
    ExpectNear(at, {0, 0, 0}, "equal points");
  }
}

}  // namespace
