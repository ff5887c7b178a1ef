#include <gtest/gtest.h>

#include <tuple>

#include "framework/draw/raster.h"

namespace {

// Ellipses draw their rows from a table of one box size's spans: at every
// place, after boxes of other sizes, and for sizes the table does not hold,
// each row's span is the one worked out for the box where it lies.
TEST(Raster, EllipseRowsFromTheSizesTableAreTheBoxsOwn) {
  int checked = 0;
  for (int left : {0, 3, -7, 1000, -29990, 29931, (1 << 20) - 5, 1 << 21})
    for (int top : {0, -4, 517})
      for (auto [width, height] : {std::tuple{7, 7}, {1, 1}, {2, 9}, {16, 3}, {21, 15}, {21, 9}, {64, 64}, {5, 65}, {70, 2},
                                   {7, 7}, {0, 5}, {13, 8}, {8, 13}, {33, 40}, {40, 33}})
        for (int y = top - 1; y <= top + height; ++y) {
          const FWPixelRect box{left, top, left + width, top + height};
          int l0 = 0, r0 = 0, l1 = 0, r1 = 0;
          const bool own = FWRaster::EllipseSpan(box, y, l0, r0), table = FWRaster::BoxRowSpan(box, y, l1, r1);
          ASSERT_EQ(own, table) << width << "x" << height << " at " << left << ", " << top << " row " << y;
          if (own) {
            ASSERT_EQ(l0, l1) << width << "x" << height << " at " << left << ", " << top << " row " << y;
            ASSERT_EQ(r0, r1) << width << "x" << height << " at " << left << ", " << top << " row " << y;
            ++checked;
          }
        }
  EXPECT_GT(checked, 1000);
}

}  // namespace
