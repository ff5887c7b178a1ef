/*
 * Checks when menu items are enabled and what running one does besides its own command. Each test
 * sets the state that the update rules read, such as the open project, the menu state double or an
 * installed service, then has an item updated and reads its flags. Flags reflect the last update,
 * so a change of state shows only after the item is updated again. Services made on a test's stack
 * are uninstalled before the test ends.
 */
#include "animator/shell/menu_dispatch.h"

#include <gtest/gtest.h>

#include "animator/files/project_state.h"
#include "animator/scene/rigid_body_sessions.h"
#include "animator/shell/file_dialog_commands.h"
#include "animator/shell/tests/menu_test_support.h"
#include "animator/shell/view_playback_services.h"
#include "framework/menu_manager.h"
#include "framework/op_menu.h"
#include "framework/window_system.h"

namespace {

using shell_test::MenuTest;

class MenuDispatch : public MenuTest {
 protected:
  // Only the flag is set; no project file is read. MenuTest resets the project state before and
  // after each test, so nothing has to close it.
  void OpenProject() { Project_State().open = true; }
};

TEST_F(MenuDispatch, TheMenuBarEntriesNeedAProjectOrForTheWindowMenuAnImageDisplay) {
  for (std::int16_t entry : {1, 2}) EXPECT_TRUE(Enabled(kMenuBar, entry)) << entry;
  for (std::int16_t entry = 3; entry <= 13; ++entry) EXPECT_FALSE(Enabled(kMenuBar, entry)) << entry;
  state.imageDisplays = true;
  EXPECT_TRUE(Enabled(kMenuBar, 13));
  EXPECT_FALSE(Enabled(kMenuBar, 12));
  // Cleared again so that entry 13 in the loop below owes its enabling to the project alone.
  state.imageDisplays = false;
  OpenProject();
  for (std::int16_t entry = 1; entry <= 13; ++entry) EXPECT_TRUE(Enabled(kMenuBar, entry)) << entry;
}

TEST_F(MenuDispatch, FileItemsWithoutAProject) {
  for (std::int16_t item : {1, 2, 16}) EXPECT_TRUE(Enabled(kMenuFile, item)) << item;
  for (std::int16_t item : {5, 9, 11, 12, 14}) EXPECT_FALSE(Enabled(kMenuFile, item)) << item;
  // Merge, Open Images, Collect Files and Statistics wait for their owners.
  for (std::int16_t item : {4, 7}) EXPECT_FALSE(Enabled(kMenuFile, item)) << item;
  OpenProject();
  for (std::int16_t item : {5, 9, 10, 11}) EXPECT_TRUE(Enabled(kMenuFile, item)) << item;
}

// A filler of the File menu's dialogs that has only the statistics.
class StatisticsOnly final : public FileDialogCommandServices {
 public:
  bool AskForSceneFile(Atlas::FS_Locator&) override { return false; }
  bool OpenImagesDialog(std::vector<Atlas::FS_Locator>&) override { return false; }
  void CollectFiles_Run() override {}
  void Statistics_Run() override {}
  // Items 7 and 12 depend on these answers. Nothing overridden here asks about the statistics, so
  // for item 14 an installed filler and an open project are enough.
  bool HasImagesDialog() override { return false; }
  bool HasCollectFiles() override { return false; }
};

TEST_F(MenuDispatch, TheDialogItemsAreEnabledOnlyForTheEntriesTheirFillerHas) {
  StatisticsOnly dialogs;
  FileDialogCommands::Install(&dialogs);
  EXPECT_FALSE(Enabled(kMenuFile, 14));
  OpenProject();
  EXPECT_TRUE(Enabled(kMenuFile, 14));
  // Open Images and Collect Files stay disabled: the filler has neither.
  for (std::int16_t item : {7, 12}) EXPECT_FALSE(Enabled(kMenuFile, item)) << item;
  FileDialogCommands::Install(nullptr);
}

TEST_F(MenuDispatch, ADisabledItemIsNotFoundForItsKey) {
  // Null covers two cases: item 9 exists but is disabled without a project, while 99 names no item
  // in the menu.
  EXPECT_EQ(App_FindEnabledCommand(kMenuFile, 9), nullptr);
  EXPECT_EQ(App_FindEnabledCommand(kMenuFile, 99), nullptr);
  FWUserOp* item = App_FindEnabledCommand(kMenuFile, 1);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->command, MenuCommandNumber(kMenuFile, 1));
  OpenProject();
  EXPECT_NE(App_FindEnabledCommand(kMenuFile, 9), nullptr);
}

// The sessions' commands come with the dynamics: before them, nothing.
TEST_F(MenuDispatch, Menu262EnablesItsFirstThreeItemsWithAProjectAndTheSessionsAndNeverTheRest) {
  struct Sessions : RigidBodySessionCommandServices {
    // The answer stays false throughout, so items 1 to 3 are enabled without a current session.
    bool RigidBodySession_HasCurrent() override { return false; }
    void RigidBodySession_RunCurrent() override {}
    void RigidBodySession_New() override {}
    void RigidBodySessionManager_Open() override {}
  } sessions;
  // All four combinations are tried; items 1 to 3 are enabled in just one of them, with the
  // services installed and the project open.
  for (bool installed : {false, true}) {
    RigidBodySessionCommands::Install(installed ? &sessions : nullptr);
    for (bool open : {false, true}) {
      Project_State().open = open;
      for (std::int16_t item : {1, 2, 3}) EXPECT_EQ(Enabled(kMenu262, item), open && installed) << item;
      EXPECT_FALSE(Enabled(kMenu262, 5)) << open;
    }
  }
  RigidBodySessionCommands::Install(nullptr);
}

TEST_F(MenuDispatch, TheToolsMenuFollowsTheProjectAndItsOption) {
  state.option = true;
  // The pointer stays valid across updates, so the later checks read new flags through it after
  // updating the item again.
  FWUserOp* move = Updated(kMenuTools, 1);
  ASSERT_NE(move, nullptr);
  EXPECT_TRUE(move->flags & kOpToggle);
  EXPECT_TRUE(move->flags & kOpDisabled);
  EXPECT_FALSE(Enabled(kMenuTools, 15));
  OpenProject();
  // Nothing selected: the tool items stay disabled and unchecked.
  Updated(kMenuTools, 1);
  EXPECT_TRUE(move->flags & kOpDisabled);
  EXPECT_FALSE(move->flags & kOpChecked);
  FWUserOp* option = Updated(kMenuTools, 15);
  EXPECT_FALSE(option->flags & kOpDisabled);
  EXPECT_TRUE(option->flags & kOpChecked);
  // Item 13 needs both conditions: the project is open by now, but the camera has no import
  // records until the next line.
  EXPECT_FALSE(Enabled(kMenuTools, 13));
  state.cameraImports = true;
  EXPECT_TRUE(Enabled(kMenuTools, 13));
}

class CommandLog : public ViewPlaybackServices {
 public:
  void Views_StopPlayback() override { ++stops; }
  int stops = 0;
};

// Global because CountCommand is a plain function with no object to count in; the test sets it to
// zero before use.
std::int32_t gCommandsRun = 0;
void CountCommand(std::int16_t, std::int16_t) { ++gCommandsRun; }

TEST_F(MenuDispatch, EveryCommandHidesTheSplashStopsPlaybackAndSettlesOnTheClock) {
  CommandLog views;
  ViewPlayback::Install(&views);
  gCommandsRun = 0;
  App_SetMenuRules(kMenuEdit, nullptr, CountCommand);
  // A menu no rules were installed for does nothing beyond the preparation.
  for (std::int16_t menu : {kMenuEdit, std::int16_t(136)}) {
    FWUserOp* item = Updated(menu, menu == kMenuEdit ? 8 : 10);
    ASSERT_NE(item, nullptr);
    // Emptied on each pass so that the comparison below proves exactly one hide per command.
    splash.calls.clear();
    const std::uint64_t before = ws->NowMs();
    App_RunMenuCommand(item);
    EXPECT_EQ(splash.calls, std::vector<std::string>{"hide"});
    // At least 8 ticks must pass on the virtual clock: 8 * 1000 / 60 truncates to 133 ms.
    EXPECT_GE(ws->NowMs() - before, 8 * 1000 / 60u);
  }
  // Both menus stop playback, but only the Edit menu has a command rule, so the counts are 2 and
  // 1.
  EXPECT_EQ(views.stops, 2);
  EXPECT_EQ(gCommandsRun, 1);
  ViewPlayback::Install(nullptr);
}

TEST_F(MenuDispatch, TheEditItemsOfTheClipboardAreUnavailableUnderAModalDialog) {
  // The mark itself is read from the updated items; no modal dialog is opened here.
  for (std::int16_t item : {3, 4, 5, 6}) EXPECT_TRUE(Updated(kMenuEdit, item)->flags & kOpUnderModal) << item;
  EXPECT_FALSE(Updated(kMenuEdit, 1)->flags & kOpUnderModal);
}

}  // namespace
