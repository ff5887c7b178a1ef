// The view grid: steps between drawn lines, the line nearest the view's
// corner, perspective cell counts, and the phases the drawer draws.
#include "animator/display/drawing/view_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/drawing/view_record.h"
#include "recording_engine.h"

namespace {

using drawer_test::RecordingEngine;

// An orthographic record of the kind showing [h0, h0 + w] x [v0, v0 + h].
ViewRecord Flat(std::int32_t kind, float scale, float h0, float v0, float w, float h) {
  ViewRecord view;
  view.kind = kind;
  view.scale = scale;
  view.originHorizontal = h0, view.originVertical = v0;
  view.visibleWidth = w, view.visibleHeight = h;
  return view;
}

TEST(ViewGridTest, LinesNeverCrowdCloserThanTheMinimum) {
  struct Case {
    float scale;
    double spacing;
    std::int16_t minimum;
    float multiplier;
  };
  // The same spacing goes on all three axes, so just the gap in pixels (spacing times scale) and
  // the minimum matter. A gap of 10 pixels already clears the minimum of 8 and is still doubled, a
  // gap of 3 goes to every fourth line (12 pixels), and a minimum of 0 leaves the grid as it is.
  for (const Case& c : {Case{1, 10, 8, 2}, Case{1, 100, 8, 1}, Case{2, 5, 8, 2}, Case{1, 3, 8, 4}, Case{1, 10, 0, 1}}) {
    const double spacing[3] = {c.spacing, c.spacing, c.spacing};
    EXPECT_EQ(ViewGridMultiplier(Flat(3, c.scale, 0, 0, 10, 10), spacing, c.minimum), c.multiplier)
        << c.spacing * c.scale << " pixels, minimum " << c.minimum;
  }
  const double spacing[3] = {1, 1, 1};
  EXPECT_EQ(ViewGridMultiplier(Flat(7, 1, 0, 0, 10, 10), spacing, 50), 1) << "perspective views never thin";
}

TEST(ViewGridTest, TheNearestLineRoundsHalfwayUpAndPerspectiveCountsFillTheExtent) {
  const double spacing[3] = {10, 10, 10}, origin[3] = {0, 0, 0};
  // The top left corner (5, 25) lies halfway between lines on both axes.
  ViewGridSteps steps = ViewGridAxis(Flat(3, 1, 5, 15, 30, 10), spacing, origin, 0, 0);
  // Horizontally 5 lies midway between 0 and 10 and goes to 10. Vertically the corner is the
  // origin plus the height, 15 + 10 = 25, midway between 20 and 30, and goes to 30.
  EXPECT_EQ(steps.lineH, 10);
  EXPECT_EQ(steps.lineV, 30);
  EXPECT_EQ(steps.countH, 0);
  const double offset[3] = {2, 0, 0};
  steps = ViewGridAxis(Flat(1, 1, 5, 15, 30, 10), spacing, offset, 0, 0);
  EXPECT_EQ(steps.lineH, 2) << "lines pass through the origin: 2 lies nearer 5 than 12";
  const double perspective[3] = {10, 1, 5};
  steps = ViewGridAxis(Flat(7, 1, 0, 0, 0, 0), perspective, origin, 0, 100);
  // An extent of 100 holds 10 cells at the x spacing of 10 and 20 at the z spacing of 5; the y
  // spacing of 1 plays no part. In perspective lineH and lineV hold these cell numbers instead of
  // plane coordinates.
  EXPECT_EQ(steps.countH, 10);
  EXPECT_EQ(steps.countV, 20);
  EXPECT_EQ(steps.lineH, 10);
  EXPECT_EQ(steps.lineV, 20);

  ViewGrid grid;
  // A leftover phase shows that setup restarts the drawing at 0.
  grid.phase = 5;
  ViewGridSetup(&grid, Flat(7, 1, 0, 0, 0, 0), perspective, perspective, origin, 0, 100);
  EXPECT_EQ(grid.phase, 0);
  EXPECT_EQ(grid.secondCountV, 20);
  // A null grid must be tolerated; reaching the next statement is the whole check.
  ViewGridSetup(nullptr, Flat(7, 1, 0, 0, 0, 0), perspective, perspective, origin, 0, 100);
  // Red, green and blue sit in the lower three bytes, highest first: 0x00FF8000 has 0x80 = 128 for
  // green. The second word sets just the top byte, so its red must stay 0.
  ViewGridSetColors(&grid, 0x00FF8000u, 0xFF000000u, 0x000000FFu);
  EXPECT_FLOAT_EQ(grid.colours[0].g, 128.0f / 255.0f);
  EXPECT_EQ(grid.colours[1].r, 0) << "the first byte is not a colour";
  EXPECT_EQ(grid.colours[2].b, 1);
  ViewGridReset(&grid);
  EXPECT_EQ(grid.firstMultiplier, 1);
  EXPECT_EQ(grid.secondSpacing[2], 1);
}

TEST(ViewGridTest, ASpacingOrScaleOfZeroSetsUpNoGrid) {
  const double good[3] = {10, 10, 10}, origin[3] = {1, 2, 3};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each case spoils one value that its kind reads: x or y for a top view, z for the front view,
  // the scale, or x or z in perspective. The results must stay finite as well as be marked not
  // drawable.
  struct Case {
    const char* what;
    std::int32_t kind;
    float scale;
    double first[3];
  } cases[] = {
      {"top view, x spacing 0", 3, 1, {0, 10, 10}},
      {"top view, y spacing 0", 3, 1, {10, 0, 10}},
      {"front view, z spacing 0", 1, 1, {10, 10, 0}},
      {"view scale 0", 3, 0, {10, 10, 10}},
      {"spacing no number", 2, 1, {10, nan, 10}},
      {"perspective, x spacing 0", 7, 1, {0, 10, 10}},
      {"camera, z spacing 0", 8, 1, {10, 10, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ViewRecord view = Flat(c.kind, c.scale, -50, -50, 100, 100);
    const ViewGridSteps steps = ViewGridAxis(view, c.first, origin, 8, 100);
    EXPECT_FALSE(steps.drawable);
    EXPECT_TRUE(std::isfinite(steps.multiplier));
    EXPECT_TRUE(std::isfinite(steps.lineH) && std::isfinite(steps.lineV));
    EXPECT_TRUE(std::isfinite(steps.countH) && std::isfinite(steps.countV));
    EXPECT_EQ(ViewGridMultiplier(view, c.first, 8), 1.0f) << "no thinning to show";
    // Either spacing being unusable leaves the whole grid out.
    for (bool firstBad : {true, false}) {
      ViewGrid grid;
      ViewGridSetup(&grid, view, firstBad ? c.first : good, firstBad ? good : c.first, origin, 8, 100);
      RecordingEngine engine;
      GeometryDrawer drawer(&engine);
      // True means the grid is finished, so an unusable grid must not look like an interrupted
      // one, which would be drawn again and again.
      EXPECT_TRUE(drawer.DrawGrid(&grid, view));
      EXPECT_TRUE(engine.vertices.empty()) << "no line, not even through the origin";
    }
  }
  // The same view with usable spacings draws.
  ViewGrid grid;
  // Without this counterpart, a drawer that drew nothing at all would pass the checks above.
  const ViewRecord view = Flat(3, 1, -50, -50, 100, 100);
  ViewGridSetup(&grid, view, good, good, origin, 8, 100);
  RecordingEngine engine;
  GeometryDrawer drawer(&engine);
  EXPECT_TRUE(drawer.DrawGrid(&grid, view));
  EXPECT_FALSE(engine.vertices.empty());
}

struct Line {
  float x0, y0, z0, x1, y1, z1;
  // Exact comparison of floats works here because the expected coordinates are small whole
  // numbers.
  bool operator==(const Line&) const = default;
};

std::vector<Line> Lines(const RecordingEngine& engine) {
  std::vector<Line> out;
  // Two vertices in a row make one line. Testing i + 1 against the unsigned size drops an unpaired
  // last vertex and copes with an empty list, where size() - 1 would wrap round.
  for (std::size_t i = 0; i + 1 < engine.vertices.size(); i += 2) {
    const auto& a = engine.vertices[i];
    const auto& b = engine.vertices[i + 1];
    out.push_back({a.x, a.y, a.z, b.x, b.y, b.z});
  }
  return out;
}

class GridDrawing : public ::testing::Test {
 protected:
  // A top view (x across, y up) of [-15, 15] x [-10, 10]; the first
  // spacing is thinned away, the second drawn every 20 units.
  void SetUp() override {
    // At scale 1 the gaps are 5 and 10 pixels against a minimum of 8, which gives multipliers of 3
    // and 2; the second spacing is therefore drawn at 10 * 2 = 20 units.
    const double first[3] = {5, 5, 5}, second[3] = {10, 10, 10}, origin[3] = {0, 0, 0};
    ViewGridSetup(&grid, view, first, second, origin, 8, 0);
    ViewGridSetColors(&grid, 0x00FF0000u, 0x0000FF00u, 0x000000FFu);
  }
  ViewRecord view = Flat(3, 1, -15, -10, 30, 20);
  ViewGrid grid;
  RecordingEngine engine;
  GeometryDrawer drawer{&engine};
};

TEST_F(GridDrawing, AFlatGridDrawsItsPhasesInTheirColours) {
  ASSERT_EQ(grid.firstMultiplier, 3);
  EXPECT_TRUE(drawer.DrawGrid(&grid, view));
  EXPECT_EQ(grid.phase, 7);
  // The lines reach one step past the view: x = -20 and 20 lie outside [-15, 15]. The horizontal
  // lines run from the top down, and the order of the list is part of the check.
  const std::vector<Line> expected = {
      {-20, -10, 0, -20, 10, 0}, {0, -10, 0, 0, 10, 0},   {20, -10, 0, 20, 10, 0},  // across
      {-15, 20, 0, 15, 20, 0},   {-15, 0, 0, 15, 0, 0},   {-15, -20, 0, 15, -20, 0},  // along
      {0, -10, 0, 0, 10, 0},     {-15, 0, 0, 15, 0, 0},  // through the origin
  };
  EXPECT_EQ(Lines(engine), expected);
  // Eight lines share four colour changes, so the colour is set once for each phase that draws,
  // not once for each line.
  ASSERT_EQ(engine.colours.size(), 4u) << "second, second, first, first";
  EXPECT_EQ(engine.colours[0].g, 1);
  EXPECT_EQ(engine.colours[1].g, 1);
  EXPECT_EQ(engine.colours[2].r, 1);
  EXPECT_EQ(engine.colours[3].r, 1);
  EXPECT_EQ(engine.shadingMode, 1) << "the shading mode is put back";
}

TEST_F(GridDrawing, AnInterruptAtAPhaseEndKeepsThePhaseForTheNextCall) {
  // ShouldInterrupt says yes to its second question alone, so the first DrawGrid stops and the
  // second runs to the end.
  struct StopOnce : DisplayDrawInterrupt {
    StopOnce() : DisplayDrawInterrupt(0) { deadline = -1000000; }
    bool ShouldInterrupt() override { return ++asked == 2; }  // the first question comes before phase 0
    int asked = 0;
  } stop;
  drawer.interrupt = &stop;
  EXPECT_FALSE(drawer.DrawGrid(&grid, view));
  EXPECT_EQ(grid.phase, 0) << "stopped at the end of phase 0";
  EXPECT_TRUE(drawer.DrawGrid(&grid, view));
  EXPECT_EQ(grid.phase, 7);
  // Eight lines over both calls equal one uninterrupted run, so resuming neither repeats nor loses
  // a line.
  EXPECT_EQ(Lines(engine).size(), 8u);
}

// Damaged settings (a spacing of 0, counts beyond reason) must still let a
// grid finish.
TEST_F(GridDrawing, DamagedSpacingsOrHugeExtentsStillFinish) {
  const double zero[3] = {0, 0, 0}, origin[3] = {0, 0, 0};
  ViewGridSetup(&grid, view, zero, zero, origin, 8, 0);
  EXPECT_TRUE(drawer.DrawGrid(&grid, view));
  EXPECT_TRUE(Lines(engine).empty()) << "no grid";
  engine.vertices.clear();
  const double tiny[3] = {1e-3, 1e-3, 1e-3};
  // At a spacing of 1e-3 the first extent asks for 1e33 cells, more than a 64-bit integer can
  // hold, and the second for 1e9, which fits but is far too many to draw. The limit checked is
  // four phases of 20000 lines plus the two through the origin.
  for (double extent : {1e30, 1e6}) {
    engine.vertices.clear();
    ViewGridSetup(&grid, Flat(7, 1, 0, 0, 0, 0), tiny, tiny, origin, 0, extent);
    EXPECT_TRUE(drawer.DrawGrid(&grid, Flat(7, 1, 0, 0, 0, 0)));
    EXPECT_LE(Lines(engine).size(), 8u * 10000u + 2u) << "at most 10000 pairs a phase: " << extent;
  }
}

TEST_F(GridDrawing, APerspectiveGridLiesInTheGroundPlaneAroundTheOrigin) {
  const double spacing[3] = {10, 1, 5}, origin[3] = {1, 2, 3};
  const ViewRecord camera = Flat(7, 1, 0, 0, 0, 0);
  ViewGridSetup(&grid, camera, spacing, spacing, origin, 0, 20);  // 2 cells along x, 4 along z
  EXPECT_TRUE(drawer.DrawGrid(&grid, camera));
  // Six pairs make 12 lines for each spacing, 24 for both, and the two lines through the origin
  // bring the total to 26.
  const std::vector<Line> lines = Lines(engine);
  // Each of phases 1-4 draws pairs while its line is above 0; 5 and 6 one line.
  ASSERT_EQ(lines.size(), 2u * (2 + 4) * 2 + 2);
  for (const Line& l : lines) {
    EXPECT_EQ(l.y0, 2);
    EXPECT_EQ(l.y1, 2);
  }
  // In numbers, x = 1 - 20 = -19 and z runs from 3 - 20 = -17 to 3 + 20 = 23.
  EXPECT_EQ(lines[0], (Line{1 - 20, 2, 3 - 20, 1 - 20, 2, 3 + 20})) << "x = ox - 2 cells, z over the square";
  EXPECT_EQ(lines.back(), (Line{1 - 20, 2, 3, 1 + 20, 2, 3})) << "the x-parallel line through the origin";
}

}  // namespace
