/*
 * Checks the offset ring of a bevel on small outlines whose results can be worked out by hand.
 * CollapseOne removes one edge per call and returns false once nothing is left to remove, so the
 * tests call it until then before reading ring points or links. The later tests go through
 * MakeBevelLoop, which puts the outline's points and the ring's into one list.
 */
#include <gtest/gtest.h>

#include "animator/text3d/bevel_offset_ring.h"
#include "animator/text3d/tests/outline_fixture.h"

namespace Glyphar {
namespace {

using Links = std::vector<std::vector<std::int32_t>>;

const PointList kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

void ExpectPoints(const PointList& got, const PointList& want, const char* what) {
  // A fatal failure leaves only this helper, which is enough to keep the loop below from reading
  // past the shorter list.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << what << " " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << what << " " << i;
  }
}

TEST(BevelOffsetRing, ASquareShiftsInwardsOrOutwardsByItsDirection) {
  Bvl_OffsetRing inner(kSquare, 1);
  EXPECT_FALSE(inner.CollapseOne());
  // The stray point shows that RingPoints replaces what the list held.
  PointList ring{{99, 99}};
  inner.RingPoints(ring);
  ExpectPoints(ring, {{1, 1}, {9, 1}, {9, 9}, {1, 9}}, "counter-clockwise");
  Links links;
  inner.Links(links);
  // A link reads ring corner at the edge's end, ring corner at its start, then the outline's start
  // and end points; the last one wraps to 0.
  EXPECT_EQ(links, (Links{{1, 0, 0, 1}, {2, 1, 1, 2}, {3, 2, 2, 3}, {0, 3, 3, 0}}));

  const PointList clockwise(kSquare.rbegin(), kSquare.rend());
  // On a clockwise outline both signs give the same outward ring.
  for (float d : {1.0f, -1.0f}) {
    Bvl_OffsetRing outer(clockwise, d);
    EXPECT_FALSE(outer.CollapseOne());
    outer.RingPoints(ring);
    ExpectPoints(ring, {{-1, 11}, {11, 11}, {11, -1}, {-1, -1}}, "clockwise, either sign");
  }

  Bvl_OffsetRing same(kSquare, 0);
  EXPECT_FALSE(same.CollapseOne());
  same.RingPoints(ring);
  ExpectPoints(ring, kSquare, "distance 0");
}

TEST(BevelOffsetRing, ANarrowRectangleCollapsesToADegenerateBevel) {
  const PointList rectangle = ContourPoints(testing::FlatFixture("rectangle_10x1.txt"));
  ASSERT_EQ(rectangle, (PointList{{0, 0}, {10, 0}, {10, 1}, {0, 1}}));
  Bvl_OffsetRing ring(rectangle, 1);
  // The right edge has length 1 and would lose 1 at each end, so it cannot survive the offset.
  ASSERT_TRUE(ring.CollapseOne());
  ASSERT_EQ(ring.Edges().size(), 3u);
  EXPECT_EQ(ring.Edges()[0].startIndex, 0);
  EXPECT_EQ(ring.Edges()[0].endIndex, 2) << "the bottom edge now stands for the right edge too";
  EXPECT_EQ(ring.Edges()[1].startIndex, 2) << "the right edge went first";
  ASSERT_TRUE(ring.CollapseOne());
  EXPECT_EQ(ring.Edges()[0].startIndex, 2) << "then the bottom edge";
  // Two edges remain after two removals, too few to enclose an area, so the third call throws
  // instead of returning.
  EXPECT_THROW(ring.CollapseOne(), Bvl_DegenerateBevelX);
  EXPECT_THROW(MakeBevelLoop(testing::FlatFixture("rectangle_10x1.txt"), 1), Bvl_ExceptionX);
  EXPECT_THROW(Bvl_OffsetRing({{0, 0}, {1, 0}}, 1).CollapseOne(), Bvl_DegenerateBevelX);
}

TEST(BevelOffsetRing, CollinearEdgesMeetHalfwayBetweenTheirEnds) {
  // The edges meeting at (5, 0) are parallel and their shifted lines have no single crossing; both
  // shifted ends lie at (5, 1), so the midpoint does too.
  Bvl_OffsetRing ring({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, 1);
  EXPECT_FALSE(ring.CollapseOne());
  PointList points;
  ring.RingPoints(points);
  ExpectPoints(points, {{1, 1}, {5, 1}, {9, 1}, {9, 9}, {1, 9}}, "straight run");
}

TEST(BevelOffsetRing, ARemovedNotchFansItsSourcePointsToTheNextCorner) {
  const PointList notched = ContourPoints(testing::FlatFixture("notched_square.txt"));
  ASSERT_EQ(notched.size(), 8u);
  Bvl_OffsetRing ring(notched, 1);
  ASSERT_TRUE(ring.CollapseOne()) << "the tab's bottom edge";
  ASSERT_TRUE(ring.CollapseOne()) << "then the tab's left edge, parallel to its right one";
  EXPECT_FALSE(ring.CollapseOne());
  Links links;
  ring.Links(links);
  // There is still one link per source edge, eight in all, though only six ring corners remain.
  // Links 1 and 2 name corner 1 twice: these edges shrank to that point.
  EXPECT_EQ(links, (Links{{1, 0, 0, 1}, {1, 1, 1, 2}, {1, 1, 2, 3}, {2, 1, 3, 4}, {3, 2, 4, 5}, {4, 3, 5, 6},
                          {5, 4, 6, 7}, {0, 5, 7, 0}}));
  PointList points;
  ring.RingPoints(points);
  ASSERT_EQ(points.size(), 6u);
  ExpectPoints({points[1]}, {{9.5, 1}}, "the corner the fan reaches");

  const Bvl_Loop loop = MakeBevelLoop(testing::FlatFixture("notched_square.txt"), 1);
  EXPECT_EQ(loop.offsetStart, 8);
  EXPECT_EQ(loop.points.size(), 14u);
  EXPECT_EQ(loop.links[1], (std::vector<std::int32_t>{9, 9, 1, 2})) << "ring corners count after the own points";
}

TEST(BevelOffsetRing, BevelLoopsMergeRepeatedPointsAndStack) {
  Fnt_FlatContour repeated;
  // Consecutive pieces share an end point and the second piece has no length, so ten listed points
  // merge into four.
  repeated.pieces = {{{0, 0}, {10, 0}}, {{10, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 10}}, {{0, 10}, {0, 0}}};
  const Bvl_Loop first = MakeBevelLoop(repeated, 1);
  EXPECT_EQ(first.offsetStart, 4);
  ExpectPoints(first.points, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {1, 1}, {9, 1}, {9, 9}, {1, 9}}, "merged");
  // Offsetting a bevel loop starts from its ring, not its outline, so the corner moves from (1, 1)
  // to (2, 2).
  const Bvl_Loop second = MakeBevelLoop(first, 1);
  EXPECT_EQ(second.offsetStart, 4);
  ExpectPoints(PointList(second.points.begin() + 4, second.points.end()), {{2, 2}, {8, 2}, {8, 8}, {2, 8}},
               "offset from the first ring");
  EXPECT_EQ(second.links[0], (std::vector<std::int32_t>{5, 4, 0, 1}));
}

}  // namespace
}  // namespace Glyphar
