/*
 * Checks how a ray hit adds its weighted opacity to a pixel of an effect buffer. The fixture
 * points slot 0 of the shared gEfxBuffers at a small row it owns, and AddRayEffect finds the pixel
 * from the ray's sample column.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ray_tracer_fixture.h"
#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/RayTracer/RayEffect.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RenderScene.h"

namespace {

// One effect buffer of one row of four pixels, set up by the test.
class RayEffectTest : public RayTracerTest {
 public:
  void SetUp() override {
    RayTracerTest::SetUp();
    // The buffers are global, so they are kept here and put back in TearDown before the base class
    // cleans up.
    saved_ = gEfxBuffers;
    gEfxBuffers = EfxBuffers{};
    cells_.assign(16, 0);
    row_ = cells_.data();
    list_.bytesPerPixel = 4;
    list_.rows = &row_;
    gEfxBuffers.slot[0].scanA = &list_;
    gRenderScene.EfxOutput = true;
    gRenderScene.EfxKind = 9;  // every channel the weighted opacity
    gRenderScene.subsampleShift = 0;
    gRenderScene.subsampleMask = 0;
    attributes_ = GroupAttributes{};
    ray_.shade.attributes = &attributes_;
    ray_.shade.opacity = 1;
    ray_.shade.efx[0].weight = 1;
    ray_.sampleWeight = 1;
    // Column 2 at 4 bytes a pixel starts at cell 8.
    ray_.sampleColumn = 2;
  }
  void TearDown() override {
    gEfxBuffers = saved_;
    RayTracerTest::TearDown();
  }
  EfxBuffers saved_{};
  std::vector<unsigned char> cells_;
  unsigned char* row_ = nullptr;
  DeepScanList list_{};
  GroupAttributes attributes_{};
  RayRecord ray_{};
};

TEST_F(RayEffectTest, FaintHitsWriteNothingAndSumsSaturate) {
  ray_.weightMax = 0.0029f;
  AddRayEffect(&ray_);
  EXPECT_EQ(cells_[8], 0) << "below 0.003";
  EXPECT_EQ(theRayFrame.effectWritten, 0);
  // 0.75 * 255 = 191.25, stored as 191; adding it again gives 382, which must stop at 255 and not
  // wrap.
  ray_.weightMax = 0.75f;
  AddRayEffect(&ray_);
  EXPECT_EQ(cells_[8], 191);
  EXPECT_EQ(theRayFrame.effectWritten, 1);
  AddRayEffect(&ray_);
  EXPECT_EQ(cells_[8], 255) << "saturated";
  EXPECT_EQ(cells_[9], 255);
  EXPECT_EQ(cells_[4], 0) << "other pixels untouched";
}

}  // namespace
