#pragma once
// Group textures drawn by a real engine into an image: a flat map on a quad
// facing the camera, and a spherical map on a sphere whose seam faces it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "animator/display/drawing/geometry_drawer.h"
#include "animator/groups/group_texture_set.h"
#include "animator/groups/tests/texture_scene.h"
#include "animator/views/TriD/trid_engine.h"
#include "framework/draw/image_buffer.h"

namespace texture_test {

// An orthographic camera on +z looking down -z at [-1.25, 1.25]^2.
inline void LookAlongMinusZ(Engine3D::TriD_Engine& engine) {
  Engine3D::TriD_CameraRecord c;
  c.position = {0, 0, 6};
  c.direction = {0, 0, -1};
  c.up = {0, 1, 0};
  c.perspective = 0;
  c.SetFrustum(-1.25f, 1.25f, -1.25f, 1.25f, 0.5f, 20);
  engine.SetCamera(c);
}

// One frame of the group drawn by its texture set in the mode.
inline void DrawTextured(Engine3D::TriD_Engine& engine, GroupElement* group, std::int32_t mode) {
  LookAlongMinusZ(engine);
  engine.SetClearColor({0, 0, 0, 1});
  engine.BeginSceneClear();
  engine.SetModelMatrix(Engine3D::Fmat44(), 0);
  engine.SetCullMode(0);
  GeometryDrawer drawer(&engine, true);
  {
    // As the scene pass does: the drawer is reset for the group, the group
    // registered, then drawn.
    GroupTextures set(&engine, 0);
    drawer.Reset();
    drawer.vertices = Group_GetModel(group)->vertices.get();
    drawer.polygons = Group_GetModel(group)->faceSet.get();
    set.RegisterGroup(group);
    EXPECT_TRUE(set.DrawGroup(group, drawer, mode));
  }
  engine.EndScene();
}

// Which band a pixel shows: 0 red, 1 green, 2 blue, 3 white, -1 none.
inline int BandOf(std::uint32_t pixel) {
  const int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
  auto high = [](int c) { return c > 160; };
  auto low = [](int c) { return c < 96; };
  if (high(r) && low(g) && low(b)) return 0;
  if (low(r) && high(g) && low(b)) return 1;
  if (low(r) && low(g) && high(b)) return 2;
  if (high(r) && high(g) && high(b)) return 3;
  return -1;
}

inline void Dump(const ImageBuffer& image, const char* name) {
  const char* folder = std::getenv("GROUP_TEXTURE_DUMP");
  if (!folder) return;
  FILE* f = std::fopen((std::string(folder) + "/" + name + ".ppm").c_str(), "wb");
  if (!f) return;
  std::fprintf(f, "P6 %d %d 255\n", image.Width(), image.Height());
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const std::uint32_t p = image.Row32(y)[x];
      std::fputc(int(p >> 16 & 255), f), std::fputc(int(p >> 8 & 255), f), std::fputc(int(p & 255), f);
    }
  std::fclose(f);
}

// The flat map's four bands run across the quad left to right, in every
// textured mode.
inline void ExpectFlatMapShowsItsBands(Engine3D::TriD_Engine& engine, ImageBuffer& image, TextureScene& scene) {
  GroupElement* quad = scene.Quad();
  scene.Map(quad, 1);
  for (std::int32_t mode : {7, 8, 9}) {
    SCOPED_TRACE(mode);
    DrawTextured(engine, quad, mode);
    Dump(image, ("flat" + std::to_string(mode)).c_str());
    // The quad covers the middle 80 % of the frame; each band a fifth of it.
    const int w = image.Width(), y = image.Height() / 2;
    for (int band = 0; band < 4; ++band) {
      const int x = int(w * (0.1 + 0.2 * band + 0.1));
      EXPECT_EQ(BandOf(image.Row32(y)[x]), band) << "column " << x << ": " << std::hex << image.Row32(y)[x];
    }
    EXPECT_EQ(image.Row32(y)[2] & 0xFFFFFF, 0u) << "outside the quad the background";
  }
}

// Round the seam the sphere shows the image's two ends, red on the left of
// it and white on the right, and nothing of the bands between: a polygon
// drawn across the seam would show the whole image squeezed backwards.
inline void ExpectSphereSeamIsClean(Engine3D::TriD_Engine& engine, ImageBuffer& image, TextureScene& scene) {
  GroupElement* sphere = scene.Sphere(12, 24);
  scene.Map(sphere, 3);
  DrawTextured(engine, sphere, 8);
  Dump(image, "sphere");
  const int w = image.Width(), h = image.Height(), centre = w / 2;
  int left = 0, right = 0, between = 0;
  for (int y = h * 3 / 10; y < h * 7 / 10; ++y)
    for (int dx = -w / 12; dx <= w / 12; ++dx) {
      if (dx == 0) continue;
      const int band = BandOf(image.Row32(y)[centre + dx]);
      if (band == 1 || band == 2) ++between;
      // The seam's own few columns may go either way.
      if (dx < -3 && band == 0) ++left;
      if (dx > 3 && band == 3) ++right;
    }
  const int perSide = (w / 12 - 3) * (h * 7 / 10 - h * 3 / 10);
  EXPECT_EQ(between, 0) << "green or blue next to the seam";
  EXPECT_GT(left, perSide * 9 / 10) << "red left of the seam";
  EXPECT_GT(right, perSide * 9 / 10) << "white right of the seam";
}

}  // namespace texture_test
