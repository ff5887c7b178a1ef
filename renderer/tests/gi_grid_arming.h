#pragma once
// Arms the GI buffer for a frame of width x height pixels at oversampling
// o: the settings of a bouncing GI, the tables and the grid with its lines
// (slabLines > 0: a slab of that many lines), and `threads` thread states.
#include <gtest/gtest.h>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/RenderScene.h"
#include "gi_screen_camera.h"
#include "renderer_fixture.h"

inline void ArmGridGI(std::int32_t width, std::int32_t height, std::int32_t o, std::int32_t sampleArea,
                      std::int32_t slabLines = 0, std::int32_t threads = 1) {
  RenderScene& s = gRenderScene;
  s.SubsampleCount = o;
  s.frameWindow = FrameWindow{0, 0, height * o, width * o};
  CBufferGI& b = theBufferGI;
  b.settings = GIBufferSettings{};
  GIBufferSettings& g = b.settings;
  g.enabled = 1;
  g.rayCount = 16;
  g.coneAngle = 170;
  g.sampleArea = sampleArea;
  g.reverseLevel = 1;
  g.reverseAccuracy = 1;
  g.colorTolerance = 0.05f;
  g.angleTolerance = 30;
  ASSERT_TRUE(b.CheckSettingsGI());
  ASSERT_TRUE(b.InitTbl());
  if (slabLines > 0) b.mNumLines = slabLines;
  for (std::int32_t y = 0; y < b.mNumLines; ++y) ASSERT_TRUE(b.Alloc1Line());
  ASSERT_TRUE(b.mThreads.SetCapacity(std::uint32_t(threads)));
  for (std::int32_t t = 0; t < threads; ++t) b.mThreads.AppendNew();
}

// A test of the GI grid seen by the screen camera; the buffer and the scene
// are reset after each test.
class GIGridFixture : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    UseScreenCameraGI();
  }
  void TearDown() override {
    theBufferGI.Destroy();
    gRenderScene = RenderScene{};
    RendererTest::TearDown();
  }
};
