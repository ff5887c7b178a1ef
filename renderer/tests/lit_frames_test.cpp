// Whole lit frames of the tests' lit scene, one light with ray-traced
// shadows of each kind, rendered to 32-bit PNGs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "base/fourcc.h"
#include "control_file_builder.h"
#include "frame_builder.h"
#include "job_record_fixture.h"
#include "lit_scene.h"
#include "png_golden.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/LightSources.h"
#include "renderer/bridge/HostRecord.h"

namespace {

using lit_scene::kGroundY;
using lit_scene::kHeight;
using lit_scene::kWidth;
class LitFramesTest : public JobFolderTest {
 protected:
  // Renders the frame lit by `light` (and the ambient light) on `threads`
  // render threads; its pixels.
  std::vector<std::uint8_t> Render(const LightFields& light, std::int32_t threads = 4) {
    return Render(std::vector<LightFields>{light}, threads);
  }
  std::vector<std::uint8_t> Render(const std::vector<LightFields>& lights, std::int32_t threads = 4) {
    HostRecordSet32(kHRThreadCount, threads);
    const ControlJobFile file = lit_scene::Job(job_, lights);
    WriteBytes(job_ + "job.ccn", file.Bytes());
    EXPECT_EQ(CameraMain(record_.data()), 1);
    EXPECT_EQ(JobError(), "none");
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    EXPECT_TRUE(ReadPngRGBA(job_ + "frame.png", &rgba, &width, &height));
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    return rgba;
  }


  static LightFields Light(std::int32_t kind, std::uint32_t flags, double x, double y, double z) {
    return lit_scene::Light(kind, flags, x, y, z);
  }
  static LightFields PointLight(double x, double y, double z, float range) {
    return lit_scene::PointLight(x, y, z, range);
  }
  static LightFields SpotLight(double x, double y, double z) {
    LightFields l = Light(2, kLightSpot, x, y, z);
    ByteWriter fields;
    fields.BE16(0).Zeros(24).F32(40).F32(10).F32(1);
    l.fields = fields.Bytes();
    return l;
  }
  static LightFields ParallelLight() {
    LightFields l = Light(3, 0, 0, 0, 0);
    ByteWriter fields;
    fields.BE16(0).Zeros(24);
    l.fields = fields.Bytes();
    return l;
  }
  // A tube from (x0, y, z) to (x1, y, z).
  static LightFields TubeLight(double x0, double x1, double y, double z) {
    LightFields l = Light(2, kLightTube, x0, y, z);
    l.parameters[0] = 0;
    ByteWriter fields;
    fields.BE16(0).F32(static_cast<float>(x1)).F32(static_cast<float>(y)).F32(static_cast<float>(z));
    l.fields = fields.Bytes();
    return l;
  }

  // The ground point that pixel (px, py) shows at its centre.
  static std::array<double, 3> GroundPoint(int px, int py) {
    const double dx = (px - kWidth / 2 + 0.5) / 100, dy = (py - kHeight / 2 + 0.5) / 100;
    const double t = kGroundY / dy;
    return {dx * t, kGroundY, t};
  }
  static int Level(const std::vector<std::uint8_t>& rgba, int x, int y, int channel = 0) {
    return rgba[4 * (std::size_t(y) * kWidth + std::size_t(x)) + std::size_t(channel)];
  }

};

// What the grey ground (0.8) shows under the ambient light (0.1) and a
// light of colour 1 reaching it with the factor f: the light is the larger
// of the ambient light and the direct light.
int GroundLevel(double f) { return static_cast<int>(std::lround(255 * 0.8 * std::max(0.1, f))); }

TEST_F(LitFramesTest, APointLightCastsTheCubesShadowOnTheGround) {
  const double L[3] = {-2, -3, 5}, range = 12;
  const std::vector<std::uint8_t> rgba = Render(PointLight(L[0], L[1], L[2], static_cast<float>(range)));
  ASSERT_EQ(rgba.size(), std::size_t(kWidth * kHeight * 4));
  EXPECT_TRUE(MatchesGoldenRGBA("lit_point", rgba, kWidth, kHeight, 2));
  // A lit ground pixel: Lambert x (1 - d / range).
  const int px = 40, py = 100;
  const auto p = GroundPoint(px, py);
  const double D[3] = {L[0] - p[0], L[1] - p[1], L[2] - p[2]};
  const double d = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
  const double lambert = -D[1] / d;  // the ground's normal is eye -y
  EXPECT_NEAR(Level(rgba, px, py), GroundLevel(lambert * (1 - d / range)), 1);
  // A pixel in the cube's shadow: the ambient light only.
  EXPECT_NEAR(Level(rgba, 96, 84), GroundLevel(0), 1);
}

// A spot straight down over the cube: full inside its inner cone, nothing
// beyond its outer one.
TEST_F(LitFramesTest, ASpotIsFullInsideItsInnerConeAndDarkBeyondItsOuterOne) {
  const double L[3] = {0, -4, 6};
  const std::vector<std::uint8_t> rgba = Render(SpotLight(L[0], L[1], L[2]));
  ASSERT_EQ(rgba.size(), std::size_t(kWidth * kHeight * 4));
  EXPECT_TRUE(MatchesGoldenRGBA("lit_spot", rgba, kWidth, kHeight, 2));
  // Left of the cube and its shadow, 0.86 from the axis (inner radius 5.5 tan 10 = 0.97).
  const int px = 65, py = 85;
  const auto p = GroundPoint(px, py);
  ASSERT_LT(std::hypot(p[0] - L[0], p[2] - L[2]), 5.5 * std::tan(10 * 3.14159265 / 180));
  const double D[3] = {L[0] - p[0], L[1] - p[1], L[2] - p[2]};
  const double d = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
  EXPECT_NEAR(Level(rgba, px, py), GroundLevel(-D[1] / d), 1);
  // Far to the left at depth 12, beyond the outer radius 5.5 tan 40 = 4.6.
  const auto q = GroundPoint(30, 72);
  ASSERT_GT(std::hypot(q[0] - L[0], q[2] - L[2]), 5.5 * std::tan(40 * 3.14159265 / 180));
  EXPECT_NEAR(Level(rgba, 30, 72), GroundLevel(0), 1);
}

// A parallel light straight down: the shadow is the cube's footprint.
TEST_F(LitFramesTest, AParallelLightsShadowFollowsTheCubesOutline) {
  const std::vector<std::uint8_t> rgba = Render(ParallelLight());
  ASSERT_EQ(rgba.size(), std::size_t(kWidth * kHeight * 4));
  EXPECT_TRUE(MatchesGoldenRGBA("lit_parallel", rgba, kWidth, kHeight, 2));
  // The pixel filter spreads an edge over about three pixels: inside the
  // footprint, two pixels from its edges, only the ambient light is left;
  // three pixels outside it the light is whole.
  EXPECT_NEAR(Level(rgba, 80, 85), GroundLevel(0), 1);
  EXPECT_NEAR(Level(rgba, 86, 85), GroundLevel(0), 1);
  EXPECT_NEAR(Level(rgba, 91, 85), GroundLevel(1), 1);
  EXPECT_NEAR(Level(rgba, 80, 90), GroundLevel(1), 1);
  // The half-way level lies within half a pixel of the projected outline:
  // the right edge x = 0.5 seen in row 85 (depth 5.88), 8.5 pixels right of
  // the axis; the front and back edges (depths 5.5 and 6.5) in column 80.
  const double half = (GroundLevel(0) + GroundLevel(1)) / 2.0;
  auto crossing = [&](int x0, int y0, int dx, int dy) {
    for (int i = 0; i < 10; ++i) {
      const int a = Level(rgba, x0 + i * dx, y0 + i * dy), b = Level(rgba, x0 + (i + 1) * dx, y0 + (i + 1) * dy);
      if ((a - half) * (b - half) <= 0 && a != b) return i + (half - a) / (b - a);
    }
    return -100.0;
  };
  EXPECT_NEAR(80 + crossing(80, 85, 1, 0), 80 + 8.5, 0.5);
  EXPECT_NEAR(85 + crossing(80, 85, 0, 1), 60 + 150 / 5.5 - 0.5, 0.5);
  EXPECT_NEAR(85 - crossing(80, 85, 0, -1), 60 + 150 / 6.5 - 0.5, 0.5);
}

TEST_F(LitFramesTest, ATubeLightsShadowIsCastFromItsPosition) {
  const std::vector<std::uint8_t> rgba = Render(TubeLight(-1.5, 1.5, -3, 6));
  ASSERT_EQ(rgba.size(), std::size_t(kWidth * kHeight * 4));
  EXPECT_TRUE(MatchesGoldenRGBA("lit_tube", rgba, kWidth, kHeight, 2));
}

// A light at the camera: the cube hides its own shadow.
TEST_F(LitFramesTest, ALightAtTheCameraShowsNoShadow) {
  LightFields light = Light(0, 0, 0, 0, 0);
  ByteWriter fields;
  fields.BE16(0);
  light.fields = fields.Bytes();
  const std::vector<std::uint8_t> rgba = Render(light);
  ASSERT_EQ(rgba.size(), std::size_t(kWidth * kHeight * 4));
  EXPECT_TRUE(MatchesGoldenRGBA("lit_camera", rgba, kWidth, kHeight, 2));
  for (int px : {70, 80, 90}) {
    const auto p = GroundPoint(px, 87);
    const double d = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    EXPECT_NEAR(Level(rgba, px, 87), GroundLevel(kGroundY / d), 1) << px;
  }
}

// Corners of the antialiased shadows are kept per band, and the bands do
// not follow the thread count: however bands are dealt to threads, and on
// however many, the frame is the same.
TEST_F(LitFramesTest, AFrameRendersTheSameOnEveryRunAndThreadCount) {
  const LightFields light = PointLight(-2, -3, 5, 12);
  const std::vector<std::uint8_t> first = Render(light, 16);
  const std::vector<std::uint8_t> second = Render(light, 16);
  EXPECT_TRUE(first == second);
  const std::vector<std::uint8_t> single = Render(light, 1);
  EXPECT_TRUE(MatchesGoldenRGBA("lit_point", single, kWidth, kHeight, 2));
  EXPECT_TRUE(single == first);
}

// Many shadowing lights: each has its own cells in the antialiased shadows'
// corner rows.
TEST_F(LitFramesTest, ThreeHundredRayShadowLightsRender) {
  std::vector<LightFields> lights;
  for (int i = 0; i < 300; ++i) {
    LightFields l = PointLight(-3 + 0.02 * i, -3, 5, 12);
    l.intensity = 1.0f / 300;
    lights.push_back(l);
  }
  const std::vector<std::uint8_t> rgba = Render(lights);
  ASSERT_EQ(rgba.size(), std::size_t(kWidth * kHeight * 4));
  EXPECT_NEAR(Level(rgba, 80, 85), GroundLevel(0), 1);  // under the cube, shadowed from every light
}

}  // namespace

namespace {

// Light records at the edges of what their fields allow.
class HostileLightsTest : public LitFramesTest {
 protected:
  static LightFields Spot(float cone, float edge, float exponent) {
    LightFields l = lit_scene::Light(2, kLightSpot, 0, -4, 6);
    ByteWriter f;
    f.BE16(0).Zeros(24).F32(cone).F32(edge).F32(exponent);
    l.fields = f.Bytes();
    return l;
  }
  // A point light with a range and a shadow distance.
  static LightFields Limited(float range, float shadowDistance) {
    LightFields l = lit_scene::Light(2, kLightRange | kLightReciprocal, -2, -3, 5);
    ByteWriter f;
    f.F32(range).F32(shadowDistance).BE16(0);
    l.fields = f.Bytes();
    return l;
  }
  static LightFields Tube(float x1) {
    LightFields l = lit_scene::Light(2, kLightTube, -1.5, -3, 6);
    ByteWriter f;
    f.BE16(0).F32(x1).F32(-3).F32(6);
    l.fields = f.Bytes();
    return l;
  }
  static LightFields Bright(float intensity) {
    LightFields l = lit_scene::PointLight(-2, -3, 5, 12);
    l.intensity = intensity;
    return l;
  }
};

// Each renders; no ground pixel falls below the ambient light, and records
// that leave the ground unlit leave it at the ambient level.
TEST_F(HostileLightsTest, EdgeRecordsRenderWithTheGroundNeverBelowItsAmbientLight) {
  struct Case {
    const char* name;
    LightFields light;
    bool dark;  // lights nothing on the ground
  };
  const Case cases[] = {
      {"inverse-square reference overflowing a float", Limited(-1e20f, 0), false},
      {"a range of 1e-30", Limited(1e-30f, 0), true},
      {"a shadow distance of 1e-30", Limited(12, 1e-30f), false},
      {"a negative shadow distance", Limited(12, -1), false},
      {"a spot cone of 0", Spot(0, 0, 1), true},
      {"a spot cone past 360 degrees", Spot(400, 500, 1), false},
      {"a negative spot cone", Spot(-40, 10, 1), false},
      {"a spot exponent of 0", Spot(40, 10, 0), false},
      {"a negative spot exponent", Spot(40, 10, -3), false},
      {"a tube 1e30 long", Tube(1e30f), false},
      {"a tube of no length", Tube(-1.5f), false},
      {"a light on the ground", lit_scene::PointLight(0, kGroundY, 4, 12), true},
      {"a light inside the cube", lit_scene::PointLight(0, 0.5, 6, 12), true},
      {"an intensity of 3e38", Bright(3e38f), false},
      {"a negative intensity", Bright(-1), true},
  };
  const int ambient = GroundLevel(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> rgba = Render(c.light, 2);
    ASSERT_EQ(rgba.size(), std::size_t(kWidth * kHeight * 4));
    int lowest = 255, highest = 0;
    for (int y = 80; y < 110; ++y)  // ground only, from depth 7.5 to 3
      for (int x = 0; x < kWidth; ++x) {
        lowest = std::min(lowest, Level(rgba, x, y));
        highest = std::max(highest, Level(rgba, x, y));
      }
    EXPECT_GE(lowest, ambient - 1);
    if (c.dark) EXPECT_LE(highest, ambient + 1);
  }
}

// Thousands of ray-shadow lights: the corner rows of their antialiased
// shadows outgrow the memory budget, which the frame reports.
TEST_F(HostileLightsTest, FiveThousandRayShadowLightsRenderOrReportTheMissingCellRows) {
  std::vector<LightFields> lights;
  for (int i = 0; i < 5000; ++i) lights.push_back(PointLight(-3 + 0.001 * i, -3, 5, 1e-3f));
  const ControlJobFile file = lit_scene::Job(job_, lights);
  WriteBytes(job_ + "job.ccn", file.Bytes());
  for (std::int32_t threads : {1, 16}) {
    SCOPED_TRACE(threads);
    HostRecordSet32(kHRThreadCount, threads);
    CameraMain(record_.data());
    const std::string error = JobError();
    EXPECT_TRUE(error == "none" || error == "RAYT 21") << error;
  }
}

}  // namespace
