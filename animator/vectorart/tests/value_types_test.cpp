/*
 * Checks the defaults, box extents and ordering of the small value types.
 */
#include <gtest/gtest.h>

#include "animator/vectorart/value_types.h"

namespace VUZ {

TEST(VectorArtValueTypes, BoxIsNormalisedAndMeasuresAbsoluteExtents) {
  // Each axis is sorted on its own, so the corners may be given in any order.
  const BBox box(Point(3, -1), Point(-2, 4));
  EXPECT_EQ(box.minX, -2);
  EXPECT_EQ(box.minY, -1);
  EXPECT_EQ(box.maxX, 3);
  EXPECT_EQ(box.maxY, 4);
  EXPECT_EQ(box.width(), 5);
  EXPECT_EQ(box.height(), 5);
  EXPECT_EQ(BBox().width(), 0);
  EXPECT_EQ(BBox().height(), 0);
  BBox outOfOrder;
  // Writing the fields directly skips the constructor's sorting; the width is still |2 - 7| = 5.
  outOfOrder.minX = 7;
  outOfOrder.maxX = 2;
  EXPECT_EQ(outOfOrder.width(), 5);
}

TEST(VectorArtValueTypes, DefaultsAndPathPointOrdering) {
  const IntPoint none;
  EXPECT_EQ(none.first, -1);
  EXPECT_EQ(none.second, -1);
  EXPECT_EQ(Size().width, 0);
  EXPECT_EQ(Size().height, 0);
  // Ordering looks at the parameter alone, so equal parameters compare as not less whatever the
  // points are.
  EXPECT_FALSE(PathPoint(0.5, Point(9, 9)) < PathPoint(0.5, Point(0, 0)));
  EXPECT_TRUE(PathPoint(0.4, Point(9, 9)) < PathPoint(0.5, Point(0, 0)));
}

}  // namespace VUZ
