// Fitting the graph to the listed channels or the edited one, and the drag
// zoom's factors.
#include <gtest/gtest.h>

#include "animator/channels/tests/fcurve/fcurve_test_support.h"

namespace fcurve_test {
namespace {

// The sides differ so that swapped axes would show. A fit leaves 48 pixels at every side, so the
// usable area is 204 by 104.
constexpr int kWidth = 300, kHeight = 200;

class FCurveZoomTest : public FCurveTest {
 protected:
  void SetUp() override {
    FCurveTest::SetUp();
    // The corner lies away from the origin, yet the positions expected below run from 0 to kWidth
    // and kHeight: they count from the rectangle's corner.
    view.curveRect = FWRect(50, 30, 50 + kWidth, 30 + kHeight);
    view.displayFlags &= ~kCurveRulers;
  }
  // Kind 2 fits the channels in the set and kind 3 fits view.active, so a test of the edited fit
  // needs both steps.
  void Edit(Channel* c) {
    CurveSet_AddChannel(view.curveSet, c, 1);
    view.active = c;
  }
  FCurveView view;
};

TEST_F(FCurveZoomTest, FittingTheEditedChannelFillsTheAreaInsideItsMargins) {
  // The keys span 2 in time and 8 in value, which gives scales of 204 / 2 = 102 and 104 / 8 = 13.
  Edit(Scalar(1, {{1, -2}, {3, 6}}));
  FCurveView_Zoom(view, 3, 1, FWPoint(), kCurveAxesBoth);
  const double usableWidth = kWidth - 96, usableHeight = kHeight - 96;
  EXPECT_DOUBLE_EQ(view.timeScale, usableWidth / 2);
  EXPECT_DOUBLE_EQ(FCurveView_TimeX(view, 1), 48);
  EXPECT_DOUBLE_EQ(FCurveView_TimeX(view, 3), kWidth - 48);
  EXPECT_DOUBLE_EQ(view.valueScale, usableHeight / 8);
  // Pixels count downwards: the lowest value sits at 200 - 48 = 152 and the highest at 48.
  EXPECT_DOUBLE_EQ(FCurveView_ValueY(view, -2, 1), kHeight - 48);
  EXPECT_DOUBLE_EQ(FCurveView_ValueY(view, 6, 1), 48);
  // With the rulers, 16 more pixels at the left and the top.
  view.displayFlags |= kCurveRulers;
  FCurveView_Zoom(view, 3, 1, FWPoint(), kCurveAxesBoth);
  EXPECT_DOUBLE_EQ(FCurveView_TimeX(view, 1), 64);
  EXPECT_DOUBLE_EQ(FCurveView_TimeX(view, 3), kWidth - 48);
  EXPECT_DOUBLE_EQ(FCurveView_ValueY(view, 6, 1), 64);
  EXPECT_DOUBLE_EQ(FCurveView_ValueY(view, -2, 1), kHeight - 48);
}

TEST_F(FCurveZoomTest, AFlatCurveTakesTheUsableHeightWithItsValueAtTheBottomMargin) {
  // A span of zero cannot be divided by. The fit behaves as if it were 1, so the scale is 104.
  Edit(Scalar(1, {{0, 5}, {2, 5}}));
  FCurveView_Zoom(view, 3, 1, FWPoint(), kCurveAxisValue);
  EXPECT_DOUBLE_EQ(view.valueScale, kHeight - 96);
  EXPECT_DOUBLE_EQ(FCurveView_ValueY(view, 5, 1), kHeight - 48);
  EXPECT_EQ(view.timeScale, 100) << "the value axis only";
}

TEST_F(FCurveZoomTest, FitsWithoutChannelsOrWithoutAnEditedOneChangeNothing) {
  const FCurveView before = view;
  auto unchanged = [&] {
    return view.timeScale == before.timeScale && view.valueScale == before.valueScale &&
           view.timeOffset == before.timeOffset && view.valueOffset == before.valueOffset;
  };
  for (std::int32_t kind : {2, 3}) {
    FCurveView_Zoom(view, kind, 1, FWPoint(), kCurveAxesBoth);
    EXPECT_TRUE(unchanged()) << "empty set, kind " << kind;
  }
  // The channel is listed but view.active stays unset, so kind 3 still has nothing to fit while
  // kind 2 does.
  CurveSet_AddChannel(view.curveSet, Scalar(1, {{0, 0}, {4, 9}}), 1);
  FCurveView_Zoom(view, 3, 1, FWPoint(), kCurveAxesBoth);
  EXPECT_TRUE(unchanged()) << "no edited channel";
  FCurveView_Zoom(view, 7, 1, FWPoint(), kCurveAxesBoth);
  EXPECT_TRUE(unchanged()) << "no such kind";
  FCurveView_Zoom(view, 2, 1, FWPoint(), kCurveAxesBoth);
  EXPECT_DOUBLE_EQ(view.timeScale, (kWidth - 96) / 4.0) << "every listed channel";
}

TEST_F(FCurveZoomTest, FarValuesAreClampedForTheFitOnly) {
  // The fit limits values to 1e6 either way, so these keys count as -1e6 and 1e6, a span of 2e6.
  Channel* c = Scalar(1, {{0, -5e7}, {1, 3e6}});
  Edit(c);
  CurveSet_SetScale(view.curveSet, 1, 1);
  FCurveView_Zoom(view, 2, 1, FWPoint(), kCurveAxisValue);
  EXPECT_DOUBLE_EQ(view.valueScale, (kHeight - 96) / 2e6);
  EXPECT_DOUBLE_EQ(FCurveView_ValueY(view, -1e6, 1), kHeight - 48);
  EXPECT_EQ(Curve_KeyValue(Channel_GetMainCurve(c), 1), -5e7) << "the curve keeps its value";
  // Display scales count: the entry's for every channel, the edited
  // channel's own for the edited fit.
  CurveSet_SetScale(view.curveSet, 1, 1e-7);
  // Scaling comes before the clamp: the values become -5 and 0.3, a span of 5.3. Clamping first
  // would leave only 0.2.
  FCurveView_Zoom(view, 2, 1, FWPoint(), kCurveAxisValue);
  EXPECT_NEAR(view.valueScale, (kHeight - 96) / 5.3, 1e-9);
}

TEST_F(FCurveZoomTest, ADragOfFortyPixelsDoublesOrHalvesAndKeepsTheCentre) {
  const double centreTime = (kWidth / 2.0 - 17) / 100, centreValue = (kHeight / 2.0 + 40) / 100;
  // A forward drag multiplies by 1 + d / 40, so 80 pixels give 3. Forty pixels back halve, where
  // that formula would give 0. With the value axis alone, the horizontal drag drives it.
  struct Case {
    int dx, dy;
    std::int32_t axes;
    double time, value;
  } cases[] = {
      {40, 0, kCurveAxesBoth, 200, 100}, {-40, 0, kCurveAxesBoth, 50, 100}, {0, 80, kCurveAxesBoth, 100, 300},
      {20, 0, kCurveAxisTime, 150, 100}, {40, 0, kCurveAxisValue, 100, 200}, {0, 0, kCurveAxesBoth, 100, 100},
  };
  for (const Case& c : cases) {
    // Each step changes scales and offsets, so every case starts from the same view.
    view.timeScale = view.valueScale = 100;
    view.timeOffset = 17, view.valueOffset = -40;
    FCurveView_DragZoomStep(view, 100, 100, c.dx, c.dy, c.axes);
    EXPECT_DOUBLE_EQ(view.timeScale, c.time) << c.dx << " " << c.dy;
    EXPECT_DOUBLE_EQ(view.valueScale, c.value) << c.dx << " " << c.dy;
    // This turns the centre pixel back into a time. After doubling, the offset must be 150 - 1.33
    // * 200 = -116 for it to stay at 1.33.
    EXPECT_NEAR((kWidth / 2.0 - view.timeOffset) / view.timeScale, centreTime, 1e-12);
    EXPECT_NEAR((kHeight / 2.0 - view.valueOffset) / view.valueScale, centreValue, 1e-12);
  }
}

}  // namespace
}  // namespace fcurve_test
