// The branching control's pages: adding and removing them keeps the
// current page and the views on the pages right.
#include <gtest/gtest.h>

#include "framework/tests/headless_fixture.h"
#include "framework/view_containers.h"
#include "framework/view_manager.h"

namespace {

// Each test starts with a shown window holding one control that has no pages yet. SetUp stops at a
// failed window creation.
class BranchingTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window = new FWWindow(0);
    ASSERT_TRUE(window->CreateInRect(nullptr, FWRect(10, 10, 310, 210)));
    window->Show();
    control = new FWBranchingControl;
    control->SetWindow(window);
    control->SetFrame(FWRect(10, 10, 110, 60));
    window->ViewMngr().GetViewTree()->AddLastChild(control);
  }
  // Puts a 20 by 20 view on an existing page. GetBranch gives null past the last page and the
  // result is used unchecked, so set the branch count first.
  FWView* PutOn(std::int32_t page) {
    auto* v = new FWView;
    v->SetWindow(window);
    v->SetFrame(FWRect(20, 20, 40, 40));
    control->GetBranch(page)->AddLastChild(v);
    return v;
  }
  // Walks the pages until GetBranch gives null, so the length of the result is the page count and
  // one comparison covers both count and visibility.
  std::vector<bool> Shown() const {
    std::vector<bool> out;
    for (std::int32_t i = 0; BranchItem* page = control->GetBranch(i); ++i) out.push_back(page->IsVisible());
    return out;
  }
  FWWindow* window = nullptr;
  FWBranchingControl* control = nullptr;
};

TEST_F(BranchingTest, MorePagesKeepTheOldOnesWithTheirViewsAndTheFirstBecomesCurrent) {
  control->SetBranchCount(2);
  FWView* onSecond = PutOn(1);
  control->SelectBranch(1);
  BranchItem* second = control->GetBranch(1);
  control->SetBranchCount(4);
  EXPECT_EQ(control->GetBranchCount(), 4);
  // The same pointer shows that growing from 2 to 4 pages kept the page object instead of building
  // a new one, which would have lost its view.
  EXPECT_EQ(control->GetBranch(1), second);
  EXPECT_EQ(onSecond->GetParent(), second);
  EXPECT_EQ(control->GetCurrentBranch(), 0);
  EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(control->GetBranch(3)->GetFrame(), control->GetFrame());
  EXPECT_EQ(control->GetBranch(3)->GetWindow(), window);
  // Shrinking drops pages from the end: index 1 becomes null while page 0 stays.
  control->SetBranchCount(1);
  EXPECT_EQ(control->GetBranch(1), nullptr);
  EXPECT_EQ(control->IndexOfBranch(control->GetBranch(0)), 0);
}

TEST_F(BranchingTest, RemovingAPageBeforeTheCurrentOneKeepsItCurrentOneIndexLower) {
  control->SetBranchCount(3);
  control->SelectBranch(2);
  BranchItem* third = control->GetBranch(2);
  PutOn(0);
  // Page 2 is current, so removing page 0 moves it to index 1. The current index has to follow the
  // page, or page 1 of the old order would be shown.
  control->RemoveBranch(0);
  EXPECT_EQ(control->GetBranchCount(), 2);
  EXPECT_EQ(control->GetCurrentBranch(), 1);
  EXPECT_EQ(control->GetBranch(1), third);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, true}));
  // Removing the current page makes the first one current.
  control->RemoveBranch(1);
  EXPECT_EQ(control->GetCurrentBranch(), 0);
  EXPECT_EQ(Shown(), (std::vector<bool>{true}));
}

TEST_F(BranchingTest, RemovingTheOnlyPageLeavesNoCurrentPageAndShowingTouchesNothingFreed) {
  control->SetBranchCount(1);
  PutOn(0);
  control->RemoveBranch(0);
  EXPECT_EQ(control->GetBranchCount(), 0);
  EXPECT_EQ(control->GetCurrentBranch(), -1);
  EXPECT_EQ(control->FirstChild(), nullptr);
  // Hiding and showing with the current index at -1 must cope with having no page to pass the
  // change to.
  control->SetVisible(false);
  control->SetVisible(true);
  control->SetBranchCount(1);
  EXPECT_EQ(control->GetCurrentBranch(), 0);
}

TEST_F(BranchingTest, APageDeletedByOtherMeansStopsBeingCurrentAndCounted) {
  control->SetBranchCount(2);
  // This bypasses RemoveBranch, so no replacement is chosen: the index stays -1 until SelectBranch
  // is called, although one page is left.
  delete control->GetBranch(0);
  EXPECT_EQ(control->GetBranchCount(), 1);
  EXPECT_EQ(control->GetCurrentBranch(), -1);
  control->SetVisible(false);  // no freed page is touched
  control->SelectBranch(0);
  EXPECT_EQ(control->GetCurrentBranch(), 0);
}

TEST_F(BranchingTest, SelectingAPagePastTheLastChangesNothing) {
  control->SetBranchCount(2);
  control->SelectBranch(5);
  control->SelectBranch(-1);
  EXPECT_EQ(control->GetCurrentBranch(), 0);
  EXPECT_EQ(Shown(), (std::vector<bool>{true, false}));
}

TEST_F(BranchingTest, AClickOnAnEmptyPartOfAPageGoesToTheViewUnderThePage) {
  control->SetBranchCount(2);
  FWView* onPage = PutOn(0);
  FWViewMngr& m = window->ViewMngr();
  // The view covers 20 to 40 both ways, so (30, 30) hits it. (50, 50) misses it but is still
  // inside the control, which ends at 110 and 60.
  EXPECT_EQ(m.FindViewAt(FWPoint(30, 30), false), onPage);
  EXPECT_EQ(m.FindViewAt(FWPoint(50, 50), false), control);  // the page is looked through
  control->SelectBranch(1);
  EXPECT_EQ(m.FindViewAt(FWPoint(30, 30), false), control);  // hidden page's view
}

}  // namespace
