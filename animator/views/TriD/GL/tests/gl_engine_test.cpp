/*
 * Draws scenes with the OpenGL engine and compares the pixels with those of the z-buffer engine,
 * then checks lights, shader material, text, index lists, backgrounds and textures one by one.
 * Comparisons draw the same function through the common engine interface into two 160 by 120
 * images and count the pixels that agree within a tolerance. Tests on GLDisplayTest need a
 * display; the last one runs on the headless window system and shows the z-buffer engine taking
 * over the port. Ports are declared before their engines, so each engine is destroyed while its
 * port still exists.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdlib>
#include <cmath>
#include <cstring>
#include <memory>

#include "animator/views/TriD/GL/glsl_state.h"
#include "animator/views/TriD/GL/tests/gl_test_support.h"
#include "animator/views/TriD/GL/trid_gl_engine.h"
#include "animator/views/TriD/GL/trid_gl_font.h"
#include "animator/views/TriD/tests/trid_test_scenes.h"
#include "animator/views/TriD/trid_port.h"
#include "animator/views/TriD/trid_zdepth.h"
#include "framework/draw/image_buffer.h"
#include "framework/headless/headless_window_system.h"

namespace Engine3D {
namespace {

using trid_test::TestScene;

// Compares the three colour channels and ignores alpha. The tolerance is inclusive: at 12, 0x30
// and 0x3C match but 0x30 and 0x3D do not.
bool Within(std::uint32_t p, std::uint32_t q, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

// Share of pixels of `a` whose channels lie within the tolerance of the same
// pixel of `b`, or, on a silhouette, of a pixel of `b` at most one pixel away.
double ShareAlike(const ImageBuffer& a, const ImageBuffer& b, int tolerance) {
  int alike = 0;
  // The loops follow the size of a, so b must be at least as large, and there must be at least one
  // pixel for the division at the end.
  const int w = a.Width(), h = a.Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool same = false;
      for (int dy = -1; dy <= 1 && !same; ++dy)
        for (int dx = -1; dx <= 1 && !same; ++dx) {
          const int u = x + dx, v = y + dy;
          if (u < 0 || v < 0 || u >= w || v >= h) continue;
          // Away from the centre only where `b` has an edge.
          if ((dx || dy) && Within(b.Row32(y)[x], b.Row32(v)[u], tolerance)) continue;
          same = Within(a.Row32(y)[x], b.Row32(v)[u], tolerance);
        }
      alike += same;
    }
  return double(alike) / (w * h);
}

using GLEngineTest = GLDisplayTest;

TEST_F(GLEngineTest, ScenesLookLikeTheZBufferEngines) {
  // The other reference scenes hold specular highlights, or images that the
  // OpenGL engine stretches over the port where the z-buffer engine places
  // them at their destination: the engines' own models differ there.
  for (TestScene scene : {TestScene::kCubeUnlitOrthographic}) {
    // Each engine draws in a block of its own, so the first is gone before the second starts and
    // both images are complete when they are compared.
    ImageBuffer gl(FWRect(0, 0, 160, 120), 32), z(FWRect(0, 0, 160, 120), 32);
    {
      TriD_OffscreenPort port(&gl);
      TriD_GLEngine engine(&port);
      trid_test::TestSceneResources resources;
      trid_test::DrawTestScene(engine, scene, resources);
    }
    {
      TriD_OffscreenPort port(&z);
      TriD_ZDepth engine(&port);
      trid_test::TestSceneResources resources;
      trid_test::DrawTestScene(engine, scene, resources);
    }
    // Set to an existing directory, this variable makes the test write both images there as binary
    // PPM files, to look at after a failure.
    if (const char* dump = std::getenv("GL_TEST_DUMP")) {
      for (auto [img, name] : {std::pair{&gl, "gl"}, std::pair{&z, "z"}}) {
        FILE* f = std::fopen((std::string(dump) + "/" + name + std::to_string(int(scene)) + ".ppm").c_str(), "wb");
        std::fprintf(f, "P6 %d %d 255\n", img->Width(), img->Height());
        for (int y = 0; y < img->Height(); ++y)
          for (int x = 0; x < img->Width(); ++x) {
            const std::uint32_t p = img->Row32(y)[x];
            // PPM wants red, green, blue; the pixel holds them at bits 16, 8 and 0, and its alpha
            // is dropped.
            std::fputc(int(p >> 16 & 255), f), std::fputc(int(p >> 8 & 255), f), std::fputc(int(p & 255), f);
          }
        std::fclose(f);
      }
    }
    // Of the 19200 pixels at least 19008 must agree, which leaves at most 192 for differences in
    // rasterising.
    EXPECT_GE(ShareAlike(gl, z, 12), 0.99) << int(scene);
  }
}

// A smooth-shaded sphere under a directional and a point light, without
// highlights, seen by a shifted perspective camera.
void DrawLitSphere(TriD_Engine& e) {
  TriD_CameraRecord c;
  c.position = {0, 0, 6};
  c.perspective = 1;
  // The extent of 1.2 by 0.9 has the 4:3 ratio of the 160 by 120 image, so the sphere is not
  // stretched.
  c.SetFrustum(-0.6f, 0.6f, -0.45f, 0.45f, 0.5f, 20);
  c.verticalShift = 0.08f, c.horizontalShift = -0.1f;
  e.SetCamera(c);
  e.SetShadingMode(2);
  e.SetClearColor({0.1f, 0.1f, 0.15f, 1});
  // The engine is given pointers to these locals, so RemoveAllLights has to run before the
  // function returns.
  TriD_LightRecord directional, point;
  directional.type = 1, directional.direction = {1, 1, -1}, directional.intensity = 0.5f;
  point.type = 2, point.position = {2, 2, 2}, point.falloffDistance = 6;
  point.SetColour(1, 0.6f, 0.3f, 1);
  e.AddLight(&directional), e.AddLight(&point);
  TriD_MaterialRecord material(Fcolor{0.8f, 0.8f, 0.75f, 1});
  material.ambientFilter = {1, 1, 1, 1};
  e.SetMaterialEnabled(true);
  e.SetMaterial(material);
  e.BeginSceneClear();
  e.BeginLightPasses();
  // The whole geometry is sent again for each light pass, until NextLightPass returns true to say
  // that no pass is left.
  do {
    e.SetAllLightsEnabled(true);
    e.SetModelMatrixAuto(Fmat44());
    constexpr int kRings = 24, kSegments = 32;
    constexpr float kPi = 3.14159265f, r = 1.1f;
    for (int i = 0; i < kRings; ++i) {
      // One primitive per ring, zigzagging between its upper and lower circle. The segments run to
      // 32 inclusive to close the ring, which gives 33 pairs, or 66 vertices.
      e.BeginPrimitive(8);
      for (int j = 0; j <= kSegments; ++j)
        for (int k : {i, i + 1}) {
          // The angle t goes from 0 at the upper pole to pi at the lower one; k = 12 is the
          // equator. The direction n has length 1, so it serves as the normal and, times the
          // radius, as the position.
          const float t = kPi * float(k) / kRings, p = 2 * kPi * float(j) / kSegments;
          const Fxyz n{std::sin(t) * std::cos(p), std::cos(t), std::sin(t) * std::sin(p)};
          e.NormalVector(n);
          e.Vertex3(n.x * r, n.y * r, n.z * r);
        }
      e.EndPrimitive();
    }
  } while (!e.NextLightPass());
  e.EndScene();
  e.RemoveAllLights();
}

TEST_F(GLEngineTest, ALitSphereLooksLikeTheZBufferEngines) {
  ImageBuffer gl(FWRect(0, 0, 160, 120), 32), z(FWRect(0, 0, 160, 120), 32);
  {
    TriD_OffscreenPort port(&gl);
    TriD_GLEngine engine(&port);
    DrawLitSphere(engine);
  }
  {
    TriD_OffscreenPort port(&z);
    TriD_ZDepth engine(&port);
    DrawLitSphere(engine);
  }
  if (const char* dump = std::getenv("GL_TEST_DUMP")) {
    for (auto [img, name] : {std::pair{&gl, "gl"}, std::pair{&z, "z"}}) {
      // The suffix keeps these files apart from the numbered ones of the scene test.
      FILE* f = std::fopen((std::string(dump) + "/" + name + "-sphere.ppm").c_str(), "wb");
      std::fprintf(f, "P6 %d %d 255\n", img->Width(), img->Height());
      for (int y = 0; y < img->Height(); ++y)
        for (int x = 0; x < img->Width(); ++x) {
          const std::uint32_t p = img->Row32(y)[x];
          std::fputc(int(p >> 16 & 255), f), std::fputc(int(p >> 8 & 255), f), std::fputc(int(p & 255), f);
        }
      std::fclose(f);
    }
  }
  EXPECT_GE(ShareAlike(gl, z, 12), 0.99);
}

// A cube's outlines as the views draw them: for each face its normal, then
// its four edges, all in one line primitive, so that every edge is drawn
// twice at the same depth (once the other way round).  Unlit, each face in
// a colour of its own; lit, white under a point light near the cube, as
// the views light outlines (flat).
void DrawCubeOutlines(TriD_Engine& e, bool lit) {
  TriD_CameraRecord c;
  c.position = {1.25f, 1.25f, 2.5f};
  // The position negated, so the camera looks at the origin, the cube's centre.
  c.direction = {-1.25f, -1.25f, -2.5f};
  c.perspective = 1;
  c.SetFrustum(-0.3f, 0.3f, -0.22f, 0.22f, 0.5f, 20);
  e.SetCamera(c);
  e.SetShadingMode(lit ? 1 : 0);
  e.SetCullMode(0);
  e.SetClearColor({0, 0, 0, 1});
  // Declared outside the condition so that it outlives the drawing: the engine holds its address
  // until RemoveAllLights.
  TriD_LightRecord light;
  light.type = 2, light.position = {0.75f, 0.75f, 1.5f};
  if (lit) {
    e.AddLight(&light);
    e.SetMaterialEnabled(true);
    e.SetMaterial(TriD_MaterialRecord(Fcolor{1, 1, 1, 1}));
  }
  e.BeginSceneClear();
  e.BeginLightPasses();
  do {
    if (lit) e.SetAllLightsEnabled(true);
    e.SetModelMatrixAuto(Fmat44());
    // Corner v has axis a at +0.5 where bit a of v is set.
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    // With a colour for each face, the colour of a shared edge shows which of its two faces the
    // engine kept.
    const float colours[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
    // For example corner 5, binary 101, lies at x +0.5, y -0.5, z +0.5.
    const auto corner = [&e](int v) { e.Vertex3((v & 1) - 0.5f, (v >> 1 & 1) - 0.5f, (v >> 2 & 1) - 0.5f); };
    e.BeginPrimitive(2);
    for (int f = 0; f < 6; ++f) {
      if (!lit) e.SetColor4(colours[f][0], colours[f][1], colours[f][2], 1);
      float normal[3] = {0, 0, 0};
      // The faces come in pairs along z, y and x, the negative side first. Face 3 gives index 2 -
      // 1 = 1 and +1, the upper y side, and its corners 2, 3, 7 and 6 all have bit 1 set.
      normal[2 - f / 2] = f % 2 ? 1.0f : -1.0f;
      e.Normal3(normal[0], normal[1], normal[2]);
      // Each edge is sent as its own pair of corners; the remainder leads the fourth edge back to
      // the first corner. That makes 8 vertices a face and 48 in all.
      for (int k = 0; k < 4; ++k) corner(faces[f][k]), corner(faces[f][(k + 1) % 4]);
    }
    e.EndPrimitive();
  } while (!e.NextLightPass());
  e.EndScene();
  e.RemoveAllLights();
}

// Both engines keep the face drawn first where two lines lie at the same
// depth, and light a line alike (at its last vertex, by its normal as
// given, a line turned from the light dark): of the pixels both drew, all
// but a few lie within 12 levels of each other.
TEST_F(GLEngineTest, CubeOutlinesLookLikeTheZBufferEngines) {
  for (bool lit : {false, true}) {
    ImageBuffer gl(FWRect(0, 0, 160, 120), 32), z(FWRect(0, 0, 160, 120), 32);
    {
      TriD_OffscreenPort port(&gl);
      TriD_GLEngine engine(&port);
      DrawCubeOutlines(engine, lit);
    }
    {
      TriD_OffscreenPort port(&z);
      TriD_ZDepth engine(&port);
      DrawCubeOutlines(engine, lit);
    }
    int both = 0, alike = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) {
        const std::uint32_t a = gl.Row32(y)[x] & 0xFFFFFFu, b = z.Row32(y)[x] & 0xFFFFFFu;
        // Black is the background, so a pixel that either engine left black is not judged; this
        // also passes over lines that came out fully dark.
        if (a == 0 || b == 0) continue;
        ++both;
        alike += Within(a, b, 12);
      }
    // Keeps the next check from passing on a nearly empty overlap.
    EXPECT_GT(both, 200) << lit;
    // Integer arithmetic rounds the limit down: with 250 shared pixels, 24250 / 100 asks for 242.
    EXPECT_GE(alike, both * 97 / 100) << (lit ? "lit" : "unlit") << ": " << alike << " of " << both;
  }
}

TEST_F(GLEngineTest, LightsBeyondTheHardwareWaitForAnExtraPass) {
  ImageBuffer image(FWRect(0, 0, 32, 32), 32);
  TriD_OffscreenPort port(&image);
  TriD_GLEngine engine(&port);
  // Fatal, because the counts below rest on it: ten lights on eight hardware places leave two for
  // one extra pass.
  ASSERT_EQ(engine.HardwareLightCount(), 8);
  // Held by pointer, so the addresses given to the engine stay valid when the vector grows.
  std::vector<std::unique_ptr<TriD_LightRecord>> lights;
  for (int i = 0; i < 10; ++i) {
    lights.push_back(std::make_unique<TriD_LightRecord>());
    lights.back()->type = 2;
    engine.AddLight(lights.back().get());
  }
  engine.BeginScene(false);
  engine.BeginLightPasses();
  int holding = 0;
  for (const auto& [light, slot] : engine.LightTable()) holding += slot.state == 1;
  EXPECT_EQ(holding, 8);
  // False means that another pass has to be drawn, here for the two waiting lights. The next call
  // returns true, and by then every light must be off.
  EXPECT_FALSE(engine.NextLightPass());
  EXPECT_EQ(engine.ExtraPassCount(), 1);
  EXPECT_TRUE(engine.NextLightPass());
  for (const auto& [light, slot] : engine.LightTable()) EXPECT_FALSE(slot.on);
  engine.EndScene();
}

TEST_F(GLEngineTest, ASwitchedLightTakesTheLowestFreeIdAndType5StaysDark) {
  ImageBuffer image(FWRect(0, 0, 32, 32), 32);
  TriD_OffscreenPort port(&image);
  TriD_GLEngine engine(&port);
  TriD_LightRecord a, b, c;
  a.type = b.type = 2;
  c.type = 5;
  engine.AddLight(&a), engine.AddLight(&b), engine.AddLight(&c);
  engine.BeginScene(false);
  engine.BeginLightPasses();
  const int idA = engine.LightTable().at(&a).hardware;
  const int idC = engine.LightTable().at(&c).hardware;
  // The light of type 5 holds a hardware id like the others, but GL must not have it enabled.
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + idC));
  // Switching off gives the id back while the other two lights keep theirs, so switching on again
  // must find the same id as the lowest free one.
  engine.SetLightEnabled(&a, false);
  engine.SetLightEnabled(&a, true);
  EXPECT_EQ(engine.LightTable().at(&a).hardware, idA);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + idA));
  engine.EndScene();
}

TEST_F(GLEngineTest, ShaderMaterialFlagsAndCones) {
  ImageBuffer image(FWRect(0, 0, 32, 32), 32);
  TriD_OffscreenPort port(&image);
  TriD_GLEngine engine(&port);
  // Without a linked program the material would set no uniforms and the checks below would have
  // nothing to test.
  ASSERT_TRUE(GLSLState::HasProgram());
  TriD_LightRecord spot;
  spot.type = 3, spot.innerCone = 60, spot.outerCone = 80;
  engine.AddLight(&spot);
  engine.SetShadingMode(3);
  engine.BeginScene(false);
  engine.BeginLightPasses();
  struct Case {
    float amount, r;
    std::uint32_t flag;
    int expected;
  } cases[] = {{0.0f, 1.0f, 1, 0}, {0.5f, 0.0f, 0, 0}, {0.5f, 0.2f, 0, 1}, {0.5f, 0.0f, 1, 2}};
  // An amount of 0 gives 0 whatever the rest says. With an amount, a set flag gives 2, and without
  // the flag the colour decides: red 0.2 gives 1 and red 0 gives 0.
  for (const Case& c : cases) {
    TriD_MaterialRecord m;
    m.specularAmount = c.amount, m.specular[0] = c.r, m.specularFlag = c.flag;
    engine.SetMaterial(m);
    // A uniform name that the shader lacks is only reported on the standard output, so the output
    // is captured and searched for that message.
    testing::internal::CaptureStdout();
    engine.BeginShaderMaterial(0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("can't find uniform"), std::string::npos) << out;
    EXPECT_EQ(ManagerGLSL::IntVar("u_SpecularFlag"), c.expected) << c.amount << " " << c.r << " " << c.flag;
    engine.EndShaderMaterial();
  }
  const int id = engine.LightTable().at(&spot).hardware;
  // 0.5 is the cosine of the inner cone's 60 degrees; the outer cone's 80 would give about 0.17.
  // The array is indexed by the light's hardware id.
  EXPECT_NEAR(ManagerGLSL::FloatArray("u_LightConeInner")[std::size_t(id)], 0.5f, 1e-6f);
  engine.EndScene();
}

TEST_F(GLEngineTest, TextDrawsTheListsOfLatin1Codes) {
  ImageBuffer image(FWRect(0, 0, 32, 32), 32);
  TriD_OffscreenPort port(&image);
  TriD_GLEngine engine(&port);
  engine.BeginScene(false);
  // The length is in bytes, not characters: C3 88 is one character, (3 << 6) + 8 = 200.
  engine.DrawText("\xC3\x88", 2, 0, 0, 0);  // "È", code 200
  ASSERT_EQ(engine.LastTextLists().size(), 1u);
  EXPECT_EQ(engine.LastTextLists()[0], engine.FontListBase() + 200);
  engine.EndScene();
  // The euro sign lies beyond Latin-1, so its three bytes become a single question mark.
  EXPECT_EQ(TriD_GLBitmapFont::Codes("a\xE2\x82\xAC", 4), (std::vector<int>{'a', '?'}));
  TriD_ZDepth z(&port);
  // Nine characters in twelve bytes; an engine that measured bytes would get a different width.
  const char* latin = "Caf\xC3\xA9 gr\xC3\xBC\xC3\x9F";
  EXPECT_EQ(engine.GetTextWidth(latin, int(std::strlen(latin))), z.GetTextWidth(latin, int(std::strlen(latin))));
}

// Index lists in window pixels: a fan of n triangles takes n + 2 indices, and
// an index beyond the arrays skips only its own primitive.
TEST_F(GLEngineTest, IndexListsDrawFansWholeAndSkipOnlyBadPrimitives) {
  // Vertex 0 is the centre of the 32 by 32 image and 1 to 4 are its corners. Triangle 0, 1, 2
  // covers the top quarter and 0, 2, 3 the right one.
  const float vertices[] = {16, 16, 0, 0, 0, 0, 32, 0, 0, 32, 32, 0, 0, 32, 0};
  struct Case {
    int kind, n;
    std::vector<std::uint32_t> indices;
    bool top, right;
  } cases[] = {
      {9, 2, {0, 1, 2, 3}, true, true},
      {3, 2, {0, 1, 2, 0, 3, 99}, true, false},
      {3, 2, {0, 1, 99, 0, 2, 3}, false, true},
  };
  for (const Case& c : cases) {
    ImageBuffer image(FWRect(0, 0, 32, 32), 32);
    TriD_OffscreenPort port(&image);
    TriD_GLEngine engine(&port);
    engine.SetShadingMode(0);
    engine.SetCullMode(0);
    engine.SetClearColor({0, 0, 0, 1});
    engine.BeginSceneClear();
    engine.SetCoordinateSpace(1);
    engine.SetColor({1, 1, 1, 1});
    engine.ResetArrays();
    engine.SetVertexArrayC(5, vertices);
    // The count is of triangles, not indices: two triangles take four indices as a fan but six as
    // separate ones. Index 99 lies beyond the five vertices and must cost only the triangle that
    // uses it.
    engine.DrawArrayPrimitives(c.kind, c.n, c.indices.data());
    engine.EndArrays(0);
    engine.SetCoordinateSpace(2);
    engine.EndScene();
    // Column 16 of row 4 lies inside the top triangle, and column 28 of row 16 inside the right
    // one.
    EXPECT_EQ((image.Row32(4)[16] & 0xFFFFFFu) != 0, c.top) << c.kind << " " << c.indices.size();
    EXPECT_EQ((image.Row32(16)[28] & 0xFFFFFFu) != 0, c.right) << c.kind << " " << c.indices.size();
  }
}

TEST(GLVersion, OnePointTwoAndAboveRescale) {
  EXPECT_FALSE(GL_VersionRescales("1.1"));
  EXPECT_TRUE(GL_VersionRescales("4.5"));
  // A major version of two digits: reading only the first would take it for 1.
  EXPECT_TRUE(GL_VersionRescales("10.2"));
}

TEST_F(GLEngineTest, ABackgroundIsScaledToThePortOnceWhenSet) {
  ImageBuffer image(FWRect(0, 0, 320, 240), 32);
  TriD_OffscreenPort port(&image);
  TriD_GLEngine engine(&port);
  ImageBuffer big(FWRect(0, 0, 640, 480), 32);
  TriD_ImageRecord record;
  record.SetFromImage(0, &big);
  engine.SetBackgroundImage(record);
  engine.SetBackgroundImageEnabled(true);
  // The second scene must reuse the picture scaled from 640 by 480 to 320 by 240, so the count
  // stays at one.
  for (int i = 0; i < 2; ++i) {
    engine.BeginScene(false);
    engine.EndScene();
  }
  EXPECT_EQ(engine.BackgroundScaleCount(), 1);
  EXPECT_EQ(engine.BackgroundWidth(), 320);
  EXPECT_EQ(engine.BackgroundHeight(), 240);
}

TEST_F(GLEngineTest, TexturesUploadAtPowersOfTwoWithoutTheExtensionAndAreShared) {
  ImageBuffer image(FWRect(0, 0, 16, 16), 32);
  TriD_OffscreenPort port(&image);
  auto first = std::make_unique<TriD_GLEngine>(&port);
  for (int answer : {0, 1}) {
    // Forces the answer to whether sizes other than powers of two are supported. With 0, sizes are
    // rounded down: 300 becomes 256 and 200 becomes 128, although 256 would be nearer to 200.
    GL_ForceNonPowerOfTwo(answer);
    TriD_Texture texture;
    texture.SetImage(TriD_ImageSource(), std::make_unique<ImageBuffer>(FWRect(0, 0, 300, 200), 32));
    first->CreateTexture(&texture);
    auto* info = dynamic_cast<TriD_GLTextureInfo*>(texture.GetTextureData(first.get()));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->uploadedWidth, answer ? 300 : 256);
    EXPECT_EQ(info->uploadedHeight, answer ? 200 : 128);
    // Released while both the texture and the engine exist; the texture ends with this round of
    // the loop.
    first->ReleaseTexture(&texture);
  }
  // The forced answer is not tied to an engine, so it is lifted before the sharing part and the
  // later tests.
  GL_ForceNonPowerOfTwo(-1);
  ImageBuffer other(FWRect(0, 0, 16, 16), 32);
  TriD_OffscreenPort otherPort(&other);
  auto second = std::make_unique<TriD_GLEngine>(&otherPort);
  TriD_Texture texture;
  texture.SetImage(TriD_ImageSource(), std::make_unique<ImageBuffer>(FWRect(0, 0, 8, 8), 32));
  first->CreateTexture(&texture);
  second->CreateTexture(&texture);
  auto* info = dynamic_cast<TriD_GLTextureInfo*>(texture.GetTextureData(first.get()));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(texture.GetTextureData(second.get()), info);
  EXPECT_EQ(info->GetReferenceCount(), 2);
  // Copied now, since the info may be gone once the last engine lets go of the texture.
  const GLuint name = info->name;
  first.reset();
  // Asking GL about a name needs a current context, and the first engine has just been destroyed.
  // One reference is left, so the name must still exist; releasing that one deletes it.
  second->MakeCurrent();
  EXPECT_TRUE(glIsTexture(name));
  second->ReleaseTexture(&texture);
  EXPECT_FALSE(glIsTexture(name));
}

// The geometry drawer clears the engine's textures before every mesh; what
// the frame prepared must still be there for the next one.
TEST_F(GLEngineTest, ClearingTexturesKeepsThePreparedOnes) {
  ImageBuffer image(FWRect(0, 0, 16, 16), 32);
  TriD_OffscreenPort port(&image);
  TriD_GLEngine engine(&port);
  TriD_Texture texture;
  texture.SetImage(TriD_ImageSource(), std::make_unique<ImageBuffer>(FWRect(0, 0, 8, 8), 32));
  engine.CreateTexture(&texture);
  // Unlike ReleaseTexture below, this must leave both the engine's entry and the texture's own
  // data in place.
  engine.ClearTextures();
  EXPECT_TRUE(engine.HasTexture(&texture));
  EXPECT_NE(texture.GetTextureData(&engine), nullptr);
  engine.ReleaseTexture(&texture);
  EXPECT_FALSE(engine.HasTexture(&texture));
}

TEST(GLEngineFallback, NoContextOnTheHeadlessBackendThenTheZBufferDraws) {
  FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>());
  ImageBuffer image(FWRect(0, 0, 8, 8), 32);
  TriD_OffscreenPort port(&image);
  try {
    TriD_GLEngine engine(&port);
    ADD_FAILURE();
  } catch (const GL_ExceptionX& e) {
    EXPECT_STREQ(e.GetMessage(), kGLNoContext);
  }
  // The constructor threw, so the port must not keep a pointer to an engine that never came to
  // exist; the z-buffer engine can then use the same port.
  EXPECT_EQ(port.GetEngine(), nullptr);
  {
    TriD_ZDepth z(&port);
    z.SetClearColor({1, 0, 0, 1});
    z.BeginSceneClear();
    z.EndScene();
  }
  // The mask removes alpha, so only the clear colour is compared.
  EXPECT_EQ(image.Row32(3)[3] & 0xFFFFFFu, 0xFF0000u);
  FWSetWindowSystem(nullptr);
}

}  // namespace
}  // namespace Engine3D
