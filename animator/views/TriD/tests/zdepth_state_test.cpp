// Engine state of the z-buffer engine: modes, spaces, frames, accumulation,
// lights with their packing, and the light record's own maths.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "zdepth_test_support.h"

namespace {

using namespace trid_test;

void Triangle(TriD_Engine& e, float x, float y, float size) {
  e.BeginPrimitive(3);
  e.Vertex3(x - size, y - size, 0), e.Vertex3(x, y + size, 0), e.Vertex3(x + size, y - size, 0);
  e.EndPrimitive();
}

TEST(ZDepthState, SettersStoreEveryValueAndPassOnlyKnownOnes) {
  ZEngine z;
  TriD_ZDepth& e = z.engine;
  e.SetDepthFunction(7);
  e.SetDepthFunction(9);
  EXPECT_EQ(e.GetDepthFunction(), 9);
  EXPECT_EQ(e.GetRaster()->depthFunction, 7);
  e.SetBlendMode(2);
  e.SetBlendMode(5);
  EXPECT_EQ(e.GetBlendMode(), 5);
  EXPECT_EQ(e.GetRaster()->blendMode, 2);
  struct Pen {
    float value, half;
  } pens[] = {{0.5f, 0.5f}, {1, 0.5f}, {4, 2}, {0, 0.5f}};
  for (const Pen& p : pens) {
    e.SetLineWidth(p.value);
    EXPECT_EQ(e.GetLineWidth(), p.value);
    EXPECT_EQ(e.GetRaster()->halfLineWidth, p.half);
  }
  // Each pen is its own: a point size leaves the line width.
  e.SetLineWidth(1);
  e.SetPointSize(5);
  EXPECT_EQ(e.GetRaster()->halfLineWidth, 0.5f);
  EXPECT_EQ(e.GetRaster()->halfPointSize, 2.5f);
  e.SetShadingMode(7);
  EXPECT_EQ(e.GetShadingMode(), 7);
  e.SetMaxTextureSize(300);
  EXPECT_EQ(e.GetMaxTextureSize(), 300);
  EXPECT_EQ(e.GetTwoSidedLighting(), 0);
  EXPECT_TRUE(e.NextLightPass());
  EXPECT_TRUE(e.BeginDisplayList(3));
  EXPECT_TRUE(e.BeginDisplayList(3));
  EXPECT_TRUE(e.CanRedisplay());
}

TEST(ZDepthState, ModelMatrixChoosesNormalMode) {
  ZEngine z;
  Fmat44 rotation;
  rotation.SetAxisRotation(0, 0, 1, 0.4f);
  rotation.Translate(3, 0, 0);
  z.engine.SetModelMatrixAuto(rotation);
  // Lit drawing with a unit normal through a rotation stays as bright as
  // the same drawing without it; through a scale of 2 the normals are
  // renormalised, so the brightness is the same again.
  SetSceneAmbient({0, 0, 0, 1});
  TriD_LightRecord light;
  light.type = 1;
  light.direction = {0, 0, -1};
  light.position = {0, 0, 10};
  auto brightness = [&](const Fmat44& m) {
    ZEngine l;
    l.engine.SetShadingMode(2);
    l.engine.AddLight(&light);
    l.Begin();
    l.engine.SetModelMatrixAuto(m);
    l.engine.BeginPrimitive(3);
    for (int i = 0; i < 3; ++i) l.engine.Normal3(0, 0, 1), l.engine.Vertex3(i == 1 ? 0 : (i ? 10 : -10), i == 1 ? 10 : -10, 0);
    l.engine.EndPrimitive();
    l.End();
    return l.At(80, 62) & 255;
  };
  Fmat44 scale;
  scale.Scale(2, 2, 2);
  const auto plain = brightness(Fmat44());
  EXPECT_GT(plain, 200u);
  EXPECT_EQ(brightness(rotation), plain);
  EXPECT_EQ(brightness(scale), plain);
}

TEST(ZDepthState, CoordinateSpaces) {
  ZEngine z;
  Fmat44 m;
  m.Translate(5, 0, 0);
  z.engine.SetModelMatrixAuto(m);
  z.Begin();
  Fpoint2 before, after;
  ASSERT_TRUE(z.engine.Project({0, 0, 0}, before));
  z.engine.SetCoordinateSpace(2);  // already current: nothing
  z.engine.SetCoordinateSpace(1);
  // Window pixels: a triangle at pixel coordinates, whatever the depth.
  z.engine.BeginPrimitive(3);
  z.engine.Vertex3(10, 10, 0), z.engine.Vertex3(30, 10, 0), z.engine.Vertex3(20, 30, 0);
  z.engine.EndPrimitive();
  z.engine.SetCoordinateSpace(2);
  ASSERT_TRUE(z.engine.Project({0, 0, 0}, after));
  EXPECT_EQ(before.x, after.x);
  EXPECT_EQ(before.x, 85.0f);
  EXPECT_EQ(z.engine.GetModelMatrix().m[12], 5.0f);
  z.End();
  EXPECT_TRUE(z.Lit(20, 15));
  EXPECT_FALSE(z.Lit(20, 100));
}

TEST(ZDepthState, BackgroundEnabledWithoutImageClearsLikeBeginSceneClear) {
  ZEngine z;
  z.engine.SetClearColor({0, 0, 1, 1});
  z.engine.SetBackgroundImageEnabled(true);
  z.engine.BeginScene(false);
  z.End();
  EXPECT_EQ(z.At(3, 3), 0x0000FFu);
  // Keeping the colour keeps it.
  z.engine.SetClearColor({1, 0, 0, 1});
  z.engine.BeginScene(true);
  z.End();
  EXPECT_EQ(z.At(3, 3), 0x0000FFu);
}

TEST(ZDepthState, FourStillSubFramesAccumulatedGiveTheSceneBack) {
  ZEngine still, blurred;
  still.engine.SetClearColor({0.2f, 0.3f, 0.4f, 1});
  blurred.engine.SetClearColor({0.2f, 0.3f, 0.4f, 1});
  still.Begin();
  still.engine.SetColor({0.8f, 0.6f, 0.2f, 1});
  Triangle(still.engine, 0, 0, 40);
  still.End();

  blurred.engine.AccumulateFrame(1.0f);  // off: nothing
  blurred.engine.SetAccumulationEnabled(true, false);
  ASSERT_TRUE(blurred.engine.IsAccumulationEnabled());
  blurred.engine.BeginSceneClear();
  blurred.engine.ClearAccumBuffer();
  for (int i = 0; i < 4; ++i) {
    blurred.engine.ClearAll();
    blurred.engine.SetColor({0.8f, 0.6f, 0.2f, 1});
    Triangle(blurred.engine, 0, 0, 40);
    blurred.engine.AccumulateFrame(0.25f);
  }
  blurred.engine.ReturnAccumulation();
  blurred.End();
  for (int y = 0; y < 120; y += 7)
    for (int x = 0; x < 160; x += 5)
      for (int shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR(int((still.At(x, y) >> shift) & 255), int((blurred.At(x, y) >> shift) & 255), 1)
            << x << ", " << y;
}

TEST(ZDepthState, BackingStoreRestoresTheFrame) {
  ZEngine z;
  z.engine.SetBackingStore(true);
  ASSERT_TRUE(z.engine.HasBackingStore());
  z.Begin();
  Triangle(z.engine, -40, 0, 20);
  z.engine.SaveBackingStore();
  Triangle(z.engine, 40, 0, 20);
  z.engine.RestoreBackingStore();
  z.End();
  EXPECT_TRUE(z.Lit(40, 60));
  EXPECT_FALSE(z.Lit(120, 60));
}

// --- Lights.

TEST(ZDepthLights, PackingFollowsTheList) {
  ZEngine z;
  z.engine.SetShadingMode(2);
  TriD_LightRecord point, dark, spot;
  point.type = 2;
  point.position = {0, 0, 20};
  point.falloffDistance = 5, point.falloffKind = 1, point.falloff[0] = 2, point.falloff[1] = 3;
  dark.flags = 6;  // neither diffuse nor specular
  spot.type = 3;
  spot.innerCone = 10, spot.outerCone = 20, spot.spotExponent = 0;
  z.engine.AddLight(&point);
  z.engine.AddLight(&dark);
  z.engine.AddLight(&spot);
  z.Begin();
  Triangle(z.engine, 0, 0, 10);
  ASSERT_EQ(z.engine.PackedLightCount(), 2);
  const TriD_ZLight* packed = z.engine.PackedLights();
  EXPECT_TRUE(packed[0].flags & kZLightAttenuated);
  EXPECT_EQ(packed[0].radius, 2.0f);
  EXPECT_EQ(packed[0].intensity, 3.0f);  // times the second parameter
  EXPECT_NEAR(packed[0].position[2], -10.0f, 1e-5f);  // eye space: behind the eye
  EXPECT_TRUE(packed[1].flags & kZLightSpot);
  EXPECT_EQ(packed[1].innerCone, 20.0f);
  EXPECT_EQ(packed[1].outerCone, 40.0f);
  EXPECT_EQ(packed[1].coneExponent, 0.0001f);
  // The spot reuses the record the falloff light filled before: cleared.
  z.engine.RemoveLight(&point);
  z.engine.RemoveLight(&point);  // absent: the list stays
  Triangle(z.engine, 0, 0, 10);
  ASSERT_EQ(z.engine.PackedLightCount(), 1);
  EXPECT_FALSE(packed[0].flags & kZLightAttenuated);
  EXPECT_EQ(packed[0].radius, 0.0f);
  EXPECT_EQ(packed[0].range, 0.0f);
  EXPECT_EQ(packed[0].quadraticFactor, 0.0f);
  z.End();
}

TEST(ZDepthLights, DestroyedLightLeavesEveryEngine) {
  ZEngine a, b;
  auto light = std::make_unique<TriD_LightRecord>();
  light->type = 1;
  a.engine.AddLight(light.get());
  a.engine.AddLight(light.get());
  b.engine.AddLight(light.get());
  EXPECT_EQ(light->RegistrationCount(), 3);
  light.reset();
  EXPECT_EQ(a.engine.LightListSize(), 0);
  EXPECT_EQ(b.engine.LightListSize(), 0);
  a.engine.SetShadingMode(2);
  a.Begin();
  Triangle(a.engine, 0, 0, 20);  // repacks from the list
  a.End();
  EXPECT_EQ(a.engine.PackedLightCount(), 0);

  // An engine that goes first leaves the light's registrations.
  TriD_LightRecord kept;
  {
    ZEngine c;
    c.engine.AddLight(&kept);
    EXPECT_EQ(kept.RegistrationCount(), 1);
  }
  EXPECT_EQ(kept.RegistrationCount(), 0);
}

TEST(ZDepthLights, AttenuationAndFalloffTable) {
  TriD_LightRecord l;
  EXPECT_EQ(l.Attenuation(), 0.0f);
  l.falloffDistance = 2;
  EXPECT_FLOAT_EQ(l.Attenuation(), 2.5f);  // 10 / d^2
  l.falloffKind = 1, l.falloff[0] = 0, l.falloff[1] = 1.5f;
  EXPECT_FLOAT_EQ(l.Attenuation(), 0.5f / (0.00001f * 0.00001f));
  l.falloff[0] = 2, l.falloff[1] = 1.0f;
  EXPECT_NEAR(l.Attenuation(), 0.1f / 4, 1e-6f);
  l.falloffKind = 7;
  EXPECT_EQ(l.Attenuation(), 0.0f);

  l.falloff[1] = 1.5f, l.falloff[2] = 0.5f;
  float table[65];
  l.FalloffTable(table);
  EXPECT_EQ(table[0], 1.5f);
  EXPECT_EQ(table[64], 1.0f);
  for (int i = 1; i < 64; ++i) {
    EXPECT_LE(table[i], 1.5f);
    EXPECT_LE(table[i], table[i - 1] + 1e-6f) << i;  // falls from s towards 1
    EXPECT_GE(table[i], 0.9f) << i;
  }
}

}  // namespace

namespace {

// A lit line takes the light by the normal given for it, as OpenGL lights
// it by the current normal: one normal before its two vertices is enough.
// Each line is the only one of its primitive.
TEST(ZDepthLights, ALineIsLitByTheOneNormalGivenForIt) {
  const Fcolor ambient = GetSceneAmbient();
  SetSceneAmbient({0, 0, 0, 1});
  TriD_LightRecord light;
  light.type = 1;
  light.direction = {0, 0, -1};  // shines on what faces +z
  struct Case {
    const char* what;
    float normal[3];
    int kind;
    bool bright;
  } cases[] = {
      {"line facing the light", {0, 0, 1}, 2, true},
      {"line turned away", {0, 0, -1}, 2, false},
      {"line turned sideways", {1, 0, 0}, 2, false},
      {"strip turned away", {0, 0, -1}, 6, false},
  };
  for (const Case& c : cases) {
    ZEngine z;
    z.engine.SetShadingMode(1);  // flat and lit, as lit outlines are drawn
    z.engine.AddLight(&light);
    z.Begin();
    z.engine.BeginPrimitive(c.kind);
    z.engine.Normal3(c.normal[0], c.normal[1], c.normal[2]);
    z.engine.Vertex3(-20, 0, 0);
    z.engine.Vertex3(20, 0, 0);
    z.engine.EndPrimitive();
    z.End();
    const std::uint32_t level = z.At(85, 60) & 255;
    if (c.bright)
      EXPECT_GT(level, 200u) << c.what;
    else
      EXPECT_LT(level, 20u) << c.what;
  }
  SetSceneAmbient(ambient);
}

}  // namespace

namespace {

// A flat lit line takes the light as OpenGL gives it: at its last vertex,
// by that vertex's normal as given (never turned to the viewer, as only
// polygons are), and before clipping moves that vertex.
TEST(ZDepthLights, AFlatLitLineTakesTheLightOfItsLastVertexAsGiven) {
  const Fcolor ambient = GetSceneAmbient();
  SetSceneAmbient({0, 0, 0, 1});
  struct Case {
    const char* what;
    bool perspective;
    int lightType;
    Fxyz light;  // direction of a directional light, position of a point light
    Fxyz from, to, fromNormal, toNormal;
    int x;  // a pixel of the line on row 60
    bool bright;
  } cases[] = {
      {"turned from the viewer, to the light", true, 1, {0, 0, 1}, {-4, 0, 0}, {4, 0, 0}, {0, 0, -1}, {0, 0, -1},
       85, true},
      {"turned to the viewer, from the light", true, 1, {0, 0, 1}, {-4, 0, 0}, {4, 0, 0}, {0, 0, 1}, {0, 0, 1},
       85, false},
      {"the last vertex turned to the light", false, 1, {0, 0, -1}, {-20, 0, 0}, {20, 0, 0}, {1, 0, 0}, {0, 0, 1},
       85, true},
      {"only the first vertex turned to the light", false, 1, {0, 0, -1}, {-20, 0, 0}, {20, 0, 0}, {0, 0, 1},
       {1, 0, 0}, 85, false},
      {"the last vertex beyond the window, under a point light", false, 2, {300, 0, 10}, {-20, 0, 0}, {300, 0, 0},
       {0, 0, 1}, {0, 0, 1}, 100, true},
      {"the last vertex behind the camera, under a point light", true, 2, {4, 0, 12.2f}, {-4, 0, 0}, {4, 0, 12},
       {0, 0, 1}, {0, 0, 1}, 85, true},
      {"the last vertex's normal of no length", false, 1, {0, 0, -1}, {-20, 0, 0}, {20, 0, 0}, {0, 0, 1}, {0, 0, 0},
       85, false},
      {"the last vertex's normal far too long for its squares", false, 1, {0, 0, -1}, {-20, 0, 0}, {20, 0, 0},
       {0, 0, 1}, {0, 0, 1e30f}, 85, true},
      {"the last vertex's normal far too short for its squares", false, 1, {0, 0, -1}, {-20, 0, 0}, {20, 0, 0},
       {0, 0, 1}, {0, 0, 1e-30f}, 85, true},
  };
  for (const Case& c : cases) {
    ZEngine z;
    if (c.perspective) {
      TriD_CameraRecord camera = PixelCamera(160, 120);
      camera.perspective = 1;
      camera.SetFrustum(-0.8f, 0.8f, -0.6f, 0.6f, 1, 100);  // ten pixels a unit at z = 0
      z.engine.SetCamera(camera);
    }
    TriD_LightRecord light;
    light.type = c.lightType;
    if (c.lightType == 1)
      light.direction = c.light;
    else
      light.position = c.light;
    z.engine.SetShadingMode(1);  // flat and lit, as lit outlines are drawn
    z.engine.AddLight(&light);
    z.Begin();
    z.engine.BeginPrimitive(2);
    z.engine.NormalVector(c.fromNormal);
    z.engine.VertexVector(c.from);
    z.engine.NormalVector(c.toNormal);
    z.engine.VertexVector(c.to);
    z.engine.EndPrimitive();
    z.End();
    const std::uint32_t level = z.At(c.x, 60) & 255;
    if (c.bright)
      EXPECT_GT(level, 240u) << c.what;
    else
      EXPECT_LT(level, 20u) << c.what;
  }
  SetSceneAmbient(ambient);
}

}  // namespace
