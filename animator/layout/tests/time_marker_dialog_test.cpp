// The time-marker dialog on the headless window system, over a group whose
// position has keys at frames 1, 11 and 21 at 30 frames per second, with the
// real undo ring; rows are picked by clicks on the drawn list.
#include "animator/layout/time_marker_dialog.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "animator/channels/channel_values.h"
#include "animator/channels/element_channels.h"
#include "animator/channels/curves/project_time.h"
#include "animator/dialogs/collision_channels_dialog.h"
#include "animator/layout/layout_keys.h"
#include "animator/layout/layout_markers.h"
#include "animator/layout/tests/layout_test_support.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_ring.h"
#include "base/files/resource_file.h"
#include "framework/application.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/group.h"
#include "framework/controls/list_box.h"
#include "framework/dependable.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/view_manager.h"
#include "framework/window_system.h"

namespace layout_test {
namespace {

class CollisionDouble : public CollisionDialogServices {
 public:
  void DFWModalCollisionChannels(const CollidingChannels& channels) override { shown.push_back(channels); }
  std::vector<CollidingChannels> shown;
};

class TimeMarkerDialogTest : public LayoutDragTest {
 protected:
  void SetUp() override {
    LayoutDragTest::SetUp();
    resources_ = scene_test::OpenProgramResources();
    app_ = new FWApp;
    group = Add(kKindGroup);
    position = ChannelOf(group, 1010);
    for (std::int32_t f : {1, 11, 21}) {
      const double v[3] = {double(f), 0, 0};
      ASSERT_TRUE(Channel_InsertKey(position, Time_FrameToTime(f), ValueTypeThree, v));
    }
    CollisionDialogs::Install(&collisions);
    ASSERT_TRUE(TimeMarkerDialog_Create());
    ASSERT_NE(TimeMarkerDialog(), nullptr);
    Drain();
  }
  void TearDown() override {
    TimeMarkerDialog_Destroy();
    CollisionDialogs::Install(nullptr);
    FWFlushDeferredDeletes();
    if (FWHasApp()) FWDeleteApp();
    CloseResourceFile(resources_);
    LayoutDragTest::TearDown();
  }

  static double T(double frame) { return Time_FrameToTime(std::int32_t(frame)); }
  DFWDialogTimeMarker* D() { return TimeMarkerDialog(); }
  ListBox* List() { return D()->List(); }

  // Opens the dialog and draws it so the list's rows have their places.
  void Open() {
    TimeMarkerDialog_Open();
    FWDrawContext context(List()->GetWindow());
    List()->Draw(&context);
    Drain();
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (ListNode<ListBoxItem>* n = List()->Items().Head(); n; n = n->next) out.push_back(n->item->GetText().CString());
    return out;
  }
  // A click on the list's row (counted from 0), Shift held when asked.
  void ClickRow(std::int32_t row, bool shift = false) {
    FWDrawContext context(List()->GetWindow());
    List()->Draw(&context);
    const FWRect& r = List()->CachedRow(row).text;
    const FWPoint p(std::int16_t((r.top + r.bottom) / 2), std::int16_t(r.left + 3));
    ws->ScriptPointer({FWPointerState{{p.h, p.v}, false}});
    FWEvent e(kMouseDownEvent, List()->GetWindow(), std::uint16_t(shift ? kShiftModifier : 0));
    e.where = p;
    List()->DoMouseDown(&e);
    ws->EndPointerScript();
  }
  void Click(std::int32_t id) { D()->DoControl(D()->ViewMngr().FindViewById(id)); }
  void Type(std::int32_t id, const char* text) {
    FWSetEditTextString(D(), id, FWStr<63>(text), nullptr);
    D()->HandleControl(D()->ViewMngr().FindViewById(id));
  }
  bool Dimmed(std::int32_t id) { return D()->ViewMngr().FindViewById(id)->IsDisabled(); }
  std::int32_t Branch() { return FWFindControl<FWBranchingControl>(D(), 5)->GetCurrentBranch(); }
  std::string Field(std::int32_t id) {
    FWDynamicString text;
    FWFindControl<EditText>(D(), id)->GetText(text);
    return text.CString();
  }
  std::vector<double> Frames(Channel* c = nullptr) { return KeyFrames(c ? c : position); }
  std::vector<bool> SelectedKeys() { return KeySelection(position); }
  // Markers at frames 1 ("one"), 21 ("late") and 11 ("mid"), in that order.
  void ThreeMarkers() {
    TimeMarkers_Add(T(1), "one");
    TimeMarkers_Add(T(21), "late");
    TimeMarkers_Add(T(11), "mid");
  }

  int resources_ = 0;
  FWApp* app_ = nullptr;
  Element* group = nullptr;
  Channel* position = nullptr;
  CollisionDouble collisions;
};

TEST_F(TimeMarkerDialogTest, WithoutMarkersEveryButtonListEventAndFieldIsIgnored) {
  Open();
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(Branch(), 0);
  for (std::int32_t id : {3, 4, 14}) EXPECT_TRUE(Dimmed(id)) << id;
  gProjectTime.currentTime = T(5);
  for (std::int32_t id : {3, 4, 14, 1013}) Click(id);
  for (std::int32_t id : {8, 10, 11, 12}) Type(id, "0.5");
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(gProjectTime.currentTime, T(5));
  EXPECT_EQ(SelectedKeys(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(Undo_Depth(), 0);
}

TEST_F(TimeMarkerDialogTest, TheListIsInTimeOrderAndKeepsMarkersThatShareATime) {
  ThreeMarkers();
  TimeMarkers_Add(T(11), "twin");
  TimeMarker_SetSelected(1, true);
  Open();
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], "one");
  EXPECT_EQ((std::vector<std::string>{rows[1], rows[2]} == std::vector<std::string>{"mid", "twin"} ||
             std::vector<std::string>{rows[1], rows[2]} == std::vector<std::string>{"twin", "mid"}),
            true);
  EXPECT_EQ(rows[3], "late");
  // Each row carries its marker's index and selection.
  ListBoxItem* last = List()->Items().Tail()->item;
  EXPECT_EQ(last->GetId(), 1);
  EXPECT_TRUE(last->IsSelected());
  EXPECT_FALSE(Dimmed(3));
  EXPECT_EQ(Branch(), 1);
  EXPECT_NEAR(std::stod(Field(8)), T(21), 1e-3);
}

TEST_F(TimeMarkerDialogTest, ClickedRowsSelectMarkersAndChooseTheFields) {
  ThreeMarkers();
  Open();
  ClickRow(1);  // "mid"
  EXPECT_TRUE(TimeMarker_IsSelected(2));
  EXPECT_FALSE(TimeMarker_IsSelected(0));
  EXPECT_EQ(Branch(), 1);
  EXPECT_NEAR(std::stod(Field(8)), T(11), 1e-3);
  for (std::int32_t id : {3, 4, 14}) EXPECT_FALSE(Dimmed(id)) << id;
  ClickRow(0, true);  // and "one"
  EXPECT_TRUE(TimeMarker_IsSelected(0));
  EXPECT_EQ(Branch(), 2);
  EXPECT_NEAR(std::stod(Field(10)), T(1), 1e-3);
  EXPECT_NEAR(std::stod(Field(11)), T(11), 1e-3);
  EXPECT_EQ(Field(12), "11");
}

TEST_F(TimeMarkerDialogTest, TheFieldsSetTheTimesOfTheSelectedMarkers) {
  ThreeMarkers();
  TimeMarker_SetSelected(0, true);
  TimeMarker_SetSelected(2, true);
  Open();
  // A span of one frame moves the later marker onto the earlier one's frame.
  Type(12, "1");
  EXPECT_EQ(Layout_ModuleState().markers[2].time, T(1));
  EXPECT_EQ(Layout_ModuleState().markers[0].time, T(1));
  const std::vector<std::int32_t> codes = Codes(Drain());
  EXPECT_NE(std::find(codes.begin(), codes.end(), 34), codes.end());
  // A span below 0 frames is held to 0: the later marker goes one frame
  // before the earlier.
  Layout_ModuleState().markers[2].time = T(11);
  Open();
  Type(12, "-3");
  EXPECT_EQ(Layout_ModuleState().markers[2].time, T(0));
  Layout_ModuleState().markers[2].time = T(11);
  Open();
  // A span past what frame numbers hold ends at the last of them.
  Type(12, "2147483647");
  EXPECT_EQ(Layout_ModuleState().markers[2].time, Time_FrameToTime(INT32_MAX));
  Layout_ModuleState().markers[2].time = T(11);
  Open();
  // First and last of several, then the one time of one.
  Type(10, "0.1");
  EXPECT_DOUBLE_EQ(Layout_ModuleState().markers[0].time, 0.1);
  Type(11, "0.9");
  EXPECT_DOUBLE_EQ(Layout_ModuleState().markers[2].time, 0.9);
  TimeMarker_SetSelected(0, false);
  Open();
  Type(8, "1.5");
  EXPECT_DOUBLE_EQ(Layout_ModuleState().markers[2].time, 1.5);
  EXPECT_EQ(Rows().back(), "mid");  // refilled in the new order
}

TEST_F(TimeMarkerDialogTest, GoToTakesTheEarliestSelectedTimeAndPostsOnlyWhenItMoves) {
  ThreeMarkers();
  TimeMarker_SetSelected(1, true);
  TimeMarker_SetSelected(2, true);
  Open();
  gProjectTime.currentTime = T(11);
  Click(3);
  EXPECT_TRUE(Drain().empty());
  gProjectTime.currentTime = T(5);
  Click(3);
  EXPECT_EQ(gProjectTime.currentTime, T(11));
  std::vector<std::int32_t> codes = Codes(Drain());
  codes.erase(std::remove(codes.begin(), codes.end(), 36), codes.end());  // the time's own notice
  EXPECT_EQ(codes, (std::vector<std::int32_t>{23, 35, 50, 39}));
  // A marker past the scene's end is clamped to it.
  Layout_ModuleState().markers[1].time = 5;
  TimeMarker_SetSelected(2, false);
  Click(3);
  EXPECT_EQ(gProjectTime.currentTime, gProjectTime.endTime);
}

TEST_F(TimeMarkerDialogTest, SelectKeysReplacesTheKeySelectionUnlessShiftIsHeld) {
  ThreeMarkers();
  TimeMarker_SetSelected(0, true);  // frame 1
  Open();
  Click(4);
  EXPECT_EQ(SelectedKeys(), (std::vector<bool>{true, false, false}));
  const std::vector<std::int32_t> codes = Codes(Drain());
  EXPECT_NE(std::find(codes.begin(), codes.end(), 26), codes.end());
  // Another marker without Shift: only its key is selected.
  TimeMarker_SetSelected(0, false);
  TimeMarker_SetSelected(1, true);  // frame 21
  Click(4);
  EXPECT_EQ(SelectedKeys(), (std::vector<bool>{false, false, true}));
  // With Shift the span's keys are added.
  TimeMarker_SetSelected(1, false);
  TimeMarker_SetSelected(2, true);  // frame 11
  ws->InjectKeyDown(FWKey::kShift);
  Click(4);
  ws->InjectKeyUp(FWKey::kShift);
  EXPECT_EQ(SelectedKeys(), (std::vector<bool>{false, true, true}));
  // Several markers: every key inside their span, within half a frame.
  TimeMarker_SetSelected(0, true);
  Click(4);
  EXPECT_EQ(SelectedKeys(), (std::vector<bool>{true, true, false}));
}

TEST_F(TimeMarkerDialogTest, MoveKeysShiftsTheKeysAtTheMarkersToTheCurrentTimeInOneStep) {
  ThreeMarkers();
  TimeMarker_SetSelected(2, true);  // frame 11
  Open();
  gProjectTime.currentTime = T(15);
  const std::int32_t depth = Undo_Depth();
  Click(14);
  EXPECT_EQ(Frames(), (std::vector<double>{1, 15, 21}));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  EXPECT_FALSE(position->flags & ChannelMarkedBit);
  Undo_PerformStep();
  EXPECT_EQ(Frames(), (std::vector<double>{1, 11, 21}));
  // A move that lands on another key is undone, and the dialog says where.
  // (The undone step keeps the key selected: the toggle would deselect it.)
  Element_ClearKeySelection(group);
  gProjectTime.currentTime = T(21);
  Click(14);
  EXPECT_EQ(Frames(), (std::vector<double>{1, 11, 21}));
  ASSERT_EQ(collisions.shown.size(), 1u);
  EXPECT_EQ(collisions.shown[0], (CollidingChannels{{group, 1010}}));
}

TEST_F(TimeMarkerDialogTest, MoveKeysActsOnTheSelectedElementsAndLeavesExcludedOnes) {
  ThreeMarkers();
  TimeMarker_SetSelected(2, true);
  Element* other = Add(kKindGroup);
  Channel* second = ChannelOf(other, 1010);
  const double v[3] = {0, 0, 0};
  ASSERT_TRUE(Channel_InsertKey(second, T(11), ValueTypeThree, v));
  ASSERT_TRUE(Selection_Add(other));
  Open();
  gProjectTime.currentTime = T(15);
  Click(14);
  // Only the selected element's key moves.
  EXPECT_EQ(Frames(), (std::vector<double>{1, 11, 21}));
  EXPECT_EQ(Frames(second), (std::vector<double>{1, 15}));
  // Without a selection every element counts, but not one with flag bit 2.
  Selection_DeselectAll();
  Element_SetFlagBit2(other, true);
  gProjectTime.currentTime = T(17);
  TimeMarker_SetSelected(2, true);
  Click(14);
  EXPECT_EQ(Frames(), (std::vector<double>{1, 17, 21}));
  EXPECT_EQ(Frames(second), (std::vector<double>{1, 15}));
}

}  // namespace
}  // namespace layout_test
