/*
 * Drives the timing palette with scripted presses and checks the project time, the range, the
 * markers and the messages posted. The fixture installs a layout double that supplies markers and
 * flag boxes, then fixes a scale at which positions are easy to work out by hand. A press goes
 * through the palette's own mouse handler, which changes the global project time or the double's
 * markers; the tests read the result there and in the change queue. Points are written vertical
 * first, rectangles left first.
 */
#include "animator/palettes/timing_palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/palettes/timing_keys.h"
#include "animator/palettes/timing_layout_services.h"
#include "animator/scene/change_queue.h"
#include "animator/shell/tests/shell_test_support.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"

namespace {

// The layout's markers and flags: a time flag 20 x 8 above the point, a
// marker flag 10 x 8 below it.
class LayoutDouble : public TimingLayoutServices {
 public:
  struct Marker {
    double time;
    std::string name;
    bool locked = false;
  };
  std::int32_t MarkerCount() override { return std::int32_t(markers.size()); }
  // The at() calls throw on an index outside the list, so a wrong index from the palette fails the
  // test instead of reading stray memory.
  double MarkerTime(std::int32_t i) override { return markers.at(std::size_t(i)).time; }
  // Sets the time even of a locked marker, so it is the palette that has to leave a locked one
  // alone.
  void SetMarkerTime(std::int32_t i, double t) override { markers.at(std::size_t(i)).time = t; }
  bool MarkerLocked(std::int32_t i) override { return markers.at(std::size_t(i)).locked; }
  std::string MarkerName(std::int32_t i) override { return markers.at(std::size_t(i)).name; }
  bool MarkersShown() override { return true; }
  std::int32_t TimeDisplayMode() override { return 0; }
  void DrawTicks(FWDrawContext&, const FWRect&, double, double) override { ++ticks; }
  void DrawTimeFlag(FWDrawContext&, const FWRect&, double, double, double) override {}
  void DrawMarkerFlag(FWDrawContext&, const FWRect&, double, double, std::int32_t) override {}
  FWRect TimeFlagBox(FWPoint at, double) override { return FWRect(at.h - 10, at.v - 8, at.h + 10, at.v); }
  FWRect MarkerFlagBox(FWPoint at, std::int32_t) override { return FWRect(at.h - 5, at.v, at.h + 5, at.v + 8); }
  bool MarkerMenu(std::int32_t index, FWPoint) override {
    menus.push_back(index);
    return true;
  }
  bool TimeMenu(FWPoint) override {
    // Stored as -1 to tell it from a marker's index, which starts at 0.
    menus.push_back(-1);
    return false;
  }
  // Goes up here and down in ScrubEnd, so 0 after a drag means that every begin had its end.
  void ScrubBegin() override { ++scrubs; }
  void ScrubTimeChanged() override {}
  void ScrubIdle() override {}
  void ScrubEnd() override { --scrubs; }
  std::vector<Marker> markers;
  std::vector<std::int32_t> menus;
  int ticks = 0, scrubs = 0;
};

// A palette 1020 wide over a span of 0 to 10 s at 30 frames per second:
// 100 px/s, x(t) = 10 + 100 t.
class TimingPalette : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    new FWApp;
    Time_ResetDefaults();
    gProjectTime.startTime = 0;
    gProjectTime.endTime = 10;
    // Frames count from 1: 10 s at 30 frames make 300 steps and 301 frames, and a time t falls on
    // frame 30 t + 1.
    gProjectTime.frameCount = 301;
    TimingLayout::Install(&layout);
    palette = TimingPaletteCreate();
    ASSERT_NE(palette, nullptr);
    palette->PlaceAt(100, 200);
    palette->SizeContentTo(1020);
    palette->Show();
    ChangeQueue_Clear();
  }
  void TearDown() override {
    ws->EndPointerScript();
    // The double is a member of the fixture and dies with it, so the global pointer to it must go
    // first.
    TimingLayout::Install(nullptr);
    Time_ResetDefaults();
    ChangeQueue_Clear();
    ShellTest::TearDown();
  }
  // Gives positions outside the content too: X(-0.5) is -40, left of the window's edge.
  static std::int16_t X(double t) { return std::int16_t(10 + 100 * t); }
  // Empties the whole queue and counts one code on the way. Messages of other codes are lost, so a
  // second call for another code finds nothing.
  int TakePosted(std::int32_t code) {
    int n = 0;
    ChangeMessage m;
    while (ChangeQueue_TakeNext(&m)) n += m.code == code;
    return n;
  }
  // A press at `from` (window-local), dragged through the points (none: a
  // click) and released at the last.
  void Press(FWPoint from, std::initializer_list<FWPoint> through = {}, bool context = false) {
    // The script holds the pointer's states in order: down at the start, down at each point
    // passed, then up at the last one. A plain click thus has two states at the same place.
    std::vector<FWPointerState> states;
    auto screen = [&](FWPoint p) {
      palette->LocalToGlobal(p);
      return FWPixelPoint{p.h, p.v};
    };
    states.push_back({screen(from), true});
    for (FWPoint p : through) states.push_back({screen(p), true});
    states.push_back({states.back().screen, false});
    // Must be in place before the handler is called: the drag is followed inside that call, and
    // the test can't move the pointer meanwhile. The script is in screen coordinates, while the
    // event's own point stays local to the window.
    ws->ScriptPointer(states);
    FWEvent press(kMouseDownEvent, palette, context ? kContextModifier : 0);
    press.where = from;
    // A context click comes to the window as one, not as a press.
    EXPECT_TRUE(context ? palette->DoContextClick(&press) : palette->DoMouseDown(&press));
    ws->EndPointerScript();
  }
  // Folds part and marker into one number for the tables: marker 1 gives 101, another part its own
  // code, and a miss -1.
  std::int32_t PartAt(FWPoint p) {
    std::int32_t part = -1, marker = -1;
    if (!TimingPaletteHitTest(*palette, p, part, marker)) return -1;
    return part == kTimingPartMarker ? 100 + marker : part;
  }
  LayoutDouble layout;
  TWPaletteTiming* palette = nullptr;
};

// The time flag lies above this row and the marker flags below it, so kMid - 4 hits the first and
// kMid + 5 the second.
constexpr std::int16_t kMid = kTimingPaletteHeight / 2;
constexpr std::int16_t kRulerRow = kTimingPaletteHeight - 4;

TEST_F(TimingPalette, SpansTheContentTenUnitsInFromEachEdge) {
  ASSERT_EQ(palette->GetContentRect().Width(), 1020);
  EXPECT_EQ(palette->GetContentRect().Height(), kTimingPaletteHeight);
  double origin = 0, scale = 0;
  ASSERT_TRUE(TimingPaletteTimeScale(*palette, origin, scale));
  // The 1020 units less two margins of 10 leave 1000 for 10 s. The origin is the time at x = 0,
  // which lies 10 units, or 0.1 s, before the start.
  EXPECT_DOUBLE_EQ(scale, 100);
  EXPECT_DOUBLE_EQ(origin, -0.1);
  EXPECT_EQ(TimingPaletteX(0, origin, scale, 0), 10);
  EXPECT_EQ(TimingPaletteX(10, origin, scale, 0), 1010);
  // Converting a double that doesn't fit, or a NaN, to an integer is undefined in C++, so such
  // times need a fixed result: the limits of 16 bits.
  EXPECT_EQ(TimingPaletteX(1e300, origin, scale, 0), 32767);
  EXPECT_EQ(TimingPaletteX(std::nan(""), origin, scale, 0), -32768) << "a damaged time lies off the bar";
  gProjectTime.endTime = 0;
  EXPECT_FALSE(TimingPaletteTimeScale(*palette, origin, scale)) << "no span";
  // The width is free but the height is fixed: rebuilding keeps the 600 and turns the 300 back
  // into the palette's height.
  palette->SizeTo(600, 300);  // as a project's record may hold
  palette->RebuildContents();
  EXPECT_EQ(palette->GetContentRect().Height(), kTimingPaletteHeight);
  EXPECT_EQ(palette->UpdateClientRect().Width(), 600);
}

TEST_F(TimingPalette, FindsTheFlagsTheMarkersAndTheRangeEndsOnlyInRangeMode2) {
  gProjectTime.currentTime = 2;
  layout.markers = {{4, "four"}, {6, "six"}};
  gProjectTime.rangeFirst = 91;   // 3 s
  gProjectTime.rangeLast = 241;  // 8 s
  struct Case {
    FWPoint at;
    std::int32_t mode1, mode2;  // the part with range mode 1 and with 2
  };
  // The two range handles reach further outward than inward. The first is hit from 8 left to 5
  // right of its time, the last from 4 left to 8 right, and one unit more falls on the ruler.
  const Case cases[] = {
      {{std::int16_t(kMid - 4), X(2)}, kTimingPartCurrent, kTimingPartCurrent},
      {{std::int16_t(kMid + 5), X(4)}, 100, 100},
      {{std::int16_t(kMid + 5), X(6) + 4}, 101, 101},
      {{kRulerRow, X(3) - 8}, kTimingPartRuler, kTimingPartRangeFirst},
      {{kRulerRow, X(3) + 5}, kTimingPartRuler, kTimingPartRangeFirst},
      {{kRulerRow, X(3) + 6}, kTimingPartRuler, kTimingPartRuler},
      {{kRulerRow, X(8) - 4}, kTimingPartRuler, kTimingPartRangeLast},
      {{2, X(8) + 8}, kTimingPartRuler, kTimingPartRangeLast},
      {{kRulerRow, X(8) + 9}, kTimingPartRuler, kTimingPartRuler},
      {{kRulerRow, X(5)}, kTimingPartRuler, kTimingPartRuler},
  };
  for (std::int16_t mode : {1, 2}) {
    gProjectTime.rangeMode = mode;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " at " << c.at.h << ", " << c.at.v);
      EXPECT_EQ(PartAt(c.at), mode == 2 ? c.mode2 : c.mode1);
    }
  }
  FWDynamicString help;
  EXPECT_TRUE(palette->GetHelpText(FWPoint(std::int16_t(kMid + 5), X(6)), help));
  EXPECT_EQ(std::string(help.CString()), "six");
  EXPECT_FALSE(palette->GetHelpText(FWPoint(kRulerRow, X(5)), help));
}

TEST_F(TimingPalette, AClickSetsTheSnappedTimeAndAMarkersWithinTheSpan) {
  // One unit right of 2.5 s is 2.51 s, or 75.3 frame steps; the nearest whole step is 75, which is
  // 2.5 s and frame 76.
  Press(FWPoint(kRulerRow, std::int16_t(X(2.5) + 1)));
  EXPECT_DOUBLE_EQ(gProjectTime.currentTime, 2.5);
  EXPECT_EQ(gProjectTime.currentFrame, 76);
  EXPECT_EQ(TakePosted(50), 1);
  Press(FWPoint(kRulerRow, 1018));
  EXPECT_DOUBLE_EQ(gProjectTime.currentTime, 10) << "right of the end: the end";
  layout.markers = {{-1, "before"}};
  Press(FWPoint(std::int16_t(kMid + 5), X(-1)));
  EXPECT_DOUBLE_EQ(gProjectTime.currentTime, 0) << "a marker before the span: the start";
  EXPECT_DOUBLE_EQ(layout.markers[0].time, -1) << "the marker stays";
  // Drops the message of the marker click, so that the count below sees the range end's click
  // alone.
  TakePosted(50);
  gProjectTime.rangeMode = 2;
  Press(FWPoint(kRulerRow, X(Time_FrameToTime(gProjectTime.rangeFirst))));
  EXPECT_EQ(TakePosted(50), 0) << "a click on a range end does nothing";
}

TEST_F(TimingPalette, DragsTheCurrentTimeWithinTheSpanWithTheLiveUpdateAroundIt) {
  gProjectTime.currentTime = 1;
  // Pressed 3 units right of the handle: the handle keeps that distance.
  Press(FWPoint(std::int16_t(kMid - 4), std::int16_t(X(1) + 3)), {{kMid, std::int16_t(X(4) + 3)}});
  // Released at x = 413; less the 3 units of the grip this is 410, or 4 s. Without that
  // correction, 4.03 s would snap to the next frame, 4.033 s.
  EXPECT_DOUBLE_EQ(gProjectTime.currentTime, 4);
  EXPECT_EQ(layout.scrubs, 0) << "begun and ended";
  EXPECT_EQ(TakePosted(50), 1);
  // x = 1200 stands for 11.9 s, which is held at the span's end.
  Press(FWPoint(kRulerRow, X(5)), {{kRulerRow, X(7)}, {kRulerRow, 1200}});
  EXPECT_DOUBLE_EQ(gProjectTime.currentTime, 10) << "dragged past the end";
}

TEST_F(TimingPalette, TheFirstEndDraggedPastTheLastSwapsThemAndTurnsBackwardsOn) {
  gProjectTime.rangeMode = 2;
  gProjectTime.rangeFirst = 31;   // 1 s
  gProjectTime.rangeLast = 151;  // 5 s
  // Dragged from 1 s past the last end at 5 s to 8 s, which is frame 241. The old last frame, 151,
  // becomes the first, so first stays below last and the reverse flag carries the direction.
  Press(FWPoint(kRulerRow, X(1)), {{kRulerRow, X(3)}, {kRulerRow, X(8)}});
  EXPECT_EQ(gProjectTime.rangeFirst, 151);
  EXPECT_EQ(gProjectTime.rangeLast, 241);
  EXPECT_EQ(gProjectTime.reverse, 1);
  EXPECT_DOUBLE_EQ(gProjectTime.currentTime, 8) << "the current time follows the dragged end";
  Press(FWPoint(kRulerRow, X(8)), {{kRulerRow, X(9)}});
  EXPECT_EQ(gProjectTime.rangeLast, 271);
  EXPECT_EQ(gProjectTime.reverse, 0) << "an ordinary drag turns it off";
  // With fields on, the first end must land on an odd frame and the last on an even one. The first
  // drags aim at frames 61, 64 and 67, the last at 211, 214 and 217, so both parities are tried at
  // both ends.
  gProjectTime.fields = 1;
  for (double to : {2.0, 2.1, 2.2}) {
    Press(FWPoint(kRulerRow, X(Time_FrameToTime(gProjectTime.rangeFirst))), {{kRulerRow, X(to)}});
    EXPECT_EQ(gProjectTime.rangeFirst % 2, 1) << "to " << to;
    Press(FWPoint(kRulerRow, X(Time_FrameToTime(gProjectTime.rangeLast))), {{kRulerRow, X(to + 5)}});
    EXPECT_EQ(gProjectTime.rangeLast % 2, 0) << "to " << to + 5;
  }
}

TEST_F(TimingPalette, AMarkerDragsOutsideTheSpanALockedOneStays) {
  layout.markers = {{3, "free"}, {6, "locked", true}};
  gProjectTime.currentTime = 5;
  // Unlike the current time, a marker isn't held within the span: x = -40 gives -0.5 s.
  Press(FWPoint(std::int16_t(kMid + 5), X(3)), {{kMid, X(1)}, {kMid, X(-0.5)}});
  EXPECT_DOUBLE_EQ(layout.markers[0].time, -0.5);
  EXPECT_DOUBLE_EQ(gProjectTime.currentTime, 5) << "the current time stays";
  EXPECT_EQ(TakePosted(13), 1);
  Press(FWPoint(std::int16_t(kMid + 5), X(6)), {{kMid, X(8)}});
  EXPECT_DOUBLE_EQ(layout.markers[1].time, 6);
  // The lock bars dragging but not the menu, which opens for this same locked marker.
  Press(FWPoint(std::int16_t(kMid + 5), X(6)), {}, true);
  EXPECT_EQ(layout.menus, std::vector<std::int32_t>{1}) << "a context click opens the marker's menu";
}

// Narrower than the margins the scale is 0 or negative: the bar is empty
// and takes no press.
TEST_F(TimingPalette, ANarrowPaletteDrawsNothingAndTakesNoClick) {
  // 15 units less the margins of 20 leave -5, so the scale would be negative.
  palette->SizeContentTo(15);
  gProjectTime.currentTime = 3;
  double origin = 0, scale = 0;
  EXPECT_FALSE(TimingPaletteTimeScale(*palette, origin, scale));
  EXPECT_EQ(PartAt(FWPoint(kRulerRow, 5)), -1);
  // Press itself expects the handler to return true: the press is consumed here, but changes and
  // posts nothing.
  Press(FWPoint(kRulerRow, 5));
  EXPECT_DOUBLE_EQ(gProjectTime.currentTime, 3);
  EXPECT_EQ(TakePosted(50), 0);
  ImageBuffer image(FWRect(0, 0, 15, kTimingPaletteHeight), 32);
  TimingPaletteRender(*palette, *image.GetDrawContext(), std::nullopt);
  EXPECT_EQ(layout.ticks, 0);
}

// "+" goes to the first marker after the current time, "-" to the last
// before it: stepping from the nearest marker would pass over one between.
TEST_F(TimingPalette, MarkerKeysGoToTheNextMarkerByTime) {
  // Out of time order on purpose, so that stepping by index instead of by time would fail.
  layout.markers = {{9, "c"}, {1, "a"}, {5, "b"}};
  struct Step {
    double from;
    std::int32_t direction;
    double to;
  };
  // The search is strict, so from 5 forward it finds 9 and not 5 itself. Past either end it wraps:
  // forward from 9 to 1, back from 1 or 0.5 to 9.
  const Step steps[] = {{4, 1, 5}, {4, -1, 1}, {5, 1, 9}, {9, 1, 1}, {1, -1, 9}, {0.5, -1, 9}, {6, -1, 5}};
  for (const Step& s : steps) {
    gProjectTime.currentTime = s.from;
    TimingGoToAdjacentMarker(s.direction);
    EXPECT_DOUBLE_EQ(gProjectTime.currentTime, s.to) << "from " << s.from << " by " << s.direction;
  }
  // Here the number is an index into the list as it stands, not a rank by time: entry 2 is the
  // marker at 5 s.
  TimingGoToMarker(2);
  EXPECT_DOUBLE_EQ(gProjectTime.currentTime, 5);
  ChangeQueue_Clear();
  for (std::int32_t bad : {-1, 3, 2}) TimingGoToMarker(bad);
  EXPECT_EQ(TakePosted(50), 0) << "outside the list, or already there";
  layout.markers = {{5, "only"}};
  // Wrapping leads back to the same marker, so the time doesn't change and nothing is posted.
  TimingGoToAdjacentMarker(1);
  TimingGoToAdjacentMarker(-1);
  TimingGoToAdjacentMarker(0);
  EXPECT_EQ(TakePosted(50), 0) << "a single marker at the current time";
}

}  // namespace
