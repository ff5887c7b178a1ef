// The preview's trackball: no motion and points off the ball turn nothing;
// a drag turns about the axis across the motion.
#include "animator/display/preview/orbit_constraint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class OrbitTest : public ::testing::Test {
 protected:
  void SetUp() override { orbit.SetArea(FWRect(0, 0, 200, 200), 1); }
  DragConstraintOrbit orbit;
};

TEST_F(OrbitTest, NoMotionKeepsTheAnglesWithinRounding) {
  const double cases[][3] = {{0, 0, 0}, {10, 20, 30}, {-45, 80, 170}, {120, 10, -60}};
  for (const auto& angles : cases) {
    double out[3];
    orbit.Track(FWPoint(100, 100), FWPoint(100, 100), angles, out);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], angles[k], 1e-9) << k;
  }
}

TEST_F(OrbitTest, PointsOffTheBallLeaveTheAngles) {
  // The circle through the corners has radius 141: (0, 0) is on it, a
  // point past a corner outside.
  const double in[3] = {5, 6, 7};
  for (const auto& [from, to] : {std::pair{FWPoint(-10, -10), FWPoint(100, 100)},
                                  std::pair{FWPoint(100, 100), FWPoint(210, 210)}}) {
    double out[3] = {0, 0, 0};
    orbit.Track(from, to, in, out);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(out[k], in[k]);
  }
}

TEST_F(OrbitTest, AHorizontalDragTurnsAboutTheVerticalAxisInPlace) {
  double angles[3] = {0, 0, 0};
  // 50 pixels right across the centre.
  orbit.Track(FWPoint(100, 100), FWPoint(100, 150), angles, angles);
  const double expected = std::asin(50 / std::sqrt(100.0 * 100 * 2)) * 180 / M_PI;
  EXPECT_NEAR(std::fabs(angles[1]), expected, 1e-3);
  EXPECT_NEAR(angles[0], 0, 1e-6);
  EXPECT_NEAR(angles[2], 0, 1e-6);
  // Back again turns back.
  orbit.Track(FWPoint(100, 150), FWPoint(100, 100), angles, angles);
  for (double a : angles) EXPECT_NEAR(a, 0, 1e-6);
}

}  // namespace

namespace {

TEST(OrbitAreaTest, AnAreaOfNoSizeTurnsNothing) {
  DragConstraintOrbit orbit;
  EXPECT_EQ(orbit.GetRotationOrder(), 0);
  orbit.SetArea(FWRect(), 1);
  const double in[3] = {1, 2, 3};
  double out[3] = {0, 0, 0};
  orbit.Track(FWPoint(0, 0), FWPoint(5, 5), in, out);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(out[k], in[k]);
}

}  // namespace
