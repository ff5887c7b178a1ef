/*
 * Checks what palettes share whatever their kind: closing hides them, a user's move or resize
 * marks the project as changed, showing fronts them once, and a lost palette returns to its
 * default place. A palette that counts its calls is shown, moved and closed, and the change queue
 * tells what it announced. The queue is shared and taking from it empties it, so the tests drain
 * it first whenever earlier steps may have posted something. The last test follows a folder
 * palette's menu item from disabled to enabled.
 */
#include "animator/palettes/tw_palette.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "animator/files/project_state.h"
#include "animator/palettes/palette_menu.h"
#include "animator/scene/change_queue.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/palette_menu_services.h"
#include "animator/shell/tests/shell_test_support.h"
#include "framework/application.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/op_menu.h"

namespace {

// Select still runs the base's work, so fronting behaves as in the program. Refresh and
// ResetLayout only count, so a reset noted here does not move the window.
class CountingPalette : public TWPalette {
 public:
  explicit CountingPalette(std::int32_t kind) : TWPalette(kind) { CreateInRect(nullptr, FWRect(40, 10, 140, 110)); }
  void Select() override {
    ++selects;
    TWPalette::Select();
  }
  void Refresh() override { ++refreshes; }
  void ResetLayout() override { ++resets; }
  int selects = 0, refreshes = 0, resets = 0;
};

class Palettes : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    new FWApp;
    ChangeQueue_Clear();
  }
  void TearDown() override {
    ChangeQueue_Clear();
    ShellTest::TearDown();
  }
  // The codes posted since the last call.
  std::vector<std::int32_t> Posted() {
    std::vector<std::int32_t> codes;
    ChangeMessage m;
    while (ChangeQueue_TakeNext(&m)) codes.push_back(m.code);
    return codes;
  }
};

TEST_F(Palettes, ClosingOnlyHidesAndTheRegistryStillFindsIt) {
  auto* tools = new CountingPalette(1000);
  tools->Show();
  ASSERT_TRUE(tools->IsVisible());
  Posted();
  // The answer is no because the window must survive; hiding it is a side effect of the question.
  EXPECT_FALSE(tools->CanClose());
  EXPECT_FALSE(tools->IsVisible());
  EXPECT_FALSE(tools->shown);
  EXPECT_EQ(Posted(), std::vector<std::int32_t>{39});
  EXPECT_EQ(FindPaletteOfKind(1000), tools);
  EXPECT_EQ(FindPaletteOfKind(1001), nullptr);
}

TEST_F(Palettes, AreUtilityWindowsWhoseWindowManagerCloseOnlyHides) {
  auto* tools = new CountingPalette(1000);
  ASSERT_TRUE(tools->GetNativeWindow());
  EXPECT_TRUE(ws->GetStyle(tools->GetNativeWindow()).utility);
  tools->Show();
  Posted();
  // The request arrives as an event, so it has to be pumped out of the queue and dispatched before
  // the palette learns of it.
  ws->InjectClose(tools->GetNativeWindow());
  FWEvent e;
  PumpMessageNonBlocking(&e);
  ASSERT_EQ(e.kind, kCloseEvent);
  FWGetEventDispatcher()->Dispatch(&e);
  EXPECT_FALSE(tools->IsVisible());
  EXPECT_EQ(Posted(), std::vector<std::int32_t>{39});
  EXPECT_EQ(FindPaletteOfKind(1000), tools);
}

TEST_F(Palettes, OnlyAMoveOrResizeTheProgramDidNotMakeChangesTheProject) {
  auto* tools = new CountingPalette(1000);
  Posted();
  // PlaceAt and SizeTo make the new frame the known one, so the notifications that follow find
  // nothing changed. MoveTo and SetSize below do not, and so look like the user's doing.
  tools->PlaceAt(50, 60);
  tools->SizeTo(120, 90);
  EXPECT_FALSE(tools->Moved());
  EXPECT_FALSE(tools->Resized());
  EXPECT_EQ(Posted(), std::vector<std::int32_t>{}) << "the program placed it";
  tools->MoveTo(70, 80);
  tools->Moved();
  EXPECT_EQ(Posted(), std::vector<std::int32_t>{39});
  tools->SetSize(140, 90);
  tools->Resized();
  EXPECT_EQ(Posted(), std::vector<std::int32_t>{39});
}

TEST_F(Palettes, ShowingAShownPaletteDoesNotFrontItAgain) {
  auto* tools = new CountingPalette(1000);
  auto* timing = new CountingPalette(1004);
  tools->Show();
  timing->Show();
  EXPECT_EQ(tools->selects, 1);
  ASSERT_TRUE(FWHasEventDispatcher());
  EXPECT_EQ(FWGetEventDispatcher()->GetTargetWindow(), timing) << "the last shown is the target";
  // Already visible, so the count stays at 1; hiding it first makes the next Show front it again.
  tools->Show();
  EXPECT_EQ(tools->selects, 1);
  tools->Hide();
  tools->Show();
  EXPECT_EQ(tools->selects, 2);
}

TEST_F(Palettes, OperationsOnAllReachEveryPaletteAndNoOtherWindow) {
  auto* tools = new CountingPalette(1000);
  auto* locator = new CountingPalette(1001);
  // A plain window that is no palette, to show that closing the palettes passes it by.
  auto* other = new FWWindow(3);
  other->CreateInRect(nullptr, FWRect(200, 10, 300, 110));
  other->Show();
  tools->Show();
  locator->Show();
  PalettesRefreshAll();
  PalettesResetLayout();
  PalettesCloseAll();
  for (CountingPalette* p : {tools, locator}) {
    EXPECT_EQ(p->refreshes, 1);
    EXPECT_EQ(p->resets, 1);
    EXPECT_FALSE(p->IsVisible());
  }
  EXPECT_TRUE(other->IsVisible());
}

// A palette whose title strip lies beyond the display cannot be dragged
// back: shown again, it comes back to its default place.  One partly
// beyond an edge, with its strip to take hold of, stays.
TEST_F(Palettes, APaletteShownBeyondTheDisplayComesBackToItsDefaultPlace) {
  const FWScreenInfo screen = ws->Screen();
  // Palettes are placed relative to the main window. Its origin on the screen is subtracted below
  // so that the cases hit the display's edges wherever that window stands.
  const FWPixelPoint origin = ws->MapPoint(ws->MainWindow(), 0, {0, 0});
  struct Case {
    const char* name;
    std::int32_t h, v;
    int resets;
  } cases[] = {
      {"on the display", 40, 10, 0},
      {"far beyond it", 30000, 30000, 1},
      {"left of it", -500, 10, 1},
      {"its strip a few pixels inside the right edge", screen.width - origin.x - 4, 10, 1},
      {"half beyond the right edge", screen.width - origin.x - 50, 10, 0},
      {"its strip below the bottom edge", 40, screen.height - origin.y - 4, 1},
  };
  // The palette is 100 wide. Placed 4 pixels before the right edge it leaves too little strip to
  // hold and is reset; placed 50 before it, half the strip remains and it stays.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* tools = new CountingPalette(1000);
    tools->PlaceAt(c.h, c.v);
    tools->Show();
    EXPECT_EQ(tools->resets, c.resets);
    EXPECT_TRUE(tools->IsVisible());
    // Removed before the next case, so that two palettes of one kind never exist together.
    delete tools;
  }
}

// A palette listing a folder's files (the Objects menu's materials,
// shaders and variants palettes): its item is enabled only while the
// palette exists and its folder holds files, with or without a project,
// and chosen it shows the palette.
TEST_F(Palettes, AFolderPalettesItemIsEnabledOnlyWhileItsFolderHoldsFiles) {
  class FolderPalette : public CountingPalette {
   public:
    using CountingPalette::CountingPalette;
    bool FolderHasFiles() override { return files; }
    bool files = false;
  };
  PaletteMenu_Install();
  PaletteMenuServices* items = PaletteMenus::Get();
  ASSERT_NE(items, nullptr);
  FWOpItem item("Materials Palette", MenuCommandNumber(139, 14), 0);
  // Runs the update again on each call, since the item's flag is only as fresh as the last update.
  const auto enabled = [&] {
    items->PaletteMenu_UpdateFolderItem(&item, 1008);
    return (item.flags & kOpDisabled) == 0;
  };
  // An open project by itself must not enable the item.
  Project_State().open = true;
  EXPECT_FALSE(enabled()) << "no such palette";
  auto* materials = new FolderPalette(1008);
  EXPECT_FALSE(enabled()) << "its folder holds no file";
  materials->files = true;
  EXPECT_TRUE(enabled());
  Project_State().open = false;
  EXPECT_TRUE(enabled()) << "the folder's test replaces the project's";
  items->PaletteMenu_Toggle(1008, false);
  EXPECT_TRUE(materials->IsVisible());
}

}  // namespace
