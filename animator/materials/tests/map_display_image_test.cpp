// The size a map's display image is loaded at.
#include <gtest/gtest.h>

#include "animator/materials/maps/map_display_image.h"

namespace {

TEST(MapDisplayImage, ImagesShrinkToTheLongestSideKeepingAMinimum) {
  const struct {
    FWRect source;
    FWRect fitted;
  } cases[] = {
      {{0, 0, 4000, 3000}, {0, 0, 1024, 768}},
      {{0, 0, 3000, 2}, {0, 0, 1024, 2}},  // 0.68 rounds to 1, held at 2
      {{0, 0, 2, 3000}, {0, 0, 2, 1024}},
      {{100, 50, 1124, 1074}, {0, 0, 1024, 1024}},  // at most 1024: its own size
      {{0, 0, 640, 480}, {0, 0, 640, 480}},
      {{10, 10, 10, 10}, {0, 0, 0, 0}},
      {{0, 0, 2049, 1023}, {0, 0, 1024, 511}},  // 511.25 rounds to nearest
  };
  for (const auto& c : cases) {
    FWRect out{5, 5, 9, 9};
    FitRectInSize(c.source, out, 1024, 2);
    EXPECT_EQ(out, c.fitted) << c.source.right << " x " << c.source.bottom;
  }
}

}  // namespace
