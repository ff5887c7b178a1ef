/*
 * Draws the field chart into a pen that records lines instead of painting, then checks their
 * positions, colours and number. The chart's options, divisions and colours are shared state set
 * through free functions, so the fixture resets them before and after each test. Settings stay in
 * force between draws within a test, and the pen keeps adding lines until they are cleared.
 */
#include "base/field_chart.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

struct Segment {
  int x0, y0, x1, y1;
  double red, green, blue;
};

// Records every line with the colour it was drawn in.
class RecordingPen final : public ViewPen {
 public:
  void SetColor(double r, double g, double b) override { red = r, green = g, blue = b; }
  void MoveTo(int x, int y) override { at = {x, y}; }
  // A line starts where the last MoveTo or LineTo ended, so one MoveTo can begin a whole frame.
  void LineTo(int x, int y) override {
    lines.push_back({at.first, at.second, x, y, red, green, blue});
    at = {x, y};
  }
  // The set drops repeated positions and the drawing order, so grid tests compare where lines
  // stand, not how many were drawn. Lines of no length are left out.
  std::set<int> VerticalXs() const {
    std::set<int> xs;
    for (const Segment& s : lines)
      if (s.x0 == s.x1 && s.y0 != s.y1) xs.insert(s.x0);
    return xs;
  }
  std::set<int> HorizontalYs() const {
    std::set<int> ys;
    for (const Segment& s : lines)
      if (s.y0 == s.y1 && s.x0 != s.x1) ys.insert(s.y0);
    return ys;
  }
  std::vector<Segment> lines;
  std::pair<int, int> at{0, 0};
  // Drawn colours lie in 0 to 1, so -1 marks a line drawn before any SetColor.
  double red = -1, green = -1, blue = -1;
};

class FieldChartTest : public ::testing::Test {
 protected:
  void SetUp() override { FieldChart_Reset(); }
  void TearDown() override { FieldChart_Reset(); }
  RecordingPen pen;
};

TEST_F(FieldChartTest, NothingIsDrawnWhileTheChartIsOffOrNoPartIsOn) {
  // A frame 101 wide has its last pixel at 100, so the expected positions divide 100.
  FieldChart_Draw(pen, FWRect(0, 0, 101, 101));
  EXPECT_TRUE(pen.lines.empty()) << "no part on";
  FieldChart_SetOption(kFieldChartGrid, 1);
  FieldChart_SetOption(kFieldChartOff, 1);
  FieldChart_Draw(pen, FWRect(0, 0, 101, 101));
  EXPECT_TRUE(pen.lines.empty()) << "bit 31 switches the whole chart off";
  FieldChart_SetOption(kFieldChartOff, 0);
  FieldChart_Draw(pen, FWRect(0, 0, 101, 101));
  EXPECT_FALSE(pen.lines.empty());
}

TEST_F(FieldChartTest, GridLinesFollowTheDivisionsAndTheMode) {
  FieldChart_SetOption(kFieldChartGrid, 1);
  const std::set<int> quarters{0, 25, 50, 75, 100};
  // Divisions of 2 give four cells each way: 100 / 4 = 25.
  FieldChart_SetDivisions(2);
  FieldChart_Draw(pen, FWRect(0, 0, 101, 101));
  EXPECT_EQ(pen.VerticalXs(), quarters);
  EXPECT_EQ(pen.HorizontalYs(), quarters);

  pen.lines.clear();
  FieldChart_SetDivisions(0);
  FieldChart_Draw(pen, FWRect(0, 0, 101, 101));
  EXPECT_EQ(pen.VerticalXs().size(), 25u) << "divisions 0: the fixed grid of 24 steps";
  EXPECT_EQ(pen.HorizontalYs().size(), 25u);

  // Mode 1 on a frame twice as wide as high: the rows take the columns'
  // spacing, so the cells are square.
  pen.lines.clear();
  FieldChart_SetDivisions(2);
  FieldChart_SetOption(kFieldChartGridMode, 1);
  EXPECT_EQ(FieldChart_GetOption(kFieldChartGridMode), 1u);
  FieldChart_Draw(pen, FWRect(0, 0, 201, 101));
  EXPECT_EQ(pen.VerticalXs(), (std::set<int>{0, 50, 100, 150, 200}));
  EXPECT_EQ(pen.HorizontalYs(), (std::set<int>{0, 50, 100}));

  pen.lines.clear();
  // Mode 2 turns the rule round: four rows of 100 / 4 = 25 set the spacing, and 200 / 25 = 8
  // columns need 9 lines.
  FieldChart_SetOption(kFieldChartGridMode, 2);
  FieldChart_Draw(pen, FWRect(0, 0, 201, 101));
  EXPECT_EQ(pen.HorizontalYs(), quarters);
  EXPECT_EQ(pen.VerticalXs().size(), 9u) << "columns at the rows' spacing of 25 over 200";

  pen.lines.clear();
  FieldChart_SetOption(kFieldChartGridMode, 3);
  FieldChart_Draw(pen, FWRect(0, 0, 201, 101));
  EXPECT_TRUE(pen.lines.empty()) << "mode 3 draws no grid lines";
}

TEST_F(FieldChartTest, SafeFramesCrossAndDiagonalsEachTakeTheirColour) {
  FieldChart_SetColor(1, {255, 255, 0, 0});
  FieldChart_SetColor(3, {255, 0, 0, 255});
  // The order of switching on does not matter. The lines come as inner frame (0 to 3), outer frame
  // (4 to 7), cross (8 and 9) and diagonals (10 and 11), and the indexes below rely on that.
  for (int bit : {kFieldChartInnerSafe, kFieldChartCross, kFieldChartDiagonals, kFieldChartOuterSafe})
    FieldChart_SetOption(bit, 1);
  FieldChart_Draw(pen, FWRect(0, 0, 101, 101));
  ASSERT_EQ(pen.lines.size(), 4u + 4u + 2u + 2u);
  // Inner frame (80 percent) in red around the centre (50, 50).
  EXPECT_EQ(pen.lines[0].x0, 10);
  EXPECT_EQ(pen.lines[0].y0, 10);
  EXPECT_EQ(pen.lines[1].x1, 90);
  EXPECT_EQ(pen.lines[1].y1, 90);
  EXPECT_DOUBLE_EQ(pen.lines[0].red, 1.0);
  EXPECT_DOUBLE_EQ(pen.lines[0].green, 0.0);
  // Outer frame (90 percent); a stored black is read as 1, 1, 1.
  EXPECT_EQ(pen.lines[4].x0, 5);
  EXPECT_DOUBLE_EQ(pen.lines[4].green, 1.0 / 255);
  // Cross: 3 x 100 / 24 = 12.5 either side, rounded half up.
  EXPECT_EQ(pen.lines[8].x0, 63);
  // 50 + 12.5 = 62.5 rounds to 63 and 50 - 12.5 = 37.5 rounds to 38, so the arms are 13 and 12
  // pixels long.
  EXPECT_EQ(pen.lines[8].x1, 38);
  EXPECT_EQ(pen.lines[9].y0, 63);
  // Diagonals in blue, corner to corner of the frame's last pixels.
  EXPECT_EQ(pen.lines[10].x0, 0);
  EXPECT_EQ(pen.lines[10].x1, 100);
  EXPECT_EQ(pen.lines[11].x0, 100);
  EXPECT_EQ(pen.lines[11].y1, 100);
  EXPECT_DOUBLE_EQ(pen.lines[10].blue, 1.0);
}

TEST_F(FieldChartTest, ColoursAndOptionsIgnoreIndexesOutsideTheirRange) {
  Atlas::ColorARGB c{7, 7, 7, 7};
  FieldChart_GetColor(0, &c);
  EXPECT_EQ(c.alpha, 255);
  EXPECT_EQ(c.red, 1);
  EXPECT_EQ(c.green, 1);
  EXPECT_EQ(c.blue, 1);
  Atlas::ColorARGB untouched{7, 7, 7, 7};
  // Index 5 is ignored by both calls: nothing is stored, and the caller's colour keeps its 7s.
  FieldChart_SetColor(5, {255, 9, 9, 9});
  FieldChart_GetColor(5, &untouched);
  EXPECT_EQ(untouched.red, 7);
  FieldChart_SetOption(32, 1);
  FieldChart_SetOption(-1, 1);
  // Bits run from 0 to 31. Wrapping 32 round to bit 0 would switch on another option instead of
  // none.
  EXPECT_EQ(FieldChart_GetOption(32), 0u);
  FieldChart_Draw(pen, FWRect(0, 0, 101, 101));
  EXPECT_TRUE(pen.lines.empty());
}

// Square cells on a frame one pixel wide with the most divisions would step
// a fraction of a pixel thousands of millions of times; an empty frame steps
// not at all.
TEST_F(FieldChartTest, DegenerateFramesEndWithinTheLineLimit) {
  FieldChart_SetOption(kFieldChartGrid, 1);
  FieldChart_SetDivisions(65535);
  FieldChart_SetOption(kFieldChartGridMode, 1);
  FieldChart_Draw(pen, FWRect(0, 0, 2, 30000));
  // The most divisions make 2 x 65535 cells, and the limit allows 2 x 65535 + 2 lines each way.
  // Without it, rows 1/131070 of a pixel apart over 29999 pixels would need about 3.9 thousand
  // million lines.
  EXPECT_LE(pen.lines.size(), std::size_t(2 * (2 * 65535 + 2)));
  pen.lines.clear();
  FieldChart_SetOption(kFieldChartGridMode, 2);
  // A frame one pixel high spans 0 from first to last row, so the rows' spacing that mode 2 gives
  // to the columns is 0 and stepping by it would never end.
  FieldChart_Draw(pen, FWRect(0, 0, 100, 1));
  EXPECT_LE(pen.lines.size(), std::size_t(2 * 65535 + 2)) << "no rows to step by: no columns";
}

}  // namespace
