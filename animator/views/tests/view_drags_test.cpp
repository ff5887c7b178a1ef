// The rotation drag's frame for a view: the record's sphere mode, the axis
// of the drag code, the trackball's size and the centre's window point.
#include "animator/views/view_drags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "animator/display/drawing/view_record.h"
#include "animator/scene/drag_frame.h"

namespace {

TEST(ViewDragsTest, TheRotationFrameTakesTheViewsSphereModeAndTheCodesAxis) {
  struct Row {
    std::int32_t viewKind, code;
    std::int32_t sphereMode;
    std::int16_t constraint;
    double axis[3];
  };
  const Row rows[] = {
      {3, 27, 5, 0, {0, 0, 0}},  // free
      {3, 30, 5, 3, {0, 0, 1}},  // the z ring
      {1, 28, 1, 1, {1, 0, 0}},
      {1, 31, 1, 4, {0, 1, 0}},  // the outer sphere: the axis facing the viewer
      {2, 31, 3, 4, {1, 0, 0}},
      {6, 31, 6, 4, {0, 0, 1}},
      {4, 29, 2, 2, {0, 1, 0}},
  };
  for (const Row& row : rows) {
    ViewRecord view;
    view.SetKind(row.viewKind);
    DragFrame frame;
    frame.Init();
    const double centre[3] = {0, 0, 0};
    Drag_SetupRotation(view, FWRect(0, 0, 200, 100), 96, centre, row.code, frame);
    EXPECT_EQ(frame.sphereMode, row.sphereMode) << row.viewKind << " " << row.code;
    EXPECT_EQ(frame.constraintMode, row.constraint) << row.viewKind << " " << row.code;
    EXPECT_EQ(frame.constraintAxisSource.x, row.axis[0]) << row.viewKind << " " << row.code;
    EXPECT_EQ(frame.constraintAxisSource.y, row.axis[1]) << row.viewKind << " " << row.code;
    EXPECT_EQ(frame.constraintAxisSource.z, row.axis[2]) << row.viewKind << " " << row.code;
    EXPECT_EQ(frame.scale, 96);
    EXPECT_EQ(frame.centre.h, 100);
    EXPECT_EQ(frame.centre.v, 50);
  }
}

// A centre without a window point (damaged values) and a trackball of no
// size leave a usable frame: centred, of size 1.
TEST(ViewDragsTest, ADamagedCentreOrTrackballLeavesAFiniteFrame) {
  ViewRecord view;
  DragFrame frame;
  frame.Init();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double centre[3] = {nan, 0, 0};
  Drag_SetupRotation(view, FWRect(0, 0, 200, 100), 0, centre, 27, frame);
  EXPECT_EQ(frame.scale, 1);
  EXPECT_EQ(frame.sphereCentre.x, 0);
  EXPECT_EQ(frame.sphereCentre.y, 0);
  frame.SetAnchorPoint(FWPoint(60, 110));
  frame.SetCurrentPoint(FWPoint(50, 100));
  double a = 0, b = 0, c = 0;
  frame.GetAnglesDegrees(a, b, c);
  EXPECT_TRUE(std::isfinite(a) && std::isfinite(b) && std::isfinite(c));
}

}  // namespace
