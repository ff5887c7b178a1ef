// The list scroll bar and the scroll ranges built on it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/controls/scroll_range.h"
#include "framework/tests/controls_test_support.h"
#include "framework/tests/tracking_recorder.h"

namespace {

using ScrollRanges = ControlsTest;

// Checks the list scroll bar by itself, then the scroll ranges that drive one. The bar's tests
// cover its geometry, the mapping between value and position, and the phases a press sends to the
// recorder. The range tests set rectangles, content and mode first and then call Update, which
// moves a position outside the limits back and returns true when it had to. Real ranges work with
// a scale and a position, integer ranges with whole items of a fixed size.
TEST_F(ScrollRanges, ListScrollLayoutAndMapping) {
  auto* bar = Add(new FWListScroll(control, FWRect(0, 100, 200, 116), 1, 0, 100, 50));
  EXPECT_TRUE(bar->IsHorizontal());
  EXPECT_EQ(bar->FirstArrow(), FWRect(0, 100, 15, 116));
  EXPECT_EQ(bar->SecondArrow(), FWRect(185, 100, 200, 116));
  EXPECT_EQ(bar->TrackRect(), FWRect(14, 100, 186, 116));
  const FWRect& t = bar->TrackRect();
  // Positions run from 21 to 178, 7 in from the left of the track and 8 from its right. Value 50
  // lies at 21 + 78.5, cut to 99; position 100 maps back to 50.
  EXPECT_EQ(ListScrollPositionToValue(t, true, 0, 100, 0), 0);     // below lo 21
  EXPECT_EQ(ListScrollPositionToValue(t, true, 0, 100, 178), 100);  // hi
  EXPECT_EQ(ListScrollValueToPosition(t, true, 0, 100, 50), 99);
  EXPECT_EQ(ListScrollPositionToValue(t, true, 0, 100, 100), 50);
  // The widest range maps without its difference overflowing.
  constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(ListScrollValueToPosition(t, true, lo, hi, hi), 178);
  EXPECT_EQ(ListScrollPositionToValue(t, true, lo, hi, 21), lo);
  EXPECT_EQ(ListScrollPositionToValue(t, true, lo, hi, 178), hi);
  // The thumb spans 92-107 in the drawing.
  FWDrawContext context(control);
  bar->Draw(&context);
  // The thumb's right edge, 107, is exclusive, so column 106 is its last.
  EXPECT_EQ(Pixel(92, 108), 0xFF000000u);
  EXPECT_EQ(Pixel(106, 108), 0xFF000000u);
  EXPECT_NE(Pixel(91, 108), 0xFF000000u);
  // A click on the value's own place changes nothing and tells nobody.
  TrackingRecorder recorder;
  bar->SetCommandTarget(&recorder);
  Click(bar, 100, 108, {At(100, 108, false)});
  EXPECT_EQ(recorder.log, "");
  Click(bar, 140, 108, {At(140, 108, false)});
  EXPECT_EQ(bar->GetValue(), ListScrollPositionToValue(t, true, 0, 100, 140));
  EXPECT_EQ(recorder.log, "012C");
  // Square frames are vertical.
  FWListScroll square(control, FWRect(0, 0, 20, 20), 1, 0, 0, 0);
  EXPECT_FALSE(square.IsHorizontal());
}

TEST_F(ScrollRanges, HoldingAnArrowStepsEachPass) {
  auto* bar = Add(new FWListScroll(control, FWRect(0, 100, 200, 116), 1, 0, 100, 98.6f));
  TrackingRecorder recorder;
  bar->SetCommandTarget(&recorder);
  std::vector<float> seen;
  bar->Track(FWPoint(108, 190), [&](void*, FWListScroll* s) { seen.push_back(s->GetValue()); }, nullptr);
  (void)seen;
  // Without a scripted pointer the button is up: one step.
  EXPECT_EQ(bar->GetValue(), 99);
  ws->ScriptPointer({At(190, 108, true), At(190, 108, true), At(190, 108, true), At(190, 108, false)});
  seen.clear();
  bar->Track(FWPoint(108, 190), [&](void*, FWListScroll* s) { seen.push_back(s->GetValue()); }, nullptr);
  // The button is held for three passes, but the callback runs only for the step from 99 to 100;
  // at the maximum nothing changes any more.
  EXPECT_EQ(seen, std::vector<float>({100}));
  EXPECT_EQ(recorder.log, "012C" "012C");
  // The first arrow down to the minimum.
  bar->SetValueNoDraw(1.5f);
  recorder.log.clear();
  ws->ScriptPointer({At(5, 108, true), At(5, 108, true), At(5, 108, false)});
  Click(bar, 5, 108, {});
  // A single step takes 1.5 to 0, as the fraction is dropped, so the log shows one change although
  // the button is held for two passes.
  EXPECT_EQ(bar->GetValue(), 0);
  EXPECT_EQ(recorder.log, "012C");
}

TEST_F(ScrollRanges, ShortTracksMapWithoutDividing) {
  // Track 14-16: span below zero.
  const FWRect t(14, 0, 16, 16);
  // The usable positions would run from 21 down to 8. With no span to divide by, a position gives
  // the minimum and a value gives the first end, 21.
  EXPECT_EQ(ListScrollPositionToValue(t, true, 3, 100, 15), 3);
  EXPECT_EQ(ListScrollValueToPosition(t, true, 3, 100, 50), 21);
  auto* bar = Add(new FWListScroll(control, FWRect(0, 100, 30, 116), 1, 0, 10, 5));
  Click(bar, 15, 108, {At(15, 108, true), At(16, 108, true), At(16, 108, false)});
  // Column 15 belongs to both the track and the second arrow. The value falls to the minimum, so
  // the track took the press; the arrow would have raised it.
  EXPECT_EQ(bar->GetValue(), 0);
}

TEST_F(ScrollRanges, RealRangesFitZoomAndScroll) {
  ScrollRange r;
  r.Init(control, ScrollRange::kReal, ScrollRange::kHorizontal, 9);
  r.SetRects(FWRect(0, 0, 400, 100), FWRect(20, 0, 380, 100));
  r.SetContentBounds(0, 0, 10, 0);
  r.FitContent();
  // The inner rectangle is 360 wide for a content of 10, hence 36. The view starts 20 pixels
  // before it, at -20 / 36, and shows 400 / 36.
  EXPECT_DOUBLE_EQ(r.Scale(), 36);
  EXPECT_NEAR(r.Position(), -0.5556, 1e-4);
  EXPECT_NEAR(r.VisibleLength(), 11.111, 1e-3);
  EXPECT_FALSE(r.Update(true));
  // The view can travel from -11.111 to 10, and 38 units cover that, each 0.5556 or 20 pixels
  // long. The fitted position lies halfway, at 19.
  EXPECT_NEAR(r.GetScrollValue(), 19, 1e-9);
  EXPECT_NEAR(r.GetScrollMaximum(), 38, 1e-9);
  EXPECT_FLOAT_EQ(r.GetScrollBar().GetMaximum(), 38);
  r.SetScrollValue(0);
  EXPECT_NEAR(r.Position(), -11.111, 1e-3);

  const double centre[2] = {5, 0};
  // The factor divides the scale, so 2 halves it and doubles the visible length. The given point
  // becomes the middle of the view.
  r.ZoomBy(centre, 2);
  EXPECT_DOUBLE_EQ(r.Scale(), 18);
  EXPECT_NEAR(r.VisibleLength(), 22.222, 1e-3);
  double middle[2];
  r.GetCentre(middle);
  EXPECT_NEAR(middle[0], 5, 1e-9);
  EXPECT_EQ(middle[1], 0);
  r.ZoomBy(centre, 1e30);
  // A factor that would take the scale to almost nothing is refused, and the old scale stays.
  EXPECT_DOUBLE_EQ(r.Scale(), 18);

  // Scales from outside that are no positive finite number change nothing.
  const double at[2] = {3, 0};
  for (double bad : {0.0, -2.0, std::nan(""), double(INFINITY)}) {
    r.SetScaleAndPosition(at, bad);
    EXPECT_DOUBLE_EQ(r.Scale(), 18);
    EXPECT_TRUE(std::isfinite(r.VisibleLength()));
  }
  r.SetScaleAndPosition(at, 40);
  // Here the point becomes the start of the view, not its middle as in ZoomBy.
  EXPECT_EQ(r.Position(), 3);
  EXPECT_DOUBLE_EQ(r.VisibleLength(), 10);

  // Mode 1 lets the content leave the view on either side, no further.
  r.SetScaleAndPosition(at, 40);
  const double far[2] = {50, 0};
  r.SetScaleAndPosition(far, 40);
  EXPECT_TRUE(r.Update(false));
  EXPECT_EQ(r.Position(), 10);
  // Mode 2 stops where the scroll bar's maximum is.
  r.SetMode(2);
  r.SetScaleAndPosition(far, 80);  // visible 5
  EXPECT_TRUE(r.Update(true));
  // The content ends at 10 and 5 of it are visible, so the last position is 10 - 5.
  EXPECT_EQ(r.Position(), 5);
  EXPECT_NEAR(r.GetScrollValue(), r.GetScrollMaximum(), 1e-9);
}

TEST_F(ScrollRanges, IntegerRangesKeepTheirItemsInView) {
  ScrollRange r;
  r.Init(control, ScrollRange::kInteger, ScrollRange::kVertical, 9);
  ScrollRangeSetMode(&r, 2);
  r.SetRects(FWRect(0, 0, 100, 95), FWRect(0, 0, 100, 95));
  r.SetItemSize(10);
  r.SetItemCount(20);
  r.SetFirstItem(15);
  EXPECT_TRUE(r.Update(true));
  // Only whole items count: 95 / 10 gives 9. The last first item is then 20 - 9 = 11, which
  // replaces the 15.
  EXPECT_EQ(r.VisibleItems(), 9);
  EXPECT_EQ(r.FirstItem(), 11);
  EXPECT_EQ(r.GetScrollMaximum(), 11);
  EXPECT_TRUE(r.IsScrollable());
  bool can = true;
  r.SetScrollValue(0);
  EXPECT_EQ(r.FirstItem(), 0);
  // The step is a page of 9 items whether or not there is room for it; can reports whether the
  // range may move that way. An unknown part gives 0 and false.
  EXPECT_EQ(r.PartStep(22, can), -9);
  EXPECT_FALSE(can);
  EXPECT_EQ(r.PartStep(23, can), 9);
  EXPECT_TRUE(can);
  EXPECT_EQ(r.PartStep(7, can), 0);
  EXPECT_FALSE(can);
  r.SetScrollValue(30);  // limited to the maximum
  EXPECT_EQ(r.FirstItem(), 11);
  // A scroll value that is no number changes nothing.
  r.SetScrollValue(4);
  r.SetScrollValue(std::nan(""));
  EXPECT_EQ(r.FirstItem(), 4);
  EXPECT_EQ(r.GetScrollValue(), 4);

  r.SetItemCount(5);
  r.SetFirstItem(3);
  EXPECT_TRUE(r.Update(true));
  // All 5 items fit into the 9 places, so the range returns to the first item and has nothing left
  // to scroll.
  EXPECT_EQ(r.FirstItem(), 0);
  EXPECT_EQ(r.GetScrollValue(), 0);
  EXPECT_EQ(r.GetScrollMaximum(), 0);
  EXPECT_FALSE(r.IsScrollable());
  // The free functions take null.
  ScrollRangeUpdate(nullptr, true);
  // The 7s show that a null range leaves the caller's array as it was.
  double out[2] = {7, 7};
  ScrollRangeGetPosition(nullptr, out);
  EXPECT_EQ(out[0], 7);
  EXPECT_FALSE(ScrollRangeIsScrollable(nullptr));
}

}  // namespace
