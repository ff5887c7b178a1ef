// Key picking and dragging in the time bar, on the scripted pointer and the
// real undo ring: a group whose position has keys at frames 1, 11 and 21.
#include "animator/layout/layout_keys.h"

#include <cmath>
#include <stdexcept>

#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/project_time.h"
#include "animator/dialogs/collision_channels_dialog.h"
#include "animator/layout/layout_draw_grid.h"
#include "animator/layout/layout_hits.h"
#include "animator/layout/layout_ruler.h"
#include "animator/layout/layout_rows.h"
#include "animator/layout/tests/layout_test_support.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_drag.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/undo_ring.h"
#include "framework/window_system.h"

namespace layout_test {
namespace {

// Sends presses, rectangles and scripted drags to the time bar's functions and reads back the key
// frames, the selection, the undo depth and the posted messages. KeysTest opens the group's row
// and draws the pane once, because Mid and AtFrame compute their points from the row positions
// that drawing leaves behind; rows that are rebuilt have to be placed again. A drag takes its
// pointer path from Script, which must run before it. The double records what the collision dialog
// is asked to show and the undo depth at that moment.
class CollisionDialogDouble : public CollisionDialogServices {
 public:
  void DFWModalCollisionChannels(const CollidingChannels& channels) override {
    shown.push_back(channels);
    // What the ring holds while the dialog shows.
    depthWhileShown = Undo_Depth();
  }
  std::vector<CollidingChannels> shown;
  // -1 until the dialog is shown, so a depth of 0 can be told from no call.
  std::int32_t depthWhileShown = -1;
};

class KeysTest : public LayoutDragTest {
 protected:
  void SetUp() override {
    LayoutDragTest::SetUp();
    group = Add(kKindGroup);
    position = ChannelOf(group, 1010);
    for (std::int32_t f : {1, 11, 21}) Key(position, f);
    Layout_RebuildAll();
    elementRow = LayoutModel_FindChannelRow(Model(), group, 0, 1);
    ASSERT_TRUE(LayoutModel_OpenRows(Model(), elementRow));
    channelRow = LayoutModel_FindChannelRow(Model(), group, 1010, 1);
    ASSERT_GT(channelRow, elementRow);
    Place();
    // Drops the messages of the setup, so a test that drains later sees its own.
    Drain();
    CollisionDialogs::Install(&dialog);
  }
  void TearDown() override {
    // The double is a member of this fixture, so it must be unregistered before the fixture is
    // destroyed.
    CollisionDialogs::Install(nullptr);
    LayoutDragTest::TearDown();
  }
  static void Key(Channel* c, std::int32_t frame) {
    const double v[3] = {double(frame), 0, 0};
    ASSERT_TRUE(Channel_InsertKey(c, Time_FrameToTime(frame), ValueTypeThree, v));
  }
  // The rows again, after channels were added, with the group open.
  void Rebuild() {
    Element_DeriveTransformModes(group);
    // From the last row up, so a deletion does not renumber the rows still to be deleted.
    for (std::int32_t r = Model()->grid.rowCount; r >= 1; --r) LayoutModel_DeleteRow(Model(), r);
    Layout_RebuildAll();
    // The old numbers belong to deleted rows, and the channel's row is looked up after the element
    // row opens, as in SetUp.
    elementRow = LayoutModel_FindChannelRow(Model(), group, 0, 1);
    ASSERT_TRUE(LayoutModel_OpenRows(Model(), elementRow));
    channelRow = LayoutModel_FindChannelRow(Model(), group, 1010, 1);
    Place();
  }
  // Drawing places the rows, as the window's drawing does before a click.
  void Place() {
    ImageBuffer image(FWRect(0, 0, 720, 320));
    image.Allocate();
    LayoutDraw_PaneRows(Model(), *image.GetDrawContext(), 3, nullptr);
  }
  // Vertical middle of the row's first cell: the row's drawn top in words[0], the cell's top
  // within the row, then half its height. Not valid until the row has been drawn.
  std::int16_t Mid(std::int32_t row) {
    LayoutRow* r = Row(3, row);
    const LayoutCell& cell = r->cells[0];
    return std::int16_t(r->words[0] + cell.rect.top + cell.rect.Height() / 2);
  }
  // Frame 1 is time 0 at 30 frames a second, so frame 11 is 10/30 s. frame may be fractional,
  // which lets a test aim between keys.
  FWPoint AtFrame(std::int32_t row, double frame) { return FWPoint(Mid(row), XOf((frame - 1) / 30.0)); }
  std::vector<double> Frames(Channel* c = nullptr) { return KeyFrames(c ? c : position); }
  std::vector<bool> Selected(Channel* c = nullptr) { return KeySelection(c ? c : position); }
  // Toggles, so it selects only a key that is not selected yet; on a selected key it would clear
  // the selection.
  void Select(std::int32_t frame) {
    double t = 0;
    std::int32_t n = 0;
    ASSERT_EQ(TimeBar_PressChannel(Model(), 3, channelRow, 1, AtFrame(channelRow, frame), kPickToggle, &t, &n),
              kPressToggled);
  }
  bool DragKey(std::int32_t type, FWPoint from, std::initializer_list<FWPoint> through, double keyTime) {
    // The path has to be scripted first: the drag runs to its end inside the call.
    Script(from, through);
    double t = keyTime;
    return TimeBar_DragKeys(Model(), nullptr, nullptr, type, kSnapFrames, 3, channelRow, 1, group, 1010, 0, from,
                            &t);
  }

  Element* group = nullptr;
  Channel* position = nullptr;
  std::int32_t elementRow = 0, channelRow = 0;
  CollisionDialogDouble dialog;
};

TEST_F(KeysTest, PressesOnAChannelRow) {
  struct Case {
    const char* what;
    double frame;
    std::int16_t dy;
    std::int32_t result;
    std::int32_t number;
  };
  // A second is 100 pixels wide, so 0.04 s or 1.2 frames is 4 pixels, still a hit on key 1.
  // Between keys the bar answers 2 pixels from its middle but not 4.
  const Case cases[] = {
      {"on the second key", 11, 0, kPressKey, 2},
      {"4 pixels off the first", 1 + 0.04 * 30, 0, kPressKey, 1},
      {"on the bar between keys", 6, 2, kPressKeyBar, 0},
      {"off the bar vertically", 6, 4, kPressNothing, 0},
      {"after the last key", 25, 0, kPressNothing, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double t = -1;
    std::int32_t n = 0;
    FWPoint p = AtFrame(channelRow, c.frame);
    p.v = std::int16_t(p.v + c.dy);
    EXPECT_EQ(TimeBar_PressChannel(Model(), 3, channelRow, 1, p, kPickHitTest, &t, &n), c.result);
    if (c.result == kPressKey) {
      EXPECT_EQ(n, c.number);
    }
  }
  // The element row finds the key through its channels and names it.
  double t = 0;
  std::int32_t n = 0, id = 0;
  EXPECT_EQ(TimeBar_PressRow(Model(), 3, elementRow, 1, AtFrame(elementRow, 21), kPickHitTest, &t, &n, &id), kPressKey);
  EXPECT_EQ(id, 1010);
  EXPECT_NEAR(t, Time_FrameToTime(21), 1e-9);
  // A toggle selects, the deselection of the scene clears and posts.
  Select(11);
  EXPECT_EQ(Selected(), (std::vector<bool>{false, true, false}));
  // Deselecting does not depend on where the pointer is, so an empty point will do.
  EXPECT_EQ(TimeBar_PressRow(Model(), 3, elementRow, 1, FWPoint(), kPickDeselectAll, &t, &n, &id),
            kPressSelectionChanged);
  EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false}));
  const std::vector<std::int32_t> codes = Codes(Drain());
  EXPECT_NE(std::find(codes.begin(), codes.end(), 51), codes.end());
}

TEST_F(KeysTest, CloseAndOverlappingKeys) {
  Channel* scale = ChannelOf(group, 1230);
  Key(scale, 30);
  const double v[3] = {0, 0, 0};
  // 3 pixels apart at 100 pixels per second.
  ASSERT_TRUE(Channel_InsertKey(scale, Time_FrameToTime(30) + 0.03, ValueTypeThree, v));
  Rebuild();
  const std::int32_t row = LayoutModel_FindChannelRow(Model(), group, 1230, 1);
  ASSERT_GT(row, 0);
  FWPoint between = AtFrame(row, 30);
  // One pixel right of the first close key and two left of the second, within reach of both.
  between.h = std::int16_t(between.h + 1);
  double t = 0;
  std::int32_t n = 0;
  EXPECT_EQ(TimeBar_PressChannel(Model(), 3, row, 1, between, kPickToggle, &t, &n), kPressToggled);
  // Key 1 is the one the channel had before; the two close keys are 2 and 3.
  EXPECT_EQ(Selected(scale), (std::vector<bool>{false, true, true}));
  // Both within reach: the last key answers first.
  EXPECT_EQ(TimeBar_PressChannel(Model(), 3, row, 1, between, kPickHitTest, &t, &n), kPressKey);
  EXPECT_EQ(n, 3);
}

TEST_F(KeysTest, ARectangleSelectsExactlyTheKeysInsideAndShiftToggles) {
  // Selected first to show that a plain rectangle replaces the selection: key 1 is no longer
  // selected afterwards.
  Select(1);
  const std::int16_t mid = Mid(channelRow);
  const FWRect around11(std::int16_t(XOf(10 / 30.0) - 2), std::int16_t(mid - 1), std::int16_t(XOf(10 / 30.0) + 2),
                        std::int16_t(mid + 1));
  EXPECT_TRUE(TimeBar_SelectRectChannel(Model(), 3, channelRow, 1, around11));
  EXPECT_EQ(Selected(), (std::vector<bool>{false, true, false}));
  // With Shift held, key 21 is added and the selection at 11, outside the rectangle, is left
  // alone.
  ws->InjectKeyDown(FWKey::kShift);
  const FWRect around21(std::int16_t(XOf(20 / 30.0)), mid, std::int16_t(XOf(20 / 30.0) + 1), std::int16_t(mid + 1));
  EXPECT_TRUE(TimeBar_SelectRectChannel(Model(), 3, channelRow, 1, around21));
  ws->InjectKeyUp(FWKey::kShift);
  EXPECT_EQ(Selected(), (std::vector<bool>{false, true, true}));
}

TEST_F(KeysTest, DraggingASelectedKeyTenFramesIsOneUndoStep) {
  Select(11);
  const std::int32_t depth = Undo_Depth();
  bool trackingShown = false;
  // Read during the drag, because the flag is off again once the call returns.
  drag.onStep = [&] { trackingShown = Layout_ModuleState().trackingShown; };
  // Released at frame 16.2, which snaps to 16. The two pointer steps still record a single undo
  // step.
  ASSERT_TRUE(DragKey(kDragMoveSelected, AtFrame(channelRow, 11), {AtFrame(channelRow, 15), AtFrame(channelRow, 16.2)},
                      Time_FrameToTime(11)));
  EXPECT_EQ(Frames(), (std::vector<double>{1, 16, 21}));
  EXPECT_TRUE(trackingShown);
  EXPECT_FALSE(Layout_ModuleState().trackingShown);
  EXPECT_FALSE(Drag_IsRunning());
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_EQ(Frames(), (std::vector<double>{1, 11, 21}));
}

TEST_F(KeysTest, AnAltDragLeavesTheOriginalsAndMovesSelectedCopies) {
  Select(11);
  // Held over the whole drag. The key at 11 stays and loses its selection, and the copy at 14 is
  // the selected one.
  ws->InjectKeyDown(FWKey::kAlt);
  ASSERT_TRUE(DragKey(kDragMoveSelected, AtFrame(channelRow, 11), {AtFrame(channelRow, 14)}, Time_FrameToTime(11)));
  ws->InjectKeyUp(FWKey::kAlt);
  EXPECT_EQ(Frames(), (std::vector<double>{1, 11, 14, 21}));
  EXPECT_EQ(Selected(), (std::vector<bool>{false, false, true, false}));
}

// The drag's step is undone at once, before the dialog shows: nothing is
// left for an idle undo to take in its place.
TEST_F(KeysTest, AKeyDroppedOnAnotherIsUndoneBeforeTheDialogShows) {
  Select(11);
  const std::int32_t depth = Undo_Depth();
  // The drag answers true although its change has been taken back: the frames, and the depth both
  // in the dialog and after it, are as before.
  ASSERT_TRUE(DragKey(kDragMoveSelected, AtFrame(channelRow, 11), {AtFrame(channelRow, 21)}, Time_FrameToTime(11)));
  EXPECT_EQ(Frames(), (std::vector<double>{1, 11, 21}));
  EXPECT_EQ(Undo_Depth(), depth);
  ASSERT_EQ(dialog.shown.size(), 1u);
  EXPECT_EQ(dialog.shown[0], (CollidingChannels{{group, 1010}}));
  EXPECT_EQ(dialog.depthWhileShown, depth);
  for (const ChangeMessage& m : Drain()) EXPECT_NE(m.code, 48);
}

TEST_F(KeysTest, AScaleDragPicksItsModeFromWhereTheKeyLies) {
  // The span is given directly as times; frames 6 and 21 of the cases are then inside and after
  // it.
  Layout_ModuleState().selectionFirst = Time_FrameToTime(1);
  Layout_ModuleState().selectionLast = Time_FrameToTime(11);
  struct Case {
    double from, to;
    std::int16_t mode;
  };
  // After the selection: mode 2; inside it, moving right: mode 3, left: 2.
  const Case cases[] = {{21, 23, 2}, {6, 8, 3}, {6, 4, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    ws->InjectKeyDown(FWKey::kControl);
    Script(AtFrame(channelRow, c.from), {AtFrame(channelRow, c.to)});
    double t = Time_FrameToTime(std::int32_t(c.from));
    ASSERT_TRUE(TimeBar_DragKeys(Model(), nullptr, nullptr, kDragScaleSelected, kSnapFrames, 3, channelRow, 1, group,
                                 1010, 0, AtFrame(channelRow, c.from), &t));
    ws->InjectKeyUp(FWKey::kControl);
    // The drag leaves its choice in shared settings. The expected order 2, 3, 2 means that the
    // last two cases have to change it.
    EXPECT_EQ(Layout_KeyScaleSettings().mode, c.mode);
  }
}

TEST_F(KeysTest, ShiftingAChannelWithOneKeyAndReleasingWithoutMovingChangeNothing) {
  // A channel without a key list: its value is its one key.
  Channel* scale = ChannelOf(group, 1230);
  Rebuild();
  const std::int32_t row = LayoutModel_FindChannelRow(Model(), group, 1230, 1);
  ASSERT_GT(row, 0);
  const std::int32_t depth = Undo_Depth();
  Script(AtFrame(row, 1), {AtFrame(row, 9)});
  double t = 0;
  // A shift of a lone key returns true, yet moves nothing and records no step; a release with no
  // movement, below, returns false.
  ASSERT_TRUE(TimeBar_DragKeys(Model(), nullptr, nullptr, kDragShiftAll, kSnapFrames, 3, row, 1, group, 1230, 0,
                               AtFrame(row, 1), &t));
  EXPECT_EQ(Frames(scale), (std::vector<double>{1}));
  EXPECT_EQ(Undo_Depth(), depth);
  Script(AtFrame(channelRow, 11), {});
  t = 0;
  EXPECT_FALSE(TimeBar_DragKeys(Model(), nullptr, nullptr, kDragMoveSelected, kSnapFrames, 3, channelRow, 1, group,
                                1010, 0, AtFrame(channelRow, 11), &t));
  EXPECT_EQ(Undo_Depth(), depth);
  // A shift of the position's three keys moves all of them.
  ASSERT_TRUE(DragKey(kDragShiftAll, AtFrame(channelRow, 6), {AtFrame(channelRow, 8)}, 0));
  // Pressed at 6 and released at 8, so 2 frames are added to 1, 11 and 21.
  EXPECT_EQ(Frames(), (std::vector<double>{3, 13, 23}));
}

TEST_F(KeysTest, AFailureMidDragLeavesNoOpenStepNoFlagAndNoLiveUpdate) {
  Select(11);
  // The first drag step throws, so the checks after it look at what unwinding leaves behind:
  // recording closed, the drag not running, and its end reached exactly once.
  drag.failAtStep = 1;
  EXPECT_THROW(DragKey(kDragMoveSelected, AtFrame(channelRow, 11), {AtFrame(channelRow, 14)}, Time_FrameToTime(11)),
               std::runtime_error);
  EXPECT_FALSE(Undo_IsRecording());
  EXPECT_FALSE(Drag_IsRunning());
  EXPECT_EQ(drag.ended, 1);
}

// Every part of the position moves with its keys, and the undo of the drag
// (or of a drop onto another key) puts every part back, not its X alone.
TEST_F(KeysTest, UndoingAKeyDragPutsBackEveryPartOfThePosition) {
  // The key times of X, Y and Z, in frames.
  const auto parts = [&] {
    std::vector<std::vector<double>> out;
    for (int component : {2, 3, 4}) {
      std::vector<double> frames;
      // Times become frames counted from 1. Rounding to a thousandth of a frame removes
      // floating-point noise, so 10/30 s compares equal to 11.
      for (CurveKey* k = Channel_GetCurve(position, component)->firstKey; k; k = NextKey(k))
        frames.push_back(std::round(k->time * 30 * 1000) / 1000 + 1);
      out.push_back(frames);
    }
    return out;
  };
  const std::vector<std::vector<double>> before = parts();
  ASSERT_EQ(before, (std::vector<std::vector<double>>(3, {1, 11, 21})));
  struct Case {
    const char* what;
    std::int32_t type;
    double from, to;
    std::vector<double> moved;  // empty: dropped onto another key, undone at once
  };
  const Case cases[] = {
      {"the selected key", kDragMoveSelected, 11, 16, {1, 16, 21}},
      {"every key of the row", kDragShiftAll, 6, 8, {3, 13, 23}},
      {"onto another key", kDragMoveSelected, 11, 21, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A shift takes every key and needs no selection.
    if (c.type == kDragMoveSelected) Select(11);
    const std::int32_t depth = Undo_Depth();
    ASSERT_TRUE(DragKey(c.type, AtFrame(channelRow, c.from), {AtFrame(channelRow, c.to)},
                        c.type == kDragShiftAll ? 0 : Time_FrameToTime(11)));
    // An empty list means the drag undid itself, so another undo here would take back an earlier
    // step.
    if (!c.moved.empty()) {
      EXPECT_EQ(parts(), (std::vector<std::vector<double>>(3, c.moved)));
      ASSERT_EQ(Undo_Depth(), depth + 1);
      Undo_PerformStep();
    }
    EXPECT_EQ(parts(), before);
    // Select toggles, so a mark left from this case would make the next one deselect key 11.
    Element_ClearKeyMarksAll();
  }
}

TEST_F(KeysTest, TogglingInATimeRangeTakesTheKeysStrictlyInsideWidenedByHalfAFrame) {
  // Half a frame on each side turns 11 to 21 into 10.5 to 21.5, so the keys on both bounds are
  // inside. 3 to 9 becomes 2.5 to 9.5, which holds no key, and the answer is false.
  EXPECT_TRUE(Keys_ToggleInTimeRange(position, Time_FrameToTime(11), Time_FrameToTime(21)));
  EXPECT_EQ(Selected(), (std::vector<bool>{false, true, true}));
  EXPECT_FALSE(Keys_ToggleInTimeRange(position, Time_FrameToTime(3), Time_FrameToTime(9)));
}

// The view finds the cell a press lands on before it picks keys there.
TEST_F(KeysTest, PressesFindTheirPaneRowAndCell) {
  struct Case {
    FWPoint point;
    bool hit;
    std::int32_t slot, row, cell;
  };
  const Case cases[] = {
      {AtFrame(channelRow, 11), true, 3, channelRow, 1},
      {AtFrame(elementRow, 2), true, 3, elementRow, 1},
      {FWPoint(Mid(channelRow), 201), false, 0, 0, 0},  // within 2 pixels of the pane's left edge
      {FWPoint(400, 800), false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.h << "," << c.point.v);
    std::int32_t slot = 0, row = 0, cell = 0;
    EXPECT_EQ(Layout_HitCell(Model(), c.point, &slot, &row, &cell), c.hit);
    if (!c.hit) continue;
    EXPECT_EQ(slot, c.slot);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(cell, c.cell);
  }
  std::int32_t slot = 0, cell = 0;
  EXPECT_TRUE(Layout_HitHeader(Model(), FWPoint(RulerY(), XOf(0.5)), &slot, &cell));
  EXPECT_EQ(slot, 3);
  EXPECT_EQ(cell, 1);
  EXPECT_FALSE(Layout_HitHeader(Model(), AtFrame(channelRow, 11), &slot, &cell));
  EXPECT_FALSE(Layout_HitCell(nullptr, AtFrame(channelRow, 11), &slot, nullptr, nullptr));
}

}  // namespace
}  // namespace layout_test
