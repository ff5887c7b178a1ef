// The path window in the started program: a keyed channel handed over from
// the element editor's door is listed as a row; its row selected, the
// window draws its curve and keys; the key menu's extrapolation is undone
// in one step.  With the window in front, Edit > Copy and Paste carry the
// time selection of its curve through the clipboard; the curve menu fits it.
// Clicks in the graph insert and delete keys, and a drag slides a key of a
// curve at constant speed, each in one step that Undo takes back; so do a
// stretch in the Scale Curve mode and a tension drag with T held.  A locked
// element's channel takes no drag.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/program/element_editor_door.h"
#include "animator/program/tests/started_program.h"
#include "animator/files/project_state.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/edit_commands.h"
#include "framework/program_clipboard.h"
#include "animator/views/timeline/layout_tool_strip.h"
#include "animator/views/timeline/path_channels.h"
#include "animator/views/timeline/path_window.h"
#include "framework/channel_tree.h"
#include "framework/draw/image_buffer.h"
#include "framework/event.h"
#include "framework/headless/headless_window_system.h"
#include "animator/channels/fcurve_view.h"
#include "animator/scene/undo_ring.h"

namespace {

std::int32_t gChoice = 0;

class Replacing : public project_test::RecordingFeedback {
 public:
  ThreeWayAnswer AskThreeWay(const FWString&) override { return kAnswerFirst; }
};

class PathWindowRoad : public started_program::StartedProgram {
 protected:
  void SetUp() override {
    StartedProgram::SetUp();
    ASSERT_TRUE(Start()->Started());
    UserFeedback::Install(&answers_);
    camera_ = Element_Create(kKindCamera);
    Element_AddToScene(camera_);
  }
  void TearDown() override {
    UserFeedback::Install(&feedback_);
    StartedProgram::TearDown();
  }
  // The camera's channel 2050 keyed at the times with the values, handed to
  // the path window, shown 640 x 360 with its row selected and the graph at
  // 100 pixels a second and 40 a unit, without grid snapping.
  FCurveView& EditInWindow(Channel* c, const std::vector<double>& times, const std::vector<double>& values) {
    Channel_SetSpeedOn(c, false);
    for (std::size_t n = 0; n < times.size(); ++n) Channel_InsertKey(c, times[n], ValueTypeDouble, &values[n]);
    EXPECT_TRUE(Channel_EditInPathWindow(camera_, 2050));
    TWWindowPath* window = GetTWWindowPath();
    window->SetSize(640, 360);
    window->LayoutControls();
    window->Show();
    window->View()->Channels().Items()[0]->SetSelected(true);
    FCurveView& state = window->GetPathState();
    EXPECT_EQ(state.active, c);
    state.timeScale = 100, state.timeOffset = 20, state.valueScale = 40, state.valueOffset = 20;
    state.displayFlags &= ~kCurveSnapToGrid;
    return state;
  }
  Replacing answers_;
  Element* camera_ = nullptr;
};

TEST_F(PathWindowRoad, AChannelHandedOverIsListedAndItsSelectedRowIsDrawn) {
  Element_SetFlagBit2(camera_, false);  // new elements start with their animation locked
  TWWindowPath* window = GetTWWindowPath();
  ASSERT_NE(window, nullptr) << "the start-up made the path window";
  Channel* c = Channel_FindById(Element_GetChannels(camera_), 2050);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->valueKind, ChannelScalar);
  const double values[3] = {0, 4, 1};
  for (int n = 0; n < 3; ++n) Channel_InsertKey(c, n, ValueTypeDouble, &values[n]);
  ASSERT_TRUE(Channel_EditInPathWindow(camera_, 2050));
  PathChannelList& rows = window->View()->Channels();
  ASSERT_EQ(rows.Items().size(), 1u);
  FCurveView& state = window->GetPathState();
  window->SetSize(640, 360);
  window->LayoutControls();
  window->Show();
  rows.Items()[0]->SetSelected(true);
  ASSERT_EQ(state.active, c);
  window->HandleKey('=', false);  // fits the graph to the listed curves
  // Drawn as the window draws itself: keys in the graph, behind no ruler.
  state.displayFlags &= ~kCurveRulers;
  state.colors[kColourCurrentTime] = FWColor::RGB(0, 200, 0);
  CurveSet_SetColour(state.curveSet, rows.Items()[0]->GetId(), FWColor::RGB(0, 0, 90));
  ImageBuffer image(window->GetContentRect());
  window->View()->Draw(image.GetDrawContext());
  int keys = 0;
  const FWRect& area = state.curveRect;
  ASSERT_FALSE(area.IsEmpty());
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) keys += image.Row32(y)[x] == state.colors[kColourKeys].Word();
  EXPECT_GT(keys, 2 * 8) << "the keys at 1 s and 2 s at least";
  // The header's key button, its menu's "after the last key" repeat, with
  // the graph focused; then Undo.
  const int before = Channel_GetExtrapolation(c, 2);
  gChoice = 562 << 16 | (before == ExtrapolateHold ? 3 : 2);
  LayoutPopup_SetChooser([](std::int32_t, std::int32_t, FWPoint, FWMenuPopupPrep*) { return gChoice; });
  state.focus = kCurveFocusCurves;
  window->View()->ToolStripClick(8, FWPoint(20, 20));
  LayoutPopup_SetChooser(nullptr);
  ASSERT_NE(Channel_GetExtrapolation(c, 2), before);
  Undo_PerformStep();
  EXPECT_EQ(Channel_GetExtrapolation(c, 2), before);
}

// Edit > Copy, then Paste at a later time, with the path window in front;
// then the curve menu's Fit Time; each undone as the Edit menu's Undo does.
TEST_F(PathWindowRoad, EditMenuCopyAndPasteAndTheCurveMenuChangeTheEditedCurve) {
  files_.next = (scratch_ / "curves.prj").string();
  Menu(1);  // New: the Edit menu serves an open project
  ASSERT_TRUE(Project_State().open);
  camera_ = Element_Create(kKindCamera);
  Element_AddToScene(camera_);
  Element_SetFlagBit2(camera_, false);  // its animation unlocked for the edits
  TWWindowPath* window = GetTWWindowPath();
  ASSERT_NE(window, nullptr);
  Channel* c = Channel_FindById(Element_GetChannels(camera_), 2050);
  ASSERT_NE(c, nullptr);
  // Its values, not its speed, are the curve edited.
  Channel_SetSpeedOn(c, false);
  const double values[2] = {0, 3};
  for (int n = 0; n < 2; ++n) Channel_InsertKey(c, 3.0 * n, ValueTypeDouble, &values[n]);
  ASSERT_TRUE(Channel_EditInPathWindow(camera_, 2050));
  window->SetSize(640, 360);
  window->LayoutControls();
  window->Show();
  window->Select();
  PathChannelList& rows = window->View()->Channels();
  rows.Items()[0]->SetSelected(true);
  FCurveView& state = window->GetPathState();
  ASSERT_EQ(state.active, c);
  state.focus = kCurveFocusCurves;
  auto keyCount = [&] { return Channel_GetMainCurve(c)->count; };

  state.timeFrom = 1, state.timeTo = 2;
  ASSERT_TRUE(EditCommands_Run(kEditItemCopy));
  EXPECT_TRUE(ClipboardHasType(Atlas::MakeFourCC("TWKP")));
  EXPECT_EQ(keyCount(), 2) << "a copy changes nothing";
  state.timeFrom = state.timeTo = 5;
  ASSERT_TRUE(EditCommands_Run(kEditItemPaste));
  EXPECT_EQ(keyCount(), 4) << "the clip's two keys after the curve's";
  EXPECT_NEAR(Channel_GetMainCurve(c)->endTime, 6, 1e-4);
  UndoSceneStep();
  EXPECT_EQ(keyCount(), 2);

  gChoice = 2;  // Fit Time
  LayoutPopup_SetChooser([](std::int32_t, std::int32_t, FWPoint, FWMenuPopupPrep*) { return gChoice; });
  state.timeFrom = 10, state.timeTo = 20;
  window->View()->ToolStripClick(10, FWPoint(20, 20));
  LayoutPopup_SetChooser(nullptr);
  EXPECT_NEAR(Channel_GetMainCurve(c)->startTime, 10, 1e-9);
  EXPECT_NEAR(Channel_GetMainCurve(c)->endTime, 20, 1e-9);
  UndoSceneStep();
  EXPECT_NEAR(Channel_GetMainCurve(c)->endTime, 3, 1e-9);
  Menu(5);  // Close
}

// Three channels of a camera in a folder row, one at another scale, one
// edited: saved, closed and opened again, the window shows them so.
TEST_F(PathWindowRoad, AProjectReopensTheWindowWithItsRowsFolderScalesAndEditedChannel) {
  const std::string project = NewProjectNamed("paths.prj");
  camera_ = Element_Create(kKindCamera);
  Element_AddToScene(camera_);
  TWWindowPath* window = GetTWWindowPath();
  ASSERT_NE(window, nullptr);
  FCurveView& state = window->GetPathState();
  PathChannelList& rows = window->View()->Channels();
  std::vector<std::int32_t> ids;
  for (Channel* c = Element_GetChannels(camera_); c && ids.size() < 3; c = Channel_Next(c))
    if (c->valueKind == ChannelScalar) {
      Channel_SetSpeedOn(c, false);
      ids.push_back(c->id);
    }
  ASSERT_EQ(ids.size(), 3u);
  FWChannelFolder* folder = rows.AddFolder("Lens");
  for (std::int32_t id : ids)
    ASSERT_TRUE(PathState_AddChannel(state, rows, Channel_FindById(Element_GetChannels(camera_), id), false, folder));
  PathState_SetChannelScale(state, Channel_FindById(Element_GetChannels(camera_), ids[1]), 2.5);
  rows.Items()[2]->SetSelected(true);
  ASSERT_EQ(state.active->id, ids[2]);

  const std::int32_t index = Element_IndexInKind(camera_);
  ASSERT_TRUE(SaveCloseReopen(project));
  window = GetTWWindowPath();
  ASSERT_NE(window, nullptr);
  FCurveView& again = window->GetPathState();
  PathChannelList& reopened = window->View()->Channels();
  EXPECT_EQ(reopened.FolderNames(), (std::vector<std::string>{"Lens"}));
  const std::vector<FWChannelItem*> items = reopened.Items();
  ASSERT_EQ(items.size(), 3u);
  Element* camera = Element_NthOfKind(kKindCamera, index);
  for (std::size_t n = 0; n < 3; ++n) {
    EXPECT_NE(dynamic_cast<FWChannelFolder*>(items[n]->GetParent()), nullptr) << "row " << n << " in the folder";
    Channel* c = CurveSet_Channel(again.curveSet, items[n]->GetId());
    ASSERT_NE(c, nullptr) << "row " << n << " bound to its channel";
    EXPECT_EQ(c->id, ids[n]);
    EXPECT_EQ(c->element, camera);
    EXPECT_EQ(CurveSet_Scale(again.curveSet, items[n]->GetId()), n == 1 ? 2.5 : 1.0);
  }
  ASSERT_NE(again.active, nullptr);
  EXPECT_EQ(again.active->id, ids[2]) << "the edited channel";
  Menu(5);
}

// The mouse in the path window: pressed at a window point with the
// modifiers, moved to another in steps and released there.
void PressInPathWindow(TWWindowPath* window, FWPoint from, FWPoint to, std::uint16_t modifiers) {
  auto& ws = static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem());
  const auto at = [&](FWPoint p, bool down) {
    window->LocalToGlobal(p);
    return FWPointerState{ws.MapPoint(ws.MainWindow(), 0, FWPixelPoint{p.h, p.v}), down};
  };
  std::vector<FWPointerState> script;
  if (!(from == to)) {
    script.assign(3, at(from, true));
    for (int i = 1; i <= 6; ++i) {
      FWPoint p;
      p.Set(from.h + (to.h - from.h) * i / 6, from.v + (to.v - from.v) * i / 6);
      script.push_back(at(p, true));
    }
  }
  script.push_back(at(to, false));
  ws.ScriptPointer(script);
  FWEvent press(kMouseDownEvent, window, modifiers);
  press.where = from;
  window->View()->DoMouseDown(&press);
  ws.EndPointerScript();
}

// The window point of a time and value in the graph.
FWPoint GraphPoint(const FCurveView& state, double time, double value) {
  FWPoint p;
  p.Set(int(std::lround(FCurveView_TimeX(state, time))) + state.curveRect.left,
        int(std::lround(FCurveView_ValueY(state, value, state.channelScale))) + state.curveRect.top);
  return p;
}

TEST_F(PathWindowRoad, ClicksInTheGraphInsertAndDeleteKeysAndADragSlidesASpeedKeyEachUndoneInOneStep) {
  Element_SetFlagBit2(camera_, false);  // new elements start with their animation locked
  TWWindowPath* window = GetTWWindowPath();
  ASSERT_NE(window, nullptr);
  Channel* c = Channel_FindById(Element_GetChannels(camera_), 2050);
  ASSERT_NE(c, nullptr);
  FCurveView& state = EditInWindow(c, {0, 2}, {0, 2});
  ASSERT_EQ(state.active, c);
  auto times = [&](CurveBlock* curve) {
    std::vector<double> t;
    for (const CurveKey* k = curve->firstKey; k; k = static_cast<const CurveKey*>(k->next)) t.push_back(k->time);
    return t;
  };
  CurveBlock* main = Channel_GetMainCurve(c);
  const std::int32_t depth = Undo_Depth();

  const FWPoint middle = GraphPoint(state, 1, 1);
  PressInPathWindow(window, middle, middle, kControlModifier);
  EXPECT_EQ(times(main), (std::vector<double>{0, 1, 2})) << "a key where the curve was clicked";
  EXPECT_EQ(Undo_Depth(), depth + 1);
  PressInPathWindow(window, middle, middle, kControlModifier | kShiftModifier);
  EXPECT_EQ(times(main), (std::vector<double>{0, 2})) << "the clicked key deleted";
  Undo_PerformStep();
  EXPECT_EQ(times(Channel_GetMainCurve(c)), (std::vector<double>{0, 1, 2}));
  Undo_PerformStep();
  EXPECT_EQ(times(Channel_GetMainCurve(c)), (std::vector<double>{0, 2}));

  // At constant speed the speed curve is edited; its last key slid from
  // 2 s to 2.5 s takes the value key along.
  Channel_SetSpeedOn(c, true);
  CurveBlock* speed = Channel_GetSpeedCurve(c);
  ASSERT_EQ(Channel_EditCurve(c), speed);
  for (CurveKey* k = speed->firstKey; k; k = static_cast<CurveKey*>(k->next)) k->speed = 1, k->flags |= KeySpeedSetBit;
  state.timeFrom = 0, state.timeTo = 2;
  const FWPoint key = GraphPoint(state, 2, 1);
  PressInPathWindow(window, key, GraphPoint(state, 2.5, 1), kControlModifier);
  EXPECT_EQ(times(Channel_GetSpeedCurve(c)), (std::vector<double>{0, 2.5}));
  EXPECT_EQ(times(Channel_GetMainCurve(c)), (std::vector<double>{0, 2.5}));
  Undo_PerformStep();
  EXPECT_EQ(times(Channel_GetSpeedCurve(c)), (std::vector<double>{0, 2}));
  EXPECT_EQ(times(Channel_GetMainCurve(c)), (std::vector<double>{0, 2}));
}

// The strip's mode menu picks Scale Curve: a press away from the curve
// draws the time selection, a pressed key then stretches the keys inside
// it.  Back in key mode, T held while a key of a TCB curve is dragged
// changes its tension.  Undo takes back each in one step.
TEST_F(PathWindowRoad, TheScaleModeStretchesKeysAndTHeldChangesTensionEachUndoneInOneStep) {
  Element_SetFlagBit2(camera_, false);
  TWWindowPath* window = GetTWWindowPath();
  ASSERT_NE(window, nullptr);
  Channel* c = Channel_FindById(Element_GetChannels(camera_), 2050);
  ASSERT_NE(c, nullptr);
  FCurveView& state = EditInWindow(c, {0, 1, 2}, {0, 1, 0});
  ASSERT_EQ(state.active, c);
  auto times = [&] {
    std::vector<double> t;
    for (const CurveKey* k = Channel_GetMainCurve(c)->firstKey; k; k = static_cast<const CurveKey*>(k->next))
      t.push_back(k->time);
    return t;
  };
  auto choose = [&](std::int32_t mode) {
    gChoice = mode;
    LayoutPopup_SetChooser([](std::int32_t, std::int32_t, FWPoint, FWMenuPopupPrep*) { return gChoice; });
    window->View()->ToolStripClick(2, FWPoint(20, 20));
    LayoutPopup_SetChooser(nullptr);
    ASSERT_EQ(window->View()->EditMode(), mode);
  };
  const std::int32_t depth = Undo_Depth();

  choose(3);
  PressInPathWindow(window, GraphPoint(state, 0, 3), GraphPoint(state, 2, 3), 0);
  EXPECT_EQ(state.timeFrom, 0);
  EXPECT_EQ(state.timeTo, 2);
  EXPECT_EQ(Undo_Depth(), depth) << "a selection is no edit";
  PressInPathWindow(window, GraphPoint(state, 1, 1), GraphPoint(state, 1.5, 1), 0);
  ASSERT_EQ(times().size(), 3u);
  // The selection scales from its start by 1.5 / 1.
  EXPECT_EQ(times()[0], 0);
  EXPECT_NEAR(times()[1], 1.5, 1e-9) << "the pressed key followed the pointer";
  EXPECT_NEAR(times()[2], 3, 1e-9);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_EQ(times(), (std::vector<double>{0, 1, 2}));

  choose(1);
  Channel_SetInterpolation(c, CurveTCB);
  auto& ws = static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem());
  ws.InjectKeyDown('T');
  PressInPathWindow(window, GraphPoint(state, 1, 1), GraphPoint(state, 1.5, 1), 0);
  ws.InjectKeyUp('T');
  const CurveKey* middle = Curve_KeyAt(Channel_GetMainCurve(c), 2);
  ASSERT_NE(middle, nullptr);
  EXPECT_NEAR(middle->tension, 0.5, 1e-5) << "50 pixels right";
  EXPECT_EQ(times(), (std::vector<double>{0, 1, 2})) << "the key kept its time";
  Undo_PerformStep();
  EXPECT_EQ(Curve_KeyAt(Channel_GetMainCurve(c), 2)->tension, 0);
}

// A new element's animation starts locked: a key of its channel dragged in
// the graph stays where it was, the window says once that the channel cannot take keys
// and records nothing; unlocked, the same drag moves the key.
TEST_F(PathWindowRoad, ADragOnALockedElementsChannelSaysSoAndMovesNothing) {
  TWWindowPath* window = GetTWWindowPath();
  ASSERT_NE(window, nullptr);
  Channel* c = Channel_FindById(Element_GetChannels(camera_), 2050);
  ASSERT_NE(c, nullptr);
  Element_SetFlagBit2(camera_, false);
  FCurveView& state = EditInWindow(c, {0, 1, 2}, {0, 1, 0});
  ASSERT_EQ(state.active, c);
  Element_SetFlagBit2(camera_, true);
  ASSERT_FALSE(Channel_IsEditable(c));
  auto keys = [&] {
    std::vector<std::pair<double, double>> k;
    for (const CurveKey* key = Channel_GetMainCurve(c)->firstKey; key; key = static_cast<const CurveKey*>(key->next))
      k.emplace_back(key->time, key->value);
    return k;
  };
  const auto before = keys();
  const std::int32_t depth = Undo_Depth();
  answers_.alerts.clear();
  PressInPathWindow(window, GraphPoint(state, 1, 1), GraphPoint(state, 1.5, 2), 0);
  EXPECT_EQ(keys(), before);
  EXPECT_EQ(Undo_Depth(), depth);
  ASSERT_EQ(answers_.alerts.size(), 1u);
  EXPECT_NE(answers_.alerts[0].second.find("cannot take keys"), std::string::npos) << answers_.alerts[0].second;
  Element_SetFlagBit2(camera_, false);
  PressInPathWindow(window, GraphPoint(state, 1, 1), GraphPoint(state, 1.5, 2), 0);
  EXPECT_NE(keys(), before);
  EXPECT_EQ(Undo_Depth(), depth + 1);
}

}  // namespace
