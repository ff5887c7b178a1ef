// Animation > Add Keys, Delete Keys and Delete All Keys: which front
// window and time-editing mode offer them, and what they do to the
// selected elements' keys, each in one undo step.
#include "animator/shell/animation_menu.h"

#include <gtest/gtest.h>

#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/tests/channel_test_support.h"
#include "animator/files/project_state.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/selection.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/tests/menu_test_support.h"
#include "animator/shell/tests/project_test_support.h"
#include "animator/shell/view_change_services.h"
#include "framework/menu_manager.h"
#include "framework/op_menu.h"
#include "framework/window_system.h"

namespace {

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
      Element_SetFlagBit2(e, false);
      const double zero = 0;
      channels.push_back(channel_test::AppendChannel(e, ChannelScalar, 1000, nullptr, &zero));
      lights.push_back(e);
    }
  }
  void TearDown() override {
    Selection_Reset();
    Time_ResetDefaults();
    ViewChanges::Install(nullptr);
    shell_test::ProgramMenus_Remove();
    ProjectTest::TearDown();
  }
  static bool Run(std::int16_t item) {
    FWUserOp* op = App_FindEnabledCommand(kMenuAnimation, item);
    if (!op) return false;
    App_RunMenuCommand(op);
    return true;
  }
  static std::vector<double> Times(Channel* c) {
    std::vector<double> out;
    const CurveBlock* curve = Channel_GetMainCurve(c);
    for (const CurveKey* k = curve ? curve->firstKey : nullptr; k; k = NextKey(k))
      out.push_back(k->time);
    return out;
  }
  static void GoToFrame(std::int32_t frame) {
    gProjectTime.currentFrame = frame;
    gProjectTime.currentTime = Time_FrameToTime(frame);
  }

  shell_test::MenuStateDouble state;
  shell_test::FrontWindowDouble views;
  std::vector<Element*> lights;
  std::vector<Channel*> channels;
};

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
  views.front = 1;
  EXPECT_EQ(App_FindEnabledCommand(kMenuAnimation, 9), nullptr);
  AnimationMenu_Command(kMenuAnimation, 11);  // a key equivalent without a project
  EXPECT_EQ(undo_.steps, 0);
}

// Keys at three frames, one removed at the current frame, then all: each
// command one step; a command with nothing to change opens none.
TEST_F(AnimationMenu, KeysAreAddedAndDeletedAtTheCurrentFrameForTheSelectionOnly) {
  Selection_Add(lights[0]);
  for (std::int32_t frame : {1, 11, 21}) {
    GoToFrame(frame);
    ASSERT_TRUE(Run(9));
  }
  ASSERT_TRUE(Run(9)) << "again on the same frame";
  const std::vector<double> three{0.0, Time_FrameToTime(11), Time_FrameToTime(21)};
  EXPECT_EQ(Times(channels[0]), three);
  EXPECT_TRUE(Times(channels[1]).empty()) << "not selected";
  EXPECT_EQ(undo_.steps, 4);

  GoToFrame(5);
  ASSERT_TRUE(Run(10));
  EXPECT_EQ(Times(channels[0]), three) << "no key on frame 5";
  EXPECT_EQ(undo_.steps, 4) << "nothing to delete: no step";
  GoToFrame(11);
  ASSERT_TRUE(Run(10));
  EXPECT_EQ(Times(channels[0]), (std::vector<double>{0.0, Time_FrameToTime(21)}));
  EXPECT_EQ(undo_.steps, 5);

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
  EXPECT_EQ(undo_.open, 0);
}

// Item 27 shows, fronts or hides the path window through its window
// command, Alt (and Shift) passed on; checked while shown.
TEST_F(AnimationMenu, PathWindowIsCheckedWhileShownAndRunsItsWindowCommand) {
  const auto checked = [] {
    FWUserOp* op = FWGetMenuRoot()->FindByCommand(MenuCommandNumber(kMenuAnimation, 27), nullptr);
    App_MenuUpdate(op);
    return (op->flags & kOpChecked) != 0;
  };
  EXPECT_FALSE(Run(27)) << "no path window";
  views.states[102] = 1;
  ASSERT_TRUE(Run(27));
  EXPECT_FALSE(checked());
  views.states[102] = 2;
  EXPECT_TRUE(checked());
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
  AnimationMenu_Command(kMenuAnimation, 27);
  EXPECT_EQ(views.commands.size(), 2u) << "a key without a project";
}

}  // namespace
