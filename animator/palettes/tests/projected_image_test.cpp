// A projected image drawn into the image frame: where its corners land
// through the view's perspective, and what draws nothing.
#include "animator/palettes/projected_image.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "animator/media/vid_file_locator.h"
#include "animator/palettes/image_display_services.h"
#include "animator/palettes/tests/image_display_fixture.h"
#include "framework/draw/image_buffer.h"
#include "framework/tests/golden_image.h"

namespace {

// Colours are alpha, red, green, blue from the high byte down.
constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
// A grey that none of the four source colours equals, so a pixel that differs from it has been
// drawn.
constexpr std::uint32_t kUntouched = 0xFF808080;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Rows can be written once the buffer has pixels, so the helpers pass through here first. Calling
// it again keeps the pixels already there.
ImageBuffer& Ready(ImageBuffer& image) {
  if (!image.HasPixels()) image.Allocate();
  return image;
}

// Red, green over blue, white.
struct Quadrants {
  // One pixel for each quadrant, so a sampled colour tells which quarter of the image landed
  // there.
  ImageBuffer image{FWRect(0, 0, 2, 2), 32};
  Quadrants() {
    Ready(image);
    image.Row32(0)[0] = kRed, image.Row32(0)[1] = kGreen;
    image.Row32(1)[0] = kBlue, image.Row32(1)[1] = kWhite;
  }
};

// A 200 x 100 frame: a lens of 1 is 100 pixels of focal length.
struct Frame {
  ImageBuffer image{FWRect(0, 0, 200, 100), 32};
  Frame() {
    Ready(image);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x) image.Row32(y)[x] = kUntouched;
  }
  std::uint32_t At(int x, int y) const { return image.Row32(y)[x]; }
  // The smallest rectangle holding every drawn pixel.
  FWRect Drawn() const {
    // The bounds start inside out. If nothing was drawn, left stays 200 and right 0, and the empty
    // rectangle is returned. Right and bottom lie one past the last drawn pixel, as in FWRect.
    int left = 200, top = 100, right = 0, bottom = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x)
        if (At(x, y) != kUntouched) left = std::min(left, x), right = std::max(right, x + 1), top = std::min(top, y), bottom = std::max(bottom, y + 1);
    return left < right ? FWRect(left, top, right, bottom) : FWRect();
  }
  bool Untouched() const { return Drawn().IsEmpty(); }
};

// The translation sits in the fourth row of the matrix. It is added to the points seen, so a view
// that moves right by 5 is given as -5.
Atlas::Matrix4 Moved(double x, double y, double z) {
  Atlas::Matrix4 m;
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return m;
}

// A placement is nine numbers: the centre, then the vector from it to the middle of the right
// side, then the one to the middle of the top. With the centre 10 away and 100 pixels of focal
// length, a half width of 10 gives 10 * 100 / 10 = 100 pixels to each side, which fills the frame.
TEST(DrawProjectedImage, TheImagesCornersLandWhereTheViewSeesThem) {
  struct Case {
    const char* what;
    std::array<double, 9> placement;
    Atlas::Matrix4 view;
    double lens;
    FWRect drawn;
  };
  // In the third case the image spans 12.5 to 62.5 down the frame and rows 12 to 61 are drawn. A
  // row whose middle lies on the top edge counts, and one whose middle lies on the bottom edge
  // does not.
  const Case cases[] = {
      {"fills the frame", {0, 0, 10, 10, 0, 0, 0, 5, 0}, {}, 1, FWRect(0, 0, 200, 100)},
      {"twice as far, half the size", {0, 0, 20, 10, 0, 0, 0, 5, 0}, {}, 1, FWRect(50, 25, 150, 75)},
      {"moved right and up", {5, 2.5, 20, 10, 0, 0, 0, 5, 0}, {}, 1, FWRect(75, 12, 175, 62)},
      {"the view moved right: the image left", {0, 0, 20, 10, 0, 0, 0, 5, 0}, Moved(-5, 0, 0), 1,
       FWRect(25, 25, 125, 75)},
      {"the view moved back", {0, 0, 10, 10, 0, 0, 0, 5, 0}, Moved(0, 0, 10), 1, FWRect(50, 25, 150, 75)},
      {"a longer lens", {0, 0, 20, 10, 0, 0, 0, 5, 0}, {}, 2, FWRect(0, 0, 200, 100)},
      {"far beyond the frame's side", {1000, 0, 10, 10, 0, 0, 0, 5, 0}, {}, 1, FWRect()},
  };
  Quadrants source;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frame frame;
    // True means that the image could be projected, not that it can be seen: the last case lies
    // wholly outside the frame and still succeeds.
    ASSERT_TRUE(DrawProjectedImage(frame.image, source.image, c.view, c.lens, &c.placement));
    const FWRect drawn = frame.Drawn();
    EXPECT_EQ(drawn, c.drawn);
    if (drawn.IsEmpty()) continue;
    // The image's quadrants in their places: its top row at the frame's top.
    const int x0 = drawn.left + drawn.Width() / 4, x1 = drawn.right - drawn.Width() / 4 - 1;
    // The samples lie about a quarter in from each side, well away from where the colours meet.
    // For columns 75 to 174 they are 100 and 149.
    const int y0 = drawn.top + drawn.Height() / 4, y1 = drawn.bottom - drawn.Height() / 4 - 1;
    EXPECT_EQ(frame.At(x0, y0), kRed);
    EXPECT_EQ(frame.At(x1, y0), kGreen);
    EXPECT_EQ(frame.At(x0, y1), kBlue);
    EXPECT_EQ(frame.At(x1, y1), kWhite);
  }
}

// A plane turned away on its right side: the far side is shorter, its top
// edge exactly where the perspective puts it (an affine mapping would not).
TEST(DrawProjectedImage, ATurnedImageIsDrawnInPerspective) {
  Quadrants source;
  Frame frame;
  // Corners (-10, 5, 5) to (10, -5, 15).
  const std::array<double, 9> placement{0, 0, 10, 10, 0, 5, 0, 5, 0};
  // The side on the right is 15 away and the one on the left 5, so their half heights are 500 /
  // 15, about 33 pixels, and 500 / 5 = 100.
  ASSERT_TRUE(DrawProjectedImage(frame.image, source.image, {}, 1, &placement));
  // Column 160 meets the top edge at y = 15 and the bottom edge at y = 85.
  EXPECT_EQ(frame.At(160, 14), kUntouched);
  // At the middle of column 160 the plane is about 14.34 away. Its half height there is 500 /
  // 14.34, about 34.9 pixels, so it reaches from 15.1 to 84.9 down the frame.
  EXPECT_EQ(frame.At(160, 15), kGreen);
  EXPECT_EQ(frame.At(160, 84), kWhite);
  EXPECT_EQ(frame.At(160, 85), kUntouched);
  // The near side reaches past the frame's top and bottom.
  EXPECT_EQ(frame.At(10, 0), kRed);
  EXPECT_EQ(frame.At(10, 99), kBlue);
  // Its centre, at (0, 0, 10), still lands on the frame's centre.
  EXPECT_EQ(frame.At(99, 50), kBlue);
  // The left and right sides land at columns -100 and about 167, whose midpoint is near 33. The
  // colours still have to part at column 100, where the perspective puts the centre.
  EXPECT_EQ(frame.At(100, 50), kWhite);
}

// Without a placement the image is stretched over the frame, so neither the moved view nor the
// lens of 0.25 may show in the result.
TEST(DrawProjectedImage, AnImageProjectedFromTheViewFillsTheFrame) {
  Quadrants source;
  Frame frame;
  ASSERT_TRUE(DrawProjectedImage(frame.image, source.image, Moved(3, -7, 40), 0.25, nullptr));
  EXPECT_EQ(frame.Drawn(), FWRect(0, 0, 200, 100));
  EXPECT_EQ(frame.At(0, 0), kRed);
  EXPECT_EQ(frame.At(199, 0), kGreen);
  EXPECT_EQ(frame.At(0, 99), kBlue);
  EXPECT_EQ(frame.At(199, 99), kWhite);
  EXPECT_EQ(frame.At(99, 49), kRed);
  EXPECT_EQ(frame.At(100, 50), kWhite);
}

TEST(DrawProjectedImage, ADegenerateImageDrawsNothing) {
  struct Case {
    const char* what;
    std::array<double, 9> placement;
    double lens;
    Atlas::Matrix4 view;
  };
  Atlas::Matrix4 infinite;
  // Infinity times a coordinate of 0 is not a number, so this view spoils points that are finite
  // themselves.
  infinite.m[0][0] = std::numeric_limits<double>::infinity();
  // Some cases look harmless at first. The axes of 1e308 are finite, but multiplying them
  // overflows. The image reaching behind the view has its centre 1 ahead and an axis 5 deep, so it
  // runs from 6 ahead to 4 behind, where dividing by the distance would turn points over.
  const Case cases[] = {
      {"a zero axis", {0, 0, 10, 0, 0, 0, 0, 5, 0}, 1, {}},
      {"both axes zero", {0, 0, 10, 0, 0, 0, 0, 0, 0}, 1, {}},
      {"parallel axes", {0, 0, 10, 10, 0, 0, 5, 0, 0}, 1, {}},
      {"a centre that is no number", {kNaN, 0, 10, 10, 0, 0, 0, 5, 0}, 1, {}},
      {"an axis that is no number", {0, 0, 10, 10, kNaN, 0, 0, 5, 0}, 1, {}},
      {"an infinite axis", {0, 0, 10, 1e308, 0, 0, 0, 1e308, 0}, 1, {}},
      {"behind the view", {0, 0, -10, 10, 0, 0, 0, 5, 0}, 1, {}},
      {"in the eye's plane", {0, 0, 0, 10, 0, 0, 0, 5, 0}, 1, {}},
      {"reaching behind the view", {0, 0, 1, 10, 0, 0, 0, 0, 5}, 1, {}},
      {"seen edge on", {0, 0, 10, 0, 0, 5, 0, 5, 0}, 1, {}},
      {"a lens of 0", {0, 0, 10, 10, 0, 0, 0, 5, 0}, 0, {}},
      {"a negative lens", {0, 0, 10, 10, 0, 0, 0, 5, 0}, -1, {}},
      {"a lens that is no number", {0, 0, 10, 10, 0, 0, 0, 5, 0}, kNaN, {}},
      {"a view that is no number", {0, 0, 10, 10, 0, 0, 0, 5, 0}, 1, infinite},
  };
  Quadrants source;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frame frame;
    // A refusal must come before the first pixel is written, so the frame is checked along with
    // the result.
    EXPECT_FALSE(DrawProjectedImage(frame.image, source.image, c.view, c.lens, &c.placement));
    EXPECT_TRUE(frame.Untouched());
  }
  // Pictures without pixels.
  ImageBuffer empty;
  Frame frame;
  // This placement fills the frame in the test above, so a refusal here can come just from the
  // missing pixels.
  const std::array<double, 9> fills{0, 0, 10, 10, 0, 0, 0, 5, 0};
  EXPECT_FALSE(DrawProjectedImage(frame.image, empty, {}, 1, &fills));
  EXPECT_FALSE(DrawProjectedImage(empty, source.image, {}, 1, &fills));
  EXPECT_FALSE(DrawProjectedImage(frame.image, empty, {}, 1, nullptr));
  EXPECT_TRUE(frame.Untouched());
}

}  // namespace

namespace {

// Mode 0 leaves out columns beyond the image, 1 holds them to the nearest edge, 2 repeats and 3
// mirrors. Mirroring has a period of twice the width: with 8 columns, 15 folds to 0, 16 starts
// again at 0 and 23 gives 7. Negative columns fold the same way, so -9 repeats to 7, although the
// remainder operator alone gives -1.
TEST(MapBackdropTest, WrapModesFoldEveryColumnIntoTheImage) {
  constexpr std::int32_t w = 8, L = 100;
  struct Case {
    std::int32_t mode, c;
    bool drawn;
    std::int32_t column;  // from the image's left edge
  } cases[] = {
      {0, 0, true, 0},      {0, 7, true, 7},      {0, -1, false, 0},   {0, 8, false, 0},
      {1, -5, true, 0},     {1, 20, true, 7},     {2, -1, true, 7},    {2, 8, true, 0},
      {2, -8, true, 0},     {2, -16, true, 0},    {2, -9, true, 7},    {2, 17, true, 1},
      {3, 8, true, 7},      {3, 16, true, 0},     {3, -1, true, 0},    {3, -8, true, 7},
      {3, -16, true, 0},    {3, -17, true, 0},    {3, 15, true, 0},    {3, 23, true, 7},
  };
  for (const Case& k : cases) {
    // A value that no case expects, so a call that returns true without setting its result fails.
    std::int32_t out = -12345;
    ASSERT_EQ(MapWrapColumn(L, w, k.mode, k.c, out), k.drawn) << k.mode << " " << k.c;
    if (k.drawn) {
      EXPECT_EQ(out, L + k.column) << k.mode << " " << k.c;
    }
    // Rows count up from the bottom edge.
    std::int32_t row = -12345;
    ASSERT_EQ(MapWrapRow(L, w, k.mode, k.c, row), k.drawn) << k.mode << " " << k.c;
    if (k.drawn) {
      // The edge passed for rows is one past the last row. With 100, row 0 of the map is 99 and
      // row 7 is 92.
      EXPECT_EQ(row, L - k.column - 1) << k.mode << " " << k.c;
    }
  }
  std::int32_t out = 0;
  // Repeating needs a remainder by the width, and there is none for a width of 0.
  EXPECT_FALSE(MapWrapColumn(0, 0, 2, 3, out)) << "an image without width";
}

// Each direction has its own bits. For columns 0x10 clamps, 0x8000 repeats and 0x400 added to that
// mirrors. For rows the bits are 0x08, 0x4000 and 0x200. The two directions combine freely, as in
// 0x4000 with 0x10.
TEST(MapBackdropTest, WrapModesFromTheFlagsWord) {
  struct Case {
    std::uint32_t flags;
    std::int32_t h, v;
  } cases[] = {{0, 0, 0},          {0x10, 1, 0},         {0x08, 0, 1},
               {0x8000, 2, 0},     {0x8000 | 0x400, 3, 0}, {0x4000 | 0x200, 0, 3},
               {0x4000 | 0x10, 1, 2}, {0xC000 | 0x600, 3, 3}};
  for (const Case& c : cases) {
    const MapWrap modes = MapWrapModes(c.flags);
    EXPECT_EQ(modes.horizontal, c.h) << std::hex << c.flags;
    EXPECT_EQ(modes.vertical, c.v) << std::hex << c.flags;
  }
}

// The largest component picks the face: 0 and 1 for plus and minus z, 2 and 3 for minus and plus
// x, 4 and 5 for minus and plus y. On a tie x goes before y and y before z, so a direction along
// an edge gets the same face each time.
TEST(MapBackdropTest, CubeFacesTieToXThenY) {
  struct Case {
    double x, y, z;
    std::int32_t face;
  } cases[] = {{1, 1, 0, 3},  {-1, 1, 1, 2}, {0, -2, 2, 4}, {0, 2, 1, 5},
               {0, 0, 3, 0},  {0.1, 0.2, -3, 1}};
  for (const Case& c : cases) {
    // Copies, because the call also scales the direction in place until its largest component is 1
    // in size.
    double x = c.x, y = c.y, z = c.z;
    EXPECT_EQ(CubeFaceOfDirection(x, y, z), c.face) << c.x << " " << c.y << " " << c.z;
    EXPECT_DOUBLE_EQ(std::max({std::fabs(x), std::fabs(y), std::fabs(z)}), 1.0);
  }
}

TEST(MapBackdropTest, NoZoomOrLightAngleStillGivesADistance) {
  // The factor is the zoom times 480. A zoom of 0 or less is replaced by 0.00001, which keeps the
  // result above zero.
  EXPECT_DOUBLE_EQ(CameraFocalFactor(2.0, 640, 480), 960.0);
  EXPECT_DOUBLE_EQ(CameraFocalFactor(0.0, 640, 480), 0.00001 * 480);
  EXPECT_DOUBLE_EQ(CameraFocalFactor(-1.0, 640, 480), 0.00001 * 480);
  // Half of 90 degrees has a tangent of 1, so the distance equals half of the 200.
  EXPECT_NEAR(LightFocalDistance(90.0, 200, 100), 100.0, 1e-9);
  // The tangent of a zero angle is 0, and dividing by it would give infinity. The result has to be
  // huge but still finite.
  const double none = LightFocalDistance(0.0, 200, 100);
  EXPECT_TRUE(std::isfinite(none));
  EXPECT_GT(none, 1e6);
}

}  // namespace

namespace {

// A 16 x 16 view filled with the untouched grey.
struct View {
  ImageBuffer image{FWRect(0, 0, 16, 16), 32};
  View() {
    Ready(image);
    for (int y = 0; y < 16; ++y) std::fill_n(image.Row32(y), 16, kUntouched);
  }
  std::uint32_t At(int x, int y) const { return image.Row32(y)[x]; }
};

// A vertical cross of 4-pixel cells, cell (column, row) coloured
// 0xFF000000 | column << 8 | row.
struct Cross {
  ImageBuffer image{FWRect(0, 0, 12, 16), 32};
  Cross() {
    Ready(image);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 12; ++x) image.Row32(y)[x] = 0xFF000000u | std::uint32_t(x / 4) << 8 | std::uint32_t(y / 4);
  }
  // The colour that the constructor gives a cell, so a wrong colour in a failed test names the
  // cell that was taken.
  static std::uint32_t Cell(int column, int row) { return 0xFF000000u | std::uint32_t(column) << 8 | std::uint32_t(row); }
};

TEST(MapBackdropTest, APlanarMapWithoutWrapLeavesThePixelsBesideIt) {
  ImageBuffer red{FWRect(0, 0, 4, 4), 32};
  Ready(red);
  for (int y = 0; y < 4; ++y) std::fill_n(red.Row32(y), 4, kRed);
  MapBackdrop map;
  map.code = 1;
  // An offset of 2 puts the middle of the 4-pixel image at the middle of the view.
  map.offsetH = 2, map.offsetV = 2;
  View view;
  ASSERT_TRUE(MapBackdropFill(view.image, red, map));
  EXPECT_EQ(view.At(8, 8), kRed);
  EXPECT_EQ(view.At(0, 8), kUntouched);
  EXPECT_EQ(view.At(8, 15), kUntouched);
  map.wrap = MapWrapModes(0x8000 | 0x4000);  // repeat both ways
  View repeated;
  ASSERT_TRUE(MapBackdropFill(repeated.image, red, map));
  EXPECT_EQ(repeated.At(0, 15), kRed);
  // Half a pixel before the image's first column lies before the image.
  MapBackdrop half;
  half.code = 1;
  half.scaleH = 0.5, half.offsetV = 2;
  View edge;
  ASSERT_TRUE(MapBackdropFill(edge.image, red, half));
  EXPECT_EQ(edge.At(8, 8), kRed);
  // Column 7 is one left of the middle, which the scale of 0.5 turns into -0.5. Rounding down
  // gives -1, outside the image, while cutting off the fraction would give 0 and draw one column
  // too many.
  EXPECT_EQ(edge.At(7, 8), kUntouched) << "column -0.5";
}

// A map that uses part of its image (its crop) wraps within that part.
TEST(MapBackdropTest, AMapsAreaIsTheWholeImageItSamples) {
  ImageBuffer halves{FWRect(0, 0, 8, 4), 32};
  Ready(halves);
  for (int y = 0; y < 4; ++y) std::fill_n(halves.Row32(y), 4, kRed), std::fill_n(halves.Row32(y) + 4, 4, kBlue);
  MapBackdrop map;
  map.code = 1;
  map.offsetH = 2, map.offsetV = 2;
  map.wrap = MapWrapModes(0x8000 | 0x4000);  // repeat both ways
  // The right half of the picture, which is all blue. If wrapping used the full width, red would
  // appear in the repeated view.
  map.area = FWRect(4, 0, 8, 4);
  View view;
  ASSERT_TRUE(MapBackdropFill(view.image, halves, map));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(view.At(x, y), kBlue) << x << ", " << y;
  map.area = FWRect(6, 2, 20, 20);  // held to the image
  map.wrap = {};
  View clipped;
  ASSERT_TRUE(MapBackdropFill(clipped.image, halves, map));
  EXPECT_EQ(clipped.At(8, 8), kBlue);
  EXPECT_EQ(clipped.At(8 + 2, 8), kUntouched) << "two columns are left";
  // The area starts at column 9 of an image 8 wide, so they have nothing in common and the fill is
  // refused.
  map.area = FWRect(9, 0, 12, 4);
  View beside;
  EXPECT_FALSE(MapBackdropFill(beside.image, halves, map)) << "an area beside the image";
  EXPECT_EQ(beside.At(8, 8), kUntouched);
}

TEST(MapBackdropTest, ACubeCrossShowsTheFaceTheViewLooksAt) {
  Cross cross;
  struct Case {
    const char* look;
    // The third column of the axes is the direction the view looks in. In the second case it is
    // (1, 0, 0), which is why that one looks along +a.
    double axes[3][3];
    std::uint32_t cell;
  } cases[] = {
      {"along +c", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, Cross::Cell(1, 1)},
      {"along +a", {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}, Cross::Cell(2, 1)},
      {"along -a", {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, Cross::Cell(0, 1)},
      {"up the height axis", {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, Cross::Cell(1, 0)},
      {"down it", {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, Cross::Cell(1, 2)},
      {"along -c", {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, Cross::Cell(1, 3)},
  };
  for (const Case& c : cases) {
    MapBackdrop map;
    map.code = 9;
    // Copies the nine numbers as one run, which works because the rows of both arrays lie directly
    // after one another.
    std::copy(&c.axes[0][0], &c.axes[0][0] + 9, &map.axes[0][0]);
    // Against an eye distance of 1000, a pixel 8 from the middle is less than half a degree off
    // the axis, so the centre looks almost straight at its face.
    map.eye = 1000;
    View view;
    ASSERT_TRUE(MapBackdropFill(view.image, cross.image, map)) << c.look;
    EXPECT_EQ(view.At(8, 8), c.cell) << c.look;
  }
}

TEST(MapBackdropTest, AProbeShowsItsCentreAheadAndCutsTheLowerHalf) {
  ImageBuffer probe{FWRect(0, 0, 8, 8), 32};
  Ready(probe);
  for (int y = 0; y < 8; ++y) std::fill_n(probe.Row32(y), 8, kBlue);
  probe.Row32(4)[4] = kGreen;  // the pixel whose corner is the probe's centre
  MapBackdrop map;
  map.code = 8;
  // The distance is so large that the view's centre looks practically straight ahead and meets the
  // single green pixel.
  map.eye = 1e6;
  View view;
  ASSERT_TRUE(MapBackdropFill(view.image, probe, map));
  EXPECT_EQ(view.At(8, 8), kGreen);

  map.code = 7;
  map.cut = 0;
  map.scaleH = map.scaleV = 1, map.offsetH = map.offsetV = 0;
  // A short distance makes the view wide. Row 15 is 7 below the middle, and 7 over 8 looks about
  // 41 degrees down, well past the cut.
  map.eye = 8;
  View cut;
  ASSERT_TRUE(MapBackdropFill(cut.image, probe, map));
  EXPECT_EQ(cut.At(8, 15), kUntouched) << "below the cut";
  // The exact colour does not matter here, just that the upper half is still drawn.
  EXPECT_NE(cut.At(8, 2), kUntouched);
}

TEST(MapBackdropTest, CodesWithoutABackdropDrawNothing) {
  Cross cross;
  for (std::int16_t code : {0, 4, 5, 6, 10}) {
    MapBackdrop map;
    map.code = code;
    View view;
    EXPECT_FALSE(MapBackdropFill(view.image, cross.image, map)) << code;
    EXPECT_EQ(view.At(8, 8), kUntouched);
  }
  MapBackdrop map;
  // This code does draw with a picture, so the refusal comes from the empty one.
  map.code = 9;
  ImageBuffer empty;
  View view;
  EXPECT_FALSE(MapBackdropFill(view.image, empty, map));
}

// Axes a damaged placement made NaN or infinite draw nothing, whichever
// lookup the map's code takes.
TEST(MapBackdropTest, AxesThatAreNotFiniteDrawNothing) {
  Cross cross;
  for (std::int16_t code : {2, 3, 7, 8, 9})
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
      MapBackdrop map;
      map.code = code;
      // One bad number is enough. It lies in the column for the looking direction, so it enters
      // the lookup of pixels all over the view.
      map.axes[1][2] = bad;
      map.eye = 1000;
      View view;
      EXPECT_FALSE(MapBackdropFill(view.image, cross.image, map)) << code << " " << bad;
      // The corners, the middles of the sides and the centre are sampled, since a partial fill
      // could begin or stop at any of them.
      for (int y : {0, 8, 15})
        for (int x : {0, 8, 15}) EXPECT_EQ(view.At(x, y), kUntouched) << code << " " << bad << " at " << x << ", " << y;
    }
}

}  // namespace

namespace {

// A 4 x 4 red image at half alpha drawn by a planar map into the middle
// of a 16 x 16 view: the pixels it leaves show the background.
TEST(ViewImageMapDrawTest, TheBackdropIsClearedThenShownInTheAlphaMode) {
  ImageBuffer image{FWRect(0, 0, 4, 4), 32};
  Ready(image);
  for (int y = 0; y < 4; ++y) std::fill_n(image.Row32(y), 4, 0x80FF0000u);
  MapBackdrop map;
  map.code = 1;
  map.offsetH = 2, map.offsetV = 2;
  struct Case {
    const char* what;
    std::int32_t alphaMode;
    std::uint32_t inside, outside;
  };
  // The background counts as opaque, so beside the image alpha as grey is white. Inside, alpha
  // 0x80 becomes the grey 0x808080, and over black the red is 255 * 128 / 255 = 128, or 0x80. Both
  // of these modes leave the top byte at 0.
  const Case cases[] = {
      {"as it is", 0, 0x80FF0000u, 0xFF0000FFu},
      {"alpha as grey", 1, 0x00808080u, 0x00FFFFFFu},
      {"over black", 2, 0x00800000u, 0x000000FFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    View view;
    ASSERT_TRUE(ViewImageMapDraw(view.image, &image, map, c.alphaMode, 0x000000FFu));
    EXPECT_EQ(view.At(8, 8), c.inside);
    EXPECT_EQ(view.At(0, 0), c.outside);
  }
}

TEST(ViewImageMapDrawTest, NoImageACodeItCannotDrawOrAHugeFitLeavesTheView) {
  Cross cross;
  ImageBuffer empty;
  MapBackdrop planar;
  planar.code = 1;
  MapBackdrop huge = planar;
  huge.scaleV = 1e10;
  MapBackdrop wide = planar;
  // The limit has to look at the size of the scale and not its sign, as this one is negative.
  wide.scaleH = -1e12;
  MapBackdrop none;
  none.code = 5;
  MapBackdrop lost = planar;
  // A comparison with NaN is false, so a plain test for too large would let this fit through.
  lost.scaleH = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    const ImageBuffer* image;
    const MapBackdrop* map;
  };
  const Case cases[] = {{"no image", nullptr, &planar}, {"an empty image", &empty, &planar},
                        {"a code without a backdrop", &cross.image, &none}, {"a fit 1e10 high", &cross.image, &huge},
                        {"a fit -1e12 wide", &cross.image, &wide}, {"a fit that is no number", &cross.image, &lost}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    View view;
    EXPECT_FALSE(ViewImageMapDraw(view.image, c.image, *c.map, 0, 0x0000FF));
    // Still the old grey and not the background, so the view may be cleared just after the image,
    // code and fit have been accepted.
    EXPECT_EQ(view.At(0, 0), kUntouched);
  }
  // A direction map of the same size draws: the limit is the planar fit's.
  MapBackdrop cube = huge;
  cube.code = 9;
  View view;
  EXPECT_TRUE(ViewImageMapDraw(view.image, &cross.image, cube, 0, 0x0000FF));
}

}  // namespace

namespace {

// A picture whose pixel (x, y) is red 16x, green 16y and blue 0x40: each
// backdrop's golden shows where the map takes every part of it.
ImageBuffer& Gradient(ImageBuffer& image) {
  Ready(image);
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      image.Row32(y)[x] = 0xFF000040u | std::uint32_t(x * 16 & 255) << 16 | std::uint32_t(y * 16 & 255) << 8;
  return image;
}

TEST(MapBackdropTest, EachProjectionMatchesItsGoldenBackdrop) {
  ImageBuffer square{FWRect(0, 0, 16, 16), 32};
  ImageBuffer cross{FWRect(0, 0, 12, 16), 32};
  Gradient(square);
  Gradient(cross);
  // A view turned a little from each axis, so that no backdrop is a plain
  // copy.
  const double turned[3][3] = {{0.94, 0, -0.34}, {0.06, 0.98, 0.17}, {0.33, -0.18, 0.92}};
  struct Case {
    std::int16_t code;
    const ImageBuffer* image;
    MapWrap wrap;
    double scale, offset, eye;
  } cases[] = {
      {1, &square, MapWrapModes(0x8000 | 0x4000 | 0x200), 0.5, 3, 64},  // repeated across, mirrored down
      {2, &square, MapWrapModes(0x8000 | 0x08), 16 / M_PI, 8, 48},   // round the axis, clamped at the ends
      {8, &square, MapWrap{}, 1, 0, 40},
      {9, &cross, MapWrap{}, 1, 0, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    MapBackdrop map;
    map.code = c.code;
    std::copy(&turned[0][0], &turned[0][0] + 9, &map.axes[0][0]);
    map.scaleH = map.scaleV = c.scale;
    map.offsetH = map.offsetV = c.offset;
    map.wrap = c.wrap;
    map.eye = c.eye;
    ImageBuffer view{FWRect(0, 0, 64, 64), 32};
    Ready(view);
    // Pixels that a projection leaves alone keep this colour, so the whole view can be compared
    // with its golden.
    for (int y = 0; y < 64; ++y) std::fill_n(view.Row32(y), 64, kUntouched);
    ASSERT_TRUE(MapBackdropFill(view, *c.image, map));
    // The golden is named by the code alone, so a second case with the same code would be compared
    // with the same picture. The row length is passed because rows may be longer than their
    // pixels.
    EXPECT_TRUE(MatchesGolden("backdrop_code_" + std::to_string(c.code), view.GetPixels(), 64, 64,
                              view.GetRowBytes()));
  }
}

}  // namespace

namespace {

class BackdropFileTest : public ImageDisplayTest {
 protected:
  void SetUp() override {
    ImageDisplayTest::SetUp();
    // The display is installed for the whole process, so it comes after the base setup and is
    // taken out again before the base goes down.
    ImageDisplay_Install();
  }
  void TearDown() override {
    ImageDisplay::Install(nullptr);
    ImageDisplayTest::TearDown();
  }
  // The centre of a 16 x 16 backdrop of an 8 x 8 picture laid over its
  // middle through the image display; 0 when nothing was drawn.
  std::uint32_t Centre(VideoImage::Vid_FileLocator& file) {
    MapBackdrop map;
    map.code = 1;
    map.offsetH = map.offsetV = 4;
    ImageBuffer target(FWRect(0, 0, 16, 16), 32);
    target.Allocate();
    // The pictures in this test are opaque, so their colours are never 0 and a 0 can stand for
    // nothing drawn.
    return ImageDisplay::Get()->DisplayDrawMapBackdrop(target, file, 1, map, 0x808080) ? target.Row32(8)[8] : 0u;
  }
};

// A view redrawn as it moves reads its map's file once: bytes changed
// under the same size and time are not read again; a file written anew is,
// and one gone draws nothing.
TEST_F(BackdropFileTest, AMapsFileIsReadAgainOnlyOnceItChanges) {
  namespace fs = std::filesystem;
  Png("map.png", 8, 8, kRed);
  VideoImage::Vid_FileLocator file(In("map.png"), false);
  // Done while the file still holds a picture. The later steps replace its content but go on using
  // this locator.
  VideoImage::Vid_SetLocatorKindFromContent(file);
  ASSERT_EQ(Centre(file), kRed);

  const fs::path path = folder / "map.png";
  const fs::file_time_type written = fs::last_write_time(path);
  const std::uintmax_t size = fs::file_size(path);
  // The stream is a temporary that closes at the end of this statement. It must be closed before
  // the time is put back, or the last write would change the time again. The content is no picture
  // any more, so red can just come from the earlier reading.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(size, 'x');
  fs::last_write_time(path, written);
  EXPECT_EQ(Centre(file), kRed) << "the picture read before";

  Png("map.png", 8, 8, kBlue);
  // Set by hand, because two writes close together can get the same time, and the blue file may
  // well be as long as the red one.
  fs::last_write_time(path, written + std::chrono::seconds(1));
  EXPECT_EQ(Centre(file), kBlue);

  fs::remove(path);
  // The file is gone, so the picture read before must not be used for it any longer.
  EXPECT_EQ(Centre(file), 0u);
}

}  // namespace
