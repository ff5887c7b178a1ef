// The background's image layers as rays that leave the scene see them: the
// layer's map at the ray's screen point, composited onto the background.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "cache_fixture.h"
#include "renderer/Source/BackgroundFill.h"
#include "renderer/Source/MapSampling.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/TextureMap.h"

namespace {

// An 8 x 8 frame at one sub-sample per pixel; one layer of an opaque 8 x 8
// map, red left of x = 4 and blue from there, placed on the frame.
class BackgroundLayerTest : public CacheTest {
 protected:
  void SetUp() override {
    CacheTest::SetUp();
    FillByteToUnitTable();
    StartJob();
    gRenderScene = RenderScene{};
    gRenderScene.options.width = gRenderScene.options.height = 8;
    gRenderScene.SubsampleCount = 1;
    gRenderScene.camera.projection.focal = 4;
    OwnFrame f;
    f.right = f.bottom = 8;
    for (int k = 0; k < 64; ++k) {
      const bool red = k % 8 < 4;
      f.data.insert(f.data.end(), {std::uint8_t(red ? 255 : 0), 0, std::uint8_t(red ? 0 : 255)});
    }
    WriteBytes(Home() + "halves.img", OwnImageBytes({f}));
    map_ = NewMap(Home() + "halves.img");
    ASSERT_TRUE(LoadMap(map_));
    map_->opacity = 1;
    map_->minBlur = 0.5f;
    layer_.map = map_;
    layer_.scaleX = layer_.scaleY = 1;
  }
  void TearDown() override {
    gRenderScene = RenderScene{};
    CacheTest::TearDown();
  }
  TextureMapRec* map_ = nullptr;
  BackgroundLayer layer_{};
};

TEST_F(BackgroundLayerTest, ARayInFrontSeesTheLayerAtItsScreenPoint) {
  gRenderScene.background.colour = {255, 0, 255, 0};
  gRenderScene.backgroundLayers = &layer_;
  std::uint32_t seed = 7;
  float c[4];
  // (-0.5, 0, 1) lands at screen x 2, (0.5, 0, 1) at x 6.
  CalcRayBackground(c, -0.5f, 0, 1, &seed, nullptr);
  EXPECT_FLOAT_EQ(c[0], 1);
  EXPECT_FLOAT_EQ(c[1], 1) << "the red half";
  EXPECT_FLOAT_EQ(c[2], 0);
  CalcRayBackground(c, 0.5f, 0, 1, &seed, nullptr);
  EXPECT_FLOAT_EQ(c[1], 0);
  EXPECT_FLOAT_EQ(c[3], 1) << "the blue half";
  // Rays that leave behind or beside the eye keep the background colour.
  for (float z : {-1.0f, 0.0f}) {
    CalcRayBackground(c, 0.5f, 0, z, &seed, nullptr);
    EXPECT_FLOAT_EQ(c[1], 0) << z;
    EXPECT_FLOAT_EQ(c[2], 1) << z;
    EXPECT_FLOAT_EQ(c[3], 0) << z;
  }
  // Off the map, or at no number, the layer adds nothing.
  for (float x : {3.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    CalcRayBackground(c, x, 0, 1, &seed, nullptr);
    EXPECT_FLOAT_EQ(c[0], 1) << x;
    EXPECT_FLOAT_EQ(c[2], 1) << x;
    EXPECT_FLOAT_EQ(c[3], 0) << x;
  }
  EXPECT_EQ(ErrorId(), "none");
}

TEST_F(BackgroundLayerTest, TheSampleIsCompositedByBothCoverages) {
  // The red texel at (2, 4) by the map's strength a onto (A, 0, 1, 0).
  struct Case {
    float a, A;
    float coverage, red, green;
  } cases[] = {
      {0, 0.5f, 0.5f, 0, 1},            // no coverage: unchanged
      {1, 0.5f, 1, 1, 0},               // full coverage replaces
      {0.25f, 0, 0.25f, 1, 0},          // onto nothing: the sample
      {0.75f, 0.5f, 1, 0.75f, 0.25f},   // together past 1: over
      {0.25f, 0.5f, 0.75f, 1.0f / 3, 2.0f / 3},  // else weighed by both
  };
  for (const Case& k : cases) {
    map_->opacity = k.a;
    float c[4] = {k.A, 0, 1, 0};
    std::uint32_t seed = 1;
    SampleBackgroundLayer(&layer_, c, 2, 4, nullptr, &seed, nullptr);
    EXPECT_FLOAT_EQ(c[0], k.coverage) << k.a << " onto " << k.A;
    EXPECT_FLOAT_EQ(c[1], k.red) << k.a << " onto " << k.A;
    EXPECT_FLOAT_EQ(c[2], k.green) << k.a << " onto " << k.A;
    EXPECT_FLOAT_EQ(c[3], 0);
  }
  // A strength of no number, or a map that is off, adds nothing.
  map_->opacity = std::numeric_limits<float>::quiet_NaN();
  float c[4] = {1, 0, 1, 0};
  SampleBackgroundLayer(&layer_, c, 2, 4, nullptr, nullptr, nullptr);
  EXPECT_FLOAT_EQ(c[1], 0);
  map_->opacity = 1;
  map_->flags |= kMapDisabled;
  SampleBackgroundLayer(&layer_, c, 2, 4, nullptr, nullptr, nullptr);
  EXPECT_FLOAT_EQ(c[1], 0);
}

}  // namespace
