#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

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

namespace {

// An outlined ellipse is the filled one's boundary: its pixels with a
// neighbour above, below, left or right outside it; only the clip limits
// it.  Boxes of sizes the span table holds and does not, at places where it
// does not, against clips cutting them on every side, on both pen modes.
TEST(Raster, AnOutlinedEllipseIsTheFilledOnesBoundaryWithinTheClip) {
  constexpr int kSide = 90;
  std::vector<std::uint32_t> filled(kSide * kSide), framed(kSide * kSide);
  int drawn = 0;
  for (auto [width, height] : {std::tuple{8, 8}, {7, 7}, {1, 1}, {2, 9}, {16, 3}, {21, 15}, {5, 65}, {70, 2}, {3, 1},
                               {33, 40}})
    for (auto [left, top] : {std::pair{10, 10}, {0, 0}, {-3, 4}, {kSide - width + 2, kSide - height + 3}})
      for (const FWPixelRect clip : {FWPixelRect{0, 0, kSide, kSide}, FWPixelRect{left + 2, top + 1, left + width - 1,
                                                                                 top + height - 2}})
        for (FWPenMode mode : {FWPenMode::kCopy, FWPenMode::kNotXor}) {
          const FWPixelRect box{left, top, left + width, top + height};
          std::fill(filled.begin(), filled.end(), 0xFF000000u);
          std::fill(framed.begin(), framed.end(), 0xFF000000u);
          FWRaster fill(reinterpret_cast<std::uint8_t*>(filled.data()), kSide, kSide, kSide * 4);
          FWRaster frame(reinterpret_cast<std::uint8_t*>(framed.data()), kSide, kSide, kSide * 4);
          fill.FillEllipse(box, 0xFFFFFFFFu, FWPenMode::kCopy);
          frame.ClipTo(clip);
          frame.FrameEllipse(box, 0xFF00FF00u, mode);
          // Outside the raster the filled ellipse goes on: ask the spans there.
          const auto inside = [&](int x, int y) {
            if (x >= 0 && y >= 0 && x < kSide && y < kSide) return filled[std::size_t(y * kSide + x)] == 0xFFFFFFFFu;
            int l = 0, r = 0;
            return FWRaster::EllipseSpan(box, y, l, r) && x >= l && x <= r;
          };
          const std::uint32_t ink = mode == FWPenMode::kCopy ? 0xFF00FF00u : 0xFF00FF00u ^ 0x00FFFFFFu;
          for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
              const bool edge = inside(x, y) && (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) ||
                                                 !inside(x, y + 1));
              const bool shown = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
              const std::uint32_t want = edge && shown ? ink : 0xFF000000u;
              ASSERT_EQ(framed[std::size_t(y * kSide + x)], want)
                  << width << "x" << height << " at " << left << ", " << top << " pixel " << x << ", " << y;
              drawn += want != 0xFF000000u;
            }
        }
  EXPECT_GT(drawn, 2000);
}

}  // namespace
