// The small option questions, answered with keys and clicks.
#include "animator/dialogs/option_dialogs.h"

#include <cmath>

#include "animator/channels/curves/project_time.h"
#include "animator/channels/layout_grid.h"
#include "animator/dialogs/tests/small_dialog_fixture.h"

namespace {

using OptionDialogTest = SmallDialogTest;

// Lock 0 keeps the width, lock 1 the height.
TEST_F(OptionDialogTest, TheAspectLockDecidesWhichLengthFollowsATypedHeight) {
  DialogClicker clicker;
  const struct {
    std::int32_t lockItem;
    double width;
  } cases[] = {{kAspectLockWidth, 36}, {kAspectLockHeight, 18}};
  for (const auto& c : cases) {
    double width = 36, height = 24;
    std::int16_t unit = 1;
    clicker.ClickNext(c.lockItem, [&] {
      Key(FWKey::kTab);  // from the width to the height
      Type("12");
      Key(FWKey::kTab);  // the notice of the height
      Key(FWKey::kReturn);
    });
    EXPECT_TRUE(AskForAspect(width, height, unit));
    EXPECT_NEAR(width, c.width, 1e-9) << c.lockItem;
    EXPECT_NEAR(height, 12, 1e-9) << c.lockItem;
    EXPECT_EQ(unit, 1);
  }
}

TEST_F(OptionDialogTest, AZeroLengthStaysFiniteAndCancelChangesNothing) {
  double width = 36, height = 24;
  std::int16_t unit = 3;
  Type("0");
  Key(FWKey::kTab);
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForAspect(width, height, unit));
  EXPECT_EQ(width, 0);  // read on OK with the not-negative rule
  EXPECT_TRUE(std::isfinite(height));
  EXPECT_EQ(unit, 3);
  width = 36, height = 24;
  Type("50");
  Key(FWKey::kEscape);
  EXPECT_FALSE(AskForAspect(width, height, unit));
  EXPECT_EQ(width, 36);
  EXPECT_EQ(height, 24);
}

TEST_F(OptionDialogTest, ACellWidthBelowTheMinimumAsksAndTheDefaultsComeFromTheSettings) {
  std::int32_t height = 20, width = 80;
  Type("20");  // below the smallest cell width
  Key(FWKey::kReturn);
  Key(FWKey::kEscape);  // the out-of-range alert's Cancel
  EXPECT_TRUE(AskForCellSize(height, width));
  EXPECT_EQ(width, 80);
  EXPECT_EQ(height, 20);
  DialogClicker clicker;
  clicker.ClickNext(kCellDefaults, [&] { Key(FWKey::kReturn); });
  EXPECT_TRUE(AskForCellSize(height, width));
  EXPECT_EQ(width, Layout_GetSettingsValue(4));
  EXPECT_EQ(height, Layout_GetSettingsValue(3));
}

TEST_F(OptionDialogTest, TheDragAngleIsTheHorizonsAndOneOutOfRangeKeepsTheDialogOpen) {
  std::int16_t angle = 45;
  DialogClicker clicker;
  clicker.ClickNext(9, [&] { Key(FWKey::kReturn); });  // the 135 preset
  EXPECT_TRUE(AskForDragAngle(angle));
  EXPECT_EQ(angle, 135);
  // A typed angle is only shown: the horizon's angle is returned.
  Type("30");
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForDragAngle(angle));
  EXPECT_EQ(angle, 135);
  angle = 200;
  Key(FWKey::kReturn);
  Key(FWKey::kEscape);  // the alert's Cancel: the dialog stays
  Key(FWKey::kEscape);
  EXPECT_FALSE(AskForDragAngle(angle));
  EXPECT_EQ(angle, 200);
}

TEST_F(OptionDialogTest, ACurveFitReadsItsFieldsNotNegative) {
  std::int32_t start = 1, end = 30;
  double tolerance = 1;
  Type("-4");
  Key(FWKey::kTab);
  Type("12");
  Key(FWKey::kTab);
  Type("0.5");
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForCurveFit(start, end, tolerance));
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 12);
  EXPECT_EQ(tolerance, 0.5);
}

TEST_F(OptionDialogTest, ACurveFitPastTheProjectsLastFrameAsksAgain) {
  ASSERT_EQ(Time_FrameCount(), 300);
  std::int32_t start = 1, end = 30;
  double tolerance = 1;
  Key(FWKey::kTab);
  Type("2000000000");
  Key(FWKey::kReturn);
  Key(FWKey::kEscape);  // the out-of-range alert's Cancel keeps the frame it had
  EXPECT_TRUE(AskForCurveFit(start, end, tolerance));
  EXPECT_EQ(end, 30);
  Key(FWKey::kTab);
  Type("300");  // the last frame itself asks nothing
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForCurveFit(start, end, tolerance));
  EXPECT_EQ(end, 300);
}

TEST_F(OptionDialogTest, TheEnvelopeQuestionAnswersAndNamesUnknownKindsByTheFirstEntry) {
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskEnvelopeTypeChange(1, 9));
  Key(FWKey::kEscape);
  EXPECT_FALSE(AskEnvelopeTypeChange(1, 9));
  const std::int32_t entries[] = {3, 5, 4, 2, 6, 7, 1, 1};
  for (std::int16_t kind = 0; kind < 8; ++kind) EXPECT_EQ(CurveKindNameEntry(kind), entries[kind]) << kind;
  EXPECT_EQ(CurveKindNameEntry(-1), 1);
}

}  // namespace
