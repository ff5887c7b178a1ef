// The time ruler: hits, clicks, drags and snapping, on the scripted pointer.
#include "animator/layout/layout_ruler.h"

#include <cmath>
#include <stdexcept>

#include "animator/channels/curves/project_time.h"
#include "animator/layout/tests/layout_test_support.h"
#include "animator/scene/element_drag.h"
#include "animator/scene/undo_ring.h"
#include "framework/window_system.h"

namespace layout_test {
namespace {

// Runs the time ruler of pane 3 through hit tests, clicks and drags, and reads the outcome back
// from the shared project times, the module state's markers and the undo ring. A test sets those
// globals, turns times into points with At, then either asks Hit which handle lies there or lets
// Drag queue a pointer path and run the ruler's own loop on it. The path has to be queued before
// the loop starts, because the loop takes its pointer positions from the script. The last tests
// make a drag throw midway and feed in a zero scale and a zero frame rate.
class RulerTest : public LayoutDragTest {
 protected:
  bool Drag(FWPoint from, std::initializer_list<FWPoint> through, std::int32_t hit, std::int32_t marker = -1,
            std::int16_t snap = kSnapFrames) {
    // The same starting point goes to the script and to the ruler, so the two agree on where the
    // press happened.
    Script(from, through);
    return Ruler_Drag(Model(), nullptr, nullptr, snap, 3, from, hit, marker, true);
  }
  // FWPoint takes the vertical coordinate first: dy shifts the point down from the ruler's line,
  // and the time gives the horizontal place.
  FWPoint At(double t, std::int16_t dy = 0) { return FWPoint(std::int16_t(RulerY() + dy), XOf(t)); }
  std::int32_t Hit(FWPoint p, std::int32_t* marker = nullptr) {
    std::int32_t hit = -1, m = -1;
    // The returned bool is dropped, so callers of this helper see a miss through the hit code
    // alone.
    Ruler_HitTest(Model(), 3, p, &hit, &m);
    if (marker) *marker = m;
    return hit;
  }
};

TEST_F(RulerTest, PressesResolveToTheFirstHandleInOrder) {
  gProjectTime.currentTime = 1;
  gProjectTime.rangeMode = 2;
  // Frames count from 1, so at 30 per second frame 16 lies at 15 / 30 = 0.5 s and frame 46 at 45 /
  // 30 = 1.5 s.
  gProjectTime.rangeFirst = 16;  // 0.5 s
  gProjectTime.rangeLast = 46;   // 1.5 s
  Layout_ModuleState().markersShown = true;
  Layout_ModuleState().markers.push_back({0.25, "A", 1});  // locked, still hit
  struct Case {
    FWPoint point;
    std::int32_t hit;
  };
  // The points probe the edges of the handles, which reach further outward than inward: the start
  // handle is hit from 8 pixels left of its time to 5 right and missed at 6, the end handle from 4
  // left to 8 right and missed at 5 left.
  const Case cases[] = {
      {FWPoint(std::int16_t(RulerY() - 2), XOf(1)), kRulerCurrent},
      {FWPoint(std::int16_t(RulerY() + 4), XOf(0.25)), kRulerMarker},
      {FWPoint(std::int16_t(RulerY() + 6), std::int16_t(XOf(0) - 8)), kRulerStart},
      {FWPoint(std::int16_t(RulerY() + 6), std::int16_t(XOf(0) + 5)), kRulerStart},
      {FWPoint(std::int16_t(RulerY() + 6), std::int16_t(XOf(0) + 6)), kRulerNone},
      {FWPoint(std::int16_t(RulerY() + 6), std::int16_t(XOf(2) - 4)), kRulerEnd},
      {FWPoint(std::int16_t(RulerY() + 6), std::int16_t(XOf(2) + 8)), kRulerEnd},
      {FWPoint(std::int16_t(RulerY() + 6), std::int16_t(XOf(2) - 5)), kRulerNone},
      {FWPoint(std::int16_t(RulerY() + 6), std::int16_t(XOf(0.5) - 8)), kRulerRangeFirst},
      {FWPoint(std::int16_t(RulerY() + 6), std::int16_t(XOf(1.5) + 8)), kRulerRangeLast},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.h << "," << c.point.v);
    std::int32_t marker = -1;
    EXPECT_EQ(Hit(c.point, &marker), c.hit);
    if (c.hit == kRulerMarker) {
      EXPECT_EQ(marker, 0);
    }
  }
  // The current-time flag over the start handle wins.
  gProjectTime.currentTime = 0;
  EXPECT_EQ(Hit(FWPoint(std::int16_t(RulerY() - 2), std::int16_t(XOf(0) + 3))), kRulerCurrent);
  // A pane without a ruler hits nothing.
  EXPECT_EQ(Hit(FWPoint(0, 0)), kRulerNone);
  std::int32_t hit = 0, marker = 0;
  EXPECT_FALSE(Ruler_HitTest(Model(), 9, At(1), &hit, &marker));
}

TEST_F(RulerTest, DraggingTheStartPastTheEndStopsThereAndTheCurrentTimeFollows) {
  gProjectTime.endTime = 1;
  ASSERT_TRUE(Drag(At(0), {At(0.4), At(1.5)}, kRulerStart));
  EXPECT_DOUBLE_EQ(gProjectTime.startTime, 1);
  EXPECT_DOUBLE_EQ(gProjectTime.currentTime, 1);
  // The frame count is stored beside the times, so a drag that changes the start has to bring it
  // up to date.
  EXPECT_EQ(gProjectTime.frameCount, Time_FrameCount());
  EXPECT_FALSE(Undo_IsRecording());
  // One step restores the times.
  Undo_PerformStep();
  EXPECT_DOUBLE_EQ(gProjectTime.startTime, 0);
}

TEST_F(RulerTest, FieldRenderingKeepsTheRangesFirstFrameOddAndItsLastEven) {
  gProjectTime.fields = 1;
  gProjectTime.rangeMode = 2;
  gProjectTime.rangeFirst = 1;
  gProjectTime.rangeLast = 40;
  // The pointer stops on frame 4, an even one, so the first frame settles on the odd frame below
  // it, 3.
  ASSERT_TRUE(Drag(At(Time_FrameToTime(1)), {At(Time_FrameToTime(4))}, kRulerRangeFirst));
  EXPECT_EQ(gProjectTime.rangeFirst, 3);
  ASSERT_TRUE(Drag(At(Time_FrameToTime(40)), {At(Time_FrameToTime(3))}, kRulerRangeLast));
  // Before the first: the two swap on release.
  EXPECT_EQ(gProjectTime.rangeFirst, 3);
  EXPECT_EQ(gProjectTime.rangeLast, 4);
  gProjectTime.fields = 0;
  // Without fields no parity applies: the last frame goes from 4 to 2, passes the first at 3, and
  // the pair is put back in order as 2 and 3.
  ASSERT_TRUE(Drag(At(Time_FrameToTime(4)), {At(Time_FrameToTime(2))}, kRulerRangeLast));
  EXPECT_EQ(gProjectTime.rangeFirst, 2);
  EXPECT_EQ(gProjectTime.rangeLast, 3);
  EXPECT_TRUE(Layout_ModuleState().rangeSwapped);
}

TEST_F(RulerTest, ALockedMarkerStaysAndAnUnlockedOneSnapsToFrames) {
  Layout_ModuleState().markersShown = true;
  // The third value of a marker is its lock: 1 holds it in place, 0 lets it move.
  Layout_ModuleState().markers = {{0.5, "locked", 1}, {1.0, "free", 0}};
  std::int32_t marker = -1;
  ASSERT_EQ(Hit(At(0.5, 4), &marker), kRulerMarker);
  // The drag of a locked marker still reports true, so the unchanged time is what shows that the
  // lock held.
  ASSERT_TRUE(Drag(At(0.5, 4), {At(0.9, 4)}, kRulerMarker, 0));
  EXPECT_DOUBLE_EQ(Layout_ModuleState().markers[0].time, 0.5);
  ASSERT_TRUE(Drag(At(1.0, 4), {At(1.234, 4)}, kRulerMarker, 1));
  const double t = Layout_ModuleState().markers[1].time;
  // 1.234 s is 37.02 frames at 30 per second, so the marker lands on a whole frame, 37 / 30 =
  // 1.2333 s. The looser bound on the next line leaves room for the pointer's whole-pixel
  // position.
  EXPECT_NEAR(t * 30, std::round(t * 30), 1e-9);
  EXPECT_NEAR(t, 1.2333, 0.02);
  EXPECT_EQ(Layout_ModuleState().selectedMarker, -1);
}

// The decade is the coarsest power of ten that keeps the time within half
// a pixel: at 33 pixels per second that is 0.01 s.
TEST_F(RulerTest, FreeSnappingKeepsTheTimeWithinHalfAPixel) {
  TimeBarPane().scroller.scale = 33;
  // The last click is at x 697, or 497 / 33 = 15.06 s, so an end of 20 s keeps the clicks inside
  // the project.
  gProjectTime.endTime = 20;
  for (std::int16_t x = 200; x < 700; x += 7) {
    // Starting again from 0 keeps the result of the previous click from passing for this one's.
    gProjectTime.currentTime = 0;
    ASSERT_TRUE(Ruler_Click(Model(), nullptr, kSnapFree, 3, FWPoint(RulerY(), x), kRulerCurrent, -1));
    const double t = gProjectTime.currentTime;
    const double pressed = (x - 200) / 33.0;
    EXPECT_NEAR(t * 100, std::round(t * 100), 1e-6) << x;
    // Half a pixel is 0.5 / 33 = 0.01515 s. Rounding to 0.01 s is off by at most 0.005 s and fits,
    // while rounding to 0.1 s could be off by 0.05 s and would not.
    EXPECT_LE(std::fabs(t - pressed), 0.5 / 33 + 1e-12) << x;
  }
  // Keys mode without keys in the scene rounds the same way.
  EXPECT_DOUBLE_EQ(Layout_SnapTime(1.23456, 1 / 33.0, kSnapKeys, true), Layout_SnapTime(1.23456, 1 / 33.0, kSnapFree, true));
  EXPECT_TRUE(Layout_SceneKeySpanEmpty());
}

TEST_F(RulerTest, AControlDragOnTheCurrentTimeMarksTheTimeSelectionInOrder) {
  gProjectTime.currentTime = 1;
  // The key has to be down before the drag starts and is released after it, so that it is held for
  // the whole loop.
  ws->InjectKeyDown(FWKey::kControl);
  ASSERT_TRUE(Drag(At(1), {At(0.7), At(0.3)}, kRulerCurrent));
  ws->InjectKeyUp(FWKey::kControl);
  // The drag runs backwards from 1 s to 0.3 s, so the place of release becomes the first time,
  // snapped to its frame, and the place of the press becomes the last.
  EXPECT_DOUBLE_EQ(Layout_ModuleState().selectionFirst, Time_FrameToTime(Time_TimeToFrame(0.3)));
  EXPECT_DOUBLE_EQ(Layout_ModuleState().selectionLast, 1);
  EXPECT_DOUBLE_EQ(gProjectTime.currentTime, Layout_ModuleState().selectionFirst);
  EXPECT_GE(drag.steps, 1);
  EXPECT_EQ(drag.begun, 1);
  EXPECT_EQ(drag.ended, 1);
}

TEST_F(RulerTest, AReleaseWithoutMovingIsAClick) {
  gProjectTime.currentTime = 1;
  // An empty path means that the button comes up where it went down.
  Script(At(0.5), {});
  EXPECT_TRUE(Ruler_Drag(Model(), nullptr, nullptr, kSnapFrames, 3, At(0.5), kRulerCurrent, -1, true));
  EXPECT_DOUBLE_EQ(gProjectTime.currentTime, 0.5);
  // The live update never begins, yet the current time has already jumped to the pressed 0.5 s.
  EXPECT_EQ(drag.begun, 0);
  EXPECT_FALSE(Undo_IsRecording());
}

// A failure inside the loop ends the live update, the step and the flag.
TEST_F(RulerTest, AFailureMidDragLeavesNothingRunning) {
  drag.failAtStep = 1;
  Script(At(0), {At(0.5), At(0.8)});
  EXPECT_THROW(Ruler_Drag(Model(), nullptr, nullptr, kSnapFrames, 3, At(0), kRulerCurrent, -1, true),
               std::runtime_error);
  EXPECT_FALSE(Undo_IsRecording());
  EXPECT_FALSE(Drag_IsRunning());
  // The end of the live update is counted even though the step threw, so the cleanup runs while
  // the exception passes through.
  EXPECT_EQ(drag.ended, 1);
}

// Damaged scroll state or time settings (a project file's) give finite
// times, not divisions by zero.
TEST_F(RulerTest, AZeroScaleOrFrameRateGivesFiniteTimes) {
  TimeBarPane().scroller.scale = 0;
  TimeBarPane().scroller.first = 0.5;
  ASSERT_TRUE(Ruler_Click(Model(), nullptr, kSnapFrames, 3, At(1), kRulerCurrent, -1));
  EXPECT_TRUE(std::isfinite(gProjectTime.currentTime));
  // With no scale a pixel offset cannot be turned into seconds, so x 400 gives the first visible
  // time, 0.5 s.
  EXPECT_DOUBLE_EQ(Ruler_Time(TimeBarPane(), 400), 0.5);
  gProjectTime.framesPerSecond = 0;
  EXPECT_TRUE(std::isfinite(Layout_SnapTime(1.234, 0.01, kSnapFrames, true)));
}

}  // namespace
}  // namespace layout_test
