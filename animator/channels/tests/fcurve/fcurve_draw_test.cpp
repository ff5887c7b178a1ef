// The graph as the curve view composes it: golden pictures of the empty
// area, of one channel and of its derivative, key marks, the grid's
// spacing, grid lines and ruler ticks far from zero, the derivative's flat
// line and its extent, and the ruler's numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/channels/tests/fcurve/fcurve_test_support.h"
#include "framework/tests/golden_image.h"

namespace fcurve_test {
namespace {

constexpr int kWidth = 160, kHeight = 100;

class FCurveDrawTest : public FCurveTest {
 protected:
  void SetUp() override {
    FCurveTest::SetUp();
    view.displayFlags = kCurveDefaultOptions & ~kCurveRulers;
    view.timeScale = 40, view.timeOffset = 20;
    view.valueScale = 30, view.valueOffset = 20;
    FCurveView_SetBounds(view, FWRect(0, 0, kWidth, kHeight));
    gProjectTime.currentTime = 2;
  }

  const ImageBuffer& Render() {
    FCurveView_RenderBackground(view);
    FCurveView_Render(view, FCurveTimeLines{gProjectTime.currentTime, {}, false});
    return *view.image;
  }
  std::uint32_t At(int x, int y) const { return view.image->Row32(y)[x]; }
  std::set<std::uint32_t> Colours() const {
    std::set<std::uint32_t> seen;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) seen.insert(At(x, y));
    return seen;
  }
  int Count(const FWColor& colour) const {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) n += At(x, y) == colour.Word();
    return n;
  }
  // The rows holding a colour anywhere.
  std::set<int> RowsOf(const FWColor& colour) const {
    std::set<int> rows;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (At(x, y) == colour.Word()) rows.insert(y);
    return rows;
  }
  ::testing::AssertionResult Golden(const std::string& name) {
    const ImageBuffer& image = *view.image;
    return MatchesGolden(name, image.GetPixels(), image.Width(), image.Height(), image.GetRowBytes());
  }

  FCurveView view;
};

TEST_F(FCurveDrawTest, WithoutAChannelOnlyTheBackgroundAndTheTimeLinesAreDrawn) {
  Render();
  EXPECT_TRUE(Golden("fcurve_empty"));
  const std::set<std::uint32_t> expected = {view.colors[kColourBackground].Word(), view.colors[kColourGrid].Word(),
                                            view.colors[kColourCurrentTime].Word()};
  EXPECT_EQ(Colours(), expected);
  // The current time's line at x(2) over the whole height.
  const int x = int(FCurveView_TimeX(view, 2));
  for (int y = 0; y < kHeight; ++y) ASSERT_EQ(At(x, y), view.colors[kColourCurrentTime].Word()) << y;
  // Markers come only when shown, in yellow.
  FCurveView_Render(view, FCurveTimeLines{2, {1.0}, true});
  EXPECT_EQ(At(int(FCurveView_TimeX(view, 1)), 50), FWColor::RGB(255, 255, 0).Word());
}

TEST_F(FCurveDrawTest, OneChannelOfThreeKeysAndItsDerivative) {
  view.active = Scalar(7, {{0, 0}, {1, 2}, {3, 1}});
  view.displayFlags &= ~(kCurveVelocity | kCurveAcceleration);
  Render();
  EXPECT_TRUE(Golden("fcurve_three_keys"));
  EXPECT_EQ(Count(view.colors[kColourVelocity]), 0);
  view.displayFlags |= kCurveVelocity;
  Render();
  EXPECT_TRUE(Golden("fcurve_three_keys_velocity"));
  EXPECT_GT(Count(view.colors[kColourVelocity]), kWidth / 2);
}

TEST_F(FCurveDrawTest, OneKeyDrawsOneRoundMarkAtItsTimeAndValue) {
  Channel* c = Scalar(7, {{0, 1.5}});
  Channel_GetMainCurve(c)->startTime = 1;
  view.active = c;
  view.displayFlags = 0;  // only the edited layers
  Render();
  const int x = int(std::lround(FCurveView_TimeX(view, 1))), y = int(std::lround(FCurveView_ValueY(view, 1.5, 1)));
  const std::uint32_t key = view.colors[kColourKeys].Word();
  int inside = 0, outside = 0;
  for (int v = 0; v < kHeight; ++v)
    for (int h = 0; h < kWidth; ++h) {
      if (At(h, v) != key) continue;
      (h >= x - 3 && h < x + 4 && v >= y - 3 && v < y + 4 ? inside : outside)++;
    }
  EXPECT_GT(inside, 8) << "an outline around the key";
  EXPECT_EQ(outside, 0);
  EXPECT_NE(At(x, y), key) << "the mark is outlined, not filled";
}

TEST_F(FCurveDrawTest, AStraightSegmentsVelocityIsAFlatLineInTheMiddleOfItsPlot) {
  view.active = Scalar(7, {{-10, -10}, {10, 30}});
  view.displayFlags = kCurveVelocity;
  Render();
  EXPECT_EQ(RowsOf(view.colors[kColourVelocity]), std::set<int>{(26 + kHeight - 10) / 2});
}

// A derivative plot spans the finite values it holds whatever the first
// column's is: a damaged key's NaN slope there, or a range wider than a
// float's (2e38 up, then down) with every value finite.
TEST_F(FCurveDrawTest, DerivativePlotsSpanTheirFiniteValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double first, up;
  } cases[] = {{"NaN first key", nan, 2}, {"slopes beyond a float's range", 0, 2e38}};
  std::int32_t id = 7;
  for (const Case& c : cases) {
    // Slopes: whatever the first segment gives, then +up and -up.
    view.active = Scalar(id++, {{-1, c.first}, {0.5, 0}, {1.5, c.up}, {2.5, 0}});
    view.displayFlags = kCurveVelocity;
    Render();
    const std::set<int> rows = RowsOf(view.colors[kColourVelocity]);
    // The plot's top (26) and bottom (height - 10) rows both reached.
    EXPECT_TRUE(rows.count(26) && rows.count(kHeight - 10)) << c.name;
  }
}

// A busy graph pins every layer's pixels at once: both selection bands, the
// grid, steep other channels drawn a column a step, partly off the image,
// the derivatives, a Bezier channel's handles and a selected key's labels.
TEST_F(FCurveDrawTest, ABusyGraphDrawsAsItsGoldenPicture) {
  for (int n = 0; n < 4; ++n) {
    Channel* c = Scalar(20 + n, {});
    CurveBlock* steep = Channel_GetMainCurve(c);
    Curve_InitType(steep, CurveHermite);
    for (int i = 0; i < 40; ++i)
      Curve_AppendKey(steep, Key_Create(std::sin(i * 1.3 + n) * (1 + n) + n * 0.4, i * 0.1 - 0.4, CurveHermite));
    Curve_UpdateTimeRange(steep);
    Curve_RebuildSegments(steep);
    CurveSet_AddChannel(view.curveSet, c, 1);
  }
  Channel* edited = Scalar(7, {{0, 0}, {1, 2}, {2.5, -0.5}, {3.5, 1}}, CurveBezier);
  CurveBlock* curve = Channel_GetMainCurve(edited);
  Curve_KeyAt(curve, 2)->outAngle = 30, Curve_KeyAt(curve, 2)->inAngle = -20;
  Curve_KeyAt(curve, 2)->tangentFlags |= TangentBrokenBit | TangentByHandBit;
  Curve_KeyAt(curve, 3)->flags |= KeySelectedBit;
  CurveSet_AddChannel(view.curveSet, edited, 1);
  view.active = edited;
  view.displayFlags |= kCurveTimeBand | kCurveValueBand | kCurveGrid | kCurveOtherChannels | kCurveVelocity |
                       kCurveAcceleration;
  view.timeFrom = 0.5, view.timeTo = 1.25, view.valueFrom = -0.5, view.valueTo = 0.25;
  Render();
  EXPECT_TRUE(Golden("fcurve_busy"));
}

// Curves with frame tables draw their frame-sampled lines (and the edited
// one its continuous line too) through another path than plain curves.
TEST_F(FCurveDrawTest, CurvesWithFrameTablesDrawAsTheirGoldenPicture) {
  const auto tabled = [](CurveBlock* curve, int first, double phase) {
    for (int f = first; f < first + 60; f += 3) Curve_FrameTablePut(curve, f, std::sin(f * 0.4 + phase) * 1.5);
  };
  Channel* other = Scalar(20, {{-0.5, -1}, {1, 1.5}, {2.5, -0.5}, {3.5, 1}}, CurveHermite);
  tabled(Channel_GetMainCurve(other), 5, 0);
  CurveSet_AddChannel(view.curveSet, other, 1);
  Channel* edited = Scalar(7, {{0, 0}, {1, 2}, {2.5, -0.5}, {3.5, 1}}, CurveHermite);
  tabled(Channel_GetMainCurve(edited), 30, 1);
  CurveSet_AddChannel(view.curveSet, edited, 1);
  view.active = edited;
  view.displayFlags |= kCurveOtherChannels;
  ASSERT_NE(Channel_GetMainCurve(edited)->frameTable, nullptr);
  Render();
  EXPECT_TRUE(Golden("fcurve_frame_tables"));
  EXPECT_GT(Count(view.colors[kColourCurve]), 0) << "the continuous line beside the frame-sampled one";
}

// The layers under the curves, over every combination that lands on the
// image's edges: bands of no width, reversed, partly outside, covering
// everything or narrower than a pixel; axes just off and on each edge; grid
// steps that fall between pixels; a background colour that is not opaque
// (lines and bands are drawn opaque).  Each case is drawn through the
// background image and without one, the same pixels either way; the cases
// stacked top to bottom make one golden picture.
TEST_F(FCurveDrawTest, BandsAndGridOnTheImagesEdgesDrawAsTheirGoldenPicture) {
  struct Case {
    std::uint32_t flags;
    double timeFrom, timeTo, valueFrom, valueTo, timeOffset, valueOffset, timeStep, valueStep;
    std::uint8_t backgroundAlpha;
  } cases[] = {
      {kCurveGrid | kCurveTimeBand | kCurveValueBand, 1, 1, 0.5, 0.5, 20, 20, 1.0 / 30, 1.0 / 30, 255},
      {kCurveGrid | kCurveTimeBand | kCurveValueBand, 1.5, -2, 0.3, -5, -1, 1, 1.0 / 30, 1.0 / 30, 128},
      {kCurveGrid | kCurveTimeBand | kCurveValueBand, -0.1, 0.2, -0.2, 0.5, 159.6, 101, 0.3, 0.37, 255},
      {kCurveTimeBand | kCurveValueBand, 0.5, 1.25, -0.5, 0.25, 20, 20, 1.0 / 30, 1.0 / 30, 255},
      {kCurveGrid | kCurveTimeBand | kCurveValueBand, 1, 1.001, -100, 100, 160.4, -0.6, 0.5, 0.25, 0},
      {kCurveGrid | kCurveValueBand, 0, 2, 1, 1.02, 200, 50, 0.2, 0.5, 255},
  };
  constexpr int kCases = int(std::size(cases));
  ImageBuffer stacked(FWRect(0, 0, kWidth, kHeight * kCases), 32);
  for (int n = 0; n < kCases; ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(n);
    view.displayFlags = c.flags;
    view.timeFrom = c.timeFrom, view.timeTo = c.timeTo, view.valueFrom = c.valueFrom, view.valueTo = c.valueTo;
    view.timeOffset = c.timeOffset, view.valueOffset = c.valueOffset;
    view.timeGridStep = c.timeStep, view.valueGridStep = c.valueStep;
    view.colors[kColourBackground] = FWColor::RGB(160, 160, 160, c.backgroundAlpha);
    FCurveView_SetBounds(view, FWRect(0, 0, kWidth, kHeight));
    Render();
    std::vector<std::uint32_t> throughBackground;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) throughBackground.push_back(At(x, y));
    view.background.reset();
    Render();
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        ASSERT_EQ(At(x, y), throughBackground[std::size_t(y * kWidth + x)]) << x << ", " << y;
        stacked.Row32(n * kHeight + y)[x] = At(x, y);
      }
  }
  EXPECT_TRUE(MatchesGolden("fcurve_bands_and_grid", stacked.GetPixels(), stacked.Width(), stacked.Height(),
                            stacked.GetRowBytes()));
}

TEST(FCurveGridSpacing, StepsAreRaisedToTheMinimumAndNeverBelowAPixel) {
  struct Case {
    double step, scale, minimum, spacing;
  } cases[] = {
      {1.0 / 30, 60, 0, 2},     // the natural spacing
      {1.0 / 30, 60, 10, 10},   // 2 x floor(10 / 2)
      {0.05, 60, 10, 9},        // 3 x floor(10 / 3)
      {0.1, 60, 10, 6},         // floor(10 / 6) is 1: left under the minimum
      {0.5, 60, 10, 30},        // wider than the minimum already
      {-0.5, 60, 10, 30},       // a negative value scale's sign is dropped
      {0, 60, 10, 10},          // a zero step: one pixel, then the minimum
      {0, 60, 0, 1},
      {1e-12, 60, 1, 1},        // a minimum under 2 does not raise
      {std::nan(""), 60, 10, 0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(FCurveView_GridSpacing(c.step, c.scale, c.minimum), c.spacing) << c.step << " " << c.minimum;
}

TEST_F(FCurveDrawTest, AZeroGridStepDrawsLinesAtTheMinimumSpacing) {
  view.timeGridStep = 0, view.valueGridStep = 0;
  view.timeGridMinPixels = 10;
  view.displayFlags = kCurveGrid;
  Render();
  std::set<int> columns;
  for (int x = 0; x < kWidth; ++x)
    if (At(x, 5) == view.colors[kColourGrid].Word()) columns.insert(x);
  // The axis' three columns, then one every 10 pixels from x(0) = 20.
  EXPECT_EQ(columns, (std::set<int>{0, 10, 19, 20, 21, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150}));
}

// Offsets a project or many zooms in can leave: the count of spacings to
// the image has no whole numbers left there.  The lines keep their places
// (2^70 is 4 past a multiple of 10), drawn in bounded time.
TEST_F(FCurveDrawTest, GridLinesFarFromTimeAndValueZeroKeepTheirPlaces) {
  view.displayFlags = kCurveGrid;
  view.timeScale = 20, view.timeGridStep = 0.5;
  view.valueScale = 20, view.valueGridStep = 0.5;
  view.timeOffset = 0x1p70, view.valueOffset = 0x1p70;
  Render();
  const std::uint32_t grid = view.colors[kColourGrid].Word();
  std::set<int> columns, rows, expectedColumns, expectedRows;
  for (int x = 0; x < kWidth; ++x) {
    if (At(x, 5) == grid) columns.insert(x);
    if (x % 10 == 4) expectedColumns.insert(x);
  }
  for (int y = 0; y < kHeight; ++y) {
    if (At(5, y) == grid) rows.insert(y);
    if (y % 10 == 6) expectedRows.insert(y);  // 100 - 2^70 is 4 short of one
  }
  EXPECT_EQ(columns, expectedColumns);
  EXPECT_EQ(rows, expectedRows);
}

// The value ruler's ticks from a zero as far out: every 10 pixels at the
// zero's own phase (it is 8 short of a multiple of 10), labels and all.
TEST_F(FCurveDrawTest, RulerTicksFarFromValueZeroKeepTheirPlaces) {
  view.displayFlags = kCurveRulers;
  view.valueOffset = -0x1.4d5a53343bb19p+272;
  ASSERT_EQ(std::fmod(view.valueOffset, 10), -8);
  Render();
  ImageBuffer window(FWRect(0, 0, kWidth, kHeight), 32);
  FCurveView_Blit(*window.GetDrawContext(), view, {});
  std::set<int> ticks, expected;
  for (int y = 20; y < kHeight; ++y) {
    if (window.Row32(y)[13] == view.colors[kColourRulerInk].Word()) ticks.insert(y);
    // Strip position p stands at row (height - 1) - (p - 19); ticks at p = 2 + 10k.
    if ((kHeight - 1 - y + 19) % 10 == 2) expected.insert(y);
  }
  EXPECT_EQ(ticks, expected);
}

TEST_F(FCurveDrawTest, RulersWithZeroStepsAndDivisionsAreDrawnAndTheTimeRulerIsAsked) {
  view.displayFlags |= kCurveRulers;
  view.valueGridStep = 0, view.rulerDivisions = 0, view.valueGridMinPixels = 0;
  Render();
  ImageBuffer window(FWRect(0, 0, kWidth, kHeight), 32);
  double start = -1, scale = 0;
  FCurveView_Blit(*window.GetDrawContext(), view, [&](FWDrawContext&, const FWRect& strip, double s, double p, std::int32_t) {
    start = s, scale = p;
    EXPECT_EQ(strip.Height(), 20);
  });
  EXPECT_DOUBLE_EQ(start, (16 - view.timeOffset) / view.timeScale);
  EXPECT_DOUBLE_EQ(scale, view.timeScale);
  // The corner box; the value ruler stood up at the left edge, its bottom
  // line now the column next to the graph.
  EXPECT_EQ(window.Row32(2)[2], view.colors[kColourRulerPaper].Word());
  for (int y = 20; y < kHeight; ++y) ASSERT_EQ(window.Row32(y)[15], view.colors[kColourRulerInk].Word()) << y;
  // A zero step still gives ticks, one pixel apart at the closest.
  int ticks = 0;
  for (int y = 20; y < kHeight; ++y) ticks += window.Row32(y)[13] == view.colors[kColourRulerInk].Word();
  EXPECT_GT(ticks, 10);
}

TEST_F(FCurveDrawTest, RulerNumbersTakeTheirShortForms) {
  struct Case {
    double x;
    int precision;
    const char* text;
  } cases[] = {
      {1500, 0, "1.5k"}, {0.25, 0, "0.25"}, {0, 0, "0"},        {1e-41, 3, "0"},     {2.5e6, 0, "2.5M"},
      {-3e9, 0, "-3.0G"}, {12.5, 0, "12.5"}, {12.25, 1, "12.25"}, {0.5, 2, "0.5"},   {5e12, 0, "5000000000000.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Ruler_FormatNumber(c.x, c.precision), c.text) << c.x;
  struct Tick {
    int style, divisions, index, length;
  } ticks[] = {{0, 10, 3, 0}, {2, 10, 5, 6}, {2, 10, -5, 6}, {2, 10, 3, 3}, {3, 10, 8, 6},
               {3, 10, 3, 3}, {3, 10, 6, 4}, {4, 10, 7, 3},  {4, 10, 2, 6}, {9, 10, 2, 3}};
  for (const Tick& t : ticks)
    EXPECT_EQ(Ruler_TickLength(t.style, t.divisions, t.index), t.length) << t.style << " " << t.index;
}

}  // namespace
}  // namespace fcurve_test
