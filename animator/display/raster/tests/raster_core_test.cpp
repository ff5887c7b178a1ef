// Scan conversion, culling, the depth test and the pixel writers.
#include <gtest/gtest.h>

#include <cmath>

#include "raster_test_support.h"

namespace {

using namespace raster_test;

// Checks which pixels a primitive covers, which sides are culled, which depths pass and what byte
// ends up in the buffer. Most tests draw a small shape into a fresh frame and compare pixels or
// counts, while the depth function and the pixel writers are also called directly with tables of
// cases. Coverage follows one rule throughout: an area from a to b takes the pixels greater than a
// and up to b, so neighbours sharing an edge never both draw it.
TEST(RasterCoverage, SquareCoversThePixelsRightOfAndBelowItsUpperLeftEdges) {
  Frame f(16, 16);
  EXPECT_TRUE(Draw(f, Polygon({{0, 0, 0.5f}, {10, 0, 0.5f}, {10, 10, 0.5f}, {0, 10, 0.5f}})));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Column 0 lies on the left edge and is left out, column 10 lies on the right edge and is
      // drawn: 10 by 10 pixels.
      const bool inside = x >= 1 && x <= 10 && y >= 1 && y <= 10;
      EXPECT_EQ(f.At(x, y).r, inside ? 255 : 0) << x << ", " << y;
    }
  EXPECT_TRUE(f.UntouchedOutside(IntRect().Set(0, 0, 16, 16), 0));
}

// Sixteen triangles round an inner point, added at a quarter grey: one layer
// everywhere, so no pixel is covered twice and none is left out.
TEST(RasterCoverage, FanLeavesNoOverlapAndNoHole) {
  Frame f(48, 48);
  // Blend mode 1 adds. A quarter gives 0.25 * 255 = 63 after truncation, so a pixel covered twice
  // would read 126.
  f.context->blendMode = 1;
  f.context->depthFunction = 1;  // overlaps must show, not hide behind equal depths
  // The shared point is off centre, so the sixteen triangles differ in shape and slope.
  const float cx = 24.3f, cy = 23.6f, inner[2] = {26.1f, 21.4f};
  float ring[16][2];
  for (int i = 0; i < 16; ++i) {
    const double a = i * 2.0 * M_PI / 16.0 + 0.1;
    ring[i][0] = float(cx + 18.0 * std::cos(a)), ring[i][1] = float(cy + 18.0 * std::sin(a));
  }
  for (int i = 0; i < 16; ++i) {
    const float* a = ring[i];
    const float* b = ring[(i + 1) % 16];
    Draw(f, Polygon({{inner[0], inner[1], 0}, {a[0], a[1], 0}, {b[0], b[1], 0}}, {0.25f, 0.25f, 0.25f, 1}));
  }
  int inside = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      const int r = f.At(x, y).r;
      ASSERT_TRUE(r == 0 || r == 63) << x << ", " << y << ": " << r;
      // Well inside the hull (its inscribed circle, less a pixel).
      if (std::hypot(x - cx, y - cy) < 18.0 * std::cos(M_PI / 16.0) - 1.5) {
        ++inside;
        EXPECT_EQ(r, 63) << x << ", " << y;
      }
    }
  // The tested circle has radius 17.65 - 1.5 = 16.15 and an area of about 820 pixels. The count
  // makes sure the check above really ran.
  EXPECT_GT(inside, 800);
}

TEST(RasterCoverage, PrimitivesWithoutAreaDrawNothing) {
  Frame f(16, 16);
  // Each case must return false as well as leave the frame dark. In the second, depths 0, 1 and 5
  // at equal steps fit no plane. In the last two, no whole column lies between 2.2 and 2.8, and no
  // whole row between 3.1 and 3.9.
  struct Case {
    const char* what;
    TriD_ZPolygon polygon;
  } cases[] = {
      {"collinear", Polygon({{1, 1, 0}, {5, 5, 0}, {9, 9, 0}})},
      {"collinear, depths not affine", Polygon({{1, 1, 0}, {5, 5, 1}, {9, 9, 5}})},
      {"zero width after rounding", Polygon({{2.2f, 1, 0}, {2.8f, 5, 0}, {2.5f, 9, 0}})},
      {"zero height after rounding", Polygon({{1, 3.1f, 0}, {9, 3.9f, 0}, {5, 3.5f, 0}})},
  };
  for (auto& c : cases) {
    EXPECT_FALSE(ZRasterDrawPolygon(f.context, &c.polygon)) << c.what;
    EXPECT_EQ(f.CountLit(), 0) << c.what;
  }
}

TEST(RasterCoverage, CullSettingsAgainstWindingOnScreen) {
  // With culling on, side 1 keeps the clockwise triangle and side 0 the other. A culled triangle
  // also makes the draw return false.
  struct Case {
    int enabled, side;
    bool clockwiseDrawn, anticlockwiseDrawn;
  } cases[] = {{0, 0, true, true}, {1, 1, true, false}, {1, 0, false, true}};
  for (const Case& c : cases) {
    Frame f(16, 16);
    ZRasterSetCulling(f.context, c.enabled, c.side);
    // With y growing downwards, right then down-left runs clockwise.
    EXPECT_EQ(Draw(f, Polygon({{2, 2, 0}, {12, 2, 0}, {2, 12, 0}})), c.clockwiseDrawn) << c.enabled << c.side;
    EXPECT_EQ(f.CountLit() > 0, c.clockwiseDrawn);
    // Without this the first triangle's pixels would be counted for the second.
    f.Clear();
    EXPECT_EQ(Draw(f, Polygon({{2, 2, 0}, {2, 12, 0}, {12, 2, 0}})), c.anticlockwiseDrawn) << c.enabled << c.side;
    EXPECT_EQ(f.CountLit() > 0, c.anticlockwiseDrawn);
  }
}

TEST(RasterDepth, FunctionsAgainstStoredValues) {
  const float nan = std::nanf("");
  // The stored depth is the first operand. Function 4 passes when stored is less than incoming and
  // 6 when it is greater, so 6 lets the nearer pixel win. Numbers outside 0 to 7 act as 6. With
  // NaN only function 1, which passes everything, and function 3, not equal, succeed.
  struct Case {
    int function;
    bool less, equal, greater, withNan;  // stored less than, equal to, greater than incoming; a NaN operand
  } cases[] = {
      {0, false, false, false, false}, {1, true, true, true, true},    {2, false, true, false, false},
      {3, true, false, true, true},    {4, true, false, false, false}, {5, true, true, false, false},
      {6, false, false, true, false},  {7, false, true, true, false},  {9, false, false, true, false},
      {-1, false, false, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZRasterDepthTest(c.function, 1.0f, 2.0f), c.less) << c.function;
    EXPECT_EQ(ZRasterDepthTest(c.function, 2.0f, 2.0f), c.equal) << c.function;
    EXPECT_EQ(ZRasterDepthTest(c.function, 3.0f, 2.0f), c.greater) << c.function;
    EXPECT_EQ(ZRasterDepthTest(c.function, nan, 2.0f), c.withNan) << c.function;
    EXPECT_EQ(ZRasterDepthTest(c.function, 2.0f, nan), c.withNan) << c.function;
  }
}

TEST(RasterDepth, NearerWinsByDefaultAndFunctionsZeroAndOneIgnoreDepth) {
  Frame f(16, 16);
  const auto square = [](float depth, float red) {
    return Polygon({{0, 0, depth}, {8, 0, depth}, {8, 8, depth}, {0, 8, depth}}, {red, 0, 0, 1});
  };
  EXPECT_TRUE(Draw(f, square(0.5f, 1.0f)));
  Draw(f, square(0.7f, 0.5f));  // farther: hidden
  EXPECT_EQ(f.At(4, 4).r, 255);
  EXPECT_FLOAT_EQ(f.DepthAt(4, 4), 0.5f);
  // Function 0 rejects even a nearer square.
  f.context->depthFunction = 0;
  Draw(f, square(0.1f, 0.5f));
  EXPECT_EQ(f.At(4, 4).r, 255);
  // Function 1 lets a farther square through and stores its depth too, so 0.5 becomes 0.9.
  f.context->depthFunction = 1;
  Draw(f, square(0.9f, 0.5f));
  EXPECT_EQ(f.At(4, 4).r, 127);
  EXPECT_FLOAT_EQ(f.DepthAt(4, 4), 0.9f);
}

TEST(RasterPixels, FloatWriterByMode) {
  const float nan = std::nanf("");
  // Values are scaled by 255 and truncated: 0.998 gives 254.49, stored as 254. Mode 1 adds to the
  // stored byte, mode 2 mixes by alpha, and all three write alpha 255. In mode 1 the sum is what
  // is held to the range: -3 added to a stored 100 gives 0, not 100.
  struct Case {
    int mode;
    float alpha, value;
    int stored, expected;  // red byte before and after
    int expectedAlpha;
  } cases[] = {
      {0, 1, 1.0f, 9, 255, 255},
      {0, 1, 0.5f, 9, 127, 255},
      {0, 1, 0.998f, 9, 254, 255},
      {1, 1, 0.25f, 0, 63, 255},
      {1, 1, 0.5f, 200, 255, 255},
      {2, 0, 0.9f, 77, 77, 255},
      {2, 0.5f, 1.0f, 0, 127, 255},
      // Out of range and NaN components are held to 0..1.
      {0, 1, 1.2f, 9, 255, 255},
      {0, 1, -0.1f, 9, 0, 255},
      {0, 1, nan, 9, 0, 255},
      {1, 1, -3.0f, 100, 0, 255},
      {2, 1, 5.0f, 0, 255, 255},
  };
  for (const Case& c : cases) {
    // Red is byte 2 and alpha byte 3. The starting alpha of 3 shows whether alpha was written.
    std::uint8_t pixel[4] = {1, 2, std::uint8_t(c.stored), 3};
    ZRasterWritePixel(c.mode, pixel, c.alpha, c.value, 0.0f, 0.0f);
    EXPECT_EQ(pixel[2], c.expected) << c.mode << " " << c.value;
    EXPECT_EQ(pixel[3], c.expectedAlpha);
  }
}

TEST(RasterPixels, ByteWriterByMode) {
  // Alpha 77 does not scale the colour in mode 1: 0 + 64 stays 64, and 100 + 200 is held to 255.
  // Modes 1 and 2 store alpha 255, whatever the source alpha.
  struct Case {
    int mode;
    std::uint8_t alpha, red, stored, expected, expectedAlpha;
  } cases[] = {
      {0, 77, 200, 9, 200, 77},  // a byte copy keeps the source alpha
      {1, 77, 200, 100, 255, 255}, {1, 77, 64, 0, 64, 255},     {2, 0, 200, 40, 40, 255},
      {2, 255, 200, 40, 200, 255}, {2, 128, 200, 40, 120, 255},  // (200 * 128 + 40 * 127) / 255
  };
  for (const Case& c : cases) {
    std::uint8_t pixel[4] = {1, 2, c.stored, 3};
    ZRasterWritePixelBytes(c.mode, pixel, c.alpha, c.red, 0, 0);
    EXPECT_EQ(pixel[2], c.expected) << c.mode << " " << int(c.red);
    EXPECT_EQ(pixel[3], c.expectedAlpha) << c.mode;
  }
}

TEST(RasterShapes, PointAndLineSizes) {
  Frame f(24, 24);
  f.context->halfPointSize = 2.0f;
  EXPECT_TRUE(Draw(f, Polygon({{5.5f, 5.5f, 0}})));
  // The square runs from 3.5 to 7.5 and so takes columns and rows 4 to 7.
  EXPECT_EQ(f.CountLit(), 16);  // a square of side 4
  EXPECT_EQ(f.At(4, 4).r, 255);
  EXPECT_EQ(f.At(7, 7).r, 255);

  f.Clear();
  f.context->halfPointSize = 0.5f;
  EXPECT_TRUE(Draw(f, Polygon({{5.5f, 5.5f, 0}})));
  // At half size 0.5 the point is the single pixel that contains it, (5, 5). The area rule would
  // have picked column 6 for a square from 5 to 6.
  EXPECT_EQ(f.CountLit(), 1);
  EXPECT_EQ(f.At(5, 5).r, 255);

  // A wide line shorter than its half width: a box at its nearer end's depth.
  f.Clear();
  f.context->halfLineWidth = 3.0f;
  EXPECT_TRUE(Draw(f, Polygon({{10, 10, 0.75f}, {11, 11, 0.25f}})));
  // The box reaches 3 beyond both ends, from 10 - 3 = 7 to 11 + 3 = 14, which is columns 8 to 14.
  EXPECT_EQ(f.CountLit(), 7 * 7);
  EXPECT_FLOAT_EQ(f.DepthAt(8, 8), 0.25f);
  EXPECT_FLOAT_EQ(f.DepthAt(13, 13), 0.25f);
}

TEST(RasterShapes, WideLineIsExtendedByItsHalfWidthAtBothEnds) {
  Frame f(24, 8);
  f.context->halfLineWidth = 1.0f;
  // Without the extension only columns 5 to 16 would be lit.
  EXPECT_TRUE(Draw(f, Polygon({{4, 4, 0}, {16, 4, 0}})));
  // From x 3 to 17, y 3 to 5: columns 4..17, rows 4..5.
  for (int x = 0; x < 24; ++x) EXPECT_EQ(f.At(x, 4).r, x >= 4 && x <= 17 ? 255 : 0) << x;
  EXPECT_EQ(f.CountLit(), 14 * 2);
}

TEST(RasterShapes, SmoothShadingOfOneColourDrawsTheFlatFill) {
  Frame f(16, 16);
  ZRasterSetShading(f.context, 0, 1, 0, 1);  // unit material colour: no lights leave colours as they are
  ZRasterSetInterpolation(f.context, 0, 1);
  TriD_ZPolygon p = Polygon({{0, 0, 0}, {14, 0, 0}, {14, 14, 0}, {0, 14, 0}}, {0.5f, 0.5f, 0.5f, 1});
  // Within 1/256 of the first vertex: drawn flat, in the first vertex's colour.
  for (int i = 1; i < 4; ++i) p.vertices[i].rgba[0] = p.vertices[i].rgba[1] = p.vertices[i].rgba[2] = 0.503f;
  EXPECT_TRUE(ZRasterDrawPolygon(f.context, &p));
  for (int y = 1; y <= 14; ++y)
    for (int x = 1; x <= 14; ++x) ASSERT_EQ(f.At(x, y), (Rgba{127, 127, 127, 255})) << x << ", " << y;

  // Colours further apart are interpolated.
  f.Clear();
  p = Polygon({{0, 0, 0}, {14, 0, 0}, {14, 14, 0}, {0, 14, 0}}, {0.5f, 0.5f, 0.5f, 1});
  // Red rises from 0.5 on the left edge to 1 on the right. At column 1 it is about 0.536, or 136,
  // and at column 14 it is full.
  p.vertices[1].rgba[0] = p.vertices[2].rgba[0] = 1.0f;
  EXPECT_TRUE(ZRasterDrawPolygon(f.context, &p));
  EXPECT_LT(f.At(1, 7).r, 140);
  EXPECT_GT(f.At(14, 7).r, 245);
}

TEST(RasterShapes, FlagsAreStoredAsZeroOrOneFromTheirLowByte) {
  Frame f(4, 4);
  // 0x100 has a low byte of 0 and stores 0 although it is not zero itself; 0x2FF has 0xFF and
  // stores 1.
  ZRasterSetCulling(f.context, 0x100, 0x2FF);
  EXPECT_EQ(f.context->cullEnabled, 0);
  EXPECT_EQ(f.context->cullSide, 1);
  // Any non-zero low byte counts, so 2, 0x80 and -1 all store 1, while 0x300 stores 0.
  ZRasterSetShading(f.context, 2, 0x300, 0x80, -1);
  EXPECT_EQ(f.context->perPixelShading, 1);
  EXPECT_EQ(f.context->smoothShading, 0);
  EXPECT_EQ(f.context->flatLighting, 1);
  EXPECT_EQ(f.context->unitMaterialColour, 1);
}

}  // namespace
