// The random offset question: its title follows the percent box, and the
// seed is a whole number.
#include "animator/dialogs/random_dialog.h"

#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "framework/controls/control_access.h"
#include "framework/controls/static_text.h"

namespace {

using RandomTest = SmallDialogTest;

// Yields an empty string when the dialog has no such text control.
std::string TitleOf(FWWindow* dialog) {
  auto* t = FWFindControl<StaticText>(dialog, kRandomTitle);
  return t ? t->GetLabelText().CString() : "";
}

TEST_F(RandomTest, TheSuffixFollowsThePercentBoxAndTheSeedIsWhole) {
  DialogClicker clicker;
  std::vector<std::string> titles;
  double amplitude = 3, seed = 12.7;
  bool percent = false;
  // Queued beforehand, because AskForRandom returns only after the dialog has been answered.
  clicker.LookNext(
      [&](FWWindow* dialog) {
        titles.push_back(TitleOf(dialog));
      },
      [&] { Key(FWKey::kReturn); });
  EXPECT_TRUE(AskForRandom(FWDynamicString("Randomise"), amplitude, seed, percent));
  EXPECT_EQ(titles, (std::vector<std::string>{"Randomise"}));
  // The fraction is cut off, not rounded: 12.7 gives 12, where rounding would give 13.
  EXPECT_EQ(seed, 12);
  EXPECT_EQ(amplitude, 3);
  EXPECT_FALSE(percent);

  titles.clear();
  percent = true;
  auto look = [&](FWWindow* dialog) { titles.push_back(TitleOf(dialog)); };
  // The first look notes the title as opened, with the suffix because percent starts true. The
  // click then unticks the box, and the nested look notes the title again before Return, which
  // gives the two entries in order.
  clicker.LookNext(look, [&] {
    clicker.ClickNext(kRandomPercent, [&] { clicker.LookNext(look, [&] { Key(FWKey::kReturn); }); });
  });
  EXPECT_TRUE(AskForRandom(FWDynamicString("Randomise"), amplitude, seed, percent));
  EXPECT_EQ(titles, (std::vector<std::string>{"Randomise (percent)", "Randomise"}));
  EXPECT_FALSE(percent);  // unticked by the click
}

TEST_F(RandomTest, ANegativeAmplitudeBecomesZeroAndCancelKeepsTheValues) {
  double amplitude = 3, seed = 5;
  bool percent = false;
  // Keys typed before the call wait in the queue until the dialog reads them.
  Type("-4");
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForRandom(FWDynamicString("Randomise"), amplitude, seed, percent));
  EXPECT_EQ(amplitude, 0);
  Type("9");
  Key(FWKey::kEscape);
  EXPECT_FALSE(AskForRandom(FWDynamicString("Randomise"), amplitude, seed, percent));
  // The 0 is left from the first question; the typed 9 was dropped by Escape.
  EXPECT_EQ(amplitude, 0);
  EXPECT_EQ(seed, 5);
}

}  // namespace
