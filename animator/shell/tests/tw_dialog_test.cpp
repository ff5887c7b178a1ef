#include "animator/shell/tw_dialog.h"

#include <gtest/gtest.h>

#include "animator/shell/tests/shell_test_support.h"
#include "framework/view.h"
#include "framework/platform_utilities.h"
#include "framework/view_manager.h"

namespace {

// A dialog on a rectangle of its own (the tests have no layouts); rectangles
// are left, top, right, bottom.
class PlainDialog : public TWDialog {
 public:
  PlainDialog(std::int32_t id, const FWRect& rect) : TWDialog(id, 0) {
    CreateInRect(nullptr, rect);
    ViewMngr().NewViewTree();
    ViewMngr().ShowTree();
    Show();
    SaveBounds();
  }
};

class TWDialogTest : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    app = new FWApp;
  }
  std::int32_t Width(TWDialog& d) {
    const FWRect& r = d.UpdateClientRect();
    return r.right - r.left;
  }
  FWApp* app = nullptr;
};

TEST_F(TWDialogTest, ASizeBelowTheSavedSizeIsRaisedToIt) {
  auto* dialog = new PlainDialog(400, FWRect(20, 20, 320, 220));
  ASSERT_EQ(Width(*dialog), 300);
  dialog->SetSize(250, 100);
  EXPECT_EQ(Width(*dialog), 300);
  dialog->SetSize(350, 250);
  EXPECT_EQ(Width(*dialog), 350);
  EXPECT_TRUE(dialog->SizeDiffers(350, 250));
  EXPECT_FALSE(dialog->SizeDiffers(300, 200));
  // Without saved bounds any size is taken.
  TWDialog unsaved(405, 0);
  unsaved.CreateInRect(nullptr, FWRect(20, 20, 320, 220));
  unsaved.SetSize(250, 100);
  EXPECT_EQ(Width(unsaved), 250);
}

TEST_F(TWDialogTest, TheSecondAndThirdOfThreeQuickClicksAreDoubleClicks) {
  ASSERT_EQ(FWDoubleClickTicks(), 30u);
  auto* dialog = new PlainDialog(401, FWRect(20, 20, 320, 220));
  constexpr std::uint64_t kTenTicksMs = 167;
  EXPECT_FALSE(dialog->IsDoubleClick());
  ws->AdvanceMs(kTenTicksMs);
  EXPECT_TRUE(dialog->IsDoubleClick());
  ws->AdvanceMs(kTenTicksMs);
  // Twenty ticks after the first click: the double click did not move it.
  EXPECT_TRUE(dialog->IsDoubleClick());
  ws->AdvanceMs(2 * kTenTicksMs);
  EXPECT_FALSE(dialog->IsDoubleClick());
}

TEST_F(TWDialogTest, AFrameCornerOnTheScreensEdgeGoesBackToItsSavedPlace) {
  auto* dialog = new PlainDialog(402, FWRect(50, 40, 350, 240));
  std::int32_t savedH = 0, savedV = 0;
  dialog->GetPosition(savedH, savedV);
  const FWRect screens = MainScreenBounds();
  struct Case {
    std::int32_t h, v;
    bool movedBack;
  };
  const Case cases[] = {
      {screens.left, savedV + 10, true},       // on the left edge: containment is strict
      {screens.left + 5, savedV + 10, false},  // inside
      {screens.right + 40, savedV, true},      // off to the right
  };
  for (const Case& c : cases) {
    dialog->MoveTo(c.h, c.v);
    dialog->CheckPosition();
    std::int32_t h = 0, v = 0;
    dialog->GetPosition(h, v);
    EXPECT_EQ(h, c.movedBack ? savedH : c.h) << c.h;
    EXPECT_EQ(v, c.movedBack ? savedV : c.v) << c.h;
  }
}

TEST_F(TWDialogTest, TheFirstDialogOfAnIdAnswersAndTheCloseBoxOnlyHides) {
  auto* first = new PlainDialog(403, FWRect(20, 20, 320, 220));
  auto* second = new PlainDialog(403, FWRect(30, 30, 330, 230));
  EXPECT_EQ(TWDialog_Find(403), first);
  EXPECT_TRUE(TWDialog_IsOpen(403));
  EXPECT_FALSE(first->CanClose());
  EXPECT_FALSE(first->IsVisible());
  // The second one is shown, but the first answers.
  EXPECT_TRUE(second->IsVisible());
  EXPECT_FALSE(TWDialog_IsOpen(403));
  EXPECT_EQ(TWDialog_Find(403), first);
  EXPECT_EQ(TWDialog_Find(999), nullptr);
  EXPECT_FALSE(TWDialog_IsOpen(999));
}

TEST_F(TWDialogTest, AnchorsStretchAndMoveFromWhereTheyWereMade) {
  // A content area 400 wide inside the frame's margins.
  auto* dialog = new PlainDialog(404, FWRect(20, 20, 320, 320));
  const std::int32_t margins = 300 - dialog->GetContentRect().right;
  dialog->SetSize(400 + margins, 300);
  const FWRect content = dialog->GetContentRect();
  ASSERT_EQ(content.right, 400);
  auto* list = new FWView;
  list->SetItemId(7);
  list->SetFrame(FWRect(20, 10, 380, content.bottom - 60));
  dialog->ViewMngr().GetViewTree()->AddLastChild(list);
  auto* button = new FWView;
  button->SetItemId(8);
  button->SetFrame(FWRect(330, 250, 390, 270));
  dialog->ViewMngr().GetViewTree()->AddLastChild(button);

  DialogResizeTable table(dialog);
  table.AddControl(7, kResizeStretch, kResizeHorizontal | kResizeVertical);
  table.AddControl(8, kResizeMove, kResizeHorizontal);
  table.AddControl(99, kResizeStretch, kResizeVertical);  // no such control: ignored
  FWRect bigger = content;
  bigger.right = 500;
  bigger.bottom = std::int16_t(content.bottom + 40);
  for (int pass = 0; pass < 2; ++pass) {
    table.Apply(bigger);
    EXPECT_EQ(list->GetFrame(), FWRect(20, 10, 480, bigger.bottom - 60)) << pass;
    EXPECT_EQ(button->GetFrame(), FWRect(430, 250, 490, 270)) << pass;
  }
}

// Smaller than its reference: moved controls go left and up by what the
// dialog lost; a control anchored with no axis goes back where it was.
TEST_F(TWDialogTest, AShrunkDialogMovesItsMovedControlsAndAnEntryWithoutAxisStays) {
  auto* dialog = new PlainDialog(405, FWRect(20, 20, 320, 320));
  const FWRect content = dialog->GetContentRect();
  auto* button = new FWView;
  button->SetFrame(FWRect(200, 200, 260, 220));
  dialog->ViewMngr().GetViewTree()->AddLastChild(button);
  auto* fixed = new FWView;
  fixed->SetFrame(FWRect(10, 10, 50, 30));
  dialog->ViewMngr().GetViewTree()->AddLastChild(fixed);
  DialogResizeTable table(dialog);
  table.AddView(button, kResizeMove, kResizeHorizontal | kResizeVertical);
  table.AddView(fixed, kResizeStretch, 0);
  fixed->SetFrame(FWRect(0, 0, 5, 5));
  FWRect smaller = content;
  smaller.right = std::int16_t(content.right - 30);
  smaller.bottom = std::int16_t(content.bottom - 20);
  table.Apply(smaller);
  EXPECT_EQ(button->GetFrame(), FWRect(170, 180, 230, 200));
  EXPECT_EQ(fixed->GetFrame(), FWRect(10, 10, 50, 30));
}

}  // namespace
