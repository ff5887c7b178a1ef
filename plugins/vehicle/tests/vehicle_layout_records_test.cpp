// The layout records' arithmetic: boxes, their matching, and fitting a
// wheel to its box.
#include <gtest/gtest.h>

#include "plugins/vehicle/record/vehicle_layout.h"

namespace {

// Reset comes before the two Extend calls so that the box starts empty and its range comes from
// the two corners alone.
VehicleBox BoxOf(float x0, float y0, float z0, float x1, float y1, float z1) {
  VehicleBox b;
  b.Reset();
  const float lo[3] = {x0, y0, z0}, hi[3] = {x1, y1, z1};
  b.Extend(lo);
  b.Extend(hi);
  return b;
}

TEST(VehicleBoxes, AResetBoxIsEmptyUntilItHoldsAPointAndAFlatOneIsNot) {
  VehicleBox b;
  b.Reset();
  EXPECT_TRUE(b.IsEmpty());
  const float p[3] = {1, -2, 3};
  b.Extend(p);
  EXPECT_FALSE(b.IsEmpty());
  // One point must set both corners on each axis. Had Reset left zeros behind, the y of -2 would
  // give a minimum of -2 and a maximum of 0.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(b.minimum[i], b.maximum[i]);
  EXPECT_FALSE(BoxOf(5, 0, 0, 5, 2, 3).IsEmpty());
  EXPECT_EQ(BoxOf(0, 0, 0, 1, 7, 2).LargestExtent(), 7.0f);
}

// The tolerance is 1e-4: a shift of 5e-5 passes and one of 2e-4 fails. The last case moves the
// maximum corner alone, so comparing only the minimum would not be enough.
TEST(VehicleBoxes, BoxesMatchWhileBothCornersStayWithinTheTolerance) {
  const VehicleBox a = BoxOf(0, 0, 0, 1, 1, 1);
  EXPECT_TRUE(a.Matches(BoxOf(0, 5e-5f, 0, 1, 1, 1), 1e-4f));
  EXPECT_FALSE(a.Matches(BoxOf(0, 2e-4f, 0, 1, 1, 1), 1e-4f));
  EXPECT_FALSE(a.Matches(BoxOf(0, 0, 0, 1, 1, 1 + 2e-4f), 1e-4f));
}

TEST(VehicleWheels, TheAxleRunsAlongTheExtentUnlikeTheOtherTwo) {
  struct Case {
    VehicleBox box;
    float pivot[3];
    std::int32_t axis;
    float height, radius;
  };
  // The first box measures 40 by 100 by 100, so x is the odd extent: height 40, radius 50. In the
  // last case the pivot at x = 5 lies 25 from the side at -20, so the height becomes 2 * 25 = 50.
  const Case cases[] = {
      {BoxOf(-20, -50, -50, 20, 50, 50), {0, 0, 0}, kWheelAxisX, 40, 50},
      {BoxOf(-50, -50, -20, 50, 50, 20), {0, 0, 0}, kWheelAxisZ, 40, 50},
      {BoxOf(0, 0, 0, 4, 4, 4), {2, 2, 2}, kWheelAxisZ, 4, 2},  // a cube: r1 = r2 = 1
      // A pivot off the centre widens the wheel to twice its far side.
      {BoxOf(-20, -50, -50, 20, 50, 50), {5, 0, 0}, kWheelAxisX, 50, 50},
  };
  for (const Case& c : cases) {
    VehicleWheel w;
    w.Init(nullptr);
    w.box = c.box;
    w.FitToBox(c.pivot);
    EXPECT_EQ(w.axis, c.axis);
    EXPECT_EQ(w.height, c.height);
    EXPECT_EQ(w.radius, c.radius);
    // The centre is the pivot, not the middle of the box: the last case expects 5 where the middle
    // is 0.
    EXPECT_EQ(w.centre[0], c.pivot[0]);
  }
  // This wheel keeps the box that Init gave it, and fitting such a box must leave the wheel
  // unfitted.
  VehicleWheel empty;
  empty.Init(nullptr);
  const float origin[3] = {0, 0, 0};
  empty.FitToBox(origin);
  EXPECT_FALSE(empty.IsFitted());
}

TEST(VehicleWheels, ExtentRatiosOfNothingAreZero) {
  EXPECT_EQ(ExtentRatio(2, 4), 0.5f);
  EXPECT_EQ(ExtentRatio(4, 2), 0.5f);
  EXPECT_EQ(ExtentRatio(0, 5e-6f), 0.0f);
}

}  // namespace
