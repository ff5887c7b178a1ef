/*
 * Checks rectangle, point and screen-list geometry against small values worked out by hand. The
 * screen tests link two stack objects through next and query the list from its head. The scale
 * test changes a value reached through free functions and resets it at the end. Argument order
 * matters: a point is built vertical first, a rectangle left, top, right, bottom.
 */
#include "base/fw_rect.h"

#include <gtest/gtest.h>

namespace {

TEST(FWRect, ContainmentIsStrictOnEveryEdge) {
  FWRect r(0, 0, 2, 2);  // left, top, right, bottom
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 2);
  int inside = 0;
  // The grid has 25 points, but those with a coordinate of 0 or 2 lie on an edge and count as
  // outside, leaving (1, 1).
  for (int v = -1; v <= 3; ++v)
    for (int h = -1; h <= 3; ++h) inside += r.Contains(FWPoint(std::int16_t(v), std::int16_t(h)));
  EXPECT_EQ(inside, 1);
  EXPECT_TRUE(r.Contains(FWPoint(1, 1)));
  EXPECT_FALSE(r.Contains(FWPoint(0, 0)));
  EXPECT_TRUE(FWRect(0, 0, 10, 10).ContainsRect(FWRect(1, 1, 9, 9)));
  EXPECT_FALSE(FWRect(0, 0, 10, 10).ContainsRect(FWRect(0, 1, 9, 9)));
}

TEST(FWRect, IntersectAndUnion) {
  FWRect a(0, 0, 10, 10), b(10, 0, 20, 10), result(1, 2, 3, 4);
  EXPECT_FALSE(a.Intersect(b, &result));  // sharing an edge
  EXPECT_EQ(result, FWRect());
  EXPECT_TRUE(a.Intersect(FWRect(5, 5, 20, 20), &result));
  EXPECT_EQ(result, FWRect(5, 5, 10, 10));
  EXPECT_FALSE(FWRect().Intersects(FWRect()));
  FWRect u;
  // An empty rectangle is not skipped by Union: its corner at the origin stretches the result to
  // (0, 0).
  FWRect().Union(FWRect(10, 10, 20, 20), u);
  EXPECT_EQ(u, FWRect(0, 0, 20, 20));
}

TEST(FWRect, CentresTruncateTowardZero) {
  // Half the width is truncated, then added to the left edge: -3 + 3 / 2 = -2. Halving the sum of
  // the edges would give -1.
  EXPECT_EQ(FWRect(-3, 0, 0, 0).Center().h, -2);
  EXPECT_EQ(FWRect(0, 0, 5, 0).Center().h, 2);
  FWRect small(0, 0, 4, 2);
  small.CenterIn(FWRect(10, 10, 21, 21));
  EXPECT_EQ(small, FWRect(13, 14, 17, 16));
  small.MoveToOrigin();
  EXPECT_EQ(small, FWRect(0, 0, 4, 2));
  small.Inflate(1);
  EXPECT_EQ(small, FWRect(-1, -1, 5, 3));
  // Offset takes the horizontal distance first, unlike the FWPoint constructor.
  small.Offset(1, 2);
  EXPECT_EQ(small, FWRect(0, 1, 6, 5));
}

TEST(FWRect, FitAspectModes) {
  const FWRect wide(0, 0, 100, 50), square(0, 0, 200, 200);
  FWRect r = wide;
  r.FitAspect(square, 0);
  EXPECT_EQ(r, FWRect(0, 50, 200, 150));
  r = wide;
  r.FitAspect(square, 1);
  // Mode 1 takes the square's proportions instead, keeping its own width of 100 and its centre
  // (50, 25), so the top becomes 25 - 50 = -25.
  EXPECT_EQ(r, FWRect(0, -25, 100, 75));
  r = wide;
  r.FitAspect(square, 2);
  EXPECT_EQ(r, FWRect(0, 0, 200, 100));
  // A tall rectangle into a square: fitted width, centred horizontally.
  r = FWRect(0, 0, 50, 100);
  r.FitAspect(square, 0);
  EXPECT_EQ(r, FWRect(50, 0, 150, 200));
  r = wide;
  r.FitAspect(square, 7);
  EXPECT_EQ(r, FWRect());
}

TEST(FWPoint, PinIntoIncludesEdges) {
  FWPoint p(50, -5);
  p.PinInto(FWRect(0, 0, 10, 20));
  EXPECT_EQ(p, FWPoint(20, 0));
  p.Set(3, 4);
  p.Offset(1, 1);
  // Set takes horizontal first, so h = 3 and v = 4 before the offset.
  EXPECT_EQ(p, FWPoint(5, 4));
}

TEST(Screens, NearestContainingAndOverlap) {
  FWScreen second;
  second.bounds = second.rect = FWRect(1000, 0, 1800, 600);
  FWScreen main;
  main.bounds = main.rect = FWRect(0, 0, 1000, 800);
  main.hasMenuBar = 1;
  main.next = &second;

  EXPECT_EQ(FirstScreenWithMenuBar(&main), &main);
  EXPECT_EQ(FirstScreenWithMenuBar(nullptr), nullptr);
  EXPECT_EQ(ScreenContainingPoint(&main, FWPoint(100, 1500)), &second);
  EXPECT_EQ(ScreenContainingPoint(&main, FWPoint(0, 0)), nullptr);  // on the edge
  EXPECT_EQ(ScreenNearest(&main, FWPoint(700, 1500)), &second);     // below the second screen
  EXPECT_EQ(ScreenNearest(&main, FWPoint(100, 2000)), &main);       // beside, nothing qualifies
  EXPECT_EQ(ScreenNearest(&main, FWPoint(-50, 500)), &main);        // above the main screen
  // The overlap is 100 x 100 with the main screen and 500 x 100 with the second.
  EXPECT_EQ(ScreenWithLargestOverlap(&main, FWRect(900, 100, 1500, 200)), &second);
  EXPECT_EQ(ScreenWithLargestOverlap(&main, FWRect(5000, 5000, 5100, 5100)), &main);
  EXPECT_EQ(ScreenWithLargestOverlap(nullptr, FWRect(0, 0, 1, 1)), nullptr);
  FWRect all;
  AllScreensBounds(&main, all);
  EXPECT_EQ(all, FWRect(0, 0, 1800, 800));
  AllScreensBounds(nullptr, all);
  EXPECT_EQ(all, FWRect());
}

TEST(Screens, ScaleOnlyGrows) {
  EXPECT_EQ(GetScreenScale(), 1.0f);
  SetScreenScale(1.0f);
  SetScreenScale(0.5f);
  EXPECT_EQ(GetScreenScale(), 1.0f);
  SetScreenScale(1.5f);
  EXPECT_EQ(GetScreenScale(), 1.5f);
  ResetScreenScale();
  EXPECT_EQ(GetScreenScale(), 1.0f);
}

}  // namespace
