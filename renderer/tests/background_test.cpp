// The background of a frame: the fill of uncovered pixels and the colour of
// rays that leave the scene.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "later_stage_doubles.h"
#include "renderer/Source/BackgroundFill.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FrameBuffer.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/UMemory.h"
#include "renderer_fixture.h"

namespace {

using Pixel = std::array<std::uint8_t, 4>;  // alpha, red, green, blue

class BackgroundTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    gRenderScene = RenderScene{};
    ResetControlJob();
    FillByteToUnitTable();
    gFrameSeed = 0;
  }

  // A frame buffer of w x h pixels, all set to p.
  FrameBufferRec Frame(int w, int h, Pixel p, bool filter = false) {
    pixels_.assign(static_cast<std::size_t>(w * h), p);
    filter_.assign(static_cast<std::size_t>(w * h), Pixel{0, 0, 0, 0});
    rows_.clear();
    filterRows_.clear();
    for (int y = 0; y < h; ++y) {
      rows_.push_back(reinterpret_cast<unsigned char*>(&pixels_[static_cast<std::size_t>(y * w)]));
      filterRows_.push_back(reinterpret_cast<unsigned char*>(&filter_[static_cast<std::size_t>(y * w)]));
    }
    FrameBufferRec f{};
    f.endRow = h;
    f.endColumn = w;
    f.pixelRows = rows_.data();
    f.filterRows = filter ? filterRows_.data() : nullptr;
    return f;
  }
  // A top gradient whose colour at every pixel is colour 1 (the view
  // direction lies on the horizon).
  static void FlatTopGradient(float r, float g, float b) {
    BackgroundRec& back = gRenderScene.background;
    back.top.on = true;
    back.top.difference[0] = r;
    back.top.difference[1] = g;
    back.top.difference[2] = b;
    gRenderScene.perPixelBackground = true;
  }

  std::vector<Pixel> pixels_, filter_;
  std::vector<unsigned char*> rows_, filterRows_;
};

TEST_F(BackgroundTest, WithoutGradientsOrCompositesNothingChanges) {
  FrameBufferRec f = Frame(4, 3, {0, 0, 0, 0});
  pixels_[5] = {128, 10, 20, 30};
  const std::vector<Pixel> before = pixels_;
  ReadBackground(&f);
  EXPECT_EQ(pixels_, before);
}

TEST_F(BackgroundTest, UncoveredPixelsTakeTheBackdrop) {
  FlatTopGradient(1, 0.5f, 0);
  FrameBufferRec f = Frame(3, 2, {0, 0, 0, 0});
  pixels_[1] = {128, 0, 200, 0};
  pixels_[2] = {255, 1, 2, 3};
  ReadBackground(&f);
  EXPECT_EQ(pixels_[0], (Pixel{255, 255, 128, 0}));  // 0.5 becomes (2040 + 8) >> 4
  // 128/255 of the pixel's own colour, 127/255 of the backdrop's.
  EXPECT_EQ(pixels_[1], (Pixel{255, 127, (200 * 128 + 128 * 127) / 255, 0}));
  EXPECT_EQ(pixels_[2], (Pixel{255, 1, 2, 3}));
  EXPECT_EQ(f.backgroundDone, 1);
  // Random dither moves a half by at most one step.
  gRenderScene.randomDither = true;
  f = Frame(8, 1, {0, 0, 0, 0});
  ReadBackground(&f);
  for (const Pixel& p : pixels_) EXPECT_TRUE(p[2] == 127 || p[2] == 128) << int(p[2]);
}

TEST_F(BackgroundTest, AGlowSourceOrZBufferFrameKeepsItsPixels) {
  FlatTopGradient(1, 1, 1);
  gJob.glowSource = 1;
  FrameBufferRec f = Frame(2, 2, {0, 0, 0, 0});
  ReadBackground(&f);
  EXPECT_EQ(pixels_[0], (Pixel{0, 0, 0, 0}));
  gJob.glowSource = 0;
  gRenderScene.options.reducedMode = true;
  ReadBackground(&f);
  EXPECT_EQ(pixels_[0], (Pixel{0, 0, 0, 0}));
}

TEST_F(BackgroundTest, WordPixelsAreFilledWhereEmpty) {
  FlatTopGradient(0, 1, 0);
  FrameBufferRec f = Frame(2, 1, {0, 0, 0, 0});
  f.wordPixels = true;
  pixels_[1] = {0, 0, 0, 9};
  ReadBackground(&f);
  EXPECT_EQ(pixels_[0], (Pixel{255, 0, 255, 0}));
  EXPECT_EQ(pixels_[1], (Pixel{0, 0, 0, 9}));
}

// The horizon crossing a pixel: the bottom gradient's colour 1 covers the
// samples below it.
TEST_F(BackgroundTest, TheHorizonShareOfAPixel) {
  RenderScene& s = gRenderScene;
  BackgroundRec& b = s.background;
  b.top.on = b.bottom.on = true;
  b.top.colour2[2] = 1;  // blue sky: colour 2 at the zenith, colour 1 (black) at the horizon
  b.top.difference[2] = -1;
  b.bottom.colour2[0] = 0;
  b.bottom.difference[0] = 1;  // red ground at the horizon
  s.perPixelBackground = true;
  s.SubsampleCount = 3;
  // Row 0 looks up at (0, 0.5, 1); 4 of its 9 samples lie below the horizon.
  b.a0 = b.a1 = 0;
  b.b1 = 1;
  b.b0 = -0.5;
  s.camera.viewMatrix = Matrix4{{{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  b.hx = -0.45;
  b.hy = -0.81;
  float colour[4];
  BackdropColour(0, 0, colour);
  const float sky = 0.5f / std::sqrt(1.25f);  // the top gradient at the pixel's corner
  EXPECT_FLOAT_EQ(colour[0], 1);
  EXPECT_NEAR(colour[1], 4.0f / 9, 1e-6);
  EXPECT_NEAR(colour[3], sky * 5 / 9, 1e-5);
  // Below the horizon altogether: the ground gradient alone.
  BackdropColour(0, 2, colour);
  EXPECT_FLOAT_EQ(colour[0], 1);
  EXPECT_EQ(colour[3], 0);
}

TEST_F(BackgroundTest, TheRayBackground) {
  RenderScene& s = gRenderScene;
  BackgroundRec& b = s.background;
  b.colour = {255, 255, 0, 0};
  float c[4];
  CalcRayBackground(c, 0, 1, 0, nullptr, nullptr);
  EXPECT_EQ(c[0], 1);
  EXPECT_EQ(c[1], 1);
  EXPECT_EQ(c[2], 0);
  b.top.on = true;
  b.top.exponent = 1;
  b.top.colour2[1] = 0.2f;      // B
  b.top.difference[1] = 0.6f;   // D
  struct Case {
    float x, y, z;
    float green;
  } cases[] = {{1, 0, 0, 0.8f}, {0, 1, 0, 0.2f}, {0, 0.5f, std::sqrt(0.75f), 0.5f}, {0, -1, 0, 0.8f}};
  for (const Case& k : cases) {
    CalcRayBackground(c, k.x, k.y, k.z, nullptr, nullptr);
    EXPECT_NEAR(c[2], k.green, 1e-6) << k.y;
    EXPECT_EQ(c[1], 0) << k.y;
  }
  // Looking straight down with the ground on: the ground's colour 2.
  b.bottom.on = true;
  b.bottom.colour2[2] = 0.4f;
  CalcRayBackground(c, 0, -2, 0, nullptr, nullptr);
  EXPECT_NEAR(c[3], 0.4f, 1e-6);
  EXPECT_EQ(c[2], 0);
}

TEST_F(BackgroundTest, ThroughAFilterTheBackdropIsTinted) {
  FlatTopGradient(1, 1, 1);
  FrameBufferRec f = Frame(3, 1, {0, 0, 0, 0}, true);
  pixels_[1] = {255, 10, 10, 10};
  filter_[1] = {255, 128, 0, 255};
  pixels_[2] = {255, 10, 10, 10};
  ReadBackground(&f);
  EXPECT_EQ(pixels_[0], (Pixel{255, 255, 255, 255}));
  // An opaque backdrop seen through the filter's channels.
  EXPECT_EQ(pixels_[1], (Pixel{255, 10 + 128, 10, 255}));
  EXPECT_EQ(pixels_[2], (Pixel{255, 10, 10, 10}));
}

TEST_F(BackgroundTest, LayerBandsAllOrNothingPerLayer) {
  FrameBufferRec f{};
  void* blocks[2][4] = {};
  BandLayerDescriptor layers[2] = {{4, blocks[0]}, {12, blocks[1]}};
  f.bandLayerCount = 2;
  f.bandLayers = layers;
  f.layerRowCount = 64;
  f.bandShift = 2;
  EXPECT_TRUE(AllocateLayerBand(&f, 3));
  EXPECT_EQ(GetBlockSize(blocks[0][3]), 16u * 4);
  EXPECT_EQ(GetBlockSize(blocks[1][3]), 16u * 12);
  FailAllocationAfter(1);
  EXPECT_FALSE(AllocateLayerBand(&f, 2));
  EXPECT_NE(blocks[0][2], nullptr);
  EXPECT_EQ(blocks[1][2], nullptr);
}

}  // namespace
