// The light glow along the view rays.
#include <cmath>
#include <cstring>

#include "light_doubles.h"
#include "render_scene_fixture.h"
#include "renderer/Source/GlowPass.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/PackedWords.h"

namespace {

class GlowPassTest : public RenderSceneTest {
 protected:
  void SetUp() override {
    RenderSceneTest::SetUp();
    gLights = LightDoubles{};
    light_.flags = kLightGlow1 | kLightGlow2;
    light_.glow[0] = &glow_;
    light_.glow[1] = &smoke_;
    gRenderScene.lights = &light_;
  }
  void TearDown() override {
    gRenderScene.lights = nullptr;
    RenderSceneTest::TearDown();
  }
  // The glow volume answers `glow` with opacity a, the smoke `smoke` with opacity s.
  void Volumes(float a, const float glow[3], float s, const float smoke[3]) {
    gLights.volume = [=, this](LightRec*, GlowRec* v, const double* start, const double* end, float* opacity,
                               float* c) {
      std::memcpy(lastStart_, start, sizeof lastStart_);
      std::memcpy(lastEnd_, end, sizeof lastEnd_);
      const bool isGlow = v == &glow_;
      *opacity = isGlow ? a : s;
      std::memcpy(c, isGlow ? glow : smoke, 3 * sizeof(float));
      return *opacity > 0;
    };
  }

  LightRec light_;
  GlowRec glow_{}, smoke_{};
  double lastStart_[3] = {}, lastEnd_[3] = {};
};

TEST_F(GlowPassTest, ASubpixelWithoutAFacetGetsTheGlowOfItsWholeViewRay) {
  const float red[3] = {1, 0, 0}, none[3] = {0, 0, 0};
  Volumes(0.5f, red, 0, none);
  // A 4 x 2 band of subpixels without facets.
  std::uintptr_t facets[2][4] = {};
  std::uint32_t colours[2][4] = {}, transmissions[2][4] = {};
  unsigned char* facetRows[2] = {reinterpret_cast<unsigned char*>(facets[0]), reinterpret_cast<unsigned char*>(facets[1])};
  unsigned char* colourRows[2] = {reinterpret_cast<unsigned char*>(colours[0]), reinterpret_cast<unsigned char*>(colours[1])};
  unsigned char* transmissionRows[2] = {reinterpret_cast<unsigned char*>(transmissions[0]),
                                        reinterpret_cast<unsigned char*>(transmissions[1])};
  ShadeContext ctx{};
  SetLRect(&ctx.SubpixelRect, 10, -3, 14, -1);
  ctx.FacetRows = ctx.FrontFacetRows = facetRows;
  ctx.ColorRows = colourRows;
  ctx.TransmissionRows = transmissionRows;
  PaintFirstGlow1(&ctx);
  // The last ray evaluated is subpixel (13, -2)'s, from the eye out to 10^100.
  for (double c : lastStart_) EXPECT_EQ(c, 0);
  EXPECT_EQ(lastEnd_[2], 1e100);
  const CameraProjection& p = gRenderScene.camera.projection;
  EXPECT_DOUBLE_EQ(lastEnd_[0], 13 * p.farScale);
  EXPECT_DOUBLE_EQ(lastEnd_[1], -2 * p.farScaleAspect);
  const std::uint8_t half = DitherByte(To12Bit(0.5f), 8);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 4; ++j) {
      const std::uint8_t c[4] = {255, half, 0, 0}, t[4] = {255, 255, 255, 255};
      EXPECT_EQ(colours[i][j], PackedWord(c));
      EXPECT_EQ(transmissions[i][j], PackedWord(t));  // a glow lets everything through
    }
}

TEST_F(GlowPassTest, WithOpacityOnlyTheSmokeIsCarriedByTheTransmission) {
  const float red[3] = {1, 0, 0}, blue[3] = {0, 0, 1};
  Volumes(0.8f, red, 0.5f, blue);
  gRenderScene.GlowOpacityOnly = true;
  std::uint32_t colour, transmission, seed = 0;
  ASSERT_TRUE(CalcFirstGlow(nullptr, 0, 0, &colour, &transmission, &seed));
  EXPECT_EQ(WordByte(colour, 0), 255);
  for (int k = 1; k < 4; ++k) {
    EXPECT_EQ(WordByte(colour, k), 0) << k;
    EXPECT_EQ(WordByte(transmission, k), DitherByte(To12Bit(0.5f), 8)) << k;
  }
  EXPECT_EQ(gLights.volumeCalls, 1);  // the glow volume is not asked
  // With colours the smoke colours the ray by its opacity.
  gRenderScene.GlowOpacityOnly = false;
  ASSERT_TRUE(CalcFirstGlow(nullptr, 0, 0, &colour, &transmission, &seed));
  EXPECT_EQ(WordByte(colour, 1), DitherByte(To12Bit(0.8f), 8));
  EXPECT_EQ(WordByte(colour, 3), DitherByte(To12Bit(0.5f), 8));
}

TEST_F(GlowPassTest, ASaturatedChannelIsFullWhateverTheDither) {
  const float bright[3] = {2, 0.5f, 1}, none[3] = {0, 0, 0};
  Volumes(1, bright, 0, none);
  gRenderScene.randomDither = true;
  bool dithers[16] = {};
  std::uint32_t seed = 7;
  for (int i = 0; i < 400; ++i) {
    std::uint32_t colour, transmission;
    const std::uint32_t before = seed;
    ASSERT_TRUE(CalcFirstGlow(nullptr, i, 0, &colour, &transmission, &seed));
    const std::uint32_t dither = (before * 1103515245u + 12345u) >> 28;
    dithers[dither] = true;
    EXPECT_EQ(WordByte(colour, 1), 255);
    EXPECT_EQ(WordByte(colour, 3), 255);
    EXPECT_EQ(WordByte(colour, 2), (2040 + dither) >> 4);
  }
  for (bool seen : dithers) EXPECT_TRUE(seen);
}

TEST_F(GlowPassTest, NoLightContributingLeavesBothWordsZero) {
  const float none[3] = {0, 0, 0};
  Volumes(0, none, 0, none);
  std::uint32_t colour = 1, transmission = 1, seed = 3;
  EXPECT_FALSE(CalcFirstGlow(nullptr, 0, 0, &colour, &transmission, &seed));
  EXPECT_EQ(colour, 0u);
  EXPECT_EQ(transmission, 0u);
  EXPECT_EQ(seed, 3u);
}

}  // namespace
