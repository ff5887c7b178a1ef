// The path view's time ruler (clicks and drags of the current time and the
// markers), its strip's edit-mode menu and display toggles, the Tab key,
// hand scrolling, the deferred redraw and the exclusive-or time line.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <stdexcept>

#include "animator/channels/curves/project_time.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/path_window_commands.h"
#include "animator/dialogs/ask_for_name_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/selection.h"
#include "animator/layout/layout_model.h"
#include "animator/layout/layout_time_drag.h"
#include "animator/palettes/tools_palette_command_services.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/time_drag_services.h"
#include "animator/views/timeline/path_window_commands.h"
#include "animator/views/timeline/tests/timeline_test_support.h"
#include "framework/controls/icon_buttons.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/image_buffer.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

namespace timeline_test {
namespace {

// Stands in for the tools palette and counts the axis changes that the Tab key asks for; the other
// commands do nothing.
class PaletteAxis : public ToolsPaletteCommandServices {
 public:
  void ToolsPaletteClick(std::int32_t) override {}
  void SelectionRefreshKind8() override {}
  void ToolsPalette_CycleAxis() override { ++cycles; }
  int cycles = 0;
};

// Sets up a path window of known size and scale, where one unit of time is 100 pixels wide and the
// project runs from 0 to 2 with the current time at 0.5. Presses are scripted as pointer states
// and then sent through the view's real mouse handler, so the tests cover hit testing, the drag
// loop and the undo record together.
class PathViewTest : public TimelineTest {
 protected:
  void SetUp() override {
    TimelineTest::SetUp();
    Path()->SetSize(600, 300);
    // Laid out right after the size is set, because the points used by the tests are worked out
    // from curveRect and the view's frame.
    Path()->LayoutControls();
    Curves().timeScale = 100;
    Curves().timeOffset = 20;
    gProjectTime.startTime = 0;
    gProjectTime.endTime = 2;
    gProjectTime.currentTime = 0.5;
    // Replaces the base fixture's drag double with one that counts begun, steps and ended and can
    // be told to fail at a step.
    TimeDragViews::Install(&scrub);
    // Last, so that codes posted during the set-up don't show up in a test's PostedCodes().
    Drain();
  }
  void TearDown() override {
    // Puts the base fixture's double back, as scrub is a member here and must not stay installed
    // after this fixture is gone.
    TimeDragViews::Install(&drag);
    // The markers live in module state shared by the tests, so they would carry over into the next
    // one.
    Layout_ModuleState().markers.clear();
    TimelineTest::TearDown();
  }
  TWWindowPath* Path() { return GetTWWindowPath(); }
  TWWindowPathView* View() { return Path()->View(); }
  FCurveView& Curves() { return Path()->GetPathState(); }
  FWPoint Global(FWPoint p) {
    Path()->LocalToGlobal(p);
    return p;
  }
  // The ruler has two rows of targets: 8 pixels below the top a press meets the time handle, 13
  // pixels below it a marker.
  std::int16_t RulerV() { return std::int16_t(Curves().curveRect.top + 8); }
  std::int16_t MarkerV() { return std::int16_t(Curves().curveRect.top + 13); }
  // FWPoint takes the vertical coordinate first. The cast brings the time down to a whole pixel,
  // so times closer together than 0.01 can give the same point.
  FWPoint At(double time, std::int16_t v) { return FWPoint(v, std::int16_t(View()->TimeX(time))); }
  // A press in the view, dragged through the points (none: a click).
  void Press(FWPoint from, std::initializer_list<FWPoint> through = {}, std::uint16_t modifiers = 0) {
    // The script starts with the button down at the first point, keeps it down through the others
    // and releases it at the last one. Pointer states are in global coordinates, the event in the
    // window's own, hence Global() here and not below.
    std::vector<FWPointerState> states{{{Global(from).h, Global(from).v}, true}};
    FWPoint last = from;
    for (FWPoint p : through) states.push_back({{Global(p).h, Global(p).v}, true}), last = p;
    states.push_back({{Global(last).h, Global(last).v}, false});
    // Has to be in place before DoMouseDown, which follows the whole drag and returns after the
    // release.
    ws->ScriptPointer(states);
    // Qualified, since this fixture's own Press hides the base one that builds the event.
    FWEvent e = TimelineTest::Press(from, modifiers);
    e.window = Path();
    EXPECT_TRUE(View()->DoMouseDown(&e));
  }
  // The edited channel of the window, keys (0, 0) and (1, 1) at 10 px a
  // unit over the graph's bottom edge, without grid snapping; at speed 1
  // with `speed`, its speed curve edited.
  Channel* EditedChannel(bool speed) {
    // Tests that call this end with PathWindowCommands_Install(false) to take the services out
    // again.
    PathWindowCommands_Install(true);
    Channel* c = layout_test::MakeChannel(Add(kKindGroup), 7000, ChannelScalar);
    const double a = 0, b = 1;
    Channel_InsertKey(c, 0, ValueTypeDouble, &a);
    Channel_InsertKey(c, 1, ValueTypeDouble, &b);
    if (speed) {
      // Speed is switched on before the speed curve is asked for, and with it on this curve is the
      // one edited in the graph.
      Channel_SetSpeedOn(c, true);
      // Each speed key gets the value 1 and is marked as set, so it can be pressed in the same row
      // as the value key (1, 1).
      for (CurveKey* k = Channel_GetSpeedCurve(c)->firstKey; k; k = static_cast<CurveKey*>(k->next))
        k->speed = 1, k->flags |= KeySpeedSetBit;
    }
    PathWindowCommands::Get()->PathWindow_AddChannel(c, false);
    // Makes the new channel the target of presses in the graph whatever was edited before, which
    // matters where a test builds several channels in turn.
    Curves().active = c;
    // With 10 pixels a unit and no offset, the value 1 lies 10 pixels above the bottom edge and
    // 0.5 lies 5 above it. The tests' rows are worked out from this.
    Curves().valueScale = 10, Curves().valueOffset = 0;
    // With snapping on, a key dropped at 1.25 or 1.5 could be pulled to a grid line and the exact
    // times expected would not hold.
    Curves().displayFlags &= ~kCurveSnapToGrid;
    return c;
  }
  WindowWaitDrag scrub;
};

TEST_F(PathViewTest, AKeyDraggedInTheGraphMovesInOneUndoStepAndAClickChangesNothing) {
  Channel* c = EditedChannel(false);
  // Ten pixels above the bottom is the value 1, the height of the second key.
  const std::int16_t row = std::int16_t(Curves().curveRect.bottom - 10);
  CurveBlock* curve = Channel_EditCurve(c);
  const std::int32_t depth = Undo_Depth();
  // Press and release at the same point: the key is hit, but without a move no step may be
  // recorded.
  Press(At(1.0, row));
  EXPECT_EQ(Undo_Depth(), depth) << "a click records nothing";
  EXPECT_DOUBLE_EQ(Curve_KeyAt(curve, 2)->time, 1);
  // The key passes through 1.25 and ends at 1.5. Both moves belong to one drag and so to one undo
  // step.
  Press(At(1.0, row), {At(1.25, row), At(1.5, row)});
  EXPECT_DOUBLE_EQ(Curve_KeyAt(curve, 2)->time, 1.5);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  // The curve is fetched from the channel again, so the check doesn't lean on the block the
  // channel had before Undo.
  EXPECT_DOUBLE_EQ(Curve_KeyAt(Channel_EditCurve(c), 2)->time, 1) << "Undo gives the key its time back";
  PathWindowCommands_Install(false);
}

TEST_F(PathViewTest, ControlClicksInsertAndDeleteKeysEachInOneUndoStep) {
  Channel* c = EditedChannel(false);
  const std::int16_t bottom = std::int16_t(Curves().curveRect.bottom);
  const std::int32_t depth = Undo_Depth();
  // Walks the channel's present curve on each call, so it can be used after inserts, deletes and
  // Undo alike.
  auto times = [&] {
    std::vector<double> t;
    for (const CurveKey* k = Channel_EditCurve(c)->firstKey; k; k = static_cast<const CurveKey*>(k->next))
      t.push_back(k->time);
    return t;
  };
  // The curve runs straight from (0, 0) to (1, 1), so at time 0.5 its value is 0.5, which is 5
  // pixels above the bottom. The press therefore lies on the curve.
  Press(At(0.5, std::int16_t(bottom - 5)), {}, kControlModifier);
  EXPECT_EQ(times(), (std::vector<double>{0, 0.5, 1})) << "a key on the curve where it was clicked";
  // The value is compared loosely, as the exact time is checked above and the height comes from a
  // curve or a pixel row.
  EXPECT_NEAR(Curve_KeyAt(Channel_EditCurve(c), 2)->value, 0.5, 0.01);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  // Shift added to Control turns the insert into a delete of the key at that point.
  Press(At(0.5, std::int16_t(bottom - 5)), {}, kControlModifier | kShiftModifier);
  EXPECT_EQ(times(), (std::vector<double>{0, 1})) << "the clicked key deleted";
  EXPECT_EQ(Undo_Depth(), depth + 2);
  // Forty pixels up is the value 4, well away from the curve's 0.5 at this time.
  Press(At(0.5, std::int16_t(bottom - 40)), {}, kControlModifier | kShiftModifier);
  EXPECT_EQ(Undo_Depth(), depth + 2) << "a click beside the curve deletes nothing";
  // The miss left no step behind, so this first Undo takes back the delete and the second the
  // insert.
  Undo_PerformStep();
  EXPECT_EQ(times(), (std::vector<double>{0, 0.5, 1})) << "Undo gives the deleted key back";
  Undo_PerformStep();
  EXPECT_EQ(times(), (std::vector<double>{0, 1})) << "and takes the inserted one away";
  PathWindowCommands_Install(false);
}

// A Control drag of the second speed key slides it and the value key with
// it; Undo takes both back.
TEST_F(PathViewTest, AControlDragOfASpeedKeySlidesItAndItsValueKeyInOneUndoStep) {
  Channel* c = EditedChannel(true);
  CurveBlock* speed = Channel_GetSpeedCurve(c);
  // The test is void unless the graph edits the speed curve: the same press would otherwise drag
  // the value key directly.
  ASSERT_EQ(Channel_EditCurve(c), speed);
  ASSERT_EQ(speed->count, 2);
  Curves().timeFrom = 0, Curves().timeTo = 1;
  // The speed keys have the value 1, so this is the row of the second one as well.
  const std::int16_t row = std::int16_t(Curves().curveRect.bottom - 10);
  const std::int32_t depth = Undo_Depth();
  Press(At(1.0, row), {At(1.25, row), At(1.5, row)}, kControlModifier);
  // One drag has to move two keys: the speed key under the pointer and, on the main curve, the
  // value key at the same time.
  EXPECT_DOUBLE_EQ(Curve_KeyAt(speed, 2)->time, 1.5);
  EXPECT_DOUBLE_EQ(Curve_KeyAt(Channel_GetMainCurve(c), 2)->time, 1.5) << "the value key follows";
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  // Both curves are read from the channel again, and the one Undo must have restored the two
  // together.
  EXPECT_DOUBLE_EQ(Curve_KeyAt(Channel_GetSpeedCurve(c), 2)->time, 1);
  EXPECT_DOUBLE_EQ(Curve_KeyAt(Channel_GetMainCurve(c), 2)->time, 1);
  PathWindowCommands_Install(false);
}

// Every drag of the graph leaves a locked channel as it was, records no
// undo step and says so once, as Control-click inserts and deletes do.
TEST_F(PathViewTest, NoDragChangesALockedChannel) {
  struct Case {
    const char* name;
    bool speed;
    std::int32_t mode;  // the strip's edit mode: 1 keys, 3 scale curve
    std::uint16_t modifiers;
    std::uint16_t held;  // a key held through the drag, 0 for none
    double time, value;  // the press, in the curve's units
  };
  // Each case reaches another kind of drag by its mode, modifiers or held key. The segment case
  // presses at (0.5, 0.5), halfway between the two keys, while the others press on the second key.
  const Case cases[] = {
      {"a key dragged", false, 1, 0, 0, 1.0, 1.0},
      {"a segment dragged", false, 1, 0, 0, 0.5, 0.5},
      {"tension with T held", false, 1, 0, 'T', 1.0, 1.0},
      {"a key stretched", false, 3, 0, 0, 1.0, 1.0},
      {"a speed key dragged", true, 1, 0, 0, 1.0, 1.0},
      {"a speed key slid", true, 1, kControlModifier, 0, 1.0, 1.0},
  };
  const FWRect f = View()->GetFrame();
  // The centre of the strip's second button: buttons are 16 pixels wide, so it starts at 16 and
  // its middle is 8 further.
  const FWPoint modeButton(std::int16_t(f.top + 8), std::int16_t(f.left + 16 + 8));
  for (const Case& c : cases) {
    // The answer for the menu that the mode button opens; the mode is set anew for each case
    // because it stays in the view from one to the next.
    choices = {c.mode};
    Press(modeButton);
    ASSERT_EQ(View()->EditMode(), c.mode) << c.name;
    Channel* channel = EditedChannel(c.speed);
    // Tension is a property of TCB keys, so the drag with T held needs that interpolation. It is
    // set while the channel can still be changed.
    if (c.held) Channel_SetInterpolation(channel, CurveTCB);
    Curves().timeFrom = 0, Curves().timeTo = 2;
    // Locked last, once the keys, speeds and interpolation are in place.
    channel->flags |= ChannelLockedBit;
    // A snapshot of time, value, tension and speed for the keys of both curves, since the cases
    // change different ones of these. Without a speed curve that part adds nothing.
    auto keys = [&] {
      std::vector<std::array<double, 4>> all;
      for (CurveBlock* curve : {Channel_GetMainCurve(channel), Channel_GetSpeedCurve(channel)})
        for (const CurveKey* k = curve ? curve->firstKey : nullptr; k; k = static_cast<const CurveKey*>(k->next))
          all.push_back({k->time, k->value, k->tension, k->speed});
      return all;
    };
    const auto before = keys();
    const std::int32_t depth = Undo_Depth();
    answers.alerts = 0;
    // From the value to a pixel row at 10 pixels a unit: 1.0 gives 10 above the bottom, 0.5 gives
    // 5.
    const std::int16_t row = std::int16_t(Curves().curveRect.bottom - std::lround(10 * c.value));
    // Held down before the press and let go after the drag, so that the key is seen as down
    // throughout.
    if (c.held) ws->InjectKeyDown(c.held);
    // Moves 50 pixels right and 10 up in two steps, so a drag that follows time and one that
    // follows value would both show.
    Press(At(c.time, row), {At(c.time + 0.25, std::int16_t(row - 5)), At(c.time + 0.5, std::int16_t(row - 10))},
          c.modifiers);
    if (c.held) ws->InjectKeyUp(c.held);
    EXPECT_EQ(keys(), before) << c.name;
    EXPECT_EQ(Undo_Depth(), depth) << c.name;
    // One alert for the whole drag, although the pointer moved twice.
    EXPECT_EQ(answers.alerts, 1) << c.name;
    // Unlocked, the same drag changes the curve: the case reaches its drag.
    channel->flags &= ~ChannelLockedBit;
    if (c.held) ws->InjectKeyDown(c.held);
    // The same press and path as above; without this half a press that missed its target would
    // pass as a refused one.
    Press(At(c.time, row), {At(c.time + 0.25, std::int16_t(row - 5)), At(c.time + 0.5, std::int16_t(row - 10))},
          c.modifiers);
    if (c.held) ws->InjectKeyUp(c.held);
    EXPECT_NE(keys(), before) << c.name;
    // The locked attempt left the depth as it was, so this single step belongs to the unlocked
    // drag.
    EXPECT_EQ(Undo_Depth(), depth + 1) << c.name;
  }
  PathWindowCommands_Install(false);
}

TEST_F(PathViewTest, ARulerClickAtTheCurrentTimeChangesNothing) {
  const std::int32_t depth = Undo_Depth();
  // The marker argument may be null where the caller doesn't need the index.
  EXPECT_EQ(View()->RulerHit(At(0.5, RulerV()), nullptr), kPathRulerCurrent);
  Press(At(0.5, RulerV()));
  EXPECT_EQ(gProjectTime.currentTime, 0.5);
  EXPECT_EQ(Undo_Depth(), depth);
  // SetUp drained the codes, so an empty list means that the click itself posted none.
  EXPECT_TRUE(PostedCodes().empty());
  // A press without a move must not start a scrub either.
  EXPECT_EQ(scrub.begun, 0);
}

TEST_F(PathViewTest, ARulerClickElsewhereSetsTheTimeInOneStepWithinTheProjectsRange) {
  struct Case {
    double at, expected;
  };
  // 1.004 is 0.4 of a pixel beyond 1.0 and lands on the same pixel, so it reads back as 1.0. 3.5
  // lies past the project's end and is held at 2.0.
  for (const Case& c : {Case{1.0, 1.0}, {1.0 + 0.004, 1.0}, {3.5, 2.0}}) {
    // Back to 0.5 for each case, as a click on the time already set would change nothing and
    // record no step.
    gProjectTime.currentTime = 0.5;
    const std::int32_t depth = Undo_Depth();
    Press(At(c.at, RulerV()));
    EXPECT_NEAR(gProjectTime.currentTime, c.expected, 1e-9) << c.at;
    EXPECT_EQ(Undo_Depth(), depth + 1) << c.at;
    std::vector<std::int32_t> codes = PostedCodes();
    // These codes must be among those posted; others may come with them.
    for (std::int32_t code : {23, 39, 50})
      EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << c.at << " " << code;
  }
  // Below the ruler a press is no ruler click.
  gProjectTime.currentTime = 0.5;
  // Forty pixels below the top is past both ruler rows, so the press goes to the graph.
  Press(At(1.0, std::int16_t(Curves().curveRect.top + 40)));
  EXPECT_EQ(gProjectTime.currentTime, 0.5);
}

TEST_F(PathViewTest, DraggingTheTimeHandleScrubsKeepsTheTimeInRangeAndRecordsItOnce) {
  const std::int32_t depth = Undo_Depth();
  // Starts on the handle at 0.5 and ends far right of the window. 30000 still fits the 16-bit
  // coordinate, and the time stops at the project's end, 2.0.
  Press(At(0.5, RulerV()), {At(0.8, RulerV()), At(1.2, RulerV()), FWPoint(RulerV(), 30000)});
  EXPECT_NEAR(gProjectTime.currentTime, 2.0, 1e-9) << "the end at most";
  EXPECT_EQ(scrub.begun, 1);
  // The number of steps is a lower bound, while begun and ended must each be exactly one.
  EXPECT_GE(scrub.steps, 2);
  EXPECT_EQ(scrub.ended, 1);
  EXPECT_EQ(Undo_Depth(), depth + 1) << "one step";
  // No record stream means that the step has been closed.
  EXPECT_EQ(Undo_RecordStream(), nullptr);
  // The handle is now at 2.0, so the press must start there to grab it; the far left then stops at
  // the start, 0.
  Press(At(2.0, RulerV()), {FWPoint(RulerV(), -30000)});
  EXPECT_NEAR(gProjectTime.currentTime, 0.0, 1e-9) << "the start at least";
  // -1 stands for no marker: a drag of the time handle must not leave one set.
  EXPECT_EQ(Curves().dragMarker, -1);
}

TEST_F(PathViewTest, AFailureMidDragEndsTheScrubAndClosesTheStep) {
  // Makes the first scrub step throw from within the view's drag loop.
  scrub.failAtStep = 1;
  std::vector<FWPointerState> states{{{Global(At(0.5, RulerV())).h, Global(At(0.5, RulerV())).v}, true},
                                     {{Global(At(1.0, RulerV())).h, Global(At(1.0, RulerV())).v}, true},
                                     {{Global(At(1.0, RulerV())).h, Global(At(1.0, RulerV())).v}, false}};
  // Scripted by hand, because Press() expects DoMouseDown to return true and here it has to throw.
  ws->ScriptPointer(states);
  FWEvent e = TimelineTest::Press(At(0.5, RulerV()));
  EXPECT_THROW(View()->DoMouseDown(&e), std::runtime_error);
  // Whoever began the scrub must end it even when the exception passes through, and the undo step
  // must not stay open, or later changes would be recorded into it.
  EXPECT_EQ(scrub.ended, 1);
  EXPECT_EQ(Undo_RecordStream(), nullptr);
}

TEST_F(PathViewTest, AMarkerDragsUnlessItIsLocked) {
  // The last field is the lock: the first marker can be dragged, the second can't.
  Layout_ModuleState().markers = {TimeMarker{1.0, "a", 0}, TimeMarker{1.5, "b", 1}};
  // Starts at -1, so that the 0 expected below must have been written by the hit test.
  std::int32_t marker = -1;
  ASSERT_EQ(View()->RulerHit(At(1.0, MarkerV()), &marker), kPathRulerMarker);
  EXPECT_EQ(marker, 0);
  // The drag takes the marker from 1.0 to 1.3, 30 pixels, and leaves the current time alone.
  Press(At(1.0, MarkerV()), {At(1.3, MarkerV())});
  EXPECT_NEAR(Layout_ModuleState().markers[0].time, 1.3, 1e-9);
  EXPECT_EQ(gProjectTime.currentTime, 0.5) << "the time stays";
  const std::vector<std::int32_t> codes = PostedCodes();
  for (std::int32_t code : {13, 34}) EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
  // The press hits the marker at 1.5, but its lock keeps its time although the pointer moves on to
  // 1.8.
  Press(At(1.5, MarkerV()), {At(1.8, MarkerV())});
  EXPECT_EQ(Layout_ModuleState().markers[1].time, 1.5) << "locked";
  // A click on a marker takes its time.
  Press(At(1.5, MarkerV()));
  EXPECT_NEAR(gProjectTime.currentTime, 1.5, 1e-9);
}

TEST_F(PathViewTest, TheStripChoosesTheEditModeAndFlipsTheDisplayFlags) {
  const FWRect f = View()->GetFrame();
  // Buttons 1 to 10 lie side by side from 0 to 160. After a gap of 16 the toggles start at 176, so
  // button 12 starts at 192 and its centre is at 200.
  auto button = [&](int n) {
    const int left = n <= 10 ? (n - 1) * 16 : 176 + (n - 11) * 16;
    return FWPoint(std::int16_t(f.top + 8), std::int16_t(f.left + left + 8));
  };
  // The order matters: 3 sets the mode, then 0, no choice, and 9, which is no mode, must both
  // leave it at 3, and 1 changes it back.
  for (auto [choice, mode] : {std::pair{3, 3}, {0, 3}, {9, 3}, {1, 1}}) {
    choices = {choice};
    Press(button(2));
    EXPECT_EQ(popups.back().menu, 558);
    EXPECT_EQ(View()->EditMode(), mode) << choice;
  }
  // The toggles don't follow the order of the bits: the third one flips bit 8, the fourth bit 3,
  // the sixth bit 2.
  const std::uint32_t bits[9] = {0, 1, 8, 3, 4, 2, 7, 5, 6};
  for (int t = 1; t <= 9; ++t) {
    // From zero, the first press must set just the toggle's own bit and the second must clear it
    // again.
    Curves().displayFlags = 0;
    Press(button(10 + t));
    EXPECT_EQ(Curves().displayFlags, 1u << bits[t - 1]) << t;
    Press(button(10 + t));
    EXPECT_EQ(Curves().displayFlags, 0u) << t;
  }
  const std::int32_t folders = View()->FolderCount();
  Press(button(1));
  EXPECT_EQ(View()->FolderCount(), folders + 1);
  // 168 is the middle of the gap between 160 and 176, where no button may be reported.
  EXPECT_EQ(PathView_StripButtonAt(f, FWPoint(std::int16_t(f.top + 8), std::int16_t(f.left + 168))), 0) << "the gap";
}

TEST_F(PathViewTest, TabCyclesTheAxisOnlyWithoutATool) {
  PaletteAxis palette;
  // Installed by pointer to a local object, so it has to be taken out again before the test ends.
  ToolsPaletteCommands::Install(&palette);
  FWEvent e(0, Path(), 0);
  // 9 is the character code of Tab.
  e.message = 9;
  EXPECT_TRUE(View()->DoKeyDown(&e));
  EXPECT_EQ(palette.cycles, 1);
  // With a tool chosen the key is returned as not handled, so that it can go elsewhere, and the
  // axis stays.
  App_ToolState().current = 110;
  EXPECT_FALSE(View()->DoKeyDown(&e));
  EXPECT_EQ(palette.cycles, 1);
  // The tool is application state and would still be chosen in the next test.
  App_ToolState().current = 0;
  ToolsPaletteCommands::Install(nullptr);
}

TEST_F(PathViewTest, HandScrollingWithXStaysHorizontalAndWithYVertical) {
  const FWPoint from = Curves().curveRect.Center();
  // Vertical first: the drag goes 10 pixels down and 30 to the right, with different amounts so
  // that the axes can't be confused.
  const FWPoint to(std::int16_t(from.v + 10), std::int16_t(from.h + 30));
  for (auto [key, timeMoves, valueMoves] : {std::tuple{std::uint16_t('X'), true, false},
                                            std::tuple{std::uint16_t('Y'), false, true}}) {
    // Both offsets are reset, so the second pass isn't measured from where the first one ended.
    Curves().timeOffset = 20, Curves().valueOffset = 0;
    // Space turns the press into hand scrolling, and the second key, held with it, ties the
    // movement to one axis.
    ws->InjectKeyDown(FWKey::kSpace);
    ws->InjectKeyDown(key);
    Press(from, {to});
    ws->InjectKeyUp(key);
    ws->InjectKeyUp(FWKey::kSpace);
    // With X held the time offset follows the pointer, 20 + 30 = 50, and the value offset stays 0.
    EXPECT_EQ(Curves().timeOffset, timeMoves ? 50 : 20) << char(key);
    // With Y held the value offset goes from 0 to -10: dragging down lowers it, since values grow
    // upwards while pixels grow downwards.
    EXPECT_EQ(Curves().valueOffset, valueMoves ? -10 : 0) << char(key);
  }
}

TEST_F(PathViewTest, AListNoticesRedrawWaitsForTheIdleStep) {
  // Marking the redraw does no drawing itself. It stays pending until DoIdle clears the mark, so
  // several notices can share one redraw.
  View()->SetRedrawPending();
  EXPECT_TRUE(View()->RedrawPending());
  View()->DoIdle();
  EXPECT_FALSE(View()->RedrawPending());
}

TEST_F(PathViewTest, TheTimeLineDrawnTwiceIsGone) {
  const FWRect content = Path()->GetContentRect();
  ImageBuffer image(content);
  // The pixels must exist before the view draws into the image.
  image.Allocate();
  View()->Draw(image.GetDrawContext());
  // Copies the whole buffer as 32-bit pixels. The width comes from the row bytes and not from the
  // content, so any padding at a row's end is compared too.
  auto pixels = [&] {
    const auto* p = reinterpret_cast<const std::uint32_t*>(image.GetPixels());
    return std::vector<std::uint32_t>(p, p + std::size_t(image.GetRowBytes() / 4) * std::size_t(content.Height()));
  };
  const auto before = pixels();
  View()->DrawTimeLine(image.GetDrawContext(), 1.0);
  // Shows that the line was drawn at all; otherwise the comparison after the second call would
  // prove nothing.
  EXPECT_NE(pixels(), before);
  // Exclusive-or is its own inverse, so drawing at the same time once more brings back the first
  // pixels. A different time would leave two lines.
  View()->DrawTimeLine(image.GetDrawContext(), 1.0);
  EXPECT_EQ(pixels(), before);
  // The window's version also remembers the time it drew, which is needed to take that same line
  // away later.
  Path()->DrawTimeLine(0.75);
  EXPECT_EQ(Path()->DrawnTime(), 0.75);
}

TEST_F(PathViewTest, TheZoomButtonsShow4002AtRestAnd3002Pressed) {
  // The layout window's button is held to the same images as the path window's.
  for (FWIconPushButton* zoom : {Path()->ZoomButton(), GetTWWindowLayout()->View()->ZoomButton()}) {
    ASSERT_NE(zoom, nullptr);
    ASSERT_NE(zoom->ShownImage(), nullptr);
    EXPECT_EQ(zoom->ShownImage()->GetId(), 4002);
    zoom->SetOn(1);
    EXPECT_EQ(zoom->ShownImage()->GetId(), 3002);
    // Put back to rest, as the windows are not this test's own.
    zoom->SetOn(0);
  }
}

TEST_F(PathViewTest, AResizedWindowPostsTheModification) {
  // Discards the codes still waiting, so that 39 below must come from the resize.
  Drain();
  Path()->Resized();
  const std::vector<std::int32_t> codes = PostedCodes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), 39), codes.end());
}

TEST_F(PathViewTest, TheWindowKeepsTheFocusOnItsViewAndPostsAPlacementChange) {
  // Asks for the focus on a control; the window has to give it to its view instead, so that keys
  // keep reaching the view.
  Path()->ViewMngr().SetFocusView(Path()->ZoomButton());
  EXPECT_EQ(Path()->ViewMngr().GetFocusView(), View());
  Drain();
  Path()->PlacementChanged();
  const std::vector<std::int32_t> codes = PostedCodes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), 39), codes.end());
}

TEST_F(PathViewTest, AContextClickWithTheZoomToolZoomsOutAtThePoint) {
  // The zoom is tied to the chosen tool, which is why it is set here and cleared at the end.
  App_ToolState().current = 110;
  const FWPoint p = Curves().curveRect.Center();
  FWEvent e = TimelineTest::Press(p, kContextModifier);
  EXPECT_FALSE(View()->DoContextClick(&e)) << "never marked handled";
  // One click halves the scale, from 100 to 50 pixels a unit.
  EXPECT_DOUBLE_EQ(Curves().timeScale, 50);
  // The point (2, 2) in the window's corner is outside curveRect, so the scale must stay at 50 and
  // not become 25.
  FWEvent outside = TimelineTest::Press(FWPoint(2, 2), kContextModifier);
  View()->DoContextClick(&outside);
  EXPECT_DOUBLE_EQ(Curves().timeScale, 50) << "outside the curve area nothing";
  App_ToolState().current = 0;
}

TEST_F(PathViewTest, AFailedMarkerDragForgetsTheMarker) {
  Layout_ModuleState().markers = {TimeMarker{1.0, "a", 0}};
  // Fails at the first step, when the marker has already been noted as the one dragged.
  scrub.failAtStep = 1;
  const FWPoint from = At(1.0, MarkerV()), to = At(1.4, MarkerV());
  // The script is written out here, as Press() expects the handler to return true.
  ws->ScriptPointer({{{Global(from).h, Global(from).v}, true}, {{Global(to).h, Global(to).v}, true},
                     {{Global(to).h, Global(to).v}, false}});
  FWEvent e = TimelineTest::Press(from);
  EXPECT_THROW(View()->DoMouseDown(&e), std::runtime_error);
  // The index must go back to -1 on the way out of the exception too, or the view would go on
  // treating marker 0 as being dragged.
  EXPECT_EQ(Curves().dragMarker, -1);
  EXPECT_EQ(scrub.ended, 1);
}

TEST_F(PathViewTest, ADamagedTimeScaleLeavesTheRulerHarmless) {
  // Not a number, infinity and zero: with each of them, turning a pixel into a time or back can't
  // give a usable result by plain arithmetic.
  for (double scale : {std::nan(""), HUGE_VAL, 0.0}) {
    Curves().timeScale = scale;
    gProjectTime.currentTime = 0.5;
    // Taken from the curve area and not from At(), which would go through the damaged scale and
    // cast the result to 16 bits.
    const FWPoint p(RulerV(), std::int16_t(Curves().curveRect.left + 100));
    EXPECT_NE(View()->RulerHit(p, nullptr), kPathRulerCurrent) << scale;
    Press(p, {FWPoint(RulerV(), std::int16_t(p.h + 50))});
    // Whatever the ruler makes of the drag, the current time must still be a number within the
    // project's 0 to 2.
    EXPECT_TRUE(std::isfinite(gProjectTime.currentTime)) << scale;
    EXPECT_GE(gProjectTime.currentTime, 0.0) << scale;
    EXPECT_LE(gProjectTime.currentTime, 2.0) << scale;
  }
}

// Records the curve view's commands; the dialog and menus answer as set.
class CommandsDouble : public PathWindowCommandServices {
 public:
  // Like most of the commands here, it logs a short word and answers with `changes`, so a test can
  // compare the whole run of calls as one list.
  bool PathList_CommandMenu(FCurveView&, FWPoint) override { return Note("list"); }
  // Hands out the options only when the dialog is confirmed; on a cancel the caller's value stays
  // untouched.
  bool PathChannels_AddDialog(std::uint32_t& o) override {
    calls.push_back("dialog");
    if (ok) o = options;
    return ok;
  }
  // Logs the element, the folder and whether it replaces, as in "add Box into 'Box' replacing".
  bool PathWindow_AddElementChannels(FCurveView&, Element* e, std::uint32_t, bool replace,
                                     const std::string& folder) override {
    FWStr<255> name;
    Element_GetName(e, name);
    calls.push_back(std::string("add ") + name.CString() + " into '" + folder + "'" + (replace ? " replacing" : ""));
    // Notes whether an undo step is open during the call; the last call's answer counts.
    inStep = Undo_RecordStream() != nullptr;
    return true;
  }
  bool PathWindow_AddChannel(Channel*, bool) override { return Note("add channel"); }
  bool PathCurves_ColorDialog(FCurveView&) override { return Note("colour"); }
  bool PathView_OptionsMenu(FCurveView&, FWPoint) override { return Note("options"); }
  bool PathView_GridDialog(FCurveView&) override { return Note("grid"); }
  // The focus goes into the log as a number, so the tests can see that the view passes it on.
  bool PathKeys_Menu559(FCurveView&, std::int32_t focus, FWPoint) override { return Note("559 " + std::to_string(focus)); }
  void PathView_Menu556(FCurveView&, FWPoint) override { Note("556"); }
  bool PathKeys_Menu557(FCurveView&, std::int32_t focus, FWPoint) override { return Note("557 " + std::to_string(focus)); }
  void PathWindow_Refresh() override { calls.push_back("refresh"); }
  // Logs the call and gives back the common answer. The commands without a result drop it.
  bool Note(const std::string& what) {
    calls.push_back(what);
    return changes;
  }
  std::vector<std::string> calls;
  // By default the dialog is confirmed and the commands report a change.
  bool ok = true, changes = true, inStep = false;
  std::uint32_t options = 1;
};

class NameDouble : public AskForNameServices {
 public:
  // Notes the limit it was given and fills in the name even when it answers false, so a caller
  // that ignored the result would be found out by a folder of that name. It doesn't shorten the
  // name to the limit.
  bool AskForName(std::string& name, std::int32_t maximum) override {
    limit = maximum;
    name = answer;
    return ok;
  }
  std::string answer = "Set";
  bool ok = true;
  std::int32_t limit = 0;
};

// Runs the strip against doubles of the window's commands and the name dialog, so the tests see
// which command a button calls, in what order and with which arguments.
class PathStripTest : public PathViewTest {
 protected:
  void SetUp() override {
    PathViewTest::SetUp();
    // Installed after the base set-up, and taken out before the base tear-down, since the doubles
    // are members of this fixture.
    PathWindowCommands::Install(&commands);
    AskForNameDialogs::Install(&names);
  }
  void TearDown() override {
    PathWindowCommands::Install(nullptr);
    AskForNameDialogs::Install(nullptr);
    PathViewTest::TearDown();
  }
  CommandsDouble commands;
  NameDouble names;
};

TEST_F(PathStripTest, ButtonsThreeToTenRunTheCurveViewsCommands) {
  Curves().focus = kCurveFocusCurves;
  // Button 4 is left out here, because it leads through the channel dialog and has its own tests
  // below.
  for (std::int32_t b : {3, 5, 6, 7, 8, 9, 10}) View()->ToolStripClick(b, FWPoint());
  // Buttons 8 and 10 are followed by a refresh when their menu reports a change. The others
  // aren't, though their doubles report changes as well, and 9 has no result to report.
  EXPECT_EQ(commands.calls, (std::vector<std::string>{"list", "colour", "options", "grid", "559 2", "refresh", "556",
                                                      "557 2", "refresh"}));
  commands.calls.clear();
  commands.changes = false;
  for (std::int32_t b : {8, 10}) View()->ToolStripClick(b, FWPoint());
  EXPECT_EQ(commands.calls, (std::vector<std::string>{"559 2", "557 2"})) << "no change, no refresh";
}

TEST_F(PathStripTest, TheChannelDialogAsksWhenAnElementIsInTheListAndAddsAFolderPerElement) {
  Element* box = Add(kKindGroup);
  Element* cam = Add(kKindCamera);
  Element_SetName(box, FWStr<31>("Box"));
  Element_SetName(cam, FWStr<31>("Cam"));
  Selection_Add(box);
  // The high 16 bits choose the folders, the low 16 which channels are meant.
  commands.options = (1u << 16) | 1;  // a folder per element, animated scalars
  const double two = 2;
  // Two keys animate the channel, so Box matches the options and the question about elements
  // already in the list comes up.
  for (double t : {0.2, 0.6}) ASSERT_TRUE(Channel_InsertKey(ChannelOf(box, 1200), t, ValueTypeDouble, &two));
  // Asked (item 15 of 25103) and cancelled: nothing is added.
  View()->ToolStripClick(4, FWPoint());
  EXPECT_EQ(commands.calls, (std::vector<std::string>{"dialog"}));
  EXPECT_EQ(View()->FolderCount(), 0);
  // The second answer replaces; without a match nothing is asked.
  commands.calls.clear();
  Selection_Add(cam);
  // Gives the second answer to the three-way question, for this one click.
  struct Replace : Answers {
    ThreeWayAnswer AskThreeWay(const FWString&) override { return kAnswerSecond; }
  } replace;
  UserFeedback::Install(&replace);
  View()->ToolStripClick(4, FWPoint());
  // The fixture's answers go back in before the checks, as the replacement is local to this test.
  UserFeedback::Install(&answers);
  // Cam has no keys of its own, yet it is replaced too: the one answer holds for the whole
  // selection.
  EXPECT_EQ(commands.calls, (std::vector<std::string>{"dialog", "add Box into 'Box' replacing",
                                                      "add Cam into 'Cam' replacing"}));
  EXPECT_EQ(View()->FolderNames(), (std::vector<std::string>{"Box", "Cam"}));
  // The stream was open during the add and is closed after the click, so folders and channels go
  // back together.
  EXPECT_TRUE(commands.inStep) << "added in one undo step";
  EXPECT_EQ(Undo_RecordStream(), nullptr);
  EXPECT_EQ(PathView_ChannelOptions(), (1u << 16) | 1) << "the options are kept";
}

TEST_F(PathStripTest, OneFolderIsNamedByTheUserAndACancelledDialogAddsNothing) {
  Element* box = Add(kKindGroup);
  Element_SetName(box, FWStr<31>("Box"));
  Selection_Add(box);
  // 2 in the high half asks for one folder with a name from the user, and 0 in the low half
  // matches no element, so no question comes and nothing is replaced.
  commands.options = 2u << 16;
  View()->ToolStripClick(4, FWPoint());
  EXPECT_EQ(names.limit, 255);
  EXPECT_EQ(View()->FolderNames(), (std::vector<std::string>{"Set"}));
  EXPECT_EQ(commands.calls, (std::vector<std::string>{"dialog", "add Box into 'Set'"}));
  // A dialog that gives more than it may: the folder keeps 255 bytes.
  names.answer = std::string(300, 'n');
  View()->ToolStripClick(4, FWPoint());
  EXPECT_EQ(View()->FolderNames().back().size(), 255u);
  commands.calls.clear();
  // Two cancels in turn: first the name dialog, after the channel dialog was confirmed, then the
  // channel dialog itself. Both log just "dialog" and leave the two folders as they are.
  names.ok = false;
  View()->ToolStripClick(4, FWPoint());
  commands.ok = false;
  View()->ToolStripClick(4, FWPoint());
  EXPECT_EQ(commands.calls, (std::vector<std::string>{"dialog", "dialog"}));
  EXPECT_EQ(View()->FolderCount(), 2);
}

TEST_F(PathStripTest, AnElementMatchesByTheAnimatedChannelsTheOptionsChoose) {
  Element* box = Add(kKindGroup);
  Element* plain = Add(kKindGroup);
  // Position is three components: no scalar keys yet.  A channel's first key
  // is its value; a second one animates it.
  const double v[3] = {1, 2, 3};
  // One key on the position is not an animated scalar, so the first round below still finds no
  // match.
  ASSERT_TRUE(Channel_InsertKey(ChannelOf(box, 1010), 0.1, ValueTypeThree, v));
  struct Case {
    std::uint32_t options;
    bool before, after;  // without and with keys on scale X
  };
  // Bit 31 is the scalar 1000, bit 30 the transform folder 1970 that holds
  // scale X.
  const std::uint32_t visible = 1u << 31, transform = 1u << 30, others = 1u << 25, materials = 1u << 28;
  // The low half picks the rule. With 3 the high bits choose the folders to look in, so scale X is
  // found through the transform bit and not through the others. With 1 those bits make no
  // difference.
  const Case cases[] = {{0, false, false},          {1, false, true},             {2, false, true},
                        {3, false, false},          {3 | transform, false, true}, {3 | visible, false, false},
                        {3 | materials, false, false}, {3 | others, false, false}, {1 | visible, false, true}};
  // The first round runs before scale X is animated and must find nothing for any of the options.
  for (const Case& c : cases) EXPECT_EQ(PathWindow_ElementMatches(box, c.options), c.before) << std::hex << c.options;
  const double two = 2;
  // Added between the two rounds, so that this key alone explains the cases that turn to true.
  ASSERT_TRUE(Channel_InsertKey(ChannelOf(box, 1200), 0.2, ValueTypeDouble, &two));
  for (const Case& c : cases) {
    EXPECT_EQ(PathWindow_ElementMatches(box, c.options), c.after) << std::hex << c.options;
    // The element without added keys must not match under any of the options.
    EXPECT_FALSE(PathWindow_ElementMatches(plain, c.options)) << std::hex << c.options;
  }
  // A null element is no match and must not be looked into.
  EXPECT_FALSE(PathWindow_ElementMatches(nullptr, 1));
  // The filter of the layout window hides scale X from groups: mode 2 no more.
  LayoutViewState& state = GetTWWindowLayout()->GetLayoutState();
  // Empties the filter set of the group kind, found by its place in the list of kinds.
  for (int i = 0; i < 11; ++i)
    if (kLayoutFilterKinds[i] == kKindGroup) state.filter.sets[i] = 0;
  EXPECT_FALSE(PathWindow_ElementMatches(box, 2));
}

TEST_F(PathStripTest, UnnamedFoldersCountUp) {
  View()->ToolStripClick(1, FWPoint());
  View()->ToolStripClick(1, FWPoint());
  FWDynamicString prefix;
  // The expected prefix is read from the string list, so the test doesn't depend on its wording;
  // the numbers start at 1.
  prefix.SetFromStringList(30010, 3);
  EXPECT_EQ(View()->FolderNames(),
            (std::vector<std::string>{std::string(prefix.CString()) + "1", std::string(prefix.CString()) + "2"}));
}

}  // namespace
}  // namespace timeline_test

#include "framework/tests/golden_image.h"

namespace timeline_test {
namespace {

TEST_F(PathViewTest, TheEmptyWindowShowsItsStripTogglesAndTheListsFocus) {
  Curves().displayFlags = (1u << 0) | (1u << 8);  // toggles 1 and 3 on
  // Buttons 11 and 13 are toggles 1 and 3, which are on, while 12, 17 and 19 are off. The icons
  // are checked by number first, so a wrong one is named before the image is compared.
  for (auto [button, icon] : {std::pair{1, 709}, {10, 706}, {11, 800}, {12, 803}, {13, 804}, {17, 817}, {19, 815}})
    EXPECT_EQ(PathView_StripIcon(button, Curves().displayFlags), icon) << button;
  const FWRect content = Path()->GetContentRect();
  ImageBuffer image(content);
  image.Allocate();
  View()->Draw(image.GetDrawContext());
  // The row bytes are passed along with the width, as a row in the buffer may be longer than its
  // pixels.
  EXPECT_TRUE(MatchesGolden("path_window", image.GetPixels(), content.Width(), content.Height(), image.GetRowBytes()));
}

}  // namespace
}  // namespace timeline_test
