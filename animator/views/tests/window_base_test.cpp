// The window base: modification posts, close refusal, lookup by kind,
// broadcasts and the rescaling of saved window rectangles.
#include <gtest/gtest.h>

#include "animator/views/tests/views_test_support.h"
#include "animator/views/tw_window.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/window_commands.h"
#include "animator/views/window_menu.h"
#include "animator/files/project_state.h"
#include "animator/shell/menu_dispatch.h"
#include "framework/op_menu.h"
#include "framework/window_system.h"
#include "framework/application.h"

namespace {

// Stands in for a program window and records what it is asked to do. The two counters tell how
// often a broadcast reached it, and placements keeps the variant of each placement reset in call
// order, so a test can check both the number of resets and their argument.
class CountingWindow : public TWWindow {
 public:
  explicit CountingWindow(std::int32_t kind) : TWWindow(kind) {}
  void ResetContent() override { ++resets; }
  void LayoutControls() override { ++layouts; }
  void ResetPlacement(std::int32_t variant) override { placements.push_back(variant); }
  int resets = 0, layouts = 0;
  std::vector<std::int32_t> placements;
};

class WindowBaseTest : public ViewsTest {};

TEST_F(WindowBaseTest, MovesResizesPlacementChangesAndCloseRequestsMarkTheProjectModified) {
  auto* w = new CountingWindow(101);
  // Empties the queue first, so that anything posted while the window was being made does not
  // reach the first comparison.
  TakeChanges();
  const PostedChange modified{39, 0, 0x7fffffff};
  EXPECT_FALSE(w->Moved());
  // TakeChanges drains the queue and the whole vector is compared, so each step has to post
  // exactly one change, with no second post and none left over from the step before.
  EXPECT_EQ(TakeChanges(), std::vector<PostedChange>{modified});
  EXPECT_FALSE(w->Resized());
  EXPECT_EQ(TakeChanges(), std::vector<PostedChange>{modified});
  w->PlacementChanged();
  EXPECT_EQ(TakeChanges(), std::vector<PostedChange>{modified});
  EXPECT_FALSE(w->CanClose()) << "a close request never closes a program window";
  EXPECT_EQ(TakeChanges(), std::vector<PostedChange>{modified});
}

TEST_F(WindowBaseTest, LookupAndBroadcastsReachOnlyProgramWindows) {
  // A window without the program window base sits among the others; the lookups and broadcasts
  // below have to pass over it.
  auto* plain = new FWWindow(0);
  plain->CreateInRect(nullptr, FWRect(0, 0, 50, 50));
  auto* a = new CountingWindow(2);
  auto* b = new CountingWindow(102);
  EXPECT_EQ(FindTWWindowByKind(2), a);
  EXPECT_EQ(FindTWWindowByKind(102), b);
  EXPECT_EQ(FindTWWindowByKind(3), nullptr);
  TWWindows_ResetContent();
  TWWindows_LayoutControls();
  EXPECT_EQ(a->resets, 1);
  EXPECT_EQ(b->resets, 1);
  EXPECT_EQ(a->layouts, 1);
  // Shown first, since a window that was never visible would pass the check after the hide without
  // proving anything.
  a->Show();
  ASSERT_TRUE(a->IsVisible());
  TWWindows_HideAll();
  EXPECT_FALSE(a->IsVisible());
  // CountingWindow hands its base nothing but the kind, so this size comes from the base class.
  EXPECT_EQ(a->GetClientRect(), FWRect(0, 0, 300, 200)) << "made as a 300 x 200 window";
}

TEST_F(WindowBaseTest, SavedRectanglesAreScaledFromTheSavedDesktopSize) {
  // The desktop starts at y 20, so its height is 600, not 620. Scaling applies to distances from
  // that top edge: when halved, 220 becomes (220 - 20) * 600 / 1200 + 20 = 120, while x 100
  // becomes 100 * 800 / 1600 = 50.
  const FWRect desktop(0, 20, 800, 620);
  struct Case {
    const char* what;
    std::uint32_t saved;
    FWRect in, out;
    bool changed;
  };
  // The saved size carries the height in the upper 16 bits and the width in the lower 16; 1200
  // high by 1600 wide is 0x04B00640.
  auto size = [](int h, int w) { return std::uint32_t(h) << 16 | std::uint32_t(w); };
  // A saved width or height of 0 cannot be divided by, so the rectangle stays as it was and the
  // result is false, as for an equal size. A saved size of 1 x 1 multiplies instead: 100 * 800 =
  // 80000 exceeds the 16-bit limit, and each edge is held at 32767.
  for (const Case& c : {Case{"halved", size(1200, 1600), FWRect(100, 220, 900, 820), FWRect(50, 120, 450, 420), true},
                        Case{"equal size", size(600, 800), FWRect(100, 220, 900, 820), FWRect(100, 220, 900, 820), false},
                        Case{"saved width 0", size(1200, 0), FWRect(100, 220, 900, 820), FWRect(100, 220, 900, 820), false},
                        Case{"saved height 0", size(0, 1600), FWRect(100, 220, 900, 820), FWRect(100, 220, 900, 820), false},
                        Case{"clamped", size(1, 1), FWRect(100, 220, 900, 820), FWRect(32767, 32767, 32767, 32767), true}}) {
    FWRect r = c.in;
    EXPECT_EQ(RescaleRectToScreen(&r, c.saved, desktop), c.changed) << c.what;
    EXPECT_EQ(r, c.out) << c.what;
  }
}

TEST_F(WindowBaseTest, AWindowCommandShowsBringsForwardOrHidesItsWindow) {
  ASSERT_TRUE(CreateViewWindows());
  TWWindowView* top = FindTWWindowViewByKind(1);
  TWWindowView* side = FindTWWindowViewByKind(3);
  const PostedChange modified{39, 0, 0x7fffffff};
  TakeChanges();
  // The two flags are the reset key and Shift. With both false the outcome depends on the window's
  // state: hidden is shown, shown behind another comes forward, shown in front is hidden.
  TWWindow_RunWindowCommand(top, false, false);
  EXPECT_TRUE(top->IsShown());
  // The order counts here: the redraw is posted before the modification.
  EXPECT_EQ(TakeChanges(), (std::vector<PostedChange>{{1, 1, 0x7fffff00}, modified})) << "a view shown redraws";
  TWWindow_RunWindowCommand(side, false, false);
  // Showing the side window puts it in front of the top one, which sets up the shown but covered
  // state the next command needs.
  ASSERT_EQ(FWFindWindowByLayer(0), side);
  TakeChanges();
  TWWindow_RunWindowCommand(top, false, false);
  EXPECT_TRUE(top->IsShown()) << "a shown window behind others comes forward";
  EXPECT_EQ(FWFindWindowByLayer(0), top);
  // Coming forward marks the project modified but, unlike showing, posts no redraw.
  EXPECT_EQ(TakeChanges(), std::vector<PostedChange>{modified});
  TWWindow_RunWindowCommand(top, false, false);
  EXPECT_FALSE(top->IsShown()) << "the front window hides";
  EXPECT_EQ(TakeChanges(), std::vector<PostedChange>{modified});
  // A null window, which a lookup without a match returns, is accepted and posts nothing.
  TWWindow_RunWindowCommand(nullptr, false, false);
  EXPECT_TRUE(TakeChanges().empty());
  DestroyViewWindows();
}

TEST_F(WindowBaseTest, TheResetKeyReplacesOneWindowOrWithShiftEvery) {
  auto* a = new CountingWindow(2);
  auto* b = new CountingWindow(102);
  TWWindow_RunWindowCommand(a, true, false);
  EXPECT_EQ(a->placements, std::vector<std::int32_t>{0});
  EXPECT_TRUE(b->placements.empty());
  EXPECT_FALSE(a->IsShown()) << "the reset key does not show the window";
  TWWindow_RunWindowCommand(a, true, true);
  // One entry is from the first command and one from this one: with Shift the window named in the
  // command is reset once along with the rest, not twice.
  EXPECT_EQ(a->placements, (std::vector<std::int32_t>{0, 0}));
  EXPECT_EQ(b->placements, std::vector<std::int32_t>{0});
}

TEST_F(WindowBaseTest, TheWindowMenuChecksTheShownViewsAndRunsTheirWindowCommands) {
  ASSERT_TRUE(CreateViewWindows());
  Project_State().open = true;
  // App_MenuUpdate and App_MenuCommand reach the window menu's functions through these rules,
  // which stay in force until App_ResetMenuDispatch at the end of the test.
  App_SetMenuRules(kMenuWindow, WindowMenu_UpdateWindowItem, WindowMenu_Command);
  // The items start out disabled, so a cleared flag shows that the update enabled them.
  FWUserOp front("Front View", MenuCommandNumber(kMenuWindow, 6), kOpDisabled);
  FWUserOp layout("Standard Layout", MenuCommandNumber(kMenuWindow, 13), kOpDisabled);
  FWUserOp palette("Tools Palette", MenuCommandNumber(kMenuWindow, 1), kOpDisabled);
  TWWindowView* view = FindTWWindowViewByKind(2);
  App_MenuUpdate(&front);
  App_MenuUpdate(&layout);
  App_MenuUpdate(&palette);
  EXPECT_FALSE(front.flags & kOpDisabled);
  EXPECT_FALSE(front.flags & kOpChecked) << "hidden";
  EXPECT_FALSE(layout.flags & kOpDisabled) << "the standard layout keeps its project rule";
  EXPECT_TRUE(palette.flags & kOpDisabled) << "not a window item";
  App_MenuCommand(&front);
  EXPECT_TRUE(view->IsShown());
  App_MenuUpdate(&front);
  EXPECT_TRUE(front.flags & kOpChecked);
  // Alt is the reset key: the window is put back, not hidden.
  ws->InjectKeyDown(FWKey::kAlt);
  // The injected key is only queued; the command sees Alt as held once the message has been
  // pumped, and as released after the second pump.
  Pump();
  App_MenuCommand(&front);
  EXPECT_TRUE(view->IsShown());
  ws->InjectKeyUp(FWKey::kAlt);
  Pump();
  App_MenuCommand(&front);
  EXPECT_FALSE(view->IsShown()) << "the front window hides";
  // Without a project the item is disabled and keeps its mark.
  App_MenuCommand(&front);
  // The view is shown again and its item checked while the project is open. The update after
  // closing must then disable the item without touching the mark.
  App_MenuUpdate(&front);
  Project_State().open = false;
  App_MenuUpdate(&front);
  EXPECT_TRUE(front.flags & kOpDisabled);
  EXPECT_TRUE(front.flags & kOpChecked);
  // Items and window kinds are numbered apart: item 8 is kind 4 and item 10 is kind 101. An item
  // without a window, such as 9, gives 0.
  EXPECT_EQ(WindowMenu_KindOfItem(8), 4);
  EXPECT_EQ(WindowMenu_KindOfItem(10), 101);
  EXPECT_EQ(WindowMenu_KindOfItem(9), 0);
  App_ResetMenuDispatch();
  DestroyViewWindows();
}

// Close Window acts on the front window as its close box: a view hides;
// with no window shown the item is disabled.
TEST_F(WindowBaseTest, CloseWindowHidesTheFrontViewAndIsDisabledWithoutOne) {
  ASSERT_TRUE(CreateViewWindows());
  App_SetMenuRules(kMenuWindow, WindowMenu_UpdateWindowItem, WindowMenu_Command);
  FWUserOp close("Close Window", MenuCommandNumber(kMenuWindow, 12), kOpDisabled);
  TWWindowView* top = FindTWWindowViewByKind(1);
  TWWindowView* side = FindTWWindowViewByKind(3);
  App_MenuUpdate(&close);
  EXPECT_TRUE(close.flags & kOpDisabled) << "no window shown";
  TWWindow_RunWindowCommand(top, false, false);
  TWWindow_RunWindowCommand(side, false, false);
  ASSERT_EQ(FWFindWindowByLayer(0), side);
  App_MenuUpdate(&close);
  ASSERT_FALSE(close.flags & kOpDisabled);
  // The same item is run twice and hides a different window each time: first side, then top, which
  // is the front window once side is hidden.
  App_MenuCommand(&close);
  EXPECT_FALSE(side->IsShown());
  EXPECT_TRUE(top->IsShown()) << "only the front window";
  ASSERT_EQ(FindTWWindowViewByKind(3), side) << "hidden, not destroyed";
  App_MenuCommand(&close);
  EXPECT_FALSE(top->IsShown());
  App_MenuUpdate(&close);
  EXPECT_TRUE(close.flags & kOpDisabled);
  App_ResetMenuDispatch();
  DestroyViewWindows();
}

}  // namespace
