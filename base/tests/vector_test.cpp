/*
 * Checks the vector, extent and line helpers on inputs small enough to work out by hand, with
 * weight on degenerate cases: zero vectors, empty extents, collinear points and lines without a
 * direction. EXPECT_EQ marks results that must be exact, such as outputs left untouched or fixed
 * fallback values, while EXPECT_DOUBLE_EQ and EXPECT_NEAR leave room for rounding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "base/math/extent.h"
#include "base/math/line_geometry.h"
#include "base/math/matrix.h"
#include "base/math/vector3.h"
#include "base/tests/math_test_util.h"

namespace Atlas {
namespace {

TEST(Vector3, FreeFunctionsAllowAliasedOutputs) {
  Vector3 a(1, 2, 3), b(4, -5, 6);
  Vector3 v = a;
  Vector3Add(v, b, v);
  EXPECT_TRUE(Vector3Equal(v, Vector3(5, -3, 9)));
  v = a;
  // Each component needs the other two of both inputs. If x were stored first, y would come out as
  // 3*4 - 27*6 = -150 instead of 6.
  Vector3Cross(v, b, v);
  EXPECT_TRUE(Vector3Equal(v, Vector3(27, 6, -13)));
  v = a;
  Vector3Between(v, v, b);
  EXPECT_TRUE(Vector3Equal(v, Vector3(3, -7, 3)));
  v = a;
  // The factor applies to the first vector, not the second: 2 * (1, 2, 3) + (4, -5, 6) = (6, -1,
  // 12).
  Vector3MultiplyAdd(v, b, 2, v);
  EXPECT_TRUE(Vector3Equal(v, Vector3(6, -1, 12)));
  Vector3MultiplyComponents(a, b, v);
  EXPECT_TRUE(Vector3Equal(v, Vector3(4, -10, 18)));
  Vector3Scaled(a, -1, v);
  EXPECT_TRUE(Vector3Equal(v, Vector3(-1, -2, -3)));
  Vector3Subtract(a, b, v);
  EXPECT_TRUE(Vector3Equal(v, Vector3(-3, 7, -3)));
  EXPECT_EQ(Vector3Dot(a, b), 12);
  EXPECT_DOUBLE_EQ(Vector3Distance(a, a), 0);
  EXPECT_DOUBLE_EQ(Vector3Distance(Vector3(0, 0, 0), Vector3(3, 0, 4)), 5);
  EXPECT_TRUE(Vector3Equal(Vector3Set(v, 7, 8, 9), Vector3(7, 8, 9)));
}

TEST(Vector3, NormalizeThresholds) {
  Vector3 zero;
  EXPECT_EQ(Vector3Normalize(zero), 0);
  EXPECT_TRUE(Vector3Equal(zero, Vector3()));
  Vector3 v(3, 0, 4);
  EXPECT_EQ(Vector3Normalize(v), 5);
  EXPECT_DOUBLE_EQ(v.x, 0.6);
  EXPECT_DOUBLE_EQ(v.z, 0.8);

  // The member form leaves vectors with |v|² <= 1e-10 alone.
  Vector3 tiny(1e-6, 0, 0);
  // 1e-6 squared is 1e-12, below the limit; 1e-4 squared is 1e-8, above it, so small becomes a
  // unit vector.
  tiny.Normalize();
  EXPECT_EQ(tiny.x, 1e-6);
  Vector3 small(1e-4, 0, 0);
  small.Normalize();
  EXPECT_DOUBLE_EQ(small.x, 1);
}

TEST(Vector3, MembersAngleAxisAndParallel) {
  // On a tie the later axis wins, and sizes are compared without their sign: -5 beats 1.
  EXPECT_EQ(Vector3(1, 1, 0).LargestAxis(), 1);
  EXPECT_EQ(Vector3(1, 1, 1).LargestAxis(), 2);
  EXPECT_EQ(Vector3(-5, 1, 1).LargestAxis(), 0);
  EXPECT_EQ(Vector3(1, 2, 3).Angle(Vector3()), 0);
  EXPECT_DOUBLE_EQ(Vector3(1, 0, 0).Angle(Vector3(0, 2, 0)), std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(Vector3(1, 0, 0).Angle(Vector3(-3, 0, 0)), std::numbers::pi);
  EXPECT_EQ(Vector3(1, 1, 0).Angle(Vector3(2, 2, 0)), 0);
  EXPECT_TRUE(Vector3AreParallel(Vector3(1, 2, 3), Vector3(-2, -4, -6)));
  EXPECT_FALSE(Vector3AreParallel(Vector3(1, 2, 3), Vector3(1, 2, 3.001)));

  Vector3 s = Vector3(1, 2, 3);
  s.Add(Vector3(1, 1, 1)).Scale(2);
  EXPECT_TRUE(Vector3Equal(s, Vector3(4, 6, 8)));
  Vector3 out;
  EXPECT_TRUE(Vector3Equal(Vector3(1, 0, 0).Cross(out, Vector3(0, 1, 0)), Vector3(0, 0, 1)));
  EXPECT_TRUE(Vector3Equal(Vector3::Difference(out, Vector3(1, 1, 1), Vector3(1, 2, 3)), Vector3(0, -1, -2)));
  EXPECT_TRUE(Vector3Equal(Vector3::Scaled(out, Vector3(1, 2, 3), 2), Vector3(2, 4, 6)));
  EXPECT_TRUE(Vector3Equal(Vector3::Sum(out, Vector3(1, 2, 3), Vector3(1, 1, 1)), Vector3(2, 3, 4)));

  const Matrix4 m = testing::SampleAffine();
  Vector3 point(1, 1, 1), direction(1, 1, 1);
  point.TransformPoint(m);
  direction.TransformDirection(m);
  // The same matrix acts on equal inputs, so its linear part cancels and the differences are its
  // translation (3, -4, 5), which only the point receives.
  EXPECT_DOUBLE_EQ(point.x - direction.x, 3);
  EXPECT_DOUBLE_EQ(point.y - direction.y, -4);
  EXPECT_DOUBLE_EQ(point.z - direction.z, 5);
}

TEST(Extent, TracksOnlyItsDimensions) {
  Extent e(2);
  double x = 99, y = 99, z = 99;
  e.GetMinCorner(x, y, z);
  EXPECT_EQ(x, 99);  // empty: outputs untouched
  EXPECT_FALSE(e.IsSet());
  e.Add(1, 5, 9);
  e.Add(3, 2, -7);
  EXPECT_TRUE(e.IsSet());
  e.GetMinCorner(x, y, z);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(z, 0);
  e.GetMaxCorner(x, y, z);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 5);
  EXPECT_EQ(z, 0);
  e.GetSize(x, y, z);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 3);
  EXPECT_EQ(z, 0);
  float fx, fy, fz;
  e.GetMaxCornerF(fx, fy, fz);
  EXPECT_EQ(fy, 5.0f);
  e.GetMinCornerF(fx, fy, fz);
  EXPECT_EQ(fx, 1.0f);

  Extent three(3);
  three.Add(1, 2, 3);
  // AddValue reaches the first dimension alone: x drops to -4, while y gets its minimum 0 from
  // AddPointF and z keeps 3. GetMin and GetMax read that dimension too, hence a maximum of 1
  // although z reaches 10.
  three.AddValue(-4);
  three.AddPointF(0, 0, 10);
  three.GetMinCorner(x, y, z);
  EXPECT_EQ(x, -4);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(z, 3);
  double lo, hi;
  three.GetMin(lo);
  three.GetMax(hi);
  EXPECT_EQ(lo, -4);
  EXPECT_EQ(hi, 1);

  // With no dimensions, Add leaves the extent unset. With five, it counts as set after an Add, yet
  // GetMin leaves its output alone.
  Extent none(0);
  none.Add(1, 2, 3);
  EXPECT_FALSE(none.IsSet());
  Extent odd(5);
  odd.Add(1, 2, 3);
  EXPECT_TRUE(odd.IsSet());
  x = 99;
  odd.GetMin(x);
  EXPECT_EQ(x, 99);
}

TEST(LineGeometry, PlanesAndDistances) {
  Vector3 normal;
  double d = 1;
  // Collinear points define no plane: the call returns false but still writes the fallback normal
  // (0, 0, 1) and d = 0.
  EXPECT_FALSE(PlaneFromPoints({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, normal, d));
  EXPECT_TRUE(Vector3Equal(normal, Vector3(0, 0, 1)));
  EXPECT_EQ(d, 0);
  EXPECT_FALSE(PlaneFromPoints({1, 1, 1}, {1, 1, 1}, {1, 1, 1}, normal, d));  // coincident
  EXPECT_TRUE(Vector3Equal(normal, Vector3(0, 0, 1)));
  EXPECT_TRUE(PlaneFromPoints({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, normal, d));
  EXPECT_TRUE(Vector3Equal(normal, Vector3(0, 0, 1)));
  EXPECT_TRUE(PlaneFromPoints({0, 0, 2}, {1, 0, 2}, {1, 1, 2}, normal, d));
  EXPECT_EQ(d, -2);

  EXPECT_EQ(PointLineDistance({2, 0, 0}, {0, 0, 0}, {1, 0, 0}), 0);
  EXPECT_DOUBLE_EQ(PointLineDistance({1, 3, 4}, {0, 0, 0}, {7, 0, 0}), 5);
  EXPECT_EQ(PointLineDistance({1, 3, 4}, {0, 0, 0}, {0, 0, 0}), 0);

  Vector3 foot;
  ClosestPointOnLine({1, 1, 0}, {0, 0, 0}, {2, 0, 0}, foot);
  EXPECT_TRUE(Vector3Equal(foot, Vector3(1, 0, 0)));
  // The third argument is a direction and the line has no ends, so the foot may lie before the
  // start point.
  ClosestPointOnLine({-1, 1, 0}, {0, 0, 0}, {2, 0, 0}, foot);
  EXPECT_TRUE(Vector3Equal(foot, Vector3(-1, 0, 0)));
  ClosestPointOnLine({5, 5, 5}, {1, 2, 3}, {0, 0, 0}, foot);
  EXPECT_TRUE(Vector3Equal(foot, Vector3(1, 2, 3)));
  // A point on the line is its own foot, with no NaN from rounding.
  ClosestPointOnLine({0.1, 0.2, 0.3}, {0, 0, 0}, {1, 2, 3}, foot);
  EXPECT_NEAR(foot.x, 0.1, 1e-15);
  EXPECT_NEAR(foot.z, 0.3, 1e-15);
}

}  // namespace
}  // namespace Atlas
