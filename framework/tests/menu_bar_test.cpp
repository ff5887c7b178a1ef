#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>

#include "framework/tests/later_action.h"
#include "framework/menu_bar.h"
#include "framework/menu_manager.h"
#include "framework/op_menu.h"
#include "framework/tests/headless_fixture.h"

namespace {

std::vector<std::string>* runs = nullptr;

std::int32_t Record(FWUserOp* item) {
  runs->push_back(item->text.CString());
  return 0;
}

// Takes the menus away the first time a menu opens.
std::int32_t ClearMenusOnUpdate(FWUserOp*) {
  static int clears = 0;
  if (clears++ == 0) FWGetMenuMgr()->SetRoot(new FWOpMenu("Root", 0, kOpSubMenu));
  return 0;
}

// Runs its item and takes the menu manager with it.
std::int32_t DeleteMenusOnRun(FWUserOp* item) {
  Record(item);
  delete FWGetMenuMgr();
  return 0;
}

class MenuBarTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    runs = &log_;
    // The main frame offers its messages to the menu manager, as the
    // platform start makes it do.
    ws->SetNativeHandler(ws->MainWindow(), [](const FWNativeMessage& m) {
      MenuManagerServices* menus = MenuManager::Get();
      return menus && menus->HandleMainFrameMessage(m);
    });
    auto* root = new FWOpMenu("Root", 0, kOpSubMenu);
    auto* file = new FWOpMenu("File", 128, 0);
    file->AppendItem(new FWOpItem("New", 1, 0, 0, 0, nullptr, Record));
    file->AppendItem(new FWOpItem("Save", 2, 0, 0, 0, nullptr, Record, nullptr, 'S', 0x0100));
    file->AppendItem(new FWOpItem("Locked", 3, kOpDisabled, 0, 0, nullptr, Record));
    file->AppendItem(new FWOpItem("-", 4, kOpSeparator));
    auto* recent = new FWOpMenu("Recent", 5, 0);
    recent->AppendItem(new FWOpItem("Alpha", 6, 0, 0, 0, nullptr, Record));
    file->AppendItem(recent);
    auto* edit = new FWOpMenu("Edit", 129, 0);
    edit->AppendItem(new FWOpItem("Undo", 7, 0, 0, 0, nullptr, Record));
    root->AppendItem(file);
    root->AppendItem(edit);
    FWGetMenuMgr()->SetRoot(root);
  }
  void TearDown() override {
    later.Clear();
    delete FWGetMenuMgr();
    runs = nullptr;
    HeadlessTest::TearDown();
  }
  void At(std::uint32_t ms, std::function<void()> action) { later.At(ms, std::move(action)); }
  static FWPoint Centre(const FWRect& r) {
    return FWPoint(std::int16_t((r.top + r.bottom) / 2), std::int16_t((r.left + r.right) / 2));
  }
  FWPixelPoint OnStrip(FWPoint global) const {
    return ws->MapPoint(ws->MainWindow(), FWMenuBarStripWindow(), {global.h, global.v});
  }
  // Global points while the menus track: they capture the mouse.
  void Move(FWPoint p) { ws->InjectMouseMove(ws->MainWindow(), {p.h, p.v}); }
  void Click(FWPoint p) {
    Move(p);
    ws->InjectButtonDown(ws->MainWindow(), {p.h, p.v});
    ws->InjectButtonUp(ws->MainWindow(), {p.h, p.v});
  }
  // A click on a title of the strip: its menu opens and stays open.
  void ClickTitle(int index) {
    const FWPoint title = Centre(FWMenuBarTitleRects()[std::size_t(index)]);
    ws->InjectButtonDown(FWMenuBarStripWindow(), OnStrip(title));
    ws->InjectButtonUp(ws->MainWindow(), {title.h, title.v});
  }

  std::vector<std::string> log_;
  LaterActions later;
};

TEST_F(MenuBarTest, TheStripLiesAboveTheClientArea) {
  const FWNativeWindow strip = FWMenuBarStripWindow();
  ASSERT_NE(strip, 0u);
  const FWPixelRect bounds = ws->GetBounds(strip);
  EXPECT_LT(bounds.top, 0);
  EXPECT_EQ(bounds.bottom, 0);
  // The client area starts below the strip.
  EXPECT_EQ(ws->GetClientRect(ws->MainWindow()).Height(), 1024 + bounds.top);
  EXPECT_EQ(ws->WindowAt(ws->MapPoint(strip, 0, {20, 5})), strip);
  const auto titles = FWMenuBarTitleRects();
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_LT(titles[0].right, titles[1].right);
  // No bar: no strip, the whole frame is client area.
  FWGetMenuMgr()->ClearMenuBar();
  EXPECT_EQ(FWMenuBarStripWindow(), 0u);
  EXPECT_EQ(ws->GetClientRect(ws->MainWindow()).Height(), 1024);
}

TEST_F(MenuBarTest, AClickOnATitleThenOnAnItemRunsIt) {
  int levels = 0;
  At(100, [&] {
    levels = FWMenuBarOpenLevels();
    const auto items = FWMenuBarOpenItemRects();
    Click(Centre(items[2]));  // disabled: nothing, the menu stays
    Click(Centre(items[1]));
  });
  ClickTitle(0);
  DispatchAll();
  EXPECT_EQ(levels, 1);
  EXPECT_EQ(log_, std::vector<std::string>{"Save"});
  EXPECT_EQ(FWMenuBarOpenLevels(), 0);
}

TEST_F(MenuBarTest, SubMenusAndNeighbours) {
  std::vector<std::string> seen;
  At(100, [&] {
    const auto items = FWMenuBarOpenItemRects();
    Move(Centre(items[4]));  // Recent opens beside its item
  });
  At(200, [&] {
    seen.push_back(std::to_string(FWMenuBarOpenLevels()));
    Move(Centre(FWMenuBarTitleRects()[1]));  // along the bar: Edit's menu
  });
  At(300, [&] {
    seen.push_back(std::to_string(FWMenuBarOpenLevels()));
    Click(Centre(FWMenuBarOpenItemRects()[0]));
  });
  ClickTitle(0);
  DispatchAll();
  EXPECT_EQ(seen, (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(log_, std::vector<std::string>{"Undo"});
}

TEST_F(MenuBarTest, KeyboardAndClosing) {
  // F10, Down past the disabled item and the separator, Right into Recent.
  At(100, [&] {
    for (std::uint16_t vk : {FWKey::kDown, FWKey::kDown, FWKey::kRight, FWKey::kReturn}) {
      ws->InjectKeyDown(vk);
      ws->InjectKeyUp(vk);
    }
  });
  ws->InjectKeyDown(FWKey::kF1 + 9);
  DispatchAll();
  EXPECT_EQ(log_, std::vector<std::string>{"Alpha"});

  // Escape and a press elsewhere close without running anything.
  At(100, [&] {
    ws->InjectKeyDown(FWKey::kEscape);
    ws->InjectKeyUp(FWKey::kEscape);
  });
  ClickTitle(1);
  DispatchAll();
  At(100, [&] { Click(FWPoint(600, 600)); });
  ClickTitle(0);
  DispatchAll();
  EXPECT_EQ(log_, std::vector<std::string>{"Alpha"});
  EXPECT_EQ(FWMenuBarOpenLevels(), 0);
}

// Up in an open menu with nothing highlighted goes to its last item.
TEST_F(MenuBarTest, UpWithNothingHighlightedTakesTheLastItem) {
  auto* root = new FWOpMenu("Root", 0, kOpSubMenu);
  auto* three = new FWOpMenu("Three", 128, 0);
  std::int32_t command = 11;
  for (const char* name : {"One", "Two", "Last"}) three->AppendItem(new FWOpItem(name, command++, 0, 0, 0, nullptr, Record));
  root->AppendItem(three);
  FWGetMenuMgr()->SetRoot(root);
  At(100, [&] {
    for (std::uint16_t vk : {FWKey::kUp, FWKey::kReturn}) {
      ws->InjectKeyDown(vk);
      ws->InjectKeyUp(vk);
    }
  });
  ClickTitle(0);
  DispatchAll();
  EXPECT_EQ(log_, std::vector<std::string>{"Last"});
}

// A menu of thousands of items: its drop-down shows what the screen holds.
TEST_F(MenuBarTest, ADropDownOfThousandsOfItemsStaysOnTheScreen) {
  auto* root = new FWOpMenu("Root", 0, kOpSubMenu);
  auto* many = new FWOpMenu("Many", 128, 0);
  for (int i = 0; i < 3000; ++i) many->AppendItem(new FWOpItem(i == 0 ? "First" : "Item", 1000 + i, 0, 0, 0, nullptr, Record));
  root->AppendItem(many);
  FWGetMenuMgr()->SetRoot(root);
  std::vector<FWRect> items;
  At(100, [&] {
    items = FWMenuBarOpenItemRects();
    Click(Centre(items.at(0)));
  });
  ClickTitle(0);
  DispatchAll();
  ASSERT_GT(items.size(), 10u);
  EXPECT_LT(items.size(), 3000u);
  for (std::size_t i = 1; i < items.size(); ++i) EXPECT_EQ(items[i].top, items[i - 1].bottom) << i;
  EXPECT_GE(items.front().top, 0);
  EXPECT_LE(items.back().bottom, 1024);
  EXPECT_EQ(log_, std::vector<std::string>{"First"});
}

// Menus taken away while they are open or by the item chosen.
TEST_F(MenuBarTest, MenusGoneWhileTheyTrack) {
  FWOpMenu* root = FWGetMenuMgr()->GetRoot();
  root->FindByCommand(6, nullptr)->executeCallback = DeleteMenusOnRun;
  At(100, [&] { Move(Centre(FWMenuBarOpenItemRects()[4])); });
  At(200, [&] { Click(Centre(FWMenuBarOpenItemRects()[0])); });
  ClickTitle(0);
  DispatchAll();
  EXPECT_EQ(log_, std::vector<std::string>{"Alpha"});
  EXPECT_EQ(FWMenuBarOpenLevels(), 0);

  FWGetMenuMgr()->SetRoot(new FWOpMenu("Root", 0, kOpSubMenu));
  auto* file = new FWOpMenu("File", 128, 0);
  file->AppendItem(new FWOpItem("New", 1, 0, 0, 0, ClearMenusOnUpdate, Record));
  FWGetMenuMgr()->GetRoot()->AppendItem(file);
  FWGetMenuMgr()->BuildMenuBar();
  // The release on the title that is no more ends the tracking.
  ClickTitle(0);
  DispatchAll();
  EXPECT_TRUE(FWMenuBarTitleRects().empty());
  EXPECT_EQ(FWMenuBarStripWindow(), 0u);
  EXPECT_EQ(FWMenuBarOpenLevels(), 0);
  EXPECT_TRUE(log_ == std::vector<std::string>{"Alpha"});
}

}  // namespace
