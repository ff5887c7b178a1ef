// The lens flares' set-up and the adding of the foreground flare image: the
// strength of a flare by the light's settings, where it is placed or hidden,
// the samples of a light with a size, the 'SETF' record and the pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "geometry_fixture.h"
#include "plugins/abi/plugin_records.h"
#include "renderer/Source/LensFlares.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/math/ValueHelpers.h"

namespace {

class LensFlaresTest : public GeometryTest {
 protected:
  void SetUp() override {
    GeometryTest::SetUp();
    gRenderScene.options.width = 64;
    gRenderScene.options.height = 48;
    gRenderScene.SubsampleCount = 1;
    gFrameSeed = 7;
  }
  // A flare light at an eye-space point, in the frame's flare list.
  LightRec* Light(double x, double y, double z, std::uint32_t flags = kLightFlare | kLightFlarePending) {
    auto& l = lights_.emplace_back(std::make_unique<Light3>());
    l->light.position[0] = x;
    l->light.position[1] = y;
    l->light.position[2] = z;
    l->light.flags = flags;
    l->light.flareRecord = &l->record;
    l->light.flare = &l->samples;
    if (flags & kLightFlarePending) ++gRenderScene.FlareCount;
    LightRec** tail = &gRenderScene.flareLights;
    while (*tail) tail = &(*tail)->flareNext;
    *tail = &l->light;
    return &l->light;
  }
  static bool Hidden(const LightRec* l) { return (l->internalFlags & kLightFlareHidden) != 0; }

  struct Light3 {
    LightRec light;
    LightFlareRec record{};
    FlareRec samples;
  };
  std::vector<std::unique_ptr<Light3>> lights_;
};

TEST_F(LensFlaresTest, StrengthFollowsTheLightsSettings) {
  struct Case {
    const char* what;
    std::uint32_t flags, internal;
    float intensity, rangeValue, reference;
    double z;
    float expected;
  };
  constexpr std::uint32_t F = kLightFlare | kLightFlarePending | kLightFlareFollowsLight;
  const Case cases[] = {
      {"fixed strength", kLightFlare | kLightFlarePending, 0, 3, 0, 0, 10, 1},
      {"the light's intensity, its sign dropped", F, 0, -2, 0, 0, 10, 2},
      {"linear to the range", F | kLightRange, 0, 1, 1.0f / 40, 0, 10, 0.75f},
      {"at the range", F | kLightRange, 0, 1, 1.0f / 10, 0, 10, 0},
      {"inverse square: range^2 / d^2", F | kLightRange, kLightInverseSquare, 2, 25, 0, 10, 0.5f},
      {"distance against the reference", kLightFlare | kLightFlarePending | kLightFlareDistance, 0, 1, 0, 5, 10, 0.5f},
      {"zero intensity", F, 0, 0, 0, 0, 10, 0},
  };
  for (const Case& c : cases) {
    lights_.clear();
    gRenderScene.flareLights = nullptr;
    gRenderScene.FlareCount = 0;
    LightRec* l = Light(0, 0, c.z, c.flags);
    l->internalFlags = c.internal;
    l->intensity = c.intensity;
    l->rangeValue = c.rangeValue;
    l->flareRecord->referenceDistance = c.reference;
    PrepareLensFlares();
    if (c.expected > 0) {
      EXPECT_NEAR(l->flare->intensity, c.expected, 1e-6) << c.what;
      EXPECT_FALSE(Hidden(l)) << c.what;
      EXPECT_EQ(gRenderScene.FlareCount, 1) << c.what;
    } else {
      // Hidden for the frame, and no longer waiting for the occlusion test.
      EXPECT_TRUE(Hidden(l)) << c.what;
      EXPECT_FALSE(l->flags & kLightFlarePending) << c.what;
      EXPECT_EQ(gRenderScene.FlareCount, 0) << c.what;
    }
  }
}

TEST_F(LensFlaresTest, ConeAndFogDimTheFlare) {
  // A spot light 10 ahead shining back at the camera, cone cosines outer
  // 0.8, inner 0.9: the camera sees it at the angle of its position.
  auto spot = [&](double x) {
    lights_.clear();
    gRenderScene.flareLights = nullptr;
    LightRec* l = Light(x, 0, 10, kLightFlare | kLightFlarePending | kLightSpot | kLightFlareCone);
    l->direction[0] = 0;
    l->direction[1] = 0;
    l->direction[2] = 1;
    l->cone = 0.8f;
    l->edge = 0.9f;
    PrepareLensFlares();
    return l;
  };
  EXPECT_FLOAT_EQ(spot(0)->flare->intensity, 1);  // inside the inner cone
  const double c = 0.85, x = 10 * std::sqrt(1 - c * c) / c;  // cosine halfway between the cones
  EXPECT_NEAR(spot(x)->flare->intensity, 0.5, 1e-3);
  EXPECT_TRUE(Hidden(spot(20)));  // outside the outer cone
  // Without the cone flag the cone changes nothing.
  lights_.clear();
  gRenderScene.flareLights = nullptr;
  LightRec* plain = Light(20, 0, 10, kLightFlare | kLightFlarePending | kLightSpot);
  plain->cone = 0.8f;
  plain->edge = 0.9f;
  PrepareLensFlares();
  EXPECT_FLOAT_EQ(plain->flare->intensity, 1);

  // Fog of amount 0.25 everywhere takes a quarter of a flare that fog dims.
  BackgroundRec& b = gRenderScene.background;
  b.fogKind = 1;
  b.fogStart = 0;
  b.fogStartAmount = 0.25f;
  b.fogAmountRange = 0;
  lights_.clear();
  gRenderScene.flareLights = nullptr;
  LightRec* fogged = Light(0, 0, 10, kLightFlare | kLightFlarePending | kLightFlareFog);
  LightRec* clear = Light(0, 0, 10);
  PrepareLensFlares();
  EXPECT_FLOAT_EQ(fogged->flare->intensity, 0.75f);
  EXPECT_FLOAT_EQ(clear->flare->intensity, 1);
}

TEST_F(LensFlaresTest, AFlareOffScreenIsHiddenOnlyWhenItAsks) {
  // Focal 100: x = 10 at depth 10 projects 100 samples right of the axis.
  LightRec* asks = Light(10, 0, 10, kLightFlare | kLightFlarePending | kLightFlareOnScreen);
  LightRec* keeps = Light(10, 0, 10);
  LightRec* inside = Light(1, -1, 10, kLightFlare | kLightFlareOnScreen);
  PrepareLensFlares();
  EXPECT_TRUE(Hidden(asks));
  EXPECT_FALSE(Hidden(keeps));
  EXPECT_FLOAT_EQ(keeps->flare->screenBounds[0], 100);
  EXPECT_FLOAT_EQ(keeps->flare->screenBounds[2], 100);
  EXPECT_FALSE(Hidden(inside));
  EXPECT_FLOAT_EQ(inside->flare->screenBounds[1], -10);
  // Exactly at the right edge (x = W - W / 2 samples) is outside.
  lights_.clear();
  gRenderScene.flareLights = nullptr;
  LightRec* edge = Light(3.2, 0, 10, kLightFlare | kLightFlareOnScreen);
  LightRec* last = Light(3.19, 0, 10, kLightFlare | kLightFlareOnScreen);
  PrepareLensFlares();
  EXPECT_TRUE(Hidden(edge));
  EXPECT_FALSE(Hidden(last));
}

TEST_F(LensFlaresTest, ADiscHalfOffScreenPassesItsVisiblePartInTheSetup) {
  // Radius 1 at depth 10 is 10 samples; centred on the right edge (x = 32).
  LightRec* l = Light(3.2, 0, 10, kLightFlare | kLightFlarePending | kLightFlareOnScreen);
  l->radius = 1;
  PrepareLensFlares();
  ASSERT_FALSE(Hidden(l));
  const FlareRec& f = *l->flare;
  ASSERT_NE(f.samples, nullptr);
  ASSERT_GT(f.sampleCount, 100u);
  EXPECT_LE(f.sampleCount, 256u);
  const double part = double(f.visibleSamples) / f.sampleCount;
  EXPECT_NEAR(part, 0.5, 0.1);
  std::uint32_t hidden = 0;
  for (std::uint32_t i = 0; i < f.sampleCount; ++i) {
    const float* s = f.samples[i];
    const double dx = s[0] - 3.2, dy = s[1], dz = s[2] - 10;
    if (std::isnan(s[2])) {
      ++hidden;
      EXPECT_GT(s[0], 2.8f);  // only points to the right are off screen
    } else {
      EXPECT_LT(dx * dx + dy * dy + dz * dz, 1.0);
    }
  }
  EXPECT_EQ(hidden, f.sampleCount - std::uint32_t(f.visibleSamples));
  EXPECT_LT(f.screenBounds[2], 32.0f);
  EXPECT_GT(f.screenBounds[0], 21.0f);
  PlugInSetFlareRecord r{};
  FillFlareSetup(l, &r);
  EXPECT_DOUBLE_EQ(r.intensity, part);
  EXPECT_DOUBLE_EQ(r.flareSize, 1);
  EXPECT_NEAR(r.flareScale, 10, 1e-9);
  // Without the on-screen flag every sample counts.
  lights_.clear();
  gRenderScene.flareLights = nullptr;
  LightRec* all = Light(3.2, 0, 10);
  all->radius = 1;
  PrepareLensFlares();
  EXPECT_EQ(all->flare->visibleSamples, std::int32_t(all->flare->sampleCount));
  // A disc wider than its distance still samples (no NaN angle).
  lights_.clear();
  gRenderScene.flareLights = nullptr;
  LightRec* wide = Light(0, 0, 1);
  wide->radius = 5;
  PrepareLensFlares();
  EXPECT_FALSE(Hidden(wide));
  EXPECT_GT(wide->flare->visibleSamples, 0);
}

TEST_F(LensFlaresTest, TheSetupRecordCarriesTheFrameAndTheLight) {
  CameraRec& c = gRenderScene.camera;
  c.frameNumber = 12;
  c.time = 0.4;
  c.duration = 0.04;
  c.record.screenScale = 100;
  c.viewMatrix.m[3][0] = 5;
  LightRec* l = Light(-1, 2, 10);
  l->colourBytes = ARGB{255, 10, 20, 30};
  l->positionAtOther[2] = 20;
  l->matrix[0].m[3][1] = 7;
  PrepareLensFlares();
  PlugInSetFlareRecord r;
  std::memset(&r, 0xee, sizeof r);
  FillFlareSetup(l, &r);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&r);
  EXPECT_EQ(Atlas::LoadLE32(bytes + 52), 0u);
  EXPECT_EQ(r.frame, 12);
  EXPECT_DOUBLE_EQ(r.time, 0.4);
  EXPECT_EQ((std::vector<int>(r.frameRect, r.frameRect + 4)), (std::vector<int>{0, 0, 48, 64}));
  EXPECT_EQ(r.frameSize[0], 64);
  EXPECT_EQ(r.frameSize[1], 48);
  // (-1, 2) at depth 10 under focal 100: 10 left of and 20 below the centre.
  EXPECT_DOUBLE_EQ(r.projected[0], 22);
  EXPECT_DOUBLE_EQ(r.projected[1], 44);
  EXPECT_DOUBLE_EQ(r.projected[2], std::sqrt(105.0));
  EXPECT_DOUBLE_EQ(r.projectedAgain[2], 20);
  EXPECT_EQ((std::vector<int>(r.colour, r.colour + 4)), (std::vector<int>{255, 10, 20, 30}));
  EXPECT_DOUBLE_EQ(r.intensity, 1);
  EXPECT_DOUBLE_EQ(r.scaleBySize, 100);
  EXPECT_DOUBLE_EQ(r.size704, 1);
  EXPECT_DOUBLE_EQ(r.viewMatrix[0][12], 5);
  EXPECT_DOUBLE_EQ(r.viewMatrix[1][12], 0);  // without translation
  EXPECT_DOUBLE_EQ(r.viewMatrix[1][15], 1);
  EXPECT_DOUBLE_EQ(r.lightView[13], 7);
  EXPECT_DOUBLE_EQ(r.lightViewRotation[13], 0);
}

// The foreground flare image over a band of pixel rows.
class ForegroundFlaresTest : public LensFlaresTest {
 protected:
  void TearDown() override {
    if (gRenderScene.foregroundFlareFile) UFReleaseFile(gRenderScene.foregroundFlareFile);
    gRenderScene.foregroundFlareFile = nullptr;
    LensFlaresTest::TearDown();
  }
  // A 4 x 2 frame whose flare image holds these pixel values.
  void FlareImage(const std::vector<std::uint32_t>& values) {
    gRenderScene.options.width = 4;
    gRenderScene.options.height = 2;
    std::vector<std::uint8_t> bytes(values.size() * 4);
    for (std::size_t i = 0; i < values.size(); ++i) Atlas::StoreBE32(&bytes[4 * i], values[i]);
    WriteBytes(Home() + "ForegroundFlare.temp", bytes);
    ASSERT_TRUE(UFGetPathFile("ForegroundFlare.temp", &gRenderScene.foregroundFlareFile));
  }
  std::vector<std::uint8_t> Apply(std::vector<std::uint8_t> pixels, std::int32_t top) {
    unsigned char* rows[1] = {pixels.data()};
    LRect band;
    SetLRect(&band, 0, top, 4, top + 1);
    ApplyForegroundFlares(rows, &band);
    return pixels;
  }
};

TEST_F(ForegroundFlaresTest, TheFlareIsAddedOntoEachPixel) {
  FlareImage({0, 0, 0, 0, 0xff00c800u, 0xff00c800u, 0, 0x00102030u});
  // Row 1: an opaque grey, a transparent pixel, an opaque pixel under no
  // flare and a pixel under a flare whose own alpha is 0.
  const std::vector<std::uint8_t> out =
      Apply({255, 100, 100, 100, 0, 0, 0, 0, 255, 7, 7, 7, 255, 1, 2, 3}, 1);
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 4), (std::vector<std::uint8_t>{255, 100, 255, 100}));
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 4, out.begin() + 8), (std::vector<std::uint8_t>{200, 0, 255, 0}));
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 8, out.begin() + 12), (std::vector<std::uint8_t>{255, 7, 7, 7}));
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 12, out.end()), (std::vector<std::uint8_t>{255, 17, 34, 51}));
  // Row 0 of the image has no flare: nothing changes.
  const std::vector<std::uint8_t> top = {255, 9, 9, 9, 0, 0, 0, 0, 255, 1, 1, 1, 12, 3, 3, 3};
  EXPECT_EQ(Apply(top, 0), top);
}

TEST_F(ForegroundFlaresTest, AZeroFlarePixelStaysAsItIsUnderTheGammaTable) {
  // A table that maps every byte, black included, to 128.
  std::vector<std::int32_t> table(4097, 128 * 16);
  gRenderScene.gamma.remapOn = true;
  gRenderScene.gamma.outputReduction = table.data();
  FlareImage({0, 0, 0, 0, 0, 0xff000000u, 0, 0xff010000u});
  const std::vector<std::uint8_t> out = Apply({255, 5, 5, 5, 255, 5, 5, 5, 255, 5, 5, 5, 255, 5, 5, 5}, 1);
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 4), (std::vector<std::uint8_t>{255, 5, 5, 5}));
  // Black with alpha goes through the table and adds 128 to each channel.
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 4, out.begin() + 8), (std::vector<std::uint8_t>{255, 133, 133, 133}));
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 12, out.end()), (std::vector<std::uint8_t>{255, 133, 133, 133}));
  gRenderScene.gamma = GammaTables{};
}

}  // namespace
