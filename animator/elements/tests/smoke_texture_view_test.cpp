// Panning and zooming the smoke's texture view.
#include "animator/elements/smoke_texture_view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "animator/elements/records/element_kind_records.h"

namespace {

SmokeElement Viewed() {
  SmokeElement s;
  s.secondVector[0] = 4, s.secondVector[1] = 6, s.secondVector[2] = 1;
  s.point[0] = 1.5, s.point[1] = -2, s.point[2] = 7;
  return s;
}

TEST(SmokeTextureView, ACentredHalfSizeBoxHalvesTheScalesAndDoublesTheOffsets) {
  SmokeElement s = Viewed();
  const double f = SmokeTextureViewBoxFactor(50, 40, 100, 80);
  EXPECT_EQ(f, 0.5);
  SmokeTextureViewZoomAt(&s, f, 0, 0);
  EXPECT_EQ(s.secondVector[0], 2);
  EXPECT_EQ(s.secondVector[1], 3);
  EXPECT_EQ(s.point[0], 3);
  EXPECT_EQ(s.point[1], -4);
  EXPECT_EQ(s.secondVector[2], 1);  // Z is the dialog's own field
  EXPECT_EQ(s.point[2], 7);
}

TEST(SmokeTextureView, BoxFactorTakesTheLargerSideAndNeverZero) {
  struct Case {
    int w, h, pw, ph;
    double f;
  };
  const Case cases[] = {
      {30, 10, 60, 200, 0.5},   // wider: width over width
      {10, 30, 200, 60, 0.5},   // higher: height over height
      {0, 0, 100, 100, 0.01},   // a click: one pixel
      {0, 25, 100, 50, 0.5},
  };
  for (const Case& c : cases) EXPECT_EQ(SmokeTextureViewBoxFactor(c.w, c.h, c.pw, c.ph), c.f) << c.w << "x" << c.h;
  SmokeElement s = Viewed();
  SmokeTextureViewZoomAt(&s, SmokeTextureViewBoxFactor(0, 0, 100, 100), 0, 0);
  EXPECT_GT(s.secondVector[0], 0);
}

TEST(SmokeTextureView, ResetPanAndZoomBy) {
  SmokeElement s = Viewed();
  SmokeTextureViewPanBy(&s, 3, 4);
  EXPECT_EQ(s.point[0], 4.5);
  EXPECT_EQ(s.point[1], -6);
  SmokeTextureViewZoomBy(&s, 2);
  EXPECT_EQ(s.secondVector[0], 8);
  EXPECT_EQ(s.point[0], 2.25);
  SmokeTextureViewZoomAt(&s, 0.5, 2, 1);
  EXPECT_EQ(s.secondVector[1], 6);
  EXPECT_EQ(s.point[0], (2.25 + 2) / 0.5);
  EXPECT_EQ(s.point[1], (-3 - 1) / 0.5);
  SmokeTextureViewZoomBy(&s, 0);  // refused: would make the scales 0
  EXPECT_EQ(s.secondVector[0], 4);
  SmokeTextureViewReset(&s);
  EXPECT_EQ(s.secondVector[0], 5);
  EXPECT_EQ(s.secondVector[1], 5);
  EXPECT_EQ(s.point[0], 0);
  EXPECT_EQ(s.point[1], 0);
  EXPECT_EQ(s.point[2], 7);
}

TEST(SmokeTextureView, ZoomsAtEitherEndStopWhereTheValuesStillHold) {
  // Clicks without end: out until the scales would overflow, in until they
  // would round to 0; one zoom back then answers again.
  for (double f : {2.0, 0.5}) {
    SCOPED_TRACE(f);
    SmokeElement s = Viewed();
    for (int i = 0; i < 3000; ++i) SmokeTextureViewZoomAt(&s, f, 3, -2);
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(std::isfinite(s.secondVector[i]));
      EXPECT_GT(s.secondVector[i], 0);
      EXPECT_TRUE(std::isfinite(s.point[i]));
    }
    const double held = s.secondVector[0];
    SmokeTextureViewZoomBy(&s, 1 / f);
    EXPECT_EQ(s.secondVector[0], held / f);
  }
}

}  // namespace
