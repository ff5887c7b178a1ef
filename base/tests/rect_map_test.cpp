// Carrying a sub-rectangle's insets from one picture into another.
#include "base/rect_map.h"

#include <gtest/gtest.h>

namespace {

TEST(MapRectInsets, ScalesTheInsetsAndReportsChange) {
  const FWRect a(0, 0, 200, 100), c(10, 20, 410, 220);
  FWRect d;
  EXPECT_TRUE(MapRectInsets(a, a, c, d));
  EXPECT_EQ(d, c);
  EXPECT_FALSE(MapRectInsets(a, a, c, d));
  // Insets 10, 20, 30, 5 at twice the size.
  EXPECT_TRUE(MapRectInsets(a, FWRect(20, 10, 195, 70), c, d));
  EXPECT_EQ(d, FWRect(50, 40, 400, 160));
  // A source wider in shape than the target scales by the heights.
  EXPECT_TRUE(MapRectInsets(a, FWRect(20, 10, 195, 70), FWRect(0, 0, 100, 400), d));
  EXPECT_EQ(d, FWRect(80, 40, 80, 280));
  // Halves round upward.
  EXPECT_TRUE(MapRectInsets(FWRect(0, 0, 4, 4), FWRect(-1, -1, 3, 3), FWRect(0, 0, 6, 6), d));
  EXPECT_EQ(d, FWRect(2, 2, 5, 5));
  // An empty source gives no scale rather than a division by zero.
  EXPECT_TRUE(MapRectInsets(FWRect(), FWRect(5, 5, 9, 9), FWRect(0, 0, 8, 8), d));
  EXPECT_EQ(d, FWRect(0, 0, 8, 8));
}

}  // namespace
