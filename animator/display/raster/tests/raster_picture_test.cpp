// Whole pictures drawn straight through the rasteriser, against golden PNGs
// (within 2 levels per channel).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animator/scene/material_attributes.h"
#include "framework/tests/golden_image.h"
#include "raster_test_support.h"

namespace {

using namespace raster_test;

constexpr int kTolerance = 2;

::testing::AssertionResult Golden(const char* name, const Frame& f) {
  return MatchesGolden(name, f.Origin(), f.Width(), f.Height(), f.Stride(), kTolerance);
}

// A latitude-longitude sphere in eye space, with unit normals and texture
// coordinates 0..1 around and up.
std::vector<TriD_ZPolygon> Sphere(float cx, float cy, float cz, float radius, std::array<float, 4> colour) {
  constexpr int kAround = 12, kUp = 8;
  auto vertex = [&](int i, int j, TriD_ZVertex& v) {
    const float a = float(i) * 2.0f * float(M_PI) / kAround, b = float(j) * float(M_PI) / kUp;
    const float n[3] = {std::sin(b) * std::cos(a), -std::cos(b), std::sin(b) * std::sin(a)};
    for (int k = 0; k < 3; ++k) v.normal[k] = n[k];
    v.eye[0] = cx + radius * n[0], v.eye[1] = cy + radius * n[1], v.eye[2] = cz + radius * n[2];
    v.texture[0][0] = float(i) / kAround, v.texture[0][1] = float(j) / kUp;
    v.texture[1][0] = 2.0f * v.texture[0][0], v.texture[1][1] = v.texture[0][1];
  };
  std::vector<TriD_ZPolygon> faces;
  for (int j = 0; j < kUp; ++j)
    for (int i = 0; i < kAround; ++i) {
      TriD_ZPolygon p = Polygon({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, colour);
      vertex(i, j, p.vertices[0]);
      vertex(i, j + 1, p.vertices[1]);
      vertex(i + 1, j + 1, p.vertices[2]);
      vertex(i + 1, j, p.vertices[3]);
      faces.push_back(p);
    }
  return faces;
}

// Perspective looking down +z with y up, a panel's centre at column cx.
void Camera(TriD_ZRaster* c, float cx) { ZRasterSetProjection(c, 0.1f, 40.0f, 1.0f, cx, 20.0f, 1.0f, -1.0f); }

void TwoLightsAndFog(TriD_ZRaster* c, std::vector<TriD_ZLight>& lights) {
  MaterialAttributes material;
  InitMaterialAttributes(&material);
  material.colour3 = Atlas::ColorARGB{255, 160, 160, 160};  // highlight
  material.real14 = 24.0f;                                  // shininess
  ZRasterSetMaterial(c, &material);
  ZRasterSetAmbient(c, 0.12f, 0.12f, 0.15f);
  lights = {Light(kZLightDirectional, {-1, 1.5f, -1}), Light(kZLightSpot, {4, -1, 1}, {0, 0, 4})};
  lights[0].intensity = 0.8f;
  lights[1].colour = Atlas::ColorARGB{255, 255, 110, 60};
  lights[1].innerCone = 25, lights[1].outerCone = 50;
  ZRasterSetLights(c, 2, lights.data());
  const float origin[3] = {0, 0, 0};
  ZRasterSetFog(c, 1, Packed(70, 90, 130), origin, 3.0f, 7.0f, 0.0f, 0.9f);
}

// A sphere and a slab behind it, each in flat, smooth and per-pixel shading.
TEST(RasterPicture, ShadingWithTwoLightsAndFog) {
  Frame f(120, 40);
  f.Clear(Packed(20, 24, 32));
  std::vector<TriD_ZLight> lights;
  TwoLightsAndFog(f.context, lights);
  ZRasterSetInterpolation(f.context, 1, 0);
  const int modes[3][4] = {{0, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}};
  for (int panel = 0; panel < 3; ++panel) {
    TriD_ZRaster* c = f.context;
    Camera(c, 20.0f + 40.0f * float(panel));
    ZRasterSetShading(c, modes[panel][0], modes[panel][1], modes[panel][2], modes[panel][3]);
    for (TriD_ZPolygon& p : Sphere(0.0f, 0.0f, 4.0f, 1.3f, {0.9f, 0.75f, 0.4f, 1.0f})) ZRasterDrawPolygonClipped(c, &p);
    TriD_ZPolygon slab = Polygon({{-1.6f, 1.6f, 3.0f}, {1.6f, 1.6f, 8.0f}, {1.6f, -1.0f, 8.0f}, {-1.6f, -1.0f, 3.0f}},
                                 {0.5f, 0.8f, 0.6f, 1.0f});
    for (int i = 0; i < 4; ++i) slab.vertices[i].normal[0] = -0.7f, slab.vertices[i].normal[2] = -0.7f;
    ZRasterDrawPolygonClipped(c, &slab);
  }
  EXPECT_TRUE(Golden("raster_shading", f));
}

// Two texture units: a checkerboard and an orange ramp laid over it by a
// blend mode, on a flat quad, a smoothly coloured quad and a lit sphere.
TEST(RasterPicture, TwoTextureUnitsWithBlendModes) {
  std::vector<std::uint8_t> checker(8 * 8 * 4), ramp(8 * 8 * 4);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      std::uint8_t* c = &checker[(y * 8 + x) * 4];
      const bool dark = (x + y) % 2;
      c[0] = dark ? 40 : 220, c[1] = dark ? 60 : 230, c[2] = dark ? 140 : 240, c[3] = 255;
      std::uint8_t* r = &ramp[(y * 8 + x) * 4];
      r[0] = 255, r[1] = std::uint8_t(90 + 20 * y), r[2] = 30, r[3] = std::uint8_t(x * 36);
    }
  auto unit = [](std::vector<std::uint8_t>& texels, std::uint32_t addressing, int blend) {
    TriD_ZTextureUnit u;
    ZRasterInitTextureUnit(&u);
    u.texels = texels.data(), u.rowBytes = 32, u.crop.Set(0, 0, 8, 8);
    u.scale[0] = u.scale[1] = 8.0f;
    u.addressing = addressing, u.sampler = kZTexAlpha, u.projection = 1;
    u.blendMode = blend ? 0x8000 | ((blend - 1) << 8) : 0;
    return u;
  };
  Frame f(120, 40);
  f.Clear(Packed(30, 30, 30));
  std::vector<TriD_ZLight> lights;
  TwoLightsAndFog(f.context, lights);
  ZRasterSetFog(f.context, 0, 0, nullptr, 0.0f, 0.0f, 0.0f, 0.0f);
  TriD_ZRaster* c = f.context;

  // Flat, unlit: overlay.
  TriD_ZTextureUnit units[2] = {unit(checker, kZTexRepeatU | kZTexRepeatV | kZTexNoRangeTest, 0),
                                unit(ramp, kZTexClampU | kZTexClampV | kZTexNoRangeTest, 3)};
  ZRasterBindTextureUnits(c, units, 2, 0);
  ZRasterSetShading(c, 0, 0, 0, 1);
  TriD_ZPolygon quad = Polygon({{3, 3, 1}, {37, 5, 1}, {35, 37, 1}, {4, 34, 1}}, {0.2f, 0.3f, 0.9f, 1.0f});
  const float st[4][2] = {{0, 1}, {1.5f, 1}, {1.5f, 0}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    quad.vertices[i].texture[0][0] = st[i][0], quad.vertices[i].texture[0][1] = st[i][1];
    quad.vertices[i].texture[1][0] = st[i][0] / 1.5f, quad.vertices[i].texture[1][1] = st[i][1];
  }
  ZRasterDrawPolygon(c, &quad);

  // Smooth vertex colours, multiply, with a textured thin line and points.
  units[1].blendMode = 0x8000;
  ZRasterSetShading(c, 0, 1, 0, 1);
  ZRasterSetInterpolation(c, 0, 1);
  TriD_ZPolygon smooth = quad;
  const float colours[4][3] = {{1, 0.2f, 0.2f}, {0.2f, 1, 0.2f}, {0.2f, 0.2f, 1}, {1, 1, 0.2f}};
  for (int i = 0; i < 4; ++i) {
    smooth.vertices[i].eye[0] += 40.0f;
    for (int k = 0; k < 3; ++k) smooth.vertices[i].rgba[k] = colours[i][k];
  }
  ZRasterDrawPolygon(c, &smooth);
  TriD_ZPolygon line = Polygon({{44, 38, 0.5f}, {78, 30, 0.5f}}, {1, 1, 1, 1});
  line.vertices[1].texture[0][0] = 3.0f;
  ZRasterDrawPolygon(c, &line);
  for (int i = 0; i < 4; ++i) {
    TriD_ZPolygon point = Polygon({{46.0f + 8 * i, 2, 0.5f}}, {1, 1, 1, 1});
    point.vertices[0].texture[0][0] = 0.125f * i;
    ZRasterDrawPolygon(c, &point);
  }

  // A lit sphere shaded per pixel, the ramp (without the range bit, so
  // clipped to its range) by hue, the blend flag off.
  units[0].addressing = kZTexRepeatU | kZTexMirrorU | kZTexRepeatV | kZTexNoRangeTest;
  units[1] = unit(ramp, kZTexClampU | kZTexClampV, 12);
  ZRasterBindTextureUnits(c, units, 2, 0);
  ZRasterSetInterpolation(c, 1, 0);
  ZRasterSetShading(c, 1, 0, 0, 0);
  Camera(c, 100.0f);
  for (TriD_ZPolygon& p : Sphere(0.0f, 0.0f, 4.0f, 1.5f, {1, 1, 1, 1})) ZRasterDrawPolygonClipped(c, &p);
  EXPECT_TRUE(Golden("raster_textures", f));
}

// Thin lines in every direction, smooth and per-pixel lines, wide lines
// and points of several sizes, some cut by the clip rectangle.
TEST(RasterPicture, WideAndThinLinesAndPoints) {
  Frame f(120, 40);
  f.Clear(Packed(16, 16, 16));
  TriD_ZRaster* c = f.context;
  // A star of thin flat lines.
  for (int i = 0; i < 16; ++i) {
    const float a = float(i) * float(M_PI) / 8.0f + 0.05f;
    const float hue = float(i) / 16.0f;
    Draw(f, Polygon({{20, 20, 0.5f}, {20 + 18 * std::cos(a), 20 + 18 * std::sin(a), 0.5f}},
                    {1.0f - hue, 0.4f + 0.6f * hue, 0.5f, 1.0f}));
  }
  // Smooth lines, the last running off the bottom edge.
  ZRasterSetShading(c, 0, 1, 0, 1);
  ZRasterSetInterpolation(c, 0, 1);
  for (int i = 0; i < 4; ++i) {
    TriD_ZPolygon p = Polygon({{42, 4.0f + 9 * i, 0.5f}, {78, 8.0f + 11 * i, 0.5f}}, {1, 0.1f, 0.1f, 1});
    p.vertices[1].rgba[0] = 0.1f, p.vertices[1].rgba[2] = 1.0f;
    ZRasterDrawPolygon(c, &p);
  }
  // A per-pixel shaded line under a light.
  TriD_ZLight light = Light(0, {60, 20, -20});
  ZRasterSetLights(c, 1, &light);
  ZRasterSetShading(c, 1, 0, 0, 0);
  ZRasterSetInterpolation(c, 1, 0);
  TriD_ZPolygon lit = Polygon({{44, 36, 0.4f}, {76, 2, 0.4f}}, {0.9f, 0.9f, 0.3f, 1});
  lit.vertices[0].normal[2] = -1.0f, lit.vertices[1].normal[0] = 1.0f;
  ZRasterDrawPolygon(c, &lit);
  // Wide lines (one shorter than its width) and points, flat.
  ZRasterSetLights(c, 0, nullptr);
  ZRasterSetShading(c, 0, 0, 0, 1);
  ZRasterSetInterpolation(c, 0, 0);
  c->halfLineWidth = 2.0f;
  Draw(f, Polygon({{84, 6, 0.3f}, {116, 14, 0.3f}}, {0.3f, 0.9f, 0.9f, 1}));
  Draw(f, Polygon({{86, 30, 0.3f}, {110, 38, 0.3f}}, {0.9f, 0.5f, 0.9f, 1}));
  c->halfLineWidth = 4.0f;
  Draw(f, Polygon({{112, 26, 0.2f}, {113, 27, 0.2f}}, {1, 1, 1, 1}));
  for (int i = 0; i < 6; ++i) {
    c->halfPointSize = 0.5f + 0.5f * float(i);
    Draw(f, Polygon({{86.0f + 5.0f * float(i) + 0.5f * float(i * i) / 2, 22, 0.1f}}, {1, 0.8f, 0.2f, 1}));
  }
  c->halfPointSize = 3.0f;
  Draw(f, Polygon({{119, 39, 0.1f}}, {1, 0.2f, 0.2f, 1}));
  EXPECT_TRUE(Golden("raster_lines", f));
}

}  // namespace
