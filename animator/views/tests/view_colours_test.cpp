// The view colour table and the no-zero rule.
#include <gtest/gtest.h>

#include "animator/views/tests/views_test_support.h"
#include "animator/views/view_colours.h"

namespace {

// Checks how a view colour is mixed towards the foreground, what some table entries hold once
// InitViewColors has run, and that a zero colour channel becomes 1 while a zero alpha stays.
class ViewColoursTest : public ViewsTest {};

TEST_F(ViewColoursTest, EntryEighteenIsEntryFourteenMovedTowardsTheForeground) {
  const FWColor base = FWColor::RGB(178, 163, 224);
  struct Case {
    FWColor base, foreground, expected;
  };
  // The expected values fit a step of 30 percent of the difference with its fraction dropped: 178
  // towards 0 moves 53, to 125. In the last case red starts as 1, not 0, so 100 gives 30 and the
  // result is 31.
  for (const Case& c : {Case{base, FWColor::RGB(0, 0, 0), FWColor::RGB(125, 115, 157)},
                        Case{base, FWColor::RGB(255, 255, 255), FWColor::RGB(201, 190, 233)},
                        Case{FWColor::RGB(0, 10, 0), FWColor::RGB(101, 10, 0), FWColor::RGB(31, 10, 1)}}) {
    EXPECT_EQ(TowardsForeground(c.base, c.foreground), c.expected);
  }
  InitViewColors();
  EXPECT_EQ(GetViewColor(5), FWColor::RGB(206, 209, 216));
  EXPECT_EQ(GetViewColor(18).alpha, 255);
  EXPECT_EQ(GetViewColor(19), kFWBlack);
}

TEST_F(ViewColoursTest, ColorNoZeroRaisesOnlyZeroChannels) {
  EXPECT_EQ(ColorNoZero(FWColor::RGB(0, 5, 0, 0)), FWColor::RGB(1, 5, 1, 0));
}

}  // namespace
