// Frames shaded through shadow buffers: a 'TEMP' z-buffer frame seen from
// the light, then the tests' lit scene whose light names that frame's path.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>

#include "base/fourcc.h"
#include "control_file_builder.h"
#include "frame_builder.h"
#include "job_record_fixture.h"
#include "lit_scene.h"
#include "png_golden.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/LightRec.h"
#include "renderer/bridge/HostRecord.h"

namespace {

using lit_scene::kHeight;
using lit_scene::kWidth;

// Table entries of the job.
constexpr std::uint32_t kFrameEntry = 1, kSceneEntry = 2, kMapEntry = 3;

// The scene's two objects in a frame: the ground and the cube, with the
// attribute record's first flags word.
void AddScene(ByteWriter& w, const std::vector<std::int64_t>& offsets, std::uint16_t surfaceFlags) {
  w.BE32(static_cast<std::uint32_t>(offsets.size()));
  for (std::int64_t offset : offsets) {
    w.BE32(0).BE32(static_cast<std::uint32_t>(offset)).BE32(kSceneEntry).BE32(0);
    ByteWriter attributes;
    attributes.Text("GATR").BE32(2).BE16(surfaceFlags);
    AddObjectRecords(w, kIdentityValues, {-8, 0, 3, 8, 1.5f, 13}, 0x400000, attributes.Bytes());
  }
}

// A shadow record naming the map entry: black shadows, a small bias.
std::vector<std::uint8_t> MapShadow() {
  ByteWriter w;
  w.BE32(kMapEntry).F32(1).F32(0).F32(0).F32(0);  // strength, shadow colour
  w.F32(0.002f).F32(0.5f).F32(1).F32(1.5f);        // bias, softness, footprint scale, least footprint
  w.BE32(16).BE32(4);                              // samples, size
  return w.Bytes();
}

class ShadowFramesTest : public JobFolderTest {
 protected:
  // A spot straight down from (x, y, z) with a cone of 40 and an edge of 10
  // degrees, its shadow from the map; `glow` adds a glow record before it.
  static LightFields Spot(double x, double y, double z, const std::vector<std::uint8_t>& glow = {},
                          bool volumeShadows = true) {
    LightFields l = lit_scene::Light(2, kLightSpot | kLightShadowRecord, x, y, z);
    l.flags &= ~kLightRayShadow;
    if (!glow.empty()) l.flags |= kLightGlow1 | kLightGlow1RGB | (volumeShadows ? kLightGlow1Shadow : 0);
    ByteWriter fields;
    fields.Zeros(24).F32(40).F32(10).F32(1);
    fields.Append(glow).Append(MapShadow());
    l.fields = fields.Bytes();
    return l;
  }

  // The light's view from (x, y, z) looking down: eye x along world x, eye
  // y along world -z, eye z along world y.
  static Matrix4Values DownView(double x, double y, double z) {
    return {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, -x, z, -y, 1};
  }
  // How the job's frames differ between the tests.
  struct MapJob {
    CameraFields depthCamera;              // the map's view; perspective unless its distance is 0
    std::vector<LightFields> otherLights;  // lit frame lights beside the ambient one and the map's
    std::uint16_t surfaceFlags = 0x0300;   // smooth shading
  };
  // The job: the depth map seen through `view`, then the lit frame; its pixels.
  std::vector<std::uint8_t> Render(const LightFields& light, const Matrix4Values& view) {
    return Render(light, view, MapJob());
  }
  std::vector<std::uint8_t> Render(const LightFields& light, const Matrix4Values& view, const MapJob& job) {
    const std::vector<std::int64_t> offsets = lit_scene::WriteScene(job_ + "scene.fact");
    ControlJobFile file;
    file.table = {PathEntry(job_, true), PathEntry(job_ + "frame.png"), PathEntry(job_ + "scene.fact"),
                  PathEntry(job_ + "light.map")};
    file.flags = 1u << 18;  // PNG files
    file.frameData.assign(128, 0);
    AddInit(file.commands, 1, 0, kFrameEntry);

    file.commands.Text("TEMP").BE32(kMapEntry);
    RenderOptionsFields depth;
    depth.mode = 1;
    depth.width = 200;
    depth.height = 200;
    depth.flags = 3;
    CameraFields eye = job.depthCamera;
    eye.view = view;
    eye.view2 = eye.view;
    AddRenderOptions(file.commands, depth);
    AddCamera(file.commands, eye);
    LightFields ambient;
    ambient.kind = 1;
    ambient.intensity = 0.1f;
    AddLights(file.commands, {ambient});
    AddBackground(file.commands, BackgroundFields{});
    AddScene(file.commands, offsets, job.surfaceFlags);

    file.commands.Text("MAIN").BE32(kFrameEntry);
    RenderOptionsFields options;
    options.width = kWidth;
    options.height = kHeight;
    options.output = 3 | (4u << 14);
    options.flags = 3;
    AddRenderOptions(file.commands, options);
    AddCamera(file.commands, CameraFields{});
    std::vector<LightFields> lights = {ambient, light};
    lights.insert(lights.end(), job.otherLights.begin(), job.otherLights.end());
    AddLights(file.commands, lights);
    AddBackground(file.commands, BackgroundFields{});
    AddScene(file.commands, offsets, job.surfaceFlags);
    file.commands.Text("QUIT");

    WriteBytes(job_ + "job.ccn", file.Bytes());
    EXPECT_EQ(CameraMain(record_.data()), 1);
    EXPECT_EQ(JobError(), "none");
    EXPECT_FALSE(std::filesystem::exists(job_ + "light.map"));  // the map stays in the cache
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    EXPECT_TRUE(ReadPngRGBA(job_ + "frame.png", &rgba, &width, &height));
    return rgba;
  }

  static int Level(const std::vector<std::uint8_t>& rgba, int x, int y, int channel = 0) {
    return rgba[4 * (std::size_t(y) * kWidth + std::size_t(x)) + std::size_t(channel)];
  }

};

// What the grey ground (0.8) shows under the ambient light (0.1) and a
// light reaching it with the factor f.
int GroundLevel(double f) { return static_cast<int>(std::lround(255 * 0.8 * std::max(0.1, f))); }

TEST_F(ShadowFramesTest, ASpotTakesTheCubesShadowFromATempFrame) {
  const double L[3] = {0, -4, 6};
  const std::vector<std::uint8_t> rgba = Render(Spot(L[0], L[1], L[2]), DownView(L[0], L[1], L[2]));
  ASSERT_EQ(rgba.size(), std::size_t(kWidth * kHeight * 4));
  EXPECT_TRUE(MatchesGoldenRGBA("shadow_map_spot", rgba, kWidth, kHeight, 2));
  // Under the cube, in its shadow: the ambient light only.
  EXPECT_NEAR(Level(rgba, 80, 84), GroundLevel(0), 1);
  // Left of the cube and its shadow, inside the inner cone: fully lit.
  const int px = 65, py = 85;
  const double dx = (px - kWidth / 2 + 0.5) / 100, dy = (py - kHeight / 2 + 0.5) / 100;
  const double t = lit_scene::kGroundY / dy;
  const double D[3] = {L[0] - dx * t, L[1] - lit_scene::kGroundY, L[2] - t};
  const double d = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
  EXPECT_NEAR(Level(rgba, px, py), GroundLevel(-D[1] / d), 1);
}

// A point light over the cube with a perspective map seen from it.
TEST_F(ShadowFramesTest, APointLightTakesTheCubesShadowFromAPerspectiveMap) {
  const double L[3] = {-1, -4, 5};
  LightFields point = lit_scene::Light(2, kLightRange | kLightShadowRecord, L[0], L[1], L[2]);
  point.flags &= ~kLightRayShadow;
  ByteWriter fields;
  fields.F32(12).Append(MapShadow());
  point.fields = fields.Bytes();
  const std::vector<std::uint8_t> rgba = Render(point, DownView(L[0], L[1], L[2]));
  ASSERT_EQ(rgba.size(), std::size_t(kWidth * kHeight * 4));
  EXPECT_TRUE(MatchesGoldenRGBA("shadow_map_point", rgba, kWidth, kHeight, 2));
  // The cube's shadow falls right of it and behind; in it only the ambient light is left.
  EXPECT_NEAR(Level(rgba, 86, 84), GroundLevel(0), 1);
  // Far left on the ground the light reaches whole: Lambert x (1 - d / range).
  const int px = 40, py = 100;
  const double dx = (px - kWidth / 2 + 0.5) / 100, dy = (py - kHeight / 2 + 0.5) / 100;
  const double t = lit_scene::kGroundY / dy;
  const double D[3] = {L[0] - dx * t, L[1] - lit_scene::kGroundY, L[2] - t};
  const double d = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
  EXPECT_NEAR(Level(rgba, px, py), GroundLevel(-D[1] / d * (1 - d / 12)), 1);
}

// A parallel light shining down, right and towards the camera, with a
// parallel map seen along its direction.  A parallel map holds no
// perspective depths, so only the receiver-plane tests shadow through it:
// the surfaces ask for receiver planes (attribute flag 0x1), and the frame
// gives shadowed surfaces their flags only when some light traces shadows,
// which a light of no intensity at the camera does here.
TEST_F(ShadowFramesTest, AParallelLightTakesTheCubesShadowFromAParallelMap) {
  using Vec = std::array<double, 3>;
  auto unit = [](Vec a) {
    const double n = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    return Vec{a[0] / n, a[1] / n, a[2] / n};
  };
  const Vec z = unit({0.5, 1, -0.5});  // the light's direction
  const Vec x = unit({1, 0, 1});
  const Vec y = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
  // The map's axis passes through the cube's centre; its eye 8 units back.
  const Vec P = {0 - 8 * z[0], 0.5 - 8 * z[1], 6 - 8 * z[2]};
  auto dot = [](const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  const Matrix4Values view = {x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0,
                              -dot(P, x), -dot(P, y), -dot(P, z), 1};

  LightFields parallel = lit_scene::Light(3, kLightShadowRecord, 0, 0, 0);
  parallel.flags &= ~kLightRayShadow;
  parallel.matrix = {x[0], x[1], x[2], 0, y[0], y[1], y[2], 0, z[0], z[1], z[2], 0, 0, 0, 0, 1};
  parallel.matrix2 = parallel.matrix;
  ByteWriter fields;
  fields.Zeros(24).Append(MapShadow());
  parallel.fields = fields.Bytes();

  LightFields tracer = lit_scene::PointLight(0, 0, 0, 100);
  tracer.intensity = 0;
  MapJob job;
  job.depthCamera.distance = job.depthCamera.distance2 = 0;  // parallel
  job.depthCamera.scale = job.depthCamera.scale2 = 20;       // 10 x 10 units
  job.otherLights = {tracer};
  job.surfaceFlags = 0x0301;
  const std::vector<std::uint8_t> rgba = Render(parallel, view, job);
  ASSERT_EQ(rgba.size(), std::size_t(kWidth * kHeight * 4));
  EXPECT_TRUE(MatchesGoldenRGBA("shadow_map_parallel", rgba, kWidth, kHeight, 2));

  // Whether the ground point that pixel (px, py) shows sees the light past
  // the cube: the segment from it towards the light, against the cube's box.
  const double lo[3] = {-0.5, 0, 5.5}, hi[3] = {0.5, 1, 6.5};
  auto groundPoint = [](int px, int py) {
    const double dx = (px - kWidth / 2 + 0.5) / 100, dy = (py - kHeight / 2 + 0.5) / 100;
    const double t = lit_scene::kGroundY / dy;
    return Vec{dx * t, lit_scene::kGroundY, t};
  };
  auto shaded = [&](const Vec& g) {
    double t0 = 0, t1 = 100;
    for (int k = 0; k < 3; ++k) {
      const double d = -z[std::size_t(k)];
      if (d == 0) {
        if (g[std::size_t(k)] < lo[k] || g[std::size_t(k)] > hi[k]) return false;
        continue;
      }
      double a = (lo[k] - g[std::size_t(k)]) / d, b = (hi[k] - g[std::size_t(k)]) / d;
      if (a > b) std::swap(a, b);
      t0 = std::max(t0, a);
      t1 = std::min(t1, b);
    }
    return t0 <= t1;
  };
  // Right of the cube, in its shadow: ambient only.  Left of it and in
  // front: Lambert's cosine of the light, whole.
  const Vec inShadow = groundPoint(92, 88);
  ASSERT_TRUE(shaded(inShadow));
  EXPECT_NEAR(Level(rgba, 92, 88), GroundLevel(0), 1);
  for (const auto& [px, py] : {std::pair{60, 90}, std::pair{80, 105}}) {
    ASSERT_FALSE(shaded(groundPoint(px, py))) << px << " " << py;
    EXPECT_NEAR(Level(rgba, px, py), GroundLevel(z[1]), 1) << px << " " << py;
  }
}

// A spot at the cube's height left of it shines along +x past it; its glow
// volume takes the map's shadows, so the cube leaves a dark column in the
// glowing cone.
TEST_F(ShadowFramesTest, AGlowingConeShowsTheCubesVolumeShadow) {
  const double L[3] = {-4, 0.5, 6};
  auto render = [&](bool volumeShadows) {
    ByteWriter glow;
    glow.U8(255).U8(255).U8(230).U8(160);  // far colour
    glow.U8(255).U8(255).U8(255).U8(255);  // near colour
    glow.F32(12).F32(0);                   // outer and inner radius
    glow.F32(1).F32(0.6f);                 // exponent, intensity
    if (volumeShadows) glow.BE32(16).F32(1);  // shadow samples, density exponent
    LightFields spot = Spot(L[0], L[1], L[2], glow.Bytes(), volumeShadows);
    // Light z along world +x, light y along world y.
    spot.matrix = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, L[0], L[1], L[2], 1};
    spot.matrix2 = spot.matrix;
    return Render(spot, {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, L[2], -L[1], -L[0], 1});
  };
  const std::vector<std::uint8_t> rgba = render(true);
  ASSERT_EQ(rgba.size(), std::size_t(kWidth * kHeight * 4));
  EXPECT_TRUE(MatchesGoldenRGBA("shadow_map_glow", rgba, kWidth, kHeight, 2));
  const std::vector<std::uint8_t> open = render(false);
  ASSERT_EQ(open.size(), rgba.size());
  // The cone glows over the empty background (its glow is the alpha there);
  // the background beyond the cone stays empty.
  EXPECT_GT(Level(rgba, 40, 66, 3), 100);
  EXPECT_EQ(Level(rgba, 8, 40, 3), 0);
  // Between the light and the cube the glow is whole; behind the cube, at
  // its height, the volume shadow takes a good part of it.
  EXPECT_NEAR(Level(rgba, 64, 66, 3), Level(open, 64, 66, 3), 2);
  EXPECT_LT(Level(rgba, 96, 66, 3), 0.85 * Level(open, 96, 66, 3));
  // Above the shadow column the two agree again.
  EXPECT_NEAR(Level(rgba, 96, 45, 3), Level(open, 96, 45, 3), 2);
}

}  // namespace
