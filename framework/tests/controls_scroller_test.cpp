// Scroll bars and sliders: ranges, thumbs, dragging and snapping.
#include <gtest/gtest.h>

#include <limits>

#include "framework/controls/scroller.h"
#include "framework/controls/slider.h"
#include "framework/tests/controls_test_support.h"
#include "framework/tests/tracking_recorder.h"

namespace {

using Scrollers = ControlsTest;

TEST_F(Scrollers, RangeAndThumb) {
  auto* s = Add(new Scroller);
  const FWRect frame(10, 0, 26, 100);
  s->Create(control, &frame);
  EXPECT_EQ(s->maximum, 30);
  // Set past what the next range allows, so SetRange has a value to pull back: a page of 20 in a
  // whole of 10 leaves a maximum of 0.
  s->value = 25;
  // A page larger than the whole: nothing to scroll.
  s->SetRange(20, 10);
  EXPECT_EQ(s->maximum, 0);
  EXPECT_EQ(s->value, 0);
  TrackingRecorder recorder;
  s->SetCommandTarget(&recorder);
  Click(s, 18, 50, {At(18, 50, false)});
  EXPECT_EQ(recorder.log, "");
  FWDrawContext context(control);
  s->Draw(&context);
  // No thumb: the track's colour runs through the middle.
  EXPECT_EQ(Pixel(18, 50), Pixel(18, 20));

  // A page of 1 in 1000 would give a thumb of 0.1 on the 100-long track, so the smallest length,
  // 10, applies. With value 500 of maximum 999 the thumb starts at 90 x 500 / 999, about 45.
  s->SetRange(1, 1000);
  EXPECT_EQ(s->thumbLength, 10);
  EXPECT_EQ(s->freeLength, 90);
  s->value = 500;
  EXPECT_EQ(s->ThumbRect(), FWRect(10, 45, 26, 55));
  // Horizontal by its shape.
  auto* h = Add(new Scroller);
  const FWRect wide(0, 200, 200, 216);
  h->Create(control, &wide);
  h->SetRange(50, 100);
  h->value = 50;
  EXPECT_EQ(h->ThumbRect(), FWRect(100, 200, 200, 216));
}

TEST_F(Scrollers, ClickIntoTheTrackCentresTheThumb) {
  auto* s = Add(new Scroller);
  const FWRect frame(10, 0, 26, 100);
  s->Create(control, &frame);
  s->SetRange(10, 100);  // thumb 10, free 90, maximum 90
  TrackingRecorder recorder;
  s->SetCommandTarget(&recorder);
  Click(s, 18, 50, {At(18, 50, false)});
  // The centre (5) went to 50: 90 x 45 / 90.
  EXPECT_EQ(s->value, 45);
  EXPECT_EQ(s->lastChange, 45);
  EXPECT_EQ(recorder.log, "02C");
  // Dragging the thumb: one phase 1 per change.
  recorder.log.clear();
  const FWRect t = s->ThumbRect();
  // Pressing the thumb at its own centre moves nothing yet. Free length and maximum are both 90,
  // so one unit dragged is one unit of value: 45 + 20 = 65.
  const int v = (t.top + t.bottom) / 2;
  Click(s, 18, v, {At(18, v + 10, true), At(18, v + 20, true), At(18, v + 20, false)});
  EXPECT_EQ(s->value, 65);
  EXPECT_EQ(recorder.log, "0112C");
}

TEST_F(Scrollers, NoRoomForTheThumbLeavesTheValue) {
  auto* s = Add(new Scroller);
  const FWRect frame(10, 0, 18, 9);  // shorter than the smallest thumb
  s->Create(control, &frame);
  s->SetRange(1, 100);
  // With no free length a pointer position cannot be scaled to a value, so press and drag must
  // leave the 40 alone.
  ASSERT_LE(s->freeLength, 0);
  s->value = 40;
  TrackingRecorder recorder;
  s->SetCommandTarget(&recorder);
  Click(s, 14, 6, {At(14, 7, true), At(14, 2, true), At(14, 2, false)});
  EXPECT_EQ(s->value, 40);
}

class TestSlider : public Slider {
 public:
  // Column h stands for h itself.
  float ValueAtPoint(FWPoint p) override { return float(p.h); }
  void Step(FWDrawContext*, bool up) override { SetValue(GetValue() + (up ? 10.f : -10.f)); }
};

TEST_F(Scrollers, SlidersSnapAndRound) {
  // The step count is the number of stops, ends included: 5 over 0 to 100 lie 25 apart, and 37.5,
  // half way between 25 and 50, goes up. With 0 stops the value is rounded to hundredths. Values
  // outside are held at the limits.
  const struct {
    float minimum, maximum;
    int steps;
    float in, out;
  } cases[] = {
      {0, 100, 5, 37.4f, 25}, {0, 100, 5, 37.5f, 50}, {0, 100, 5, 100, 100}, {10, 20, 3, 12.4f, 10},
      {10, 20, 3, 12.5f, 15}, {10, 20, 3, 19, 20},     {0, 100, 0, 33.333f, 33.33f}, {0, 100, 0, 0.004f, 0},
      {0, 100, 0, 250, 100},  {0, 100, 1, -5, 0},
  };
  for (const auto& c : cases) {
    TestSlider s;
    s.SetRange(c.minimum, c.maximum, 0, c.steps);
    s.SetValue(c.in);
    EXPECT_FLOAT_EQ(s.GetValue(), c.out) << c.minimum << "-" << c.maximum << " /" << c.steps << " " << c.in;
  }
  TestSlider s;
  s.SetRange(0, 100, 80, 0);
  // A minimum above the maximum carries it along, so the range shrinks to 150 to 150 and the value
  // follows. SetMaximum does the same downwards.
  s.SetMinimum(150);
  EXPECT_EQ(s.GetMaximum(), 150);
  EXPECT_EQ(s.GetValue(), 150);
  s.SetMaximum(20);
  EXPECT_EQ(s.GetMinimum(), 20);
  EXPECT_EQ(s.GetValue(), 20);
  s.SetRange(0, 100, 40, 0);
  // A new step count snaps the value at once: with stops at 0, 50 and 100, 40 becomes 50.
  s.SetStepCount(3);
  EXPECT_EQ(s.GetValue(), 50);
}

TEST_F(Scrollers, SlidersKeepANumberInTheirRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  TestSlider s;
  // A value that is no number goes to the minimum, also when the range is set.
  s.SetRange(10, 20, nan, 3);
  EXPECT_EQ(s.GetValue(), 10);
  s.SetValue(15);
  s.SetValue(nan);
  EXPECT_EQ(s.GetValue(), 10);
  // Limits that are no number change nothing.
  s.SetValue(15);
  s.SetMinimum(nan);
  s.SetMaximum(nan);
  EXPECT_EQ(s.GetMinimum(), 10);
  EXPECT_EQ(s.GetMaximum(), 20);
  EXPECT_EQ(s.GetValue(), 15);
  EXPECT_EQ(s.GetStep(), 5);
}

TEST_F(Scrollers, SliderTracksAndSteps) {
  auto* s = Add(new TestSlider);
  s->SetWindow(control);
  s->SetFrame(FWRect(0, 100, 100, 120));
  s->SetArrows(true, FWRect(0, 100, 10, 120), FWRect(90, 100, 100, 120));
  s->SetRange(0, 100, 50, 0);
  TrackingRecorder recorder;
  s->SetCommandTarget(&recorder);
  // The move to row 111 keeps column 60 and so the value, and adds no phase 1; columns 60 and 70
  // give the two in the log.
  Click(s, 40, 110, {At(60, 110, true), At(60, 111, true), At(70, 110, true), At(70, 110, false)});
  EXPECT_EQ(s->GetValue(), 70);
  EXPECT_FALSE(s->IsTracking());
  EXPECT_EQ(recorder.log, "0112C");
  recorder.log.clear();
  // A press on the first arrow steps up once, 70 to 80, although the pointer is held for one more
  // state, and sends the command without any phases.
  Click(s, 5, 110, {At(5, 110, true), At(5, 110, false)});
  EXPECT_EQ(s->GetValue(), 80);
  EXPECT_FALSE(s->IsArrowPressed(0));
  EXPECT_EQ(recorder.log, "C");
  EXPECT_FALSE(Click(s, 300, 300, {At(300, 300, false)}));
}

}  // namespace
