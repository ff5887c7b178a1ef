// The Window menu's texts, switches, standard layout and display-window list.
#include "animator/views/window_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "animator/files/project_state.h"
#include "animator/palettes/tools_palette_commands.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/views/display_settings.h"
#include "animator/views/display_window_list_services.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/tw_window.h"
#include "animator/views/tw_window_view.h"
#include "framework/menu_manager.h"
#include "framework/menu_resources.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"

namespace {

// Open image display windows by title; the last one brought forward.
struct DisplayWindows final : DisplayWindowListServices {
  std::int32_t DisplayWindowCount() override { return std::int32_t(titles.size()); }
  bool DisplayWindowTitle(std::int32_t i, FWString& title) override {
    // Positions count from 1: with two titles, 1 and 2 are valid, while 0 and 3 return false and
    // leave the title alone.
    if (i < 1 || i > DisplayWindowCount()) return false;
    title = titles[std::size_t(i - 1)].c_str();
    return true;
  }
  // Records the position without checking its range, so a stale item that got through would show
  // up in the list.
  void DisplayWindowSelect(std::int32_t i) override { selected.push_back(i); }
  std::vector<std::string> titles;
  std::vector<std::int32_t> selected;
};

class WindowMenuTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    Project_State().open = true;
    WindowMenu_Install();
    DisplaySettings_Init();
  }
  void TearDown() override {
    // The installed list is a local of the test body and is gone by now, so the pointer to it is
    // dropped before anything else is torn down.
    DisplayWindowList::Install(nullptr);
    App_ResetMenuDispatch();
    Project_State().open = false;
    ViewsTest::TearDown();
  }
  // Runs the update first, because that is what rewrites the text; the result is what the menu
  // would show at this moment. The item's flags change along with it.
  static std::string Text(FWUserOp& item) {
    App_MenuUpdate(&item);
    return item.Text().CString();
  }
  void HoldAlt(bool down) {
    if (down)
      ws->InjectKeyDown(FWKey::kAlt);
    else
      ws->InjectKeyUp(FWKey::kAlt);
    Pump();
  }
  // Looks the menu up afresh on each call, so no pointer is held across a rebuild. The result is
  // null when no menu bar is loaded or the entry is not a submenu.
  static FWOpMenu* WindowMenu() {
    FWUserOp* entry = FWGetMenuRoot()->FindByCommand(MenuCommandNumber(kMenuBar, 13), nullptr);
    return dynamic_cast<FWOpMenu*>(entry);
  }
};

TEST_F(WindowMenuTest, WindowItemsReadAsTheirWindowAndWithAltAsTheResetOfIt) {
  ASSERT_TRUE(CreateViewWindows());
  FWUserOp palette("Tools Palette", MenuCommandNumber(kMenuWindow, 1), kOpDisabled);
  FWUserOp top("Top View", MenuCommandNumber(kMenuWindow, 5), kOpDisabled);
  FWUserOp camera("Camera View", MenuCommandNumber(kMenuWindow, 8), kOpDisabled);
  EXPECT_EQ(Text(palette), "Tools Palette");
  EXPECT_EQ(Text(top), "Top") << "the view's own name";
  EXPECT_EQ(Text(camera), "Camera View") << "no element to look through";
  HoldAlt(true);
  EXPECT_EQ(Text(palette), "Reset Tools Palette Place");
  EXPECT_EQ(Text(top), "Reset Top Place");
  EXPECT_EQ(Text(camera), "Reset Camera View Place");
  HoldAlt(false);
  EXPECT_EQ(Text(palette), "Tools Palette") << "the remembered text comes back";
  // The reset key re-places the view and neither shows nor hides it.
  TWWindowView* view = FindTWWindowViewByKind(1);
  HoldAlt(true);
  // Run while Alt is still held, because the command looks at the key when it is chosen, not when
  // the text was last updated.
  App_MenuCommand(&top);
  HoldAlt(false);
  EXPECT_FALSE(view->IsShown());
  DestroyViewWindows();
}

// Each switch reads as what choosing it does, turns its option over and is
// disabled without a project.
TEST_F(WindowMenuTest, TheThreeSwitchesTellTheirStateAndTurnItOver) {
  struct Case {
    std::int16_t item;
    bool (*on)();
    const char* whileOn;
    const char* whileOff;
    std::int32_t posted;
  };
  // The last column is the code expected of the first change posted, 0 where no post is checked.
  // The back face switch reads the other way round from the first two: while its option is on,
  // faces are culled, so the text offers to show them.
  const Case cases[] = {
      {15, [] { return GetDisplaySettings().displayFlagBit0; }, "Hide Display Boxes", "Show Display Boxes", 1},
      {16, ToolsPaletteGridVisible, "Hide Grid", "Show Grid", 0},
      {17, [] { return GetDisplaySettings().displayFlagBit1; }, "Show Back Faces", "Cull Back Faces", 1},
  };
  for (const Case& c : cases) {
    FWUserOp item("Switch", MenuCommandNumber(kMenuWindow, c.item), kOpDisabled);
    // Read rather than assumed, so the case holds whichever way the option starts.
    const bool before = c.on();
    EXPECT_EQ(Text(item), before ? c.whileOn : c.whileOff) << c.item;
    EXPECT_FALSE(item.flags & kOpDisabled);
    TakeChanges();
    App_MenuCommand(&item);
    EXPECT_NE(c.on(), before) << c.item;
    EXPECT_EQ(Text(item), before ? c.whileOff : c.whileOn) << c.item;
    if (c.posted) {
      const std::vector<PostedChange> posted = TakeChanges();
      // Emptiness is tested first, since front() on an empty vector is undefined.
      EXPECT_FALSE(posted.empty() || posted.front().code != c.posted) << c.item << " the views redraw";
    }
    Project_State().open = false;
    App_MenuUpdate(&item);
    EXPECT_TRUE(item.flags & kOpDisabled) << c.item;
    // The command is run directly, past the disabled item, so it has to check for the project
    // itself. The option must keep its turned-over value.
    App_MenuCommand(&item);
    EXPECT_NE(c.on(), before) << c.item << " nothing without a project";
    Project_State().open = true;
    // Turns the option back, leaving the settings as the case found them.
    App_MenuCommand(&item);
  }
}

TEST_F(WindowMenuTest, DisplayWindowsFollowASeparatorAndARebuildLeavesOnlyTheOpenOnes) {
  ASSERT_TRUE(FWLoadMenuBar(0, App_MenuUpdate, App_MenuCommand));
  ASSERT_NE(WindowMenu(), nullptr);
  const std::int32_t fixed = WindowMenu()->CountItems();
  ASSERT_EQ(fixed, 17);
  App_RebuildDynamicMenu(kMenuWindow);
  EXPECT_EQ(WindowMenu()->CountItems(), fixed) << "no list without its slot";

  DisplayWindows windows;
  windows.titles = {"render 1", "render 2"};
  DisplayWindowList::Install(&windows);
  App_RebuildDynamicMenu(kMenuWindow);
  // Two titles add three items: the separator at index 17 and the windows at 18 and 19, counting
  // from 0.
  ASSERT_EQ(WindowMenu()->CountItems(), fixed + 3);
  EXPECT_TRUE(WindowMenu()->GetItem(17)->flags & kOpSeparator);
  FWUserOp* second = WindowMenu()->GetItem(19);
  EXPECT_STREQ(second->Text().CString(), "render 2");
  // Window items are numbered from 20, so the position passed on is the item less 19: item 21
  // selects window 2.
  EXPECT_EQ(second->command, MenuCommandNumber(kMenuWindow, 21));
  App_MenuCommand(second);
  EXPECT_EQ(windows.selected, std::vector<std::int32_t>{2});

  windows.titles = {"render 1"};
  App_RebuildDynamicMenu(kMenuWindow);
  EXPECT_EQ(WindowMenu()->CountItems(), fixed + 2);
  // A stale item of a closed window does nothing.
  WindowMenu_SelectDisplayWindow(21);
  // Item 19 would be position 0, below the first window; item 21 above is position 2, past the one
  // window left. Neither may reach the selection.
  WindowMenu_SelectDisplayWindow(19);
  EXPECT_EQ(windows.selected, std::vector<std::int32_t>{2});
  windows.titles.clear();
  App_RebuildDynamicMenu(kMenuWindow);
  // With no window open the separator goes as well.
  EXPECT_EQ(WindowMenu()->CountItems(), fixed);
}

TEST_F(WindowMenuTest, StandardLayoutPutsEveryWindowBackAndTellsTheViews) {
  ASSERT_TRUE(CreateViewWindows());
  TWWindowView* top = FindTWWindowViewByKind(1);
  top->SetSize(123, 77);
  FWUserOp item("Standard Layout", MenuCommandNumber(kMenuWindow, 13), kOpDisabled);
  App_MenuUpdate(&item);
  ASSERT_FALSE(item.flags & kOpDisabled);
  TakeChanges();
  App_MenuCommand(&item);
  EXPECT_NE(top->GetClientRect().Width(), 123) << "back to its standard size";
  const std::vector<PostedChange> posted = TakeChanges();
  // Searched for rather than compared as a whole list, since resetting the windows may post other
  // changes around these two.
  EXPECT_NE(std::find(posted.begin(), posted.end(), PostedChange{1, 4, 0x7fffff00}), posted.end());
  EXPECT_NE(std::find(posted.begin(), posted.end(), PostedChange{39, 0, 0x7fffffff}), posted.end());
  Project_State().open = false;
  App_MenuUpdate(&item);
  EXPECT_TRUE(item.flags & kOpDisabled);
  DestroyViewWindows();
}

}  // namespace
