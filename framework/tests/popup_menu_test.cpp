/*
 * Drives popup menus on the headless backend and checks which item a press, release, rest or
 * timeout ends up choosing, and how menus are sized, cut and scrolled. PopUp does not return until
 * the menu closes, so a test first injects input or schedules it with At, then calls PopUp and
 * looks at the returned index and the chosen item. Scheduled actions run while the menu is open
 * and can inspect it through FWInnermostPopupLevel. Aiming points are computed from the same item
 * heights that the drawing code provides.
 */
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>

#include "framework/tests/later_action.h"
#include "framework/menu_item_drawing.h"
#include "framework/op_menu.h"
#include "framework/popup_menu.h"
#include "framework/popup_menu_levels.h"
#include "framework/tests/headless_fixture.h"

namespace {

// The popup owns the menu and its items; the menu pointer is only borrowed and is dead once the
// popup is reset.
class PopupMenuTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // One Two Three - Off(disabled) Sub>(A B) Empty>()
    menu = new FWOpMenu("Menu", 1, 0);
    // The three share command 10, so the tests tell them apart by index or text.
    for (const char* text : {"One", "Two", "Three"}) menu->AppendItem(new FWOpItem(text, 10, 0));
    menu->AppendItem(new FWOpItem("-", 0, kOpSeparator));
    menu->AppendItem(new FWOpItem("Off", 11, kOpDisabled));
    auto* sub = new FWOpMenu("Sub", 12, 0);
    sub->AppendItem(new FWOpItem("A", 20, 0));
    sub->AppendItem(new FWOpItem("B", 21, 0));
    menu->AppendItem(sub);
    menu->AppendItem(new FWOpMenu("Empty", 13, 0));
    popup = std::make_unique<FWPopupMenu>(menu, true);
    look = FWGetMenuLook();
    // The mouse starts at the opening point, over the first item, until a test moves it.
    ws->SetCursorPosition({kStart.h, kStart.v});
  }
  // Actions capture test locals and the fixture, so they are dropped first. The popup then goes
  // while the base fixture is still up.
  void TearDown() override {
    later.Clear();
    popup.reset();
    HeadlessTest::TearDown();
  }

  void At(std::uint32_t ms, std::function<void()> action) { later.At(ms, std::move(action)); }
  // Input at a global point (the main frame's client area).
  void Move(FWPoint p) { ws->InjectMouseMove(ws->MainWindow(), {p.h, p.v}); }
  // The backend takes horizontal first, whereas FWPoint is constructed vertical first.
  void Press(FWPoint p) { ws->InjectButtonDown(ws->MainWindow(), {p.h, p.v}); }
  void Release(FWPoint p) { ws->InjectButtonUp(ws->MainWindow(), {p.h, p.v}); }
  // The centre of an item of the menu opened at kStart without an initial
  // item (its first item's top-left corner lies at the point).
  FWPoint ItemCentre(int index) const {
    // Adds up the heights of the items before the index one by one, as rows need not be equally
    // high. The index must name an existing item, and the menu must not be scrolled.
    int top = kStart.v;
    FWUserOp* item = menu->FirstItem();
    for (int i = 0; i < index; ++i, item = item->next) top += PopupItemHeight(look, *item);
    return FWPoint(std::int16_t(top + PopupItemHeight(look, *item) / 2), std::int16_t(kStart.h + 20));
  }
  // The centre of an item of an open level.
  static FWPoint LevelItemCentre(const PopupMenuLevel& level, int index) {
    const FWRect w = GlobalWindowRect(level);
    // The item area lies inside the window and its rectangle is relative to it, so the window's
    // global corner is added at the end. Counting starts at the first visible item, so the index
    // must not lie before it.
    int top = level.rect.top + level.firstOffset;
    const FWMenuLook look = FWGetMenuLook();
    FWUserOp* item = level.firstVisible;
    for (int i = level.firstVisibleIndex; i < index; ++i, item = item->next) top += PopupItemHeight(look, *item);
    return FWPoint(std::int16_t(w.top + top + PopupItemHeight(look, *item) / 2), std::int16_t(w.left + 20));
  }
  // An initial index of -1 opens the menu without an initial item, which is what ItemCentre
  // assumes.
  std::int32_t PopUp(FWUserOp** chosen, std::int32_t initial = -1) {
    return popup->PopUp(kStart, initial, chosen);
  }

  static inline const FWPoint kStart{100, 200};
  FWOpMenu* menu = nullptr;
  std::unique_ptr<FWPopupMenu> popup;
  FWMenuLook look;
  LaterActions later;
};

TEST_F(PopupMenuTest, AQuickClickKeepsTheMenuOpenUntilTheNextClick) {
  // Waiting in the queue when the menu opens, this release is both quick and at the opening point,
  // so it leaves the menu open instead of choosing item 0.
  Release(kStart);  // the press that opened it was the caller's
  At(1000, [&] {
    Move(ItemCentre(2));
    Press(ItemCentre(2));
    Release(ItemCentre(2));
  });
  FWUserOp* chosen = nullptr;
  EXPECT_EQ(PopUp(&chosen), 2);
  ASSERT_NE(chosen, nullptr);
  EXPECT_TRUE(chosen->text == "Three");
  EXPECT_FALSE(IsPopupMenuShowing());
  EXPECT_EQ(chosen->flags & kOpHighlighted, 0u);
}

TEST_F(PopupMenuTest, ASlowOrDistantReleaseChoosesAtOnce) {
  // Released after the 500 ms: no sticky menu, the item under the mouse.
  At(600, [&] {
    Move(ItemCentre(1));
    Release(ItemCentre(1));
  });
  FWUserOp* chosen = nullptr;
  EXPECT_EQ(PopUp(&chosen), 1);
  EXPECT_TRUE(chosen && chosen->text == "Two");
  // Released at once but 2 units away: chosen too.
  Move(FWPoint(kStart.v + 2, kStart.h));
  // Two units down is still inside the first item, so index 0 comes back. The distance alone makes
  // this release a choice, although it is immediate.
  Release(FWPoint(kStart.v + 2, kStart.h));
  EXPECT_EQ(PopUp(&chosen), 0);
}

TEST_F(PopupMenuTest, ReleasesOverNothingChoosableReturnNothing) {
  struct Case {
    const char* what;
    FWPoint where;
  };
  const Case cases[] = {
      {"separator", ItemCentre(3)},
      {"disabled", ItemCentre(4)},
      {"outside", FWPoint(500, 700)},
  };
  for (const Case& c : cases) {
    Move(c.where);
    Release(c.where);
    // Starts as a non-null pointer, so the check below proves that PopUp itself writes null when
    // nothing is chosen.
    FWUserOp* chosen = menu;
    EXPECT_EQ(PopUp(&chosen), -1) << c.what;
    EXPECT_EQ(chosen, nullptr) << c.what;
  }
}

TEST_F(PopupMenuTest, TenSecondsWithoutMovementCloseAStickyMenu) {
  // Makes the menu stay open. No other input follows, so only the timeout can end the call, and it
  // is measured in the backend's virtual time.
  Release(kStart);
  const std::uint64_t start = ws->NowMs();
  FWUserOp* chosen = menu;
  EXPECT_EQ(PopUp(&chosen), -1);
  EXPECT_EQ(chosen, nullptr);
  EXPECT_GE(ws->NowMs() - start, 10000u);
  EXPECT_LT(ws->NowMs() - start, 10100u);
}

TEST_F(PopupMenuTest, SubMenusOpenAfterARestAndReportTheirOwnIndex) {
  Move(ItemCentre(5));
  // The levels open at 300 ms and at 400 ms.
  int levelsAt300 = 0, levelsAt400 = 0;
  // Counts from the innermost level outwards through the parents: 1 is the main menu alone, 2 is
  // one open sub-menu.
  auto levels = [] {
    int n = 0;
    for (const PopupMenuLevel* level = FWInnermostPopupLevel(); level; level = level->parent) ++n;
    return n;
  };
  At(300, [&] { levelsAt300 = levels(); });
  At(400, [&] {
    levelsAt400 = levels();
    ASSERT_EQ(levelsAt400, 2);
    const FWPoint b = LevelItemCentre(*FWInnermostPopupLevel(), 1);
    Move(b);
    Release(b);
  });
  FWUserOp* chosen = nullptr;
  // The index belongs to the menu that holds the item: B is 1 in "Sub", whose own index in the
  // parent is 5.
  EXPECT_EQ(PopUp(&chosen), 1);
  ASSERT_NE(chosen, nullptr);
  EXPECT_TRUE(chosen->text == "B");
  EXPECT_EQ(levelsAt300, 1);  // not yet open at 300 ms
  EXPECT_EQ(levelsAt400, 2);

  // A sub-menu item without items is an ordinary item.
  Move(ItemCentre(6));
  At(500, [&] {
    EXPECT_EQ(FWInnermostPopupLevel()->parent, nullptr);
    Release(ItemCentre(6));
  });
  EXPECT_EQ(PopUp(&chosen), 6);
}

TEST_F(PopupMenuTest, MovingTowardsAnOpenSubMenuKeepsItsItemHighlighted) {
  Move(ItemCentre(5));
  const FWUserOp* highlightedOnTheWay = nullptr;
  const FWUserOp* highlightedLater = nullptr;
  At(400, [&] {
    const PopupMenuLevel* sub = FWInnermostPopupLevel();
    ASSERT_NE(sub->parent, nullptr);
    const FWRect subRect = GlobalWindowRect(*sub);
    // Down and to the right, over the next item of the parent, level with
    // the sub-menu.
    const FWPoint next = ItemCentre(6);
    // The pointer has to be at or below the sub-menu's top, or the move would not count as heading
    // for it.
    ASSERT_GE(next.v, subRect.top);
    Move(FWPoint(next.v, std::int16_t(ItemCentre(5).h + 5)));
  });
  // The mouse has been over "Empty" for 100 ms, yet the parent must still highlight "Sub".
  At(500, [&] { highlightedOnTheWay = FWInnermostPopupLevel()->parent->highlighted; });
  // After the grace period the parent's item under the mouse takes over.
  At(2000, [&] { Move(FWPoint(ItemCentre(6).v, std::int16_t(ItemCentre(5).h + 6))); });
  At(2100, [&] {
    // The sub-menu has closed by now and "Empty" opens none, so the innermost level is the main
    // menu again.
    const PopupMenuLevel* level = FWInnermostPopupLevel();
    highlightedLater = level->highlighted;
    Release(ItemCentre(6));
  });
  FWUserOp* chosen = nullptr;
  PopUp(&chosen);
  ASSERT_NE(highlightedOnTheWay, nullptr);
  EXPECT_TRUE(highlightedOnTheWay->text == "Sub");
  ASSERT_NE(highlightedLater, nullptr);
  EXPECT_TRUE(highlightedLater->text == "Empty");
}

TEST_F(PopupMenuTest, TallMenusAreCutToWholeLinesAndScroll) {
  auto* tall = new FWOpMenu("Tall", 2, 0);
  // Commands run from 100 upwards without gaps, so the difference between two commands is the
  // number of items scrolled.
  for (int i = 0; i < 300; ++i) tall->AppendItem(new FWOpItem("Item", 100 + i, 0));
  FWPopupMenu tallPopup(tall, true);
  const FWPoint start(10, 100);
  ws->SetCursorPosition({start.h, start.v});
  FWRect window;
  std::int32_t areaHeight = 0;
  std::vector<std::int32_t> lastVisible;  // by command: one step is one item
  At(10, [&] {
    const PopupMenuLevel* level = FWInnermostPopupLevel();
    window = GlobalWindowRect(*level);
    areaHeight = level->rect.Height();
    lastVisible.push_back(level->lastVisible->command);
    Move(FWPoint(std::int16_t(window.bottom - 4), std::int16_t(window.left + 20)));  // the bottom arrow zone
  });
  // Resting in the arrow zone scrolls one item every 300 ms, so three steps fall before this
  // action. Moving past the window's edge then speeds it up.
  At(1000, [&] {  // 300, 600, 900: three items
    lastVisible.push_back(FWInnermostPopupLevel()->lastVisible->command);
    Move(FWPoint(std::int16_t(window.bottom + 3), std::int16_t(window.left + 20)));  // beyond the edge
  });
  At(1300, [&] {  // about ten more every 300 ms
    lastVisible.push_back(FWInnermostPopupLevel()->lastVisible->command);
    Release(FWPoint(std::int16_t(window.bottom + 3), std::int16_t(window.left + 20)));
  });
  FWUserOp* chosen = nullptr;
  EXPECT_EQ(tallPopup.PopUp(start, -1, &chosen), -1);
  EXPECT_EQ(areaHeight % look.lineHeight, 0);
  // The window ends at 1019 at the latest, which keeps it clear of the bottom of the 1024 high
  // screen.
  EXPECT_LE(window.bottom, 1024 - 6 + 1);
  ASSERT_EQ(lastVisible.size(), 3u);
  EXPECT_EQ(lastVisible[1] - lastVisible[0], 3);
  EXPECT_GE(lastVisible[2] - lastVisible[1], 9);
  EXPECT_LE(lastVisible[2] - lastVisible[1], 11);

  // A release in an arrow zone chooses nothing.
  At(10, [&] {
    // The rectangle is the one stored by the first run; it still fits because the menu opens at
    // the same start again.
    const FWPoint zone(std::int16_t(window.bottom - 4), std::int16_t(window.left + 20));
    Move(zone);
    Release(zone);
  });
  chosen = tall;
  EXPECT_EQ(tallPopup.PopUp(start, -1, &chosen), -1);
  EXPECT_EQ(chosen, nullptr);
}

// Taller than the 16-bit coordinates reach: still cut to the screen.
TEST_F(PopupMenuTest, MenusTallerThanTheCoordinatesReachAreCutToo) {
  auto* huge = new FWOpMenu("Huge", 2, 0);
  // Enough items to pass 40000 whatever the row height: at 16 each, 40000 / 16 + 1 = 2501 items
  // make 40016, well beyond the 16-bit limit of 32767. The lower bound of 1 rules out a division
  // by zero.
  const int n = 40000 / std::max(PopupItemHeight(look, FWOpItem("Item", 1, 0)), 1) + 1;
  for (int i = 0; i < n; ++i) huge->AppendItem(new FWOpItem("Item", 100 + i, 0));
  FWPopupMenu hugePopup(huge, true);
  std::int32_t width = 0, height = 0;
  hugePopup.GetSize(width, height);
  // GetSize reports the full, uncut height in 32 bits; only the window opened later is cut to the
  // screen.
  EXPECT_EQ(height, PopupMenuHeight(look, *huge));
  EXPECT_GT(height, 40000);
  const FWPoint start(10, 100);
  ws->SetCursorPosition({start.h, start.v});
  FWRect window;
  std::int32_t firstCommand = 0;
  At(10, [&] {
    const PopupMenuLevel* level = FWInnermostPopupLevel();
    window = GlobalWindowRect(*level);
    firstCommand = level->firstVisible->command;
    const FWPoint first = LevelItemCentre(*level, level->firstVisibleIndex);
    Move(first);
    Release(first);
  });
  FWUserOp* chosen = nullptr;
  EXPECT_EQ(hugePopup.PopUp(start, -1, &chosen), 0);
  EXPECT_EQ(firstCommand, 100);
  EXPECT_GE(window.top, 0);
  EXPECT_LE(window.bottom, 1024);
  EXPECT_GT(window.Height(), 500);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->command, 100);
}

TEST_F(PopupMenuTest, SizesAndEmptyMenus) {
  auto* separators = new FWOpMenu("S", 3, 0);
  for (int i = 0; i < 3; ++i) separators->AppendItem(new FWOpItem("-", 0, kOpSeparator));
  FWPopupMenu popupOfSeparators(separators, true);
  std::int32_t width = 0, height = 0;
  popupOfSeparators.GetSize(width, height);
  EXPECT_EQ(width, 10);
  EXPECT_EQ(height, 18);

  FWOpMenu empty("E", 4, 0);
  // With false the popup leaves the menu alone, as it must for one on the stack. The menu is
  // declared first and so outlives the popup.
  FWPopupMenu emptyPopup(&empty, false);
  emptyPopup.GetSize(width, height);
  EXPECT_EQ(height, 4);
  FWUserOp* chosen = menu;
  EXPECT_EQ(emptyPopup.PopUp(kStart, 0, &chosen), -1);
  EXPECT_EQ(chosen, nullptr);
  FWPopupMenu nullPopup(nullptr, false);
  // Neither a menu nor a place for the chosen item is required; the call still returns -1.
  EXPECT_EQ(nullPopup.PopUp(kStart, 0, nullptr), -1);
}

TEST_F(PopupMenuTest, AnInitialIndexPastTheEndAnchorsTheFirstItem) {
  FWRect window;
  At(10, [&] {
    window = GlobalWindowRect(*FWInnermostPopupLevel());
    Release(FWPoint(500, 700));
  });
  PopUp(nullptr, 99);
  // The first item's corner lies at the opening point as without an initial item, and the window
  // starts one unit further out: top 99, left 199.
  EXPECT_EQ(window.top, kStart.v - 1);
  EXPECT_EQ(window.left, kStart.h - 1);
}

TEST_F(PopupMenuTest, ASecondOutlineIsAFrameworkException) {
  DragOutline first(nullptr, FWRect(10, 10, 100, 80));
  // Only one outline may exist at a time. The failed constructor leaves the first one usable, as
  // the calls after it show.
  EXPECT_THROW(DragOutline second(nullptr), FWException);
  first.Show();
  first.SetRect(FWRect(20, 10, 110, 80));
  first.Hide();
  // Each rectangle is logged twice, once to show it and once to take it away: Show logs the first,
  // SetRect the first again and then the second, Hide the second again.
  EXPECT_EQ(FWTakeDrawnOutlines(),
            (std::vector<FWRect>{FWRect(10, 10, 100, 80), FWRect(10, 10, 100, 80), FWRect(20, 10, 110, 80),
                                 FWRect(20, 10, 110, 80)}));
}

}  // namespace
