// The frame memory the BSP build keeps for the slab lines, outside the GI
// slab cache: G rows of at most 64 slab lines of G sub-samples, plus the
// fixed reserve.  Both render routes run this one estimate.
#include <cstdint>

#include "renderer_fixture.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/FunctionsGI.h"
#include "renderer/Source/RenderScene.h"

namespace {

class SlabEstimateTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    gRenderScene = RenderScene{};
  }
};

TEST_F(SlabEstimateTest, TheEstimateCountsAtMostSixtyFourLinesOfEachSubsample) {
  struct Case {
    std::int32_t width, height, subsamples;
    bool wide;
    std::uint64_t estimate;
  };
  const Case cases[] = {
      {640, 480, 4, false, 2228224},  // 4 x 64 x 640 x 12 + 262,144
      {640, 480, 4, true, 4194304},   // 4 x 64 x 640 x 24 + 262,144
      {640, 3, 4, false, 262144},     // fewer rows than sub-samples: no line
      {640, 200, 4, false, 4 * 50 * 640 * 12 + 262144},  // below the cap of 64
      {640, 256, 4, false, 4 * 64 * 640 * 12 + 262144},  // exactly at it
      {100, 480, 1, false, 64 * 100 * 12 + 262144},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " G " << c.subsamples << " wide " << c.wide);
    gRenderScene.frameWindow = FrameWindow{0, 0, c.height, c.width};
    gRenderScene.SubsampleCount = c.subsamples;
    gRenderScene.LayeredTransparency = c.wide;
    EXPECT_EQ(SlabLineSize(), c.width * (c.wide ? 24 : 12));
    EXPECT_EQ(GetMinFreeSizeBeforeRT(), c.estimate);
  }
  EXPECT_EQ(kSlabReserve, 262144u);
}

}  // namespace
