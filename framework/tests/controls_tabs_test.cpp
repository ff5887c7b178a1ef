// Tab controls: layout on top and at the side, hits, selection by click and
// by drag, removal, resizing, reading, duplicating and the drop area; and
// the drop-area list itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/fw_exception.h"
#include "framework/controls/control_support.h"
#include "framework/controls/tab_control.h"
#include "framework/drop_areas.h"
#include "framework/tests/controls_test_support.h"
#include "framework/tests/layout_test_support.h"

namespace {

class Tabs : public ControlsTest {
 protected:
  // Builds a tab control in the window's tree with one tab per name. The label array is local, so
  // the pointer handed to Create is good only during that call. The item id, 30, is what the
  // window's notices show after a click.
  TabControl* Make(const FWRect& rect, std::vector<std::string> names, bool onTop = true) {
    std::vector<FWStr<31>> labels;
    for (const std::string& n : names) labels.emplace_back(n.c_str());
    auto* tabs = Add(new TabControl);
    tabs->SetTabsOnTop(onTop);
    tabs->Create(control, rect, std::int32_t(labels.size()), labels.data());
    tabs->SetItemId(30);
    return tabs;
  }
  // Expected rectangles are built from measured widths, so the tests do not depend on the size of
  // the font.
  static int Width(const char* text) { return FWControlTextWidth(FWStr<31>(text)); }
};

TEST_F(Tabs, TabsOnTopRunFromLeft10WithGapsOf4AndTheViewGrowsToHoldThem) {
  TabControl* tabs = Make(FWRect(0, 0, 20, 20), {"General", "Rendering options"});
  const int w0 = Width("General"), w1 = Width("Rendering options");
  // A tab is its label plus 12 wide, with the label 6 in from the left. The second tab starts 4
  // after the first ends, at 26 + w0, so its label stands at 32 + w0.
  EXPECT_EQ(tabs->GetTab(0).rect, FWRect(10, 0, 22 + w0, 17));
  EXPECT_EQ(tabs->GetTab(1).rect, FWRect(26 + w0, 0, 38 + w0 + w1, 17));
  EXPECT_EQ(tabs->GetTab(1).labelOrigin, FWPoint(14, std::int16_t(32 + w0)));
  EXPECT_EQ(tabs->GetTab(0).labelWidth, w0);
  // With labels 30 and 50 wide: 10-52 and 56-118, the view 128 wide.
  EXPECT_EQ(tabs->GetFrame(), FWRect(0, 0, 48 + w0 + w1, 80));
  // The content keeps the right and bottom edges that were passed in, not those of the grown
  // frame; its top lies one below the 17-high tabs.
  EXPECT_EQ(tabs->GetContentRect(), FWRect(0, 18, 20, 20));
  // A wide and high view keeps its size.
  TabControl* big = Make(FWRect(0, 0, 400, 200), {"A"});
  EXPECT_EQ(big->GetFrame(), FWRect(0, 0, 400, 200));
}

TEST_F(Tabs, SideTabsStack25HighEvery29AndThePanelStartsRightOfTheWidestLabel) {
  TabControl* tabs = Make(FWRect(20, 10, 300, 200), {"One", "Widest label", "Two"}, false);
  const int m = Width("Widest label");
  // The panel starts at the column where the tabs end: 20 + m + 9 is the 29 + m of the rectangles
  // below. The widest label sets the width of all three tabs.
  EXPECT_EQ(tabs->GetContentRect().left, 20 + m + 9);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tabs->GetTab(i).rect, FWRect(20, 15 + 29 * i, 29 + m, 40 + 29 * i)) << i;
    EXPECT_EQ(tabs->GetTab(i).labelOrigin, FWPoint(std::int16_t(32 + 29 * i), 29)) << i;
  }
  EXPECT_EQ(tabs->GetFrame(), FWRect(20, 10, 300, 200));
}

TEST_F(Tabs, ClicksHitTabsAndTheSelectedTabReaches2Higher) {
  TabControl* tabs = Make(FWRect(0, 40, 300, 200), {"One", "Two"});
  // The extra reach upwards belongs to the selected tab, so the hits below hold only while tab 0
  // is the current one.
  ASSERT_EQ(tabs->GetCurrentBranch(), 0);
  const FWRect second = tabs->GetTab(1).rect;
  const FWRect first = tabs->GetTab(0).rect;
  // Points are given vertical first. The row above the unselected tab misses, while the same row
  // above the selected tab hits; 2 above is already the edge and misses again.
  EXPECT_EQ(tabs->HitTab(FWPoint(std::int16_t(second.top - 1), std::int16_t(second.left + 3))), -1);
  EXPECT_EQ(tabs->HitTab(FWPoint(std::int16_t(first.top - 1), std::int16_t(first.left + 3))), 0);
  EXPECT_EQ(tabs->HitTab(FWPoint(std::int16_t(first.top - 2), std::int16_t(first.left + 3))), -1);
  EXPECT_EQ(tabs->HitTab(FWPoint(std::int16_t(second.top + 1), std::int16_t(second.left + 1))), 1);
  EXPECT_EQ(tabs->HitTab(FWPoint(150, 150)), -1);

  // A click on the selected tab changes nothing and goes on.
  EXPECT_FALSE(Click(tabs, first.left + 3, first.top + 5, {At(first.left + 3, first.top + 5, false)}));
  EXPECT_TRUE(control->notices.empty());
  // A click on another tab shows its page and tells the window.
  EXPECT_TRUE(Click(tabs, second.left + 3, second.top + 5, {At(second.left + 3, second.top + 5, false)}));
  EXPECT_EQ(tabs->GetCurrentBranch(), 1);
  EXPECT_FALSE(tabs->GetBranch(0)->IsVisible());
  EXPECT_TRUE(tabs->GetBranch(1)->IsVisible());
  EXPECT_EQ(control->notices, std::vector<std::int32_t>{30});
}

TEST_F(Tabs, RemovingTabsAndResizing) {
  TabControl* tabs = Make(FWRect(0, 0, 300, 200), {"One", "Two", "Three"});
  // Valid indices are 0 to 2. One on either side must be ignored, and tabs and pages must stay
  // equal in number.
  tabs->RemoveTab(-1);
  tabs->RemoveTab(3);
  EXPECT_EQ(tabs->GetTabCount(), 3);
  EXPECT_EQ(tabs->GetBranchCount(), 3);
  // Kept to show that the page object itself moves from index 1 to 0 and is not built anew.
  FWView* secondPage = tabs->GetBranch(1);
  tabs->RemoveTab(0);
  EXPECT_EQ(tabs->GetTabCount(), 2);
  EXPECT_EQ(tabs->GetBranchCount(), 2);
  // The selected tab was the one removed, so index 0 now means the former second page, which has
  // to be shown in its place.
  EXPECT_EQ(tabs->GetCurrentBranch(), 0);
  EXPECT_EQ(tabs->GetBranch(0), secondPage);
  EXPECT_TRUE(secondPage->IsVisible());
  EXPECT_STREQ(tabs->GetLabel(0).CString(), "Two");
  EXPECT_STREQ(tabs->GetLabel(1).CString(), "Three");
  EXPECT_EQ(tabs->GetTab(0).rect.left, 10);

  tabs->SelectBranch(1);
  // Resizing lays the control out again. That must neither reset the selection nor show the hidden
  // page, and the current page takes the whole new frame.
  tabs->SetFrame(FWRect(0, 0, 350, 250));
  EXPECT_EQ(tabs->GetCurrentBranch(), 1);
  EXPECT_FALSE(tabs->GetBranch(0)->IsVisible());
  EXPECT_TRUE(tabs->GetBranch(1)->IsVisible());
  EXPECT_EQ(tabs->GetBranch(1)->GetFrame(), FWRect(0, 0, 350, 250));
}

TEST_F(Tabs, ADuplicateHasEveryLabelAndItsTabsOnTop) {
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) names.push_back("Tab " + std::to_string(i));
  // Tabs at the side in the source, so that tabs on top in the copy cannot have been carried over.
  TabControl* tabs = Make(FWRect(0, 0, 100, 100), names, false);
  // The copy is not added to the window's tree, so the test owns it. The offset is vertical 5,
  // horizontal 7.
  std::unique_ptr<FWView> copy(tabs->Duplicate(FWPoint(5, 7)));
  auto* duplicate = dynamic_cast<TabControl*>(copy.get());
  ASSERT_NE(duplicate, nullptr);
  ASSERT_EQ(duplicate->GetTabCount(), 20);
  for (int i = 0; i < 20; ++i) EXPECT_STREQ(duplicate->GetLabel(i).CString(), names[std::size_t(i)].c_str());
  EXPECT_TRUE(duplicate->TabsOnTop());
  EXPECT_EQ(duplicate->GetFrame().left, 7);
  EXPECT_EQ(duplicate->GetFrame().top, 5);
}

TEST_F(Tabs, AReadTabControlMeasuresItsLabelsAgain) {
  LayoutFile file({{300, CompileLayout(R"(view ParentWindow { frame 0 0 300 200
      view TabControl { frame 0 0 200 100 id 3 label "Measured" 1 2 3 4 5 6 999
        view BranchItem { frame 0 0 200 100 } } })")}});
  ASSERT_TRUE(control->ViewMngr().LoadFromResource(300));
  auto* tabs = dynamic_cast<TabControl*>(control->ViewMngr().FindViewById(3));
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->GetTabCount(), 1);
  // The numbers written after the label in the layout do not decide the tab's size: width and
  // rectangle equal those of a tab freshly made with this label.
  EXPECT_EQ(tabs->GetTab(0).labelWidth, Width("Measured"));
  EXPECT_EQ(tabs->GetTab(0).rect, FWRect(10, 0, 22 + Width("Measured"), 17));
}

TEST_F(Tabs, ATabCountTheRecordCannotHoldIsADamagedLayout) {
  std::vector<std::uint8_t> bytes = CompileLayout(R"(view ParentWindow { frame 0 0 300 200
      view TabControl { frame 0 0 200 100 id 3 label "One" label "Two"
        view BranchItem { frame 0 0 200 100 } view BranchItem { frame 0 0 200 100 } } })");
  // The stored count: 2, then the current page's reference block version.
  const std::vector<std::uint8_t> count{0, 0, 0, 2, 1};
  // Searching for the count together with the byte after it makes a chance match elsewhere less
  // likely than searching for the four bytes of a 2 alone. The first match is the one patched.
  auto at = std::search(bytes.begin(), bytes.end(), count.begin(), count.end());
  ASSERT_NE(at, bytes.end());
  // A huge count, one more than the two labels and pages present, and a negative one.
  for (std::int32_t damaged : {0x7FFFFFFF, 3, -1}) {
    SCOPED_TRACE(damaged);
    std::vector<std::uint8_t> patched = bytes;
    // The iterator belongs to the untouched bytes, so it is turned into an index for the copy. A
    // fresh copy each round keeps the patches from adding up.
    const std::size_t i = std::size_t(at - bytes.begin());
    // Written high byte first: 3 becomes 0, 0, 0, 3. Going through unsigned makes -1 four bytes of
    // 0xFF.
    for (int b = 0; b < 4; ++b) patched[i + std::size_t(b)] = std::uint8_t(std::uint32_t(damaged) >> (24 - 8 * b));
    LayoutFile file({{301, patched}});
    EXPECT_THROW(control->ViewMngr().LoadFromResource(301), FWReadFailedException);
    // A failed load must not leave half-read views in the tree.
    EXPECT_EQ(control->ViewMngr().GetViewTree()->FirstChild(), nullptr);
  }
}

TEST_F(Tabs, WhileShownTheTabStripIsTheDropAreaAndDragsSwitchTabsQuietly) {
  TabControl* tabs = Make(FWRect(10, 20, 300, 200), {"One", "Two"});
  FWWindow* where = nullptr;
  FWRect area;
  ASSERT_TRUE(FWGetDropArea(tabs, &where, &area));
  EXPECT_EQ(where, control);
  // The strip is as wide as the control and 17 high, from 20 to 37; the page below takes no drops
  // for the tabs.
  EXPECT_EQ(area, FWRect(10, 20, 300, 37));
  const FWRect second = tabs->GetTab(1).rect;
  const FWPoint over(std::int16_t(second.top + 5), std::int16_t(second.left + 3));
  EXPECT_EQ(FWFindDropReceiver(over, control), static_cast<FWDragReceiver*>(tabs));
  // Unlike a click, a drag that switches the page sends the window no notice.
  tabs->DragEnter(over, nullptr);
  EXPECT_EQ(tabs->GetCurrentBranch(), 1);
  EXPECT_TRUE(control->notices.empty());

  tabs->SetVisible(false);
  EXPECT_FALSE(FWGetDropArea(tabs, nullptr, nullptr));
  tabs->SetVisible(true);
  EXPECT_TRUE(FWGetDropArea(tabs, nullptr, nullptr));
  // An enclosing view hidden: no area either.
  Root()->SetVisible(false);
  EXPECT_FALSE(FWGetDropArea(tabs, nullptr, nullptr));
  Root()->SetVisible(true);
  EXPECT_TRUE(FWGetDropArea(tabs, nullptr, nullptr));
  // Deleting the control has to take its area off the list, or the search below would return a
  // pointer to a dead receiver.
  delete tabs;
  EXPECT_EQ(FWFindDropReceiver(over, control), nullptr);
}

// Receivers that are nothing more.
struct Receiver : FWDragReceiver {};

TEST(DropAreas, OneAreaPerReceiverEdgesOutsideTheFirstRegisteredWins) {
  // No window lives at these addresses. They serve only as two distinct keys, so the drop-area
  // functions used here must not dereference them.
  auto* a = reinterpret_cast<FWWindow*>(0x1000);
  auto* b = reinterpret_cast<FWWindow*>(0x2000);
  Receiver first, second;
  // The counter is shared by the whole process, so only its growth is compared. Three calls raise
  // it by two, as the replacement does not count.
  const std::int32_t registrations = FWDropWindowRegistrations();
  FWRegisterDropArea(&first, a, FWRect(0, 0, 50, 50));
  FWRegisterDropArea(&second, a, FWRect(20, 20, 80, 80));
  // A second area of one receiver replaces the first, also in another window.
  FWRegisterDropArea(&first, b, FWRect(0, 0, 10, 10));
  EXPECT_EQ(FWDropWindowRegistrations(), registrations + 2);
  const struct {
    FWWindow* window;
    FWPoint point;  // vertical, horizontal
    FWDragReceiver* found;
  } cases[] = {
      {a, FWPoint(30, 30), &second},  // first's old area is gone
      {b, FWPoint(5, 5), &first},
      {b, FWPoint(0, 5), nullptr},    // on the edge
      {b, FWPoint(5, 10), nullptr},   // on the edge
      {a, FWPoint(20, 50), nullptr},  // on second's edge
      {a, FWPoint(79, 79), &second},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FWFindDropReceiver(c.point, c.window), c.found) << c.point.h << ", " << c.point.v;
  }
  // Overlapping areas: the first registered is found.
  Receiver third;
  FWRegisterDropArea(&third, a, FWRect(0, 0, 100, 100));
  EXPECT_EQ(FWFindDropReceiver(FWPoint(30, 30), a), &second);
  FWUnregisterDropArea(&second);
  EXPECT_EQ(FWFindDropReceiver(FWPoint(30, 30), a), &third);
  // First, second and third were each newly registered here, which makes 3, although first has
  // moved to the other window and second is gone.
  EXPECT_EQ(FWDropWindowCount(a), 3);  // nothing lowers it
  EXPECT_EQ(FWDropWindowCount(b), 0);  // a replaced area registers no window
  // The receivers are locals. They must leave the shared list before the function ends, or it
  // would keep pointers to dead objects.
  FWUnregisterDropArea(&first);
  FWUnregisterDropArea(&third);
}

}  // namespace
