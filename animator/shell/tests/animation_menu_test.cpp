// The Animation menu: which front window and time-editing mode offer Add
// Keys, Delete Keys and Delete All Keys, and what they do to the selected
// elements' keys, each in one undo step; the selection flagged, its
// position form converted, its curve kind set (submenu 150), key marks
// cleared and the Dynamics submenu (262).
#include "animator/shell/animation_menu.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/tests/channel_test_support.h"
#include "animator/files/project_state.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/rigid_body_sessions.h"
#include "animator/shell/layout_command_services.h"
#include "animator/scene/selection.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/tests/menu_test_support.h"
#include "animator/shell/tests/project_test_support.h"
#include "animator/shell/view_change_services.h"
#include "framework/menu_manager.h"
#include "framework/op_menu.h"
#include "framework/window_system.h"
#include "base/env_exception.h"
#include "base/string_lists.h"

namespace {

// Gives each test two lights in the scene, where channels[i] is the scalar channel 1000 of
// lights[i] and starts without keys. Nothing is selected, and the project is open.
class AnimationMenu : public shell_test::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    shell_test::ProgramMenus_Install(&state);
    AnimationMenu_Install();
    ViewChanges::Install(&views);
    Project_State().open = true;
    Selection_Reset();
    Time_ResetDefaults();
    for (int i = 0; i < 2; ++i) {
      Element* e = Element_Create(kKindLight);
      Element_AddToScene(e);
      // Bit 2 locks an element's animation, and a locked element takes no keys. It is cleared here
      // so that the key commands work; tests that need the lock set it themselves.
      Element_SetFlagBit2(e, false);
      const double zero = 0;
      channels.push_back(channel_test::AppendChannel(e, ChannelScalar, 1000, nullptr, &zero));
      lights.push_back(e);
    }
  }
  // The selection is emptied and the view double uninstalled before the base class takes the
  // project down and the fixture's members go.
  void TearDown() override {
    Selection_Reset();
    Time_ResetDefaults();
    ViewChanges::Install(nullptr);
    shell_test::ProgramMenus_Remove();
    ProjectTest::TearDown();
  }
  // Goes through the same enabled check as the menu, so false means that the item is disabled and
  // nothing ran. Tests that call AnimationMenu_Command directly skip this check.
  static bool Run(std::int16_t item) {
    FWUserOp* op = App_FindEnabledCommand(kMenuAnimation, item);
    if (!op) return false;
    App_RunMenuCommand(op);
    return true;
  }
  // A channel without a main curve and one whose curve has no keys both give an empty list.
  static std::vector<double> Times(Channel* c) {
    std::vector<double> out;
    const CurveBlock* curve = Channel_GetMainCurve(c);
    for (const CurveKey* k = curve ? curve->firstKey : nullptr; k; k = NextKey(k))
      out.push_back(k->time);
    return out;
  }
  // Frame and time are two fields for one position; both are set so that a command reading either
  // one finds the same place.
  static void GoToFrame(std::int32_t frame) {
    gProjectTime.currentFrame = frame;
    gProjectTime.currentTime = Time_FrameToTime(frame);
  }

  shell_test::MenuStateDouble state;
  shell_test::FrontWindowDouble views;
  std::vector<Element*> lights;
  std::vector<Channel*> channels;
};

// Items 9, 10 and 11 are Add Keys, Delete Keys and Delete All Keys. No key is chosen in the layout
// here, which is why mode 1 offers Add Keys but not Delete Keys. In mode 3 only Delete All Keys is
// left, and the path window offers none of the three.
TEST_F(AnimationMenu, TheKeyItemsFollowTheFrontWindowTheModeAndTheSelection) {
  struct Case {
    const char* what;
    std::int32_t front;
    std::int16_t mode;
    bool selected, add, remove, removeAll;
  };
  for (const Case& c : {Case{"a view, nothing selected", 2, 3, false, false, false, false},
                        Case{"a view", 2, 3, true, true, true, true},
                        Case{"the layout in mode 1", 101, 1, true, true, false, true},
                        Case{"the layout in mode 2", 101, 2, true, true, true, true},
                        Case{"the layout in mode 3", 101, 3, true, false, false, true},
                        Case{"the path window", 102, 3, true, false, false, false},
                        Case{"no document window", 0, 3, true, false, false, false}}) {
    Selection_Reset();
    if (c.selected) Selection_Add(lights[0]);
    views.front = c.front;
    gProjectTime.timeMode = c.mode;
    EXPECT_EQ(App_FindEnabledCommand(kMenuAnimation, 9) != nullptr, c.add) << c.what;
    EXPECT_EQ(App_FindEnabledCommand(kMenuAnimation, 10) != nullptr, c.remove) << c.what;
    EXPECT_EQ(App_FindEnabledCommand(kMenuAnimation, 11) != nullptr, c.removeAll) << c.what;
  }
  Project_State().open = false;
  // The last row left a light selected and a view is now in front, so the closed project alone
  // disables the item.
  views.front = 1;
  EXPECT_EQ(App_FindEnabledCommand(kMenuAnimation, 9), nullptr);
  // A direct call passes by the enabled check, so the command itself has to refuse to work without
  // a project.
  AnimationMenu_Command(kMenuAnimation, 11);  // a key equivalent without a project
  EXPECT_EQ(undo_.steps, 0);
}

// Keys at three frames, one removed at the current frame, then all: each
// command one step; a command with nothing to change opens none.
TEST_F(AnimationMenu, KeysAreAddedAndDeletedAtTheCurrentFrameForTheSelectionOnly) {
  Selection_Add(lights[0]);
  // Frame 1 lies at time 0, which is why the first expected key time is 0.0.
  for (std::int32_t frame : {1, 11, 21}) {
    GoToFrame(frame);
    ASSERT_TRUE(Run(9));
  }
  // The current frame is still 21. The second key there replaces the first and adds none, but it
  // counts as an edit: three steps plus this one make 4.
  ASSERT_TRUE(Run(9)) << "again on the same frame";
  const std::vector<double> three{0.0, Time_FrameToTime(11), Time_FrameToTime(21)};
  EXPECT_EQ(Times(channels[0]), three);
  EXPECT_TRUE(Times(channels[1]).empty()) << "not selected";
  EXPECT_EQ(undo_.steps, 4);

  GoToFrame(5);
  // The item is enabled because a light is selected; only the command finds that frame 5 has no
  // key, and it must find this out before it opens a step.
  ASSERT_TRUE(Run(10));
  EXPECT_EQ(Times(channels[0]), three) << "no key on frame 5";
  EXPECT_EQ(undo_.steps, 4) << "nothing to delete: no step";
  GoToFrame(11);
  ASSERT_TRUE(Run(10));
  EXPECT_EQ(Times(channels[0]), (std::vector<double>{0.0, Time_FrameToTime(21)}));
  EXPECT_EQ(undo_.steps, 5);

  // Both lights are selected but only the first has keys. One step covers the whole selection, and
  // the light without keys does no harm.
  Selection_Add(lights[1]);
  ASSERT_TRUE(Run(11));
  EXPECT_TRUE(Times(channels[0]).empty());
  EXPECT_EQ(undo_.steps, 6);
  ASSERT_TRUE(Run(11));
  EXPECT_EQ(undo_.steps, 6) << "no keys left: no step";

  Element_SetFlagBit2(lights[1], true);  // animation locked
  Selection_Reset();
  Selection_Add(lights[1]);
  ASSERT_TRUE(Run(9));
  EXPECT_TRUE(Times(channels[1]).empty());
  EXPECT_EQ(undo_.steps, 6) << "a locked element: no step";
  // Every step that was opened has been closed again, also on the paths that changed nothing.
  EXPECT_EQ(undo_.open, 0);
}

// Item 27 shows, fronts or hides the path window through its window
// command, Alt (and Shift) passed on; checked while shown.
TEST_F(AnimationMenu, PathWindowIsCheckedWhileShownAndRunsItsWindowCommand) {
  // Finds the item by its command number, since App_FindEnabledCommand would give null for a
  // disabled item and the mark must be readable without a project too. The update has to run first
  // because it sets the flag that is read here.
  const auto checked = [] {
    FWUserOp* op = FWGetMenuRoot()->FindByCommand(MenuCommandNumber(kMenuAnimation, 27), nullptr);
    App_MenuUpdate(op);
    return (op->flags & kOpChecked) != 0;
  };
  EXPECT_FALSE(Run(27)) << "no path window";
  // State 1 enables the item without a mark, and state 2 also checks it. With no state set for
  // window 102 the item is disabled.
  views.states[102] = 1;
  ASSERT_TRUE(Run(27));
  EXPECT_FALSE(checked());
  views.states[102] = 2;
  EXPECT_TRUE(checked());
  // The keys are held down only around this one run, so the first recorded command has both flags
  // false and the second has both true.
  ws->InjectKeyDown(FWKey::kAlt);
  ws->InjectKeyDown(FWKey::kShift);
  ASSERT_TRUE(Run(27));
  ws->InjectKeyUp(FWKey::kShift);
  ws->InjectKeyUp(FWKey::kAlt);
  using Command = shell_test::FrontWindowDouble::Command;
  EXPECT_EQ(views.commands, (std::vector<Command>{{102, false, false}, {102, true, true}}));
  Project_State().open = false;
  EXPECT_FALSE(Run(27));
  EXPECT_TRUE(checked()) << "the mark stays without a project";
  // The direct call reaches the command while the item is disabled; the count of recorded commands
  // must stay at 2.
  AnimationMenu_Command(kMenuAnimation, 27);
  EXPECT_EQ(views.commands.size(), 2u) << "a key without a project";
}

// How often each change code was posted since the queue was last emptied.
std::map<std::int32_t, int> TakePosted() {
  // Reading the queue empties it, so the next call counts only what was posted in between. A code
  // that was never posted reads as 0 through the map's operator[].
  std::map<std::int32_t, int> out;
  ChangeMessage m;
  while (ChangeQueue_TakeNext(&m)) ++out[m.code];
  return out;
}

TEST_F(AnimationMenu, FlagSelectionSetsBit2OfTheSelectedElementsInOneStep) {
  EXPECT_FALSE(Run(1)) << "nothing selected";
  Selection_Add(lights[0]);
  Selection_Add(lights[1]);
  // One light is flagged beforehand: a mixed selection still needs a step, because the other light
  // changes.
  Element_SetFlagBit2(lights[1], true);
  // Drops the messages posted by the set-up and by the selection, which would otherwise be counted
  // below.
  ChangeQueue_Clear();
  ASSERT_TRUE(Run(1));
  EXPECT_TRUE(Element_FlagBit2(lights[0]));
  EXPECT_TRUE(Element_FlagBit2(lights[1]));
  EXPECT_EQ(undo_.steps, 1);
  // Two elements are selected but the change is posted once for the command, not once for each
  // element.
  EXPECT_EQ(TakePosted()[kChangeLayoutSelection], 1);
  ASSERT_TRUE(Run(1));
  EXPECT_EQ(undo_.steps, 1) << "all flagged already: no step";
  EXPECT_EQ(TakePosted()[kChangeLayoutSelection], 0);
}

// Form 1 keeps the position in channel 1010, form 2 in 1030, 1040 and 1050:
// item n of submenu 150 sets entry n of 'TABL' 1011 or 1010 on those only.
TEST_F(AnimationMenu, CurveModeSetsThePositionChannelsOfElementsOfForm1Or2Only) {
  Element* vector = lights[0];
  vector->transformModes = 1;
  Channel* v = channel_test::AppendChannel(vector, ChannelThree, 1010);
  Element* split = lights[1];
  split->transformModes = 2;
  std::vector<Channel*> parts;
  for (std::int32_t id : {1030, 1040, 1050}) parts.push_back(channel_test::AppendChannel(split, ChannelScalar, id));
  Element* other = Element_Create(kKindLight);
  // This light keeps form 0. Since it has channels from both layouts, a command that went by the
  // channels present and not by the form would change it and fail the test.
  Element_AddToScene(other);
  // Both channel layouts, so that neither form's would be taken.
  channel_test::AppendChannel(other, ChannelThree, 1010);
  Channel* untouched = channel_test::AppendChannel(other, ChannelScalar, 1030);

  // Answers whether the item was enabled, not whether it changed anything.
  const auto curveMode = [](std::int16_t item) {
    FWUserOp* op = App_FindEnabledCommand(kMenuCurveMode, item);
    if (op) App_RunMenuCommand(op);
    return op != nullptr;
  };
  Selection_Add(other);
  // The submenu is enabled for this selection, yet with no element of form 1 or 2 the command must
  // change nothing and open no step.
  ASSERT_TRUE(curveMode(3));
  EXPECT_EQ(Channel_GetInterpolation(untouched), CurveLinear) << "form 0 is left";
  EXPECT_EQ(undo_.steps, 0);

  // The form 0 light stays selected beside these two, so the command has to skip it within a mixed
  // selection.
  Selection_Add(vector);
  Selection_Add(split);
  ASSERT_TRUE(curveMode(3));
  // Item 3 reads entry 3: from table 1011 for the three-part channel 1010, and from table 1010 for
  // the scalar channels 1030, 1040 and 1050. The table number 1010 and the channel id 1010 are
  // unrelated here.
  EXPECT_EQ(Channel_GetInterpolation(v), TableResourceValue(3, 1011));
  for (Channel* c : parts) EXPECT_EQ(Channel_GetInterpolation(c), TableResourceValue(3, 1010));
  // If the entry equalled the linear kind that the channels start with, the comparisons above
  // would pass without any change having been made.
  EXPECT_NE(TableResourceValue(3, 1010), CurveLinear) << "the table was read";
  EXPECT_EQ(Channel_GetInterpolation(untouched), CurveLinear);
  EXPECT_EQ(undo_.steps, 1);
  int whole = 0;
  for (const auto& r : undo_.records) whole += r.what == "whole";
  // One whole-channel record for the form 1 light and three for the form 2 light make 4, all
  // within the single step; the form 0 light adds none.
  EXPECT_EQ(whole, 4);
  ASSERT_TRUE(curveMode(3));
  EXPECT_EQ(undo_.steps, 1) << "the kind is already set: no step";
}

// Item 13 turns form 1 into form 2 and item 14 turns it back. The channels must follow the form:
// 1010 is replaced by 1030, 1040 and 1050, and on the way back 1010 returns.
TEST_F(AnimationMenu, ConvertFormsSwapsChannel1010AndItsComponents) {
  Selection_Add(lights[0]);
  EXPECT_FALSE(Run(13)) << "no element of form 1 or 2";
  lights[0]->transformModes = 1;
  const channel_test::Triple at{1, 2, 3};
  channel_test::AppendChannel(lights[0], ChannelThree, 1010, nullptr, at.data());
  // Item 14 is enabled although the only selected element has form 1; the command itself must
  // leave that element alone.
  ASSERT_TRUE(Run(14));
  // The form is held in the low four bits of transformModes, so the other bits are masked off
  // before comparing.
  EXPECT_EQ(lights[0]->transformModes & 0xF, 1u) << "item 14 converts form 2 only";
  ASSERT_TRUE(Run(13));
  EXPECT_EQ(lights[0]->transformModes & 0xF, 2u);
  // The list head is read again after the conversion, because channels have been removed from it
  // and added to it.
  Channel* head = Element_GetChannels(lights[0]);
  EXPECT_EQ(Channel_FindById(head, 1010), nullptr);
  for (std::int32_t id : {1030, 1040, 1050}) EXPECT_NE(Channel_FindById(head, id), nullptr) << id;
  ASSERT_TRUE(Run(14));
  EXPECT_EQ(lights[0]->transformModes & 0xF, 1u);
  EXPECT_NE(Channel_FindById(Element_GetChannels(lights[0]), 1010), nullptr);
}

TEST_F(AnimationMenu, ClearKeyMarksEmptiesEveryElementsMarksOrWithShiftTheSelections) {
  // The key has to be added first, since the channel starts without one and there would be no
  // first key to mark. The ASSERT_TRUE inside leaves only the lambda, not the test.
  const auto mark = [&](int i) {
    Selection_Reset();
    Selection_Add(lights[i]);
    GoToFrame(11);
    ASSERT_TRUE(Run(9));
    Channel_GetMainCurve(channels[i])->firstKey->flags |= KeyMarkedBit;
  };
  mark(0);
  mark(1);
  Selection_Reset();
  // Marking each light added a key in a step of its own, so later steps are counted from here.
  const int before = undo_.steps;
  // Shift stays down until the selection's marks are cleared. While it is held, the item needs a
  // selection and carries the longer text.
  ws->InjectKeyDown(FWKey::kShift);
  EXPECT_FALSE(Run(20)) << "Shift without a selection";
  // Looked up by number because the item is disabled at this point. Its text was already brought
  // up to date by the lookup inside Run, so no separate update is needed.
  FWUserOp* op = FWGetMenuRoot()->FindByCommand(MenuCommandNumber(kMenuAnimation, 20), nullptr);
  EXPECT_STREQ(op->Text().CString(), "Clear Key Marks of Selection");
  Selection_Add(lights[1]);
  ASSERT_TRUE(Run(20));
  ws->InjectKeyUp(FWKey::kShift);
  EXPECT_TRUE(Channel_HasMarkedKeys(channels[0])) << "not selected";
  EXPECT_FALSE(Channel_HasMarkedKeys(channels[1]));
  EXPECT_EQ(undo_.steps, before + 1);

  Selection_Reset();
  // Without Shift the item needs no selection and reaches every element; the first light's mark,
  // left by the run above, is the one that goes.
  ASSERT_TRUE(Run(20));
  EXPECT_STREQ(op->Text().CString(), "Clear Key Marks");
  EXPECT_FALSE(Channel_HasMarkedKeys(channels[0]));
  EXPECT_EQ(undo_.steps, before + 2);
  ASSERT_TRUE(Run(20));
  EXPECT_EQ(undo_.steps, before + 2) << "no marks left: no step";
}

class SessionsDouble : public RigidBodySessionCommandServices {
 public:
  // This answer decides what item 1 does: with a current session it runs that session, otherwise
  // it makes a new one.
  bool RigidBodySession_HasCurrent() override { return current; }
  void RigidBodySession_RunCurrent() override { calls.push_back("run"); }
  void RigidBodySession_New() override { calls.push_back("new"); }
  void RigidBodySessionManager_Open() override { calls.push_back("manager"); }
  bool current = false;
  std::vector<std::string> calls;
};

TEST_F(AnimationMenu, DynamicsItemsRunTheSessionCommandsOnceTheyAreInstalled) {
  const auto dynamics = [](std::int16_t item) {
    FWUserOp* op = App_FindEnabledCommand(kMenu262, item);
    if (op) App_RunMenuCommand(op);
    return op != nullptr;
  };
  EXPECT_FALSE(dynamics(1)) << "no sessions installed";
  SessionsDouble sessions;
  RigidBodySessionCommands::Install(&sessions);
  // No session is current yet, so items 1 and 2 both note "new" and item 3 notes "manager". The
  // run after the loop, with a session current, adds "run".
  for (std::int16_t item : {1, 2, 3}) ASSERT_TRUE(dynamics(item));
  sessions.current = true;
  ASSERT_TRUE(dynamics(1));
  // Item 5 stays disabled even with the sessions installed, a session current and a project open.
  EXPECT_FALSE(dynamics(5));
  Project_State().open = false;
  EXPECT_FALSE(dynamics(1));
  // The command refuses by itself when there is no project, so this call must leave no second
  // "new" at the end of the list.
  AnimationMenu_Command(kMenu262, 2);  // a key equivalent without a project
  EXPECT_EQ(sessions.calls, (std::vector<std::string>{"new", "new", "manager", "run"}));
  // The double is local to this test, so it is taken out before it goes out of scope.
  RigidBodySessionCommands::Install(nullptr);
}

class LayoutCommandsDouble : public LayoutCommandServices {
 public:
  void TimeMarkerDialog_Open() override { ++opened; }
  void Layout_ToggleChildrenHidden() override {}
  int opened = 0;
};

// Item 26 depends on an installed layout service: it is disabled before the double is installed
// and opens the dialog once afterwards.
TEST_F(AnimationMenu, TimeMarkersOpensTheLayoutsDialogOnceTheLayoutIsInstalled) {
  EXPECT_FALSE(Run(26)) << "no layout window";
  LayoutCommandsDouble layout;
  LayoutCommands::Install(&layout);
  ASSERT_TRUE(Run(26));
  EXPECT_EQ(layout.opened, 1);
  LayoutCommands::Install(nullptr);
}

// The cancel keys pressed once the first element is done.
class CancelSecond : public BusyCursorServices {
 public:
  void User_PushCursorAnimated(std::int16_t, std::int32_t) override {}
  void AnimateBusyCursor() override {}
  void User_PopCursor() override {}
  void User_CheckCancel() override {
    // The first poll passes and the second throws, which stops a command that polls once per
    // element before it changes the second one.
    if (++polls == 2) throw User_KeyCancelX();
  }
  int polls = 0;
};

TEST_F(AnimationMenu, ACancelledClearKeyMarksKeepsWhatWasClearedInsideItsStep) {
  for (int i = 0; i < 2; ++i) {
    Selection_Reset();
    Selection_Add(lights[i]);
    // Each light gets its own key and mark while no busy cursor is installed, so these commands
    // use up none of the polls counted by CancelSecond.
    GoToFrame(11);
    ASSERT_TRUE(Run(9));
    Channel_GetMainCurve(channels[i])->firstKey->flags |= KeyMarkedBit;
  }
  const int before = undo_.steps;
  CancelSecond cancel;
  BusyCursor::Install(&cancel);
  // Nothing is selected and Shift is up, so the command covers both lights, in scene order.
  Selection_Reset();
  // The cancel exception must not get past the menu command: the run returns normally and still
  // counts as run.
  ASSERT_TRUE(Run(20));
  BusyCursor::Install(nullptr);
  EXPECT_FALSE(Channel_HasMarkedKeys(channels[0]));
  EXPECT_TRUE(Channel_HasMarkedKeys(channels[1])) << "after the cancel";
  // What was cleared before the cancel is a real edit, so its step is kept and can be undone.
  EXPECT_EQ(undo_.steps, before + 1);
  // The step must also be closed when the exception leaves the loop, or later edits would end up
  // inside it.
  EXPECT_EQ(undo_.open, 0);
}

}  // namespace
