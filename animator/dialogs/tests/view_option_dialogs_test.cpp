// The view element, window size and frame step questions.
#include "animator/dialogs/view_option_dialogs.h"

#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "framework/application.h"

namespace {

using ViewOptionTest = SmallDialogTest;

TEST_F(ViewOptionTest, TheElementBoxesSetTheirSixBitsAndLeaveTheOthers) {
  DialogClicker clicker;
  // 0x15 is 010101 in binary, so three of the six boxes start ticked. Clicking the first clears
  // bit 0 and leaves 0x14; the upper bits are a pattern in which a stray write would show.
  std::uint32_t flags = 0xABCDEF00u | 0x15u;  // bits 0, 2 and 4
  clicker.ClickNext(kViewElementBoxes[0], [&] { Key(FWKey::kReturn); });
  EXPECT_TRUE(AskViewElements(flags));
  EXPECT_EQ(flags, 0xABCDEF00u | 0x14u);
  Key(FWKey::kEscape);
  EXPECT_FALSE(AskViewElements(flags));
  EXPECT_EQ(flags, 0xABCDEF00u | 0x14u);
}

TEST_F(ViewOptionTest, AWidthOutOfRangeAsksAndTheScreenButtonTakesTheKindsScreen) {
  std::int32_t height = 300, width = 400;
  Type("100");
  Key(FWKey::kReturn);
  Key(FWKey::kEscape);  // the alert's Cancel keeps the width; the dialog ends with OK
  EXPECT_TRUE(AskWindowSize(1, height, width, true));
  EXPECT_EQ(width, 400);
  // Not ranged: taken as typed.
  Type("100");
  Key(FWKey::kReturn);
  // With the last argument false the range is not checked, so the 100 refused above is now
  // accepted without an alert.
  EXPECT_TRUE(AskWindowSize(1, height, width, false));
  EXPECT_EQ(width, 100);

  DialogClicker clicker;
  FWRect expected;
  clicker.LookNext(
      [&](FWWindow* dialog) {
        FWGetApp()->GetScreenRect(1, expected);
        expected.left += dialog->GetOriginH();
        expected.right -= dialog->GetOriginH();
        expected.top += dialog->GetOriginV();
        expected.bottom -= dialog->GetOriginH() + 15;
        dialog->DoControl(dialog->ViewMngr().FindViewById(kWindowSizeScreen));
      },
      [&] { Key(FWKey::kEscape); });  // Cancel: nothing changes
  // The screen button has already filled the fields when Escape comes, so this shows that the
  // caller's values are written on OK only.
  EXPECT_FALSE(AskWindowSize(4, height, width, true));
  EXPECT_EQ(width, 100);
  clicker.LookNext([&](FWWindow* dialog) { dialog->DoControl(dialog->ViewMngr().FindViewById(kWindowSizeScreen)); },
                   [&] { Key(FWKey::kReturn); });
  // Not ranged, so the size of the screen is taken whatever it is and no alert needs an answer.
  EXPECT_TRUE(AskWindowSize(4, height, width, false));
  EXPECT_EQ(width, expected.Width());
  EXPECT_EQ(height, expected.Height());
  // Two empty rectangles would pass the comparisons above; this rules that out.
  EXPECT_GT(width, 0);
}

TEST_F(ViewOptionTest, TheFrameStepAnswersOnlyAChangeHoldsItToAShortAndRefusesZero) {
  std::int32_t step = 2;
  Key(FWKey::kReturn);
  // OK without a change answers false, so the caller cannot tell it from Cancel and has nothing to
  // update in either case.
  EXPECT_FALSE(AskFrameSkip(step));  // unchanged
  Type("40000");
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskFrameSkip(step));
  // 40000 does not fit a 16-bit short, whose largest value is 32767; the field holds it to 32760.
  EXPECT_EQ(step, 32760);
  Type("-3");  // not negative: 0, below 1
  Key(FWKey::kReturn);
  Key(FWKey::kEscape);  // the alert's Cancel: the dialog stays
  Key(FWKey::kEscape);
  // The first Escape only closed the alert, and it took the second to leave the dialog. The step
  // of the earlier answer is still there.
  EXPECT_FALSE(AskFrameSkip(step));
  EXPECT_EQ(step, 32760);
}

}  // namespace
