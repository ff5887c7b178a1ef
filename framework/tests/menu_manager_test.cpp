#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/dialogs.h"
#include "framework/menu_manager.h"
#include "framework/op_menu.h"
#include "framework/tests/headless_fixture.h"

namespace {

std::vector<std::string>* runLog = nullptr;

std::int32_t LogRun(FWUserOp* item) {
  if (runLog) runLog->push_back(std::string(item->text.CString()) + ((item->flags & kOpChecked) ? "+" : ""));
  return 0;
}

std::int32_t RenameOnUpdate(FWUserOp* item) {
  if (item->userValue) item->SetText("Renamed");
  return 0;
}

// Loads another menu bar the first time it is asked, as a program switching
// its menus from an update callback would.
std::int32_t SwapMenusOnUpdate(FWUserOp*) {
  static int swaps = 0;
  if (swaps++ == 0) {
    auto* root = new FWOpMenu("Root", 0, kOpSubMenu);
    auto* other = new FWOpMenu("Other", 130, 0);
    other->AppendItem(new FWOpItem("Print", 9, 0, 0, 0, nullptr, LogRun, nullptr, 'P', 0x0100));
    root->AppendItem(other);
    FWGetMenuMgr()->SetRoot(root);
  }
  return 0;
}

TEST(MenuItemTextTest, AcceleratorTexts) {
  struct Case {
    std::uint8_t key;
    std::uint16_t modifiers;
    const char* text;
  };
  const Case cases[] = {
      {'S', 0x0100, "Save\tCtrl+S"},
      {'S', 0x0300, "Save\tCtrl+Shift+S"},
      {'S', 0x0900, "Save\tCtrl+Alt+S"},
      {'S', 0x0B00, "Save\tCtrl+Alt+Shift+S"},
      {'S', 0x0200, "Save"},
      {27, 0, "Save\tEsc"},
      {0, 0x0100, "Save"},
  };
  for (const Case& c : cases) {
    FWOpItem item("Save", 1, 0, 0, 0, nullptr, nullptr, nullptr, c.key, c.modifiers);
    FWDynamicString text;
    FWMenuItemText(item, text);
    EXPECT_STREQ(text.CString(), c.text) << int(c.key) << " " << c.modifiers;
  }
}

class MenuManagerTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    runLog = &runs;
    menus = FWGetMenuMgr();
    // File: New, Save (Ctrl+S), Grid (toggle), Locked (disabled toggle, Ctrl+L), -, Recent > Alpha
    // Edit: Undo (Ctrl+Z)
    auto* root = new FWOpMenu("Root", 0, kOpSubMenu);
    auto* file = new FWOpMenu("File", 128, 0);
    file->AppendItem(new FWOpItem("New", 1, 0, 0, 0, nullptr, LogRun));
    file->AppendItem(new FWOpItem("Save", 2, 0, 0, 0, RenameOnUpdate, LogRun, nullptr, 'S', 0x0100));
    file->AppendItem(new FWOpItem("Grid", 3, kOpToggle, 0, 0, nullptr, LogRun, nullptr, 'G', 0x0100));
    file->AppendItem(new FWOpItem("Locked", 4, kOpToggle | kOpDisabled, 0, 0, nullptr, LogRun, nullptr, 'L', 0x0100));
    file->AppendItem(new FWOpItem("-", 5, kOpSeparator));
    auto* recent = new FWOpMenu("Recent", 6, 0);
    recent->AppendItem(new FWOpItem("Alpha", 7, 0, 0, 0, nullptr, LogRun));
    file->AppendItem(recent);
    auto* edit = new FWOpMenu("Edit", 129, 0);
    edit->AppendItem(new FWOpItem("Undo", 8, 0, 0, 0, nullptr, LogRun, nullptr, 'Z', 0x0100));
    root->AppendItem(file);
    root->AppendItem(edit);
    menus->SetRoot(root);
  }
  void TearDown() override {
    runLog = nullptr;
    delete menus;  // the application would delete it otherwise
    HeadlessTest::TearDown();
  }
  bool Command(std::int32_t id) {
    FWNativeMessage m;
    m.kind = FWNativeKind::kMenuCommand;
    m.command = id;
    std::int32_t result = -1;
    return menus->HandleMessage(m, result);
  }
  void Open(FWMenuHandle menu) {
    FWNativeMessage m;
    m.kind = FWNativeKind::kMenuOpening;
    m.menu = menu;
    std::int32_t result = -1;
    EXPECT_TRUE(menus->HandleMessage(m, result));
  }
  FWMenuHandle FileMenu() const { return FWMenuItemAt(menus->MenuBar(), 0)->subMenu; }

  FWMenuMgr* menus = nullptr;
  std::vector<std::string> runs;
};

TEST_F(MenuManagerTest, BarMirrorsTheTree) {
  const FWMenuHandle bar = menus->MenuBar();
  ASSERT_TRUE(FWIsMenu(bar));
  EXPECT_EQ(FWGetMainMenuBar(), bar);
  ASSERT_EQ(FWMenuItemCount(bar), 2);
  EXPECT_EQ(FWMenuItemAt(bar, 1)->text, "Edit");
  const FWMenuHandle file = FileMenu();
  ASSERT_EQ(FWMenuItemCount(file), 6);
  EXPECT_EQ(FWMenuItemAt(file, 1)->text, "Save\tCtrl+S");
  EXPECT_EQ(FWMenuItemAt(file, 1)->id, 1);
  EXPECT_NE(FWMenuItemAt(file, 4)->flags & kMenuSeparator, 0u);
  EXPECT_EQ(FWMenuItemAt(file, 3)->flags & kMenuGrayed, kMenuGrayed);  // disabled inside a menu
  const FWMenuHandle recent = FWMenuItemAt(file, 5)->subMenu;
  EXPECT_EQ(FWMenuItemAt(recent, 0)->text, "Alpha");
  EXPECT_EQ(menus->MenuOf(recent)->command, 6);
  // New Save Grid Locked Alpha Undo
  EXPECT_EQ(menus->CommandCount(), 6u);

  // A rebuild numbers afresh and destroys the old menus.
  menus->BuildMenuBar();
  EXPECT_FALSE(FWIsMenu(bar));
  EXPECT_FALSE(FWIsMenu(recent));
  EXPECT_EQ(menus->CommandCount(), 6u);
}

TEST_F(MenuManagerTest, CommandsByIdAndToggles) {
  EXPECT_TRUE(Command(0));
  EXPECT_TRUE(Command(2));  // Grid: checked before its callback runs
  EXPECT_TRUE(Command(2));
  EXPECT_FALSE(Command(6));  // the number of command items
  EXPECT_FALSE(Command(-1));
  EXPECT_FALSE(Command(0x10000 - 1));  // the low word read as signed
  EXPECT_EQ(runs, (std::vector<std::string>{"New", "Grid+", "Grid"}));
  FWNativeMessage other;
  other.kind = FWNativeKind::kPaint;
  std::int32_t result = 0;
  EXPECT_FALSE(menus->HandleMessage(other, result));
}

// A choice from a menu drawn before the item was disabled, or one sent by
// other code, runs nothing: only what could be chosen now runs.
TEST_F(MenuManagerTest, ItemsThatCannotBeChosenNowDoNotRun) {
  FWOpMenu* file = static_cast<FWOpMenu*>(menus->GetRoot()->GetItem(0));
  FWUserOp* locked = menus->GetRoot()->FindByCommand(4, nullptr);
  EXPECT_FALSE(Command(3));  // Locked, disabled from the start
  EXPECT_EQ(locked->flags & kOpChecked, 0u);
  file->SetItemEnabled(0, false);  // New, after its menu was drawn
  EXPECT_FALSE(Command(0));
  FWOpMenu* recent = static_cast<FWOpMenu*>(file->GetItem(5));
  recent->flags |= kOpDisabled;  // a whole sub-menu
  EXPECT_FALSE(Command(4));
  recent->flags &= ~kOpDisabled;
  EXPECT_TRUE(Command(4));
  EXPECT_TRUE(Command(1));
  EXPECT_EQ(runs, (std::vector<std::string>{"Alpha", "Save"}));
}

TEST_F(MenuManagerTest, KeyEquivalents) {
  EXPECT_TRUE(menus->DoKeyEquivalent('s', 0x0100));
  EXPECT_TRUE(menus->DoKeyEquivalent('Z', 0x0100));
  EXPECT_FALSE(menus->DoKeyEquivalent('s', 0x0300));
  EXPECT_FALSE(menus->DoKeyEquivalent('Q', 0x0100));
  FWUserOp* locked = menus->GetRoot()->FindByCommand(4, nullptr);
  EXPECT_FALSE(menus->DoKeyEquivalent('l', 0x0100));
  EXPECT_EQ(locked->flags & kOpChecked, 0u);
  EXPECT_TRUE(menus->DoKeyEquivalent('g', 0x0100));
  EXPECT_EQ(runs, (std::vector<std::string>{"Save", "Undo", "Grid+"}));

  // Through the application: a Control key of the event.
  FWEvent event;
  event.kind = kKeyDownEvent;
  event.modifiers = kControlModifier;
  event.message = 'S' | ('S' << 8);
  EXPECT_TRUE(app->FWApp::DoKeyDown(&event));
  EXPECT_EQ(runs.back(), "Save");

  // While a modal dialog is up the menus are out of reach.
  const std::size_t before = runs.size();
  {
    FWModalDialog alert;
    alert.Show();
    EXPECT_FALSE(app->FWApp::DoKeyDown(&event));
    EXPECT_EQ(runs.size(), before);
    alert.Hide();
  }
  EXPECT_TRUE(app->FWApp::DoKeyDown(&event));
  EXPECT_EQ(runs.size(), before + 1);
}

TEST_F(MenuManagerTest, OpeningAMenuRefreshesItsItems) {
  FWUserOp* save = menus->GetRoot()->FindByCommand(2, nullptr);
  FWUserOp* grid = menus->GetRoot()->FindByCommand(3, nullptr);
  const FWMenuHandle file = FileMenu();
  save->userValue = 1;  // its update callback renames it
  grid->flags |= kOpChecked;
  static_cast<FWOpMenu*>(menus->GetRoot()->GetItem(0))->SetItemEnabled(0, false);
  Open(file);
  EXPECT_EQ(FWMenuItemAt(file, 1)->text, "Renamed\tCtrl+S");
  EXPECT_EQ(save->flags & kOpTextChanged, 0u);
  EXPECT_TRUE(FWMenuItemAt(file, 2)->checked);
  EXPECT_TRUE(FWMenuItemAt(file, 0)->Greyed());
  EXPECT_FALSE(FWMenuItemAt(file, 1)->Greyed());
  EXPECT_TRUE(FWMenuItemAt(file, 3)->Greyed());

  // The text set by code shows the next time the menu opens.
  save->userValue = 0;
  save->SetText("Save All");
  EXPECT_EQ(FWMenuItemAt(file, 1)->text, "Renamed\tCtrl+S");
  Open(file);
  EXPECT_EQ(FWMenuItemAt(file, 1)->text, "Save All\tCtrl+S");
}

TEST_F(MenuManagerTest, HelpItemsMakeOneHelpMenu) {
  FWOpItem about("About", 50, 0, 0, 0, nullptr, LogRun);
  FWOpItem manual("Manual", 51, 0, 0, 0, nullptr, LogRun);
  menus->AddHelpItem(about);
  menus->AddHelpItem(manual);
  FWOpMenu* root = menus->GetRoot();
  ASSERT_EQ(root->CountItems(), 3);
  FWUserOp* help = root->GetItem(2);
  EXPECT_TRUE(help->text == "Help");
  EXPECT_EQ(help->command, 103);
  ASSERT_EQ(help->CountItems(), 2);
  EXPECT_TRUE(help->FirstItem()->text == "About");
  const FWMenuHandle bar = menus->MenuBar();
  ASSERT_EQ(FWMenuItemCount(bar), 3);
  const FWMenuHandle helpMenu = FWMenuItemAt(bar, 2)->subMenu;
  EXPECT_EQ(FWMenuItemAt(helpMenu, 1)->text, "Manual");
  EXPECT_TRUE(Command(std::int32_t(menus->CommandCount()) - 1));
  EXPECT_EQ(runs.back(), "Manual");
}

// The walk over the items stops with the tree it started on: the rest of
// that tree is gone.
TEST_F(MenuManagerTest, AnUpdateCallbackMaySwitchTheMenus) {
  menus->GetRoot()->FindByCommand(1, nullptr)->updateCallback = SwapMenusOnUpdate;
  EXPECT_TRUE(menus->DoKeyEquivalent('p', 0x0100));
  EXPECT_EQ(runs, std::vector<std::string>{"Print"});
  EXPECT_TRUE(menus->GetRoot()->FirstItem()->text == "Other");
  EXPECT_EQ(FWMenuItemAt(menus->MenuBar(), 0)->text, "Other");
}

// The Help menu deleted by the program (and the bar rebuilt, as every
// change of shape needs) is made again by the next help item.
TEST_F(MenuManagerTest, AHelpMenuDeletedIsMadeAgain) {
  FWOpItem about("About", 50, 0, 0, 0, nullptr, LogRun);
  FWOpItem manual("Manual", 51, 0, 0, 0, nullptr, LogRun);
  menus->AddHelpItem(about);
  FWOpMenu* root = menus->GetRoot();
  ASSERT_EQ(root->CountItems(), 3);
  root->DeleteItem(2);
  menus->BuildMenuBar();
  menus->AddHelpItem(manual);
  ASSERT_EQ(root->CountItems(), 3);
  FWUserOp* help = root->GetItem(2);
  EXPECT_TRUE(help->text == "Help");
  ASSERT_EQ(help->CountItems(), 1);
  EXPECT_TRUE(help->FirstItem()->text == "Manual");
}

}  // namespace
