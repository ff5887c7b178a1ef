// The light glow along the view rays.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "render_scene_fixture.h"
#include "renderer/Source/GlowPass.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/PackedWords.h"

namespace {

// Puts one light with two volumes into the global scene. The scene and the light hold pointers to
// members of the fixture, so TearDown clears the scene's pointer before they go away.
class GlowPassTest : public RenderSceneTest {
 protected:
  void SetUp() override {
    RenderSceneTest::SetUp();
    // A tube light whose volumes reach every ray: each answers its
    // intensity and near colour wherever it is met.
    light_.flags = kLightGlow1 | kLightGlow2 | kLightTube;
    light_.position[2] = 5;
    light_.tubeAxis[2] = 1;
    light_.tubeLength = 1;
    for (GlowRec* g : {&glow_, &smoke_}) {
      g->radius[0] = 1e30f;
      g->radius[1] = 1e29f;
    }
    light_.glow[0] = &glow_;
    light_.glow[1] = &smoke_;
    gRenderScene.lights = &light_;
  }
  void TearDown() override {
    gRenderScene.lights = nullptr;
    RenderSceneTest::TearDown();
  }
  // The glow volume answers `glow` with opacity a, the smoke `smoke` with
  // opacity s; an opacity of 0 leaves that volume off.
  void Volumes(float a, const float glow[3], float s, const float smoke[3]) {
    glow_.falloffB = a;
    smoke_.falloffB = s;
    // The parameters are pointers here, so the size is taken from the destination array.
    std::memcpy(glow_.colour2, glow, sizeof glow_.colour2);
    std::memcpy(smoke_.colour2, smoke, sizeof smoke_.colour2);
    // Replaces the flags set in SetUp; with both opacities 0 only the tube flag stays and no
    // volume contributes.
    light_.flags = kLightTube | (a > 0 ? kLightGlow1 : 0) | (s > 0 ? kLightGlow2 : 0);
  }

  LightRec light_;
  GlowRec glow_{}, smoke_{};
};

TEST_F(GlowPassTest, ASubpixelWithoutAFacetGetsTheGlowOfItsWholeViewRay) {
  const float red[3] = {1, 0, 0}, none[3] = {0, 0, 0};
  Volumes(0.5f, red, 0, none);
  // A thin tube far out on the view ray of subpixel (13, -2) only.
  CameraProjection& p = gRenderScene.camera.projection;
  // Rays lie far apart at the tube: subpixel (13, -2) passes (32500, -5000) at depth 1e6, its
  // neighbour in x 2500 units away, against a radius of 0.001. The length below squares values
  // near 1e100, which fits double but not float.
  p.farScale = p.farScaleAspect = 1e100 / 400;
  const double ray[3] = {13 * p.farScale, -2 * p.farScaleAspect, 1e100};
  const double depth = 1e6;
  const double length = std::sqrt(ray[0] * ray[0] + ray[1] * ray[1] + ray[2] * ray[2]);
  for (int k = 0; k < 3; ++k) {
    // Places the tube on the ray and lines its axis up with it, so the ray runs inside the tube.
    light_.position[k] = ray[k] * (depth / 1e100);
    light_.tubeAxis[k] = ray[k] / length;
  }
  glow_.radius[0] = 1e-3f;
  glow_.radius[1] = 1e-4f;
  // A 4 x 2 band of subpixels without facets.
  std::uintptr_t facets[2][4] = {};
  std::uint32_t colours[2][4] = {}, transmissions[2][4] = {};
  unsigned char* facetRows[2] = {reinterpret_cast<unsigned char*>(facets[0]), reinterpret_cast<unsigned char*>(facets[1])};
  unsigned char* colourRows[2] = {reinterpret_cast<unsigned char*>(colours[0]), reinterpret_cast<unsigned char*>(colours[1])};
  unsigned char* transmissionRows[2] = {reinterpret_cast<unsigned char*>(transmissions[0]),
                                        reinterpret_cast<unsigned char*>(transmissions[1])};
  ShadeContext ctx{};
  // Columns 10 to 13 and rows -3 to -2, right and bottom excluded, so (13, -2) is row 1, column 3
  // of the arrays.
  SetLRect(&ctx.SubpixelRect, 10, -3, 14, -1);
  ctx.FacetRows = ctx.FrontFacetRows = facetRows;
  ctx.ColorRows = colourRows;
  ctx.TransmissionRows = transmissionRows;
  PaintFirstGlow1(&ctx);
  const std::uint8_t half = DitherByte(To12Bit(0.5f), 8);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 4; ++j) {
      if (i == 1 && j == 3) {
        const std::uint8_t c[4] = {255, half, 0, 0}, t[4] = {255, 255, 255, 255};
        EXPECT_EQ(colours[i][j], PackedWord(c));
        EXPECT_EQ(transmissions[i][j], PackedWord(t));  // a glow lets everything through
      } else {
        EXPECT_EQ(colours[i][j], 0u) << i << " " << j;
        EXPECT_EQ(transmissions[i][j], 0u) << i << " " << j;
      }
    }
}

TEST_F(GlowPassTest, WithOpacityOnlyTheSmokeIsCarriedByTheTransmission) {
  const float red[3] = {1, 0, 0}, blue[3] = {0, 0, 1};
  Volumes(0.8f, red, 0.5f, blue);
  gRenderScene.GlowOpacityOnly = true;
  std::uint32_t colour, transmission, seed = 0;
  // The glow's red is left out altogether; the smoke, opacity 0.5, appears as what it lets
  // through, 1 - 0.5 in each colour channel.
  ASSERT_TRUE(CalcFirstGlow(nullptr, 0, 0, &colour, &transmission, &seed));
  EXPECT_EQ(WordByte(colour, 0), 255);
  for (int k = 1; k < 4; ++k) {
    EXPECT_EQ(WordByte(colour, k), 0) << k;
    EXPECT_EQ(WordByte(transmission, k), DitherByte(To12Bit(0.5f), 8)) << k;
  }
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
    // Repeats the generator's step: the seed advances once, and its top four bits are the dither,
    // 0 to 15. The old seed is kept because the call overwrites it.
    const std::uint32_t dither = (before * 1103515245u + 12345u) >> 28;
    dithers[dither] = true;
    EXPECT_EQ(WordByte(colour, 1), 255);
    EXPECT_EQ(WordByte(colour, 3), 255);
    // Half intensity is 2040 in sixteenths of a byte step: dithers 0 to 7 give 127, 8 to 15 give
    // 128. A full channel, 4080, stays 255 even with 15 added, as 4095 >> 4 is 255.
    EXPECT_EQ(WordByte(colour, 2), (2040 + dither) >> 4);
  }
  for (bool seen : dithers) EXPECT_TRUE(seen);
}

TEST_F(GlowPassTest, NoLightContributingLeavesBothWordsZero) {
  const float none[3] = {0, 0, 0};
  Volumes(0, none, 0, none);
  // Non-zero words show that the call clears them, and the seed must come back unchanged: no
  // light, no random draw.
  std::uint32_t colour = 1, transmission = 1, seed = 3;
  EXPECT_FALSE(CalcFirstGlow(nullptr, 0, 0, &colour, &transmission, &seed));
  EXPECT_EQ(colour, 0u);
  EXPECT_EQ(transmission, 0u);
  EXPECT_EQ(seed, 3u);
}

}  // namespace
