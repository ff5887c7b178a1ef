/*
 * Checks the rotation arithmetic behind a handle drag, first through DragFrame and then through
 * the free functions AngleFromAxes and TrackballMatrix. A DragFrame test takes the helper's frame,
 * gives it a start orientation, an anchor point and a current point, and reads the turned result
 * back. The main rule is that a drag without movement changes nothing; the other cases pin down
 * signs, edge points and the size of a turn.
 */
#include "animator/scene/drag_frame.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/math/matrix.h"

namespace {

using Atlas::Matrix4;

// Holds both a turn and a translation, so a result that drops the base or resets it to identity
// differs from it.
Matrix4 Base() {
  Matrix4 m;
  Atlas::MatrixRotateZ(m, 0.3);
  Atlas::MatrixTranslate(m, 1, 2, 3);
  return m;
}

DragFrame Frame() {
  DragFrame f;
  f.Init();
  f.scale = 100;
  f.sphereMode = 5;
  f.SetViewRect(FWRect(0, 0, 200, 200));
  f.SetSphereCentre(FWPoint(100, 100));
  return f;
}

TEST(DragFrameTest, AnglesComeBackUnmovedInDegrees) {
  for (int16_t order : {1, 5, 6}) {
    DragFrame f = Frame();
    f.SetAngles(10, 20, 30, order);
    f.SetAnchorPoint(FWPoint(120, 90));
    f.SetCurrentPoint(FWPoint(120, 90));
    f.SetMatrix(Matrix4());
    double a = 0, b = 0, c = 0;
    f.GetAnglesDegrees(a, b, c);
    EXPECT_NEAR(a, 10, 1e-6) << order;
    EXPECT_NEAR(b, 20, 1e-6) << order;
    EXPECT_NEAR(c, 30, 1e-6) << order;
  }
}

TEST(DragFrameTest, AnUnmovedAimComesBackWithItsRoll) {
  // The targets differ in length, so the distance has to survive along with the direction: (3, 4,
  // 12) must come back 13 long, not as a unit vector.
  const double targets[][3] = {{0, 0, 10}, {10, 0, 0}, {3, 4, 12}, {-2, 1, -5}};
  for (const auto& t : targets) {
    DragFrame f = Frame();
    f.SetTarget(t[0], t[1], t[2], 15, 5);
    f.SetAnchorPoint(FWPoint(80, 120));
    f.SetCurrentPoint(FWPoint(80, 120));
    f.SetMatrix(Matrix4());
    double x = 0, y = 0, z = 0, roll = 0;
    f.GetTargetAndRoll(x, y, z, roll);
    EXPECT_NEAR(x, t[0], 1e-5);
    EXPECT_NEAR(y, t[1], 1e-5);
    EXPECT_NEAR(z, t[2], 1e-5);
    EXPECT_NEAR(roll, 15, 1e-5);
  }
}

TEST(DragFrameTest, MovingAlongTheConstraintAxisTurnsNothing) {
  DragFrame f = Frame();
  f.constraintMode = 4;
  f.constraintAxisSource = Atlas::Vector3(1, 0, 0);
  f.SetAngles(0, 45, 0, 5);
  f.SetAnchorPoint(FWPoint(100, 100));
  f.SetMatrix(Matrix4());
  f.SetCurrentPoint(FWPoint(100, 160));  // horizontal: along x
  double a = 0, b = 0, c = 0;
  f.GetAnglesDegrees(a, b, c);
  EXPECT_NEAR(a, 0, 1e-6);
  EXPECT_NEAR(b, 45, 1e-6);
  EXPECT_NEAR(c, 0, 1e-6);
  // Across the axis it turns.
  f.SetCurrentPoint(FWPoint(150, 100));
  // The anchor is still (100, 100), so this reads a vertical drag of 50 pixels. Summing the three
  // differences keeps the check independent of which angle takes up the turn.
  f.GetAnglesDegrees(a, b, c);
  EXPECT_GT(std::fabs(a) + std::fabs(b - 45) + std::fabs(c), 1);
}

TEST(DragFrameTest, SphereModesLiftTheCentreAndTheRim) {
  DragFrame f = Frame();
  struct Case {
    int32_t mode;
    Atlas::Vector3 centre;
  };
  for (const Case& c : {Case{1, {0, 1, 0}}, Case{3, {1, 0, 0}}, Case{5, {0, 0, -1}}, Case{6, {0, 0, -1}}}) {
    f.sphereMode = c.mode;
    const Atlas::Vector3 v = f.MapToSphere(f.sphereCentre);
    EXPECT_EQ(v.x, c.centre.x);
    EXPECT_EQ(v.y, c.centre.y);
    EXPECT_EQ(v.z, c.centre.z);
    // A point outside lands on the rim, of unit length.
    const Atlas::Vector3 rim = f.MapToSphere(Atlas::Vector3(3, 4, 0));
    EXPECT_NEAR(std::sqrt(rim.x * rim.x + rim.y * rim.y + rim.z * rim.z), 1, 1e-12) << c.mode;
  }
}

TEST(DragFrameTest, AngleFromAxesIsMinusAtan2) {
  // The pairs lie on both sides of the jump between pi and -pi and include the origin, where atan2
  // gives 0 and a plain division would give NaN.
  const double pairs[][2] = {{1, 0}, {0, 1}, {0, -1}, {-1, 0.5}, {-1, -0.5}, {2, 3}, {0, 0}};
  for (const auto& p : pairs) EXPECT_NEAR(AngleFromAxes(p[0], p[1]), -std::atan2(p[1], p[0]), 1e-7);
}

TEST(DragFrameTest, TrackballKeepsTheBaseWhenThereIsNoRotation) {
  const FWRect rect(0, 0, 100, 100);  // radius: the corner, about 70.7
  const Matrix4 base = Base();
  Matrix4 out;
  // A point outside the sphere.
  TrackballMatrix(rect, FWPoint(50, 50), FWPoint(-20, -20), out, &base);
  EXPECT_TRUE(Atlas::MatrixNearlyEqual(out, base));
  // Two equal points: no axis, no rotation, and no NaN.
  TrackballMatrix(rect, FWPoint(40, 60), FWPoint(40, 60), out, &base);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(out.m[r][c], base.m[r][c]);
  TrackballMatrix(rect, FWPoint(40, 60), FWPoint(40, 60), out, nullptr);
  EXPECT_TRUE(Atlas::MatrixIsIdentity(out));
}

TEST(DragFrameTest, TrackballTurnsByTheArcBetweenThePoints) {
  const FWRect rect(0, 0, 100, 100);
  Matrix4 out;
  TrackballMatrix(rect, FWPoint(50, 50), FWPoint(50, 70), out, nullptr);
  // A rotation: orthonormal rows, translation untouched.
  for (int i = 0; i < 3; ++i) {
    double length = 0;
    for (int j = 0; j < 3; ++j) length += out.m[i][j] * out.m[i][j];
    EXPECT_NEAR(length, 1, 1e-12);
    EXPECT_EQ(out.m[3][i], 0);
  }
  // The angle between the two sphere points: the centre and 20 px of ~70.7.
  const double x = 20 / std::sqrt(5000.0);
  // The centre lifts to the pole, so the other point's distance from it, 20 / 70.71 = 0.283 of the
  // radius, is the sine of the angle, about 0.287 radians. The trace of a rotation is 1 + 2
  // cos(angle), which the check below solves for the angle.
  const double expected = std::asin(x);
  const double trace = out.m[0][0] + out.m[1][1] + out.m[2][2];
  EXPECT_NEAR(std::acos((trace - 1) / 2), expected, 1e-9);
  EXPECT_FALSE(Atlas::MatrixIsIdentity(out));
}

}  // namespace
