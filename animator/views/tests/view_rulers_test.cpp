// The rulers: nice divisions, tick lengths, labels, the tick layout with
// damaged settings, and the strips drawn into an image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "animator/views/tests/views_test_support.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_rulers.h"
#include "framework/draw/image_buffer.h"
#include "framework/tests/golden_image.h"
#include "base/fw_string.h"

namespace {

class RulersTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    InitRulerSettings();
  }
  void TearDown() override {
    InitRulerSettings();
    ViewsTest::TearDown();
  }
};

TEST_F(RulersTest, NiceDivisionsPicksADivisorOrAMultiple) {
  struct Case {
    std::int16_t n;
    double x, out;
  } cases[] = {{10, 3.6, 2}, {10, 7, 5}, {10, 26, 30}, {10, 0.5, 1}, {7, 5, 1}, {10, 10, 10}, {0, 5, 1}};
  for (const Case& c : cases) EXPECT_EQ(NiceDivisions(c.n, c.x), c.out) << c.n << " " << c.x;
}

TEST_F(RulersTest, TickLengthsFollowTheStyle) {
  struct Case {
    std::int16_t style, divisions;
    std::int32_t index;
    std::int16_t length;
  } cases[] = {{0, 10, 3, 0}, {2, 10, 5, 6},  {2, 10, -5, 6}, {2, 10, 3, 3}, {3, 10, 8, 6}, {3, 10, 6, 4},
               {3, 10, 3, 3}, {4, 10, 2, 6},  {4, 10, 3, 3},  {9, 10, 2, 3},
               // One division has no half step; none divides by zero.
               {2, 1, 1, 3},  {2, 0, 1, 3}};
  for (const Case& c : cases) {
    GetRulerSettings().tickStyle = c.style;
    GetRulerSettings().divisions = c.divisions;
    EXPECT_EQ(TickLength(c.index), c.length) << c.style << "/" << c.divisions << " " << c.index;
  }
}

TEST_F(RulersTest, LabelsUseTheListForZeroAndLargeValues) {
  struct Case {
    double v;
    int decimals;
    const char* text;
  } cases[] = {{2500, 0, "2.5k"}, {0, 0, "0"}, {0.5, 0, "0.500"}, {12, 1, "12.00"}, {3e6, 0, "3.0M"},
               {4e9, 0, "4.0G"},  {-2500, 0, "-2.5k"}};
  for (const Case& c : cases) {
    FWDynamicString out;
    FormatRulerLabel(out, c.v, c.decimals);
    EXPECT_STREQ(out.CString(), c.text) << c.v;
  }
}

TEST_F(RulersTest, TheLayoutPlacesMinorAndLabelledMajorTicks) {
  // 10 pixels per unit, grid step 10: a major every 100 pixels, minors at
  // the nicest division for labels 7 pixels apart.
  const auto ticks = LayoutRulerTicks(0, 10, 300, 10, 0, 15);
  ASSERT_FALSE(ticks.empty());
  int labelled = 0;
  for (const RulerTick& t : ticks) {
    EXPECT_GE(t.position, 0);
    EXPECT_LE(t.position, 300);
    if (t.labelled) {
      ++labelled;
      EXPECT_EQ(t.position % 100, 0);
      EXPECT_EQ(t.length, 15);
    }
  }
  EXPECT_GE(labelled, 3);
  EXPECT_EQ(ticks[1].position - ticks[0].position, 10 * 10 / NiceDivisions(10, std::floor(100 / 7.0 + 0.5)));
  // Falling values: the first labelled tick still at pixel 0, labelled 0.
  const auto falling = LayoutRulerTicks(0, -10, 300, 10, 0, 15);
  ASSERT_FALSE(falling.empty());
  EXPECT_EQ(falling.front().position, 0);
  EXPECT_EQ(falling.front().label, "0");
}

// Damaged settings from a project file and ticks that share a pixel leave
// the ruler to its background.
TEST_F(RulersTest, DamagedSettingsOrCrowdedTicksDrawNoTicks) {
  EXPECT_TRUE(LayoutRulerTicks(0, 1e-6, 300, 1, 0, 15).empty()) << "zoomed far out";
  EXPECT_TRUE(LayoutRulerTicks(0, 10, 300, 0, 0, 15).empty()) << "grid scale 0";
  EXPECT_TRUE(LayoutRulerTicks(0, 10, 300, -1, 0, 15).empty());
  GetRulerSettings().divisions = 0;
  EXPECT_TRUE(LayoutRulerTicks(0, 10, 300, 10, 0, 15).empty()) << "no divisions";
  InitRulerSettings();
  GetRulerSettings().labelSpacing = -2;
  EXPECT_TRUE(LayoutRulerTicks(0, 10, 300, 10, 0, 15).empty()) << "label spacing -2";
  InitRulerSettings();
  EXPECT_TRUE(LayoutRulerTicks(1e300, 10, 300, 10, 0, 15).empty() ||
              LayoutRulerTicks(1e300, 10, 300, 10, 0, 15).size() < 400);
}

}  // namespace

namespace {

// Pixels of the top strip of a window's ruler layer: how many differ from
// the strip's first pixel.
int MarkedPixels(const ImageBuffer& image, const FWRect& strip) {
  int marked = 0;
  const std::uint32_t background = image.Row32(strip.top + 2)[strip.left + 20];
  for (int y = strip.top; y < strip.bottom; ++y)
    for (int x = strip.left + 15; x < strip.right; ++x) marked += image.Row32(y)[x] != background;
  return marked;
}

// A front window of the size with its rulers shown into its foreground layer.
TWWindowView* RulerWindow(int width, int height) {
  auto* w = new TWWindowView(1);
  w->MoveTo(10, 10);
  w->SetSize(width, height);
  w->Resized();
  w->SetRulersShown(true);
  if (!w->PrepareDisplay()) return nullptr;
  const double lo[3] = {-1000, -1000, -1000}, hi[3] = {1000, 1000, 1000};
  w->SetViewLimits(lo, hi);
  w->GetShadeRec().SetForegroundEnabled(true);
  return w;
}

TEST_F(RulersTest, AWindowDrawsItsRulersIntoItsForegroundLayer) {
  TWWindowView* w = RulerWindow(400, 300);
  ASSERT_NE(w, nullptr);
  w->GetViewSet().Record(w->GetCurrentViewIndex()).SetOriginAndScale(0, 0, 10);
  w->UpdateRulers();
  ImageBuffer* image = w->GetShadeRec().GetForegroundImage();
  ImageBuffer* mask = w->GetShadeRec().GetForegroundMask();
  ASSERT_TRUE(image && mask && image->HasPixels());
  const FWRect port = w->GetDrawArea();
  FWRect area = w->GetViewArea();
  area.Offset(-port.left, -port.top);
  const FWRect top(area.left, area.top, area.right, area.top + 15);
  EXPECT_GT(MarkedPixels(*image, top), 20) << "ticks and labels";
  EXPECT_EQ(mask->Row(area.top + 3)[area.left + 100], 255);
  EXPECT_EQ(mask->Row(area.top + 100)[area.left + 100], 0) << "the view stays visible";
  // Zoomed out until ticks share a pixel: the background alone.
  w->GetViewSet().Record(w->GetCurrentViewIndex()).SetOriginAndScale(0, 0, 1e-4f);
  w->UpdateRulers();
  EXPECT_EQ(MarkedPixels(*image, top), 0);
}

// Numbers a damaged project or an extreme zoom gives the layout: ticks, if
// any, lie on the ruler, are fewer than its pixels and carry labels.
TEST_F(RulersTest, ExtremeValuesLayOutTicksOnTheRulerOrNone) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    double start, perUnit;
    int length;
    double step, offset;
  } cases[] = {
      {nan, 10, 300, 10, 0}, {0, nan, 300, 10, 0}, {0, 10, 300, nan, 0}, {0, 10, 300, 10, nan},
      {inf, 10, 300, 10, 0}, {0, inf, 300, 10, 0}, {0, -inf, 300, 10, 0}, {0, 10, 300, inf, 0},
      {0, 10, 300, 10, inf}, {0, 10, 0, 10, 0},    {0, 10, -5, 10, 0},    {0, 1e30, 300, 1e-30, 0},
      {-1e300, -10, 300, 10, 1e300}, {0, 1e-300, 300, 1e300, 0}, {2e9, 10, 300, 1, 0}, {0, 10, INT32_MAX, 10, 0},
  };
  for (const Case& c : cases) {
    const std::vector<RulerTick> ticks = LayoutRulerTicks(c.start, c.perUnit, c.length, c.step, c.offset, 15);
    const std::string what = std::to_string(c.start) + " " + std::to_string(c.perUnit) + " " +
                             std::to_string(c.length) + " " + std::to_string(c.step) + " " + std::to_string(c.offset);
    EXPECT_LE(std::int64_t(ticks.size()), std::max<std::int64_t>(c.length, 0) + 1) << what;
    for (const RulerTick& t : ticks) {
      EXPECT_GE(t.position, 0) << what;
      EXPECT_LE(t.position, c.length) << what;
      if (t.labelled) EXPECT_FALSE(t.label.empty()) << what;
    }
  }
}

// The rulers as drawn, at two scales, against reviewed pictures: ticks,
// labels and the unit corner of a front window.
TEST_F(RulersTest, TheRulersMatchTheirPicturesAtTwoScales) {
  TWWindowView* w = RulerWindow(300, 200);
  ASSERT_NE(w, nullptr);
  for (float scale : {10.0f, 45.0f}) {
    w->GetViewSet().Record(w->GetCurrentViewIndex()).SetOriginAndScale(0, 0, scale);
    w->UpdateRulers();
    ImageBuffer* image = w->GetShadeRec().GetForegroundImage();
    ASSERT_TRUE(image && image->HasPixels());
    EXPECT_TRUE(MatchesGolden("view_rulers_scale_" + std::to_string(int(scale)), image->GetPixels(), image->Width(),
                              image->Height(), image->GetRowBytes()));
  }
}

}  // namespace
