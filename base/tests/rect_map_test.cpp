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

// Pictures of no size, sub-rectangles outside theirs and coordinates at the
// ends of the range: no side of D leaves C, and a repeat reports no change.
TEST(MapRectInsets, HostileRectanglesStayInsideTheTarget) {
  const FWRect whole(-32768, -32768, 32767, 32767);
  struct Case {
    const char* name;
    FWRect a, b, c;
  } cases[] = {
      {"A of no size", FWRect(5, 5, 5, 5), FWRect(0, 0, 10, 10), FWRect(0, 0, 100, 50)},
      {"C of no size", FWRect(0, 0, 100, 50), FWRect(10, 10, 20, 20), FWRect(3, 4, 3, 4)},
      {"both of no size", FWRect(), FWRect(), FWRect()},
      {"B outside A", FWRect(0, 0, 10, 10), FWRect(-30000, -30000, 30000, 30000), FWRect(0, 0, 640, 480)},
      {"a tiny A into the whole range", FWRect(0, 0, 1, 1), FWRect(0, 0, 1, 1), whole},
      {"the whole range into a tiny C", whole, FWRect(0, 0, 1, 1), FWRect(0, 0, 2, 2)},
      {"inverted A", FWRect(10, 10, 0, 0), FWRect(2, 2, 8, 8), FWRect(0, 0, 100, 100)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FWRect d(1, 2, 3, 4);
    MapRectInsets(k.a, k.b, k.c, d);
    EXPECT_GE(d.left, k.c.left);
    EXPECT_GE(d.top, k.c.top);
    EXPECT_LE(d.right, k.c.right);
    EXPECT_LE(d.bottom, k.c.bottom);
    const FWRect first = d;
    EXPECT_FALSE(MapRectInsets(k.a, k.b, k.c, d));
    EXPECT_EQ(d, first);
  }
}

}  // namespace
