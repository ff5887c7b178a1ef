// Clears, backing store, accumulation, origin and projection.
#include <gtest/gtest.h>

#include "raster_test_support.h"

namespace {

using namespace raster_test;

// Checks the operations on whole buffers: clears bounded by the clip rectangle, saving and
// restoring colour and depth, weighted accumulation of frames, and the effect of projection,
// origin and row marks on drawing. Tests first fill the buffers with known values, so that a pixel
// wrongly touched or wrongly left alone shows up. Accumulation and the backing store must be
// enabled before they are used.
std::uint32_t* Sums(TriD_ZRaster* c, int x, int y) {
  return c->accumulation.get() + y * (c->accumulationStride / 4) + x * 4;
}

TEST(RasterBuffers, ClearsTouchOnlyTheClipRectangle) {
  Frame f(16, 16);
  // All buffers are filled before the clip is narrowed, so pixels outside it have known old values
  // to keep.
  ASSERT_TRUE(ZRasterEnableAccumulation(f.context));
  ZRasterClearAccumulation(f.context);
  f.Clear(Packed(10, 20, 30));
  ZRasterClearDepth(f.context, 1.0f);
  ZRasterAccumulate(f.context, 1.0f);

  const IntRect clip = IntRect().Set(4, 3, 10, 12);
  f.context->clip = clip;
  ZRasterClearColour(f.context, Packed(200, 100, 50, 7));
  ZRasterClearDepth(f.context, 2.0f);
  ZRasterClearAccumulation(f.context);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool in = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
      EXPECT_EQ(f.At(x, y), in ? (Rgba{200, 100, 50, 7}) : (Rgba{10, 20, 30, 255})) << x << ", " << y;
      EXPECT_EQ(f.DepthAt(x, y), in ? 2.0f : 1.0f) << x << ", " << y;
      // Element 1 is the red sum, and a cleared sum is 65535, not 0. Outside the clip it also
      // holds one frame of red 10 at weight 1: 65535 + 655350 = 720885.
      EXPECT_EQ(Sums(f.context, x, y)[1], in ? 65535u : 65535u + 65535u * 10u) << x << ", " << y;
    }
}

TEST(RasterBuffers, CheckerboardClearTouchesPixelsWhoseColumnPlusRowIsOdd) {
  Frame f(24, 40);
  ZRasterClearDepth(f.context, 1.0f);
  const IntRect clip = IntRect().Set(3, 2, 21, 39);
  f.context->clip = clip;
  ZRasterClearDepthPattern(f.context, 7.0f, kZRasterCheckerboard);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 24; ++x) {
      const bool in = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
      // Parity counts from the clip's corner, not the buffer's. The corner (3, 2) has an odd sum
      // in buffer coordinates yet must stay untouched, while (4, 2) is cleared.
      const bool odd = ((x - clip.left) + (y - clip.top)) % 2 == 1;
      EXPECT_EQ(f.DepthAt(x, y), in && odd ? 7.0f : 1.0f) << x << ", " << y;
    }
}

TEST(RasterBuffers, BackingStoreRoundTripsColourAndDepth) {
  Frame f(16, 16);
  // Without a backing store a restore does nothing.
  Draw(f, Polygon({{0, 0, 0.5f}, {9, 0, 0.5f}, {0, 9, 0.25f}}));
  ZRasterRestoreBackingStore(f.context);
  // The triangle covers 8 + 7 + ... + 1 = 36 pixels.
  EXPECT_EQ(f.CountLit(), 36);

  ASSERT_TRUE(ZRasterEnableBackingStore(f.context));
  ZRasterSaveBackingStore(f.context);
  std::vector<Rgba> colours;
  std::vector<float> depths;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) colours.push_back(f.At(x, y)), depths.push_back(f.DepthAt(x, y));
  f.Clear(Packed(1, 2, 3));
  // Drawn over the saved area at another depth, so the restore has both colour and depth to bring
  // back.
  Draw(f, Polygon({{3, 3, 0.1f}, {15, 3, 0.1f}, {3, 15, 0.1f}}));
  ZRasterRestoreBackingStore(f.context);
  for (int y = 0, i = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x, ++i) {
      EXPECT_EQ(f.At(x, y), colours[i]) << x << ", " << y;
      EXPECT_EQ(f.DepthAt(x, y), depths[i]) << x << ", " << y;
    }

  ZRasterFreeBackingStore(f.context);
  f.Clear();
  // Had the freed store still been used, the 36 saved pixels would be lit again.
  ZRasterRestoreBackingStore(f.context);
  EXPECT_EQ(f.CountLit(), 0);
}

TEST(RasterBuffers, QuarterWeightsReturnAConstantFrame) {
  Frame f(8, 8);
  ASSERT_TRUE(ZRasterEnableAccumulation(f.context));
  const std::uint32_t colours[] = {Packed(0, 128, 255, 255), Packed(1, 254, 77, 0), Packed(255, 255, 255, 255)};
  for (std::uint32_t colour : colours) {
    // Without this the sums of the previous colour would carry over.
    ZRasterClearAccumulation(f.context);
    f.Clear(colour);
    const Rgba expected = f.At(3, 3);
    for (int i = 0; i < 4; ++i) ZRasterAccumulate(f.context, 0.25f);
    // Overwrites the frame, so a match below can only come from the returned sums.
    f.Clear(Packed(9, 9, 9, 9));
    ZRasterReturnAccumulation(f.context);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(f.At(x, y), expected) << x << ", " << y;
  }
}

// Sums beyond a byte saturate, and weights are held to 0..1: unchecked, two
// whole white frames came back 254 and a weight of 1.5 wrapped to half.
TEST(RasterBuffers, AccumulationSaturatesAndHoldsWeights) {
  Frame f(4, 4);
  ASSERT_TRUE(ZRasterEnableAccumulation(f.context));
  // Two white frames sum to 510 and are held to 255. Weight 1.5 acts as 1, and -2 as 0, which must
  // return 0 although a cleared sum is not zero.
  struct Case {
    float weights[2];
    int expected;
  } cases[] = {{{1.0f, 1.0f}, 255}, {{1.5f, 0.0f}, 255}, {{-2.0f, 0.0f}, 0}};
  for (const Case& c : cases) {
    ZRasterClearAccumulation(f.context);
    f.Clear(Packed(255, 255, 255));
    for (float w : c.weights) ZRasterAccumulate(f.context, w);
    ZRasterReturnAccumulation(f.context);
    EXPECT_EQ(f.At(1, 1).r, c.expected) << c.weights[0];
    EXPECT_EQ(f.At(1, 1).a, c.expected) << c.weights[0];
  }
}

TEST(RasterBuffers, OrthographicProjectionNeverClips) {
  Frame f(16, 16);
  // A focal length of 0 selects the orthographic projection, and 1 is stored in its place.
  ZRasterSetProjection(f.context, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f);
  EXPECT_EQ(f.context->perspective, 0);
  EXPECT_EQ(f.context->focalLength, 1.0f);
  // All three vertices lie far behind the viewer; near-plane clipping would have dropped the
  // triangle.
  TriD_ZPolygon p = Polygon({{1, 1, -5}, {12, 1, -50}, {1, 12, -1e6f}});
  EXPECT_TRUE(ZRasterDrawPolygonClipped(f.context, &p));
  EXPECT_EQ(p.vertexCount, 3);
  EXPECT_GT(f.CountLit(), 50);
}

TEST(RasterBuffers, OriginMovesBufferAndClipTogether) {
  Frame f(16, 12);
  f.context->clip = IntRect().Set(2, 1, 14, 11);
  ZRasterSetOrigin(f.context, 8, 6);
  // The 16 by 12 port with its origin at (8, 6) runs from -8 to 8 and -6 to 6. The clip shifts by
  // the same amount: 2 - 8 = -6 and 14 - 8 = 6.
  EXPECT_EQ(f.context->buffer, IntRect().Set(-8, -6, 8, 6));
  EXPECT_EQ(f.context->clip, IntRect().Set(-6, -5, 6, 5));
  // Window (0, 0) is the port's centre pixel.
  EXPECT_TRUE(Draw(f, Polygon({{0, 0, 0}})));
  EXPECT_EQ(f.At(8, 6).r, 255);
  EXPECT_EQ(f.CountLit(), 1);
  // Setting the origin again moves from the port, not from the last origin.
  ZRasterSetOrigin(f.context, 8, 6);
  // Moving from the last origin would have given a left edge of -16.
  EXPECT_EQ(f.context->buffer, IntRect().Set(-8, -6, 8, 6));
}

TEST(RasterBuffers, RowLocksAreResetAndNeverWaitedOn) {
  Frame f(8, 8);
  // Marks every row. A fill that waited for a row to come free would hang the test here.
  std::fill_n(f.context->rowLocks.get(), 8, std::uint8_t(1));
  // A row left marked (by a caller or an interrupted fill) does not stop drawing.
  EXPECT_TRUE(Draw(f, Polygon({{0, 0, 0}, {7, 0, 0}, {0, 7, 0}})));
  // A line and then a point, nearer than the triangle, so that each kind of primitive meets marked
  // rows.
  EXPECT_TRUE(Draw(f, Polygon({{3.5f, 3.5f, -1}, {7, 7, -1}})));
  EXPECT_TRUE(Draw(f, Polygon({{6, 6, -1}})));
  EXPECT_GT(f.CountLit(), 20);
  ZRasterResetRowLocks(f.context);
  for (int y = 0; y < 8; ++y) EXPECT_EQ(f.context->rowLocks[y], 0);
}

}  // namespace
