// The horizons: bearings and line angles, the artificial horizon's disc and
// its accumulating drag, the mouse horizon's drag, and the placement and
// access by item id.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/controls/horizon_controls.h"
#include "framework/draw/image_buffer.h"
#include "framework/tests/controls_test_support.h"
#include "framework/tests/tracking_recorder.h"

namespace {

TEST(HorizonGeometry, BearingsAndLineAngles) {
  const FWPoint c(10, 10);  // v, h
  struct Case {
    FWPoint to;
    std::int32_t bearing, line;
  } cases[] = {
      {FWPoint(0, 10), 0, 90},     // straight up
      {FWPoint(10, 20), 90, 0},    // right
      {FWPoint(20, 10), 180, 90},  // down
      {FWPoint(10, 0), 270, 0},    // left
      {FWPoint(0, 20), 45, 45},    // up and right
      {FWPoint(20, 20), 135, 135}, // down and right
      {FWPoint(20, 0), 225, 45},   // down and left: the same line as up and right
      {FWPoint(0, 0), 315, 135},
      {FWPoint(10, 10), 0, 90},    // the point itself
  };
  for (const Case& k : cases) {
    EXPECT_EQ(FWPointBearing(c, k.to), k.bearing) << k.to.h << "," << k.to.v;
    EXPECT_EQ(FWLineAngle(c, k.to), k.line) << k.to.h << "," << k.to.v;
  }
}

class Horizons : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    horizon = Add(new FWArtificialHorizon(control, FWRect(100, 100, 163, 163)));
    horizon->SetItemId(7);
    horizon->SetCommandTarget(&recorder);
  }
  // Pointer states round the centre (131, 131), clockwise from straight up,
  // `turns` times, in steps of 30 degrees, the button held.
  std::vector<FWPointerState> Circle(double turns) const {
    std::vector<FWPointerState> states;
    for (int step = 0; step <= int(turns * 12); ++step) {
      const double a = step * 30 * M_PI / 180;
      states.push_back(At(131 + int(std::lround(std::sin(a) * 25)), 131 - int(std::lround(std::cos(a) * 25)), true));
    }
    return states;
  }
  FWArtificialHorizon* horizon = nullptr;
  TrackingRecorder recorder;
};

TEST_F(Horizons, TheDiscIsSkyAboveAndGroundBelowAtAngle0AndTurnsWithTheAngle) {
  ASSERT_NE(horizon->Ball(), nullptr);
  auto pixel = [&](int x, int y) {
    std::uint8_t rgb[3];
    ArtificialHorizonPixel(rgb, x, y);
    return FWColor::RGB(rgb[0], rgb[1], rgb[2]);
  };
  const FWColor sky = FWColor::RGB(0, 181, 255), ground = FWColor::RGB(80, 80, 100);
  EXPECT_EQ(pixel(31, 10), sky);
  EXPECT_EQ(pixel(31, 50), ground);
  for (int x : {0, 20, 31, 40, 62}) EXPECT_EQ(pixel(x, 31), ground) << x;
  // The disc's image shows the same colours, the corners the background.
  EXPECT_EQ(FWColor::FromWord(horizon->Ball()->Row32(10)[31]).WithAlpha(255), sky);
  EXPECT_EQ(FWColor::FromWord(horizon->Ball()->Row32(50)[31]).WithAlpha(255), ground);
  EXPECT_EQ(FWColor::FromWord(horizon->Ball()->Row32(0)[0]).WithAlpha(255), FWGetStandardColor(0).WithAlpha(255));
  // A quarter turn clockwise puts the sky on the right.
  horizon->SetAngle(90);
  EXPECT_EQ(pixel(50, 31), sky);
  EXPECT_EQ(pixel(10, 31), ground);
  EXPECT_EQ(pixel(31, 10), ground);
  horizon->SetAngle(-90);
  EXPECT_DOUBLE_EQ(HorizonDisplayAngle(), -90);
  EXPECT_EQ(pixel(50, 31), ground);
  EXPECT_EQ(pixel(10, 31), sky);
  // Drawn in its frame once shown.
  horizon->SetAngle(0);
  {
    FWDrawContext c(control);
    horizon->Draw(&c);
  }
  EXPECT_EQ(FWColor::FromWord(Pixel(131, 110)).WithAlpha(255), sky);
  EXPECT_EQ(FWColor::FromWord(Pixel(131, 150)).WithAlpha(255), ground);
  // Turned while hidden, and another horizon set since: drawn at its own angle.
  horizon->SetVisible(false);
  horizon->SetAngle(90);
  FWArtificialHorizon other(control, FWRect(300, 300, 363, 363));
  other.SetAngle(0);
  horizon->SetVisible(true);
  {
    FWDrawContext c(control);
    horizon->Draw(&c);
  }
  EXPECT_EQ(FWColor::FromWord(Pixel(150, 131)).WithAlpha(255), sky);
  EXPECT_EQ(FWColor::FromWord(Pixel(112, 131)).WithAlpha(255), ground);
}

TEST_F(Horizons, TwoTurnsOfDraggingAccumulateAndTheDisplayWrapsWithoutRedrawsOnStillMoves) {
  std::vector<FWPointerState> states = Circle(2);
  states.push_back(states.back());  // not moved: no step
  states.push_back(At(131, 106, false));
  EXPECT_TRUE(Click(horizon, 131, 106, states));
  EXPECT_NEAR(horizon->GetAngle(), 720, 1);
  EXPECT_NEAR(HorizonDisplayAngle(), 0, 1);
  // Press, one step per move (the press point itself is none), release, notice.
  EXPECT_EQ(recorder.log, "0" + std::string(24, '1') + "2C");
}

TEST_F(Horizons, ACounterClockwiseDragGoesBelowZeroAndAClickOutsideIsNotTaken) {
  std::vector<FWPointerState> states = Circle(0.5);
  // Mirrored left: counter-clockwise.
  for (FWPointerState& s : states) s.screen.x = 2 * (131 + 10) - s.screen.x;
  states.push_back(At(131, 156, false));
  Click(horizon, 131, 106, states);
  EXPECT_NEAR(horizon->GetAngle(), -180, 1);
  EXPECT_NEAR(HorizonDisplayAngle(), -180, 1);

  recorder.log.clear();
  EXPECT_FALSE(Click(horizon, 100, 131, {At(100, 131, false)}));  // on the frame's edge
  EXPECT_FALSE(Click(horizon, 300, 300, {At(300, 300, false)}));
  EXPECT_EQ(recorder.log, "");
}

TEST_F(Horizons, TheMouseHorizonTakesTheLinesInclination) {
  auto* mouse = Add(new FWMouseHorizon(control, FWRect(200, 100, 251, 151)));
  mouse->SetItemId(8);
  mouse->SetCommandTarget(&recorder);
  // Centre (225, 125): up and right at 45 degrees, then straight down.
  EXPECT_TRUE(Click(mouse, 230, 120,
                    {At(230, 120, true), At(235, 115, true), At(225, 140, true), At(225, 140, false)}));
  EXPECT_EQ(mouse->GetAngle(), 90);
  EXPECT_EQ(recorder.log, "0112C");
  EXPECT_EQ(FWGetMouseHorizonValue(control, 8), 90);
  FWSetMouseHorizonValueNoDraw(control, 8, 45);
  EXPECT_EQ(mouse->GetAngle(), 45);
  {
    FWDrawContext c(control);
    EXPECT_TRUE(FWSetMouseHorizonValue(control, 8, 0, &c));
  }
  // A level line through the centre, in black.
  EXPECT_EQ(FWColor::FromWord(Pixel(215, 125)).WithAlpha(255), kFWBlack);
  EXPECT_EQ(FWGetMouseHorizonValue(control, 7), 0);  // the artificial one
  EXPECT_FALSE(FWSetMouseHorizonValue(control, 7, 3, nullptr));
}

TEST_F(Horizons, PlacementAndAccessByItemId) {
  auto* placeholder = Add(new FWView);
  placeholder->SetWindow(control);
  placeholder->SetFrame(FWRect(300, 300, 360, 360));
  placeholder->SetItemId(25);
  FWArtificialHorizon* made = MakeArtificialHorizon(control, 25, 1025);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetParent(), placeholder);
  EXPECT_EQ(made->GetFrame(), FWRect(300, 300, 360, 360));
  EXPECT_EQ(made->GetItemId(), 1025);
  EXPECT_TRUE(FWSetArtificialHorizonValue(control, 1025, 400));
  EXPECT_DOUBLE_EQ(made->GetAngle(), 400);
  EXPECT_DOUBLE_EQ(HorizonDisplayAngle(), 40);
  EXPECT_EQ(MakeArtificialHorizon(control, 26, 1026), nullptr);
  EXPECT_EQ(MakeArtificialHorizon(nullptr, 25, 1026), nullptr);
  EXPECT_EQ(MakeMouseHorizon(control, 99, 1), nullptr);
  EXPECT_FALSE(FWSetArtificialHorizonValue(control, 25, 1));  // the placeholder is none
  EXPECT_FALSE(FWSetArtificialHorizonValue(control, 4242, 1));
}

}  // namespace
