// The shader material, the GLSL state and its variable table, light set-up.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "animator/views/TriD/GL/glsl_state.h"
#include "animator/views/TriD/GL/tests/gl_test_support.h"
#include "animator/views/TriD/GL/trid_gl_engine.h"
#include "animator/views/TriD/trid_port.h"
#include "base/files/resource_file.h"
#include "base/files/resource_fork.h"
#include "base/fourcc.h"
#include "framework/draw/image_buffer.h"

namespace Engine3D {
namespace {

// The squares are 4 pixels wide: pixel (0, 0) has an even sum and takes `b`, while pixel (4, 0)
// gives 1 + 0 = 1 and takes `a`. A size of 16 makes four squares a side.
std::unique_ptr<ImageBuffer> Checker(int size, std::uint32_t a, std::uint32_t b) {
  auto image = std::make_unique<ImageBuffer>(FWRect(0, 0, size, size), 32);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) image->Row32(y)[x] = ((x / 4 + y / 4) & 1) ? a : b;
  return image;
}

// A lit, textured square in the given shading mode under eight coloured
// point lights with linear fog; three texture units when `units`.
void DrawShadedFrame(TriD_GLEngine& e, int mode, bool units, std::string* output) {
  TriD_CameraRecord c;
  c.position = {0, 0, 4};
  c.perspective = 1;
  // The window is half a unit either way at distance 1, so two units either way at distance 4,
  // where the square lies. The square reaches one unit either way and so fills half the width: 32
  // of 64 pixels.
  c.SetFrustum(-0.5f, 0.5f, -0.5f, 0.5f, 1, 10);
  e.SetCamera(c);
  // The engine is handed raw pointers, while this vector and `textures` own the records. Both must
  // last until the calls at the end have taken the records out of the engine.
  std::vector<std::unique_ptr<TriD_LightRecord>> lights;
  for (int i = 0; i < 8; ++i) {
    auto l = std::make_unique<TriD_LightRecord>();
    l->type = 2;
    // Two rows of four lights stand in front of the square, which lies at z = 0. Light 5, for
    // example, is at x = 1 - 1.5 = -0.5 and y = 1 - 0.5 = 0.5.
    l->position = {float(i % 4) - 1.5f, float(i / 4) - 0.5f, 1.5f};
    l->SetColour(0.1f + 0.1f * float(i), 0.3f, 0.9f - 0.1f * float(i), 1);
    l->intensity = 0.4f;
    e.AddLight(l.get());
    lights.push_back(std::move(l));
  }
  std::vector<std::unique_ptr<TriD_Texture>> textures;
  for (int i = 0; i < 3; ++i) {
    auto t = std::make_unique<TriD_Texture>();
    // The shift moves 0x40 to another colour byte for each texture (blue, then green, then red),
    // so the three units carry images that can be told apart.
    t->SetImage(TriD_ImageSource(), Checker(16, 0xFF000000u | (0x40u << (8 * i)), 0xFFFFFFFFu));
    t->combineMode = 2, t->blendAmount = 50;
    e.CreateTexture(t.get());
    textures.push_back(std::move(t));
  }
  TriD_FogRecord fog;
  // Both ranges are equal, so the picture does not depend on which of them is used. Linear fog
  // from 3 to 6 leaves (6 - 4) / (6 - 3), or two thirds, of the surface colour at distance 4.
  fog.mode = 1, fog.firstNear = 3, fog.firstFar = 6, fog.secondNear = 3, fog.secondFar = 6;
  fog.colour = {0.5f, 0.5f, 0.5f, 1};
  e.SetFog(fog);
  e.SetFogEnabled(true);
  e.SetShadingMode(mode);
  TriD_MaterialRecord m(Fcolor{0.7f, 0.7f, 0.7f, 1});
  m.specular[0] = m.specular[1] = m.specular[2] = 0.5f;
  m.specularPower = 10;
  e.SetMaterialEnabled(true);
  e.SetMaterial(m);
  e.SetClearColor({0, 0, 0, 1});
  e.BeginSceneClear();
  e.BeginLightPasses();
  // NextLightPass returns true once no pass is left, so the square is drawn again for each group
  // of lights that the hardware takes at one time.
  do {
    e.SetAllLightsEnabled(true);
    if (units) {
      e.SetTexturingEnabled(true);
      for (int i = 0; i < 3; ++i) e.BindTextureUnit(i, textures[std::size_t(i)].get());
    }
    // Shader messages go to standard output and are caught pass by pass. Googletest allows one
    // capture at a time, so both branches below must end it, even when the caller wants no text.
    testing::internal::CaptureStdout();
    e.BeginShaderMaterial(units ? 3 : 0);
    e.BeginPrimitive(4);
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const auto& p : corners) {
      e.Normal3(0, 0, 1);
      e.TexCoord3((p[0] + 1) * 2, (p[1] + 1) * 2, 0);
      // Units 1 and 2 get their coordinates straight from GL. An immediate-mode vertex takes the
      // attributes current when it is issued, so these must come before Vertex3. The coordinates
      // run from 0 to 4 across the square.
      for (int i = 1; i < 3; ++i) glMultiTexCoord2f(GL_TEXTURE0 + i, (p[0] + 1) * 2, (p[1] + 1) * 2);
      e.Vertex3(p[0], p[1], 0);
    }
    e.EndPrimitive();
    e.EndShaderMaterial();
    if (output) *output += testing::internal::GetCapturedStdout();
    else testing::internal::GetCapturedStdout();
    if (units) e.SetTexturingEnabled(false);
  } while (!e.NextLightPass());
  e.EndScene();
  e.SetFogEnabled(false);
  e.RemoveAllLights();
  e.ClearTextures();
}

// Whole 32-bit pixels are compared, so a difference in the top byte alone counts too. The loops
// follow the size of `a`, so `b` must be at least as large.
int DifferentPixels(const ImageBuffer& a, const ImageBuffer& b) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) n += a.Row32(y)[x] != b.Row32(y)[x];
  return n;
}

using GLShaderTest = GLDisplayTest;

// Mode 2 serves as the reference: a mode 3 that quietly fell back to it would give equal pictures.
// More than 512 differing pixels are therefore asked for, besides output free of messages about
// uniforms that were not found.
TEST_F(GLShaderTest, ModeThreeDrawsThroughTheProgramWithEveryUniformFound) {
  ImageBuffer three(FWRect(0, 0, 64, 64), 32), two(FWRect(0, 0, 64, 64), 32);
  std::string output;
  {
    TriD_OffscreenPort port(&three);
    TriD_GLEngine engine(&port);
    ASSERT_TRUE(GLSLState::HasProgram());
    DrawShadedFrame(engine, 3, true, &output);
  }
  {
    TriD_OffscreenPort port(&two);
    TriD_GLEngine engine(&port);
    DrawShadedFrame(engine, 2, true, nullptr);
  }
  EXPECT_EQ(output.find("can't find uniform"), std::string::npos) << output;
  EXPECT_EQ(output.find("missed ID"), std::string::npos) << output;
  EXPECT_GT(DifferentPixels(three, two), 32 * 32 / 2);  // the square covers 32 x 32
}

class GLShaderWithoutResourcesTest : public GLDisplayTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp runs, so that the set-up already sees the flag.
    withResources_ = false;
    GLDisplayTest::SetUp();
  }
};

// Without a program the fallback must match mode 2 exactly, so not one differing pixel is allowed.
TEST_F(GLShaderWithoutResourcesTest, ModeThreeDrawsAsModeTwoWithoutTheProgram) {
  ImageBuffer three(FWRect(0, 0, 64, 64), 32), two(FWRect(0, 0, 64, 64), 32);
  {
    TriD_OffscreenPort port(&three);
    TriD_GLEngine engine(&port);
    EXPECT_FALSE(GLSLState::HasProgram());
    DrawShadedFrame(engine, 3, true, nullptr);
  }
  {
    TriD_OffscreenPort port(&two);
    TriD_GLEngine engine(&port);
    DrawShadedFrame(engine, 2, true, nullptr);
  }
  EXPECT_EQ(DifferentPixels(three, two), 0);
}

// Damaged 'GLSL' resources: a text that does not compile or link, a
// blank one, one cut short by a NUL, bytes that are not text.  Nothing
// crashes, the errors are printed, and mode 3 draws as mode 2.
TEST_F(GLShaderWithoutResourcesTest, DamagedShaderTextsDrawModeThreeAsModeTwo) {
  const std::string good = "void main() { gl_Position = ftransform(); gl_FrontColor = gl_Color; }";
  const std::string goodFragment = "void main() { gl_FragColor = gl_Color; }";
  // `printed` is a part of the expected message. The fragment text without a main compiles alone
  // and fails at linking. Blank texts may fail at either stage, so plain "ERROR" accepts both. The
  // explicit lengths 14 and 9 keep the bytes after an embedded NUL, which a plain literal would
  // lose.
  const struct {
    std::string vertex, fragment;
    const char* printed;
  } cases[] = {
      {"void main() { gl_Position = ; }", goodFragment, "COMPILER ERROR (Vertex Shader)"},
      {good, "void main() { gl_FragColor = undeclared; }", "COMPILER ERROR (Fragment Shader)"},
      {good, "uniform float x;", "LINKER ERROR"},
      {" ", " ", "ERROR"},
      {std::string("void\0main() {}", 14), goodFragment, "COMPILER ERROR"},
      {std::string("\xFF\xFE\x00\x01\xC0\x80{{{", 9), std::string(4096, '\x80'), "COMPILER ERROR"},
  };
  const std::string path = ::testing::TempDir() + "damaged_glsl.rsrc";
  for (const auto& c : cases) {
    auto block = [](std::int16_t id, const std::string& text) {
      Atlas::ResourceBlock b;
      b.type = Atlas::MakeFourCC("GLSL"), b.id = id, b.data.assign(text.begin(), text.end());
      return b;
    };
    const std::vector<std::uint8_t> bytes = Atlas::BuildResourceFile("damaged", {block(128, c.vertex), block(129, c.fragment)});
    {
      // The inner scope closes the stream, so the bytes are on disk before the file is opened by
      // name.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const int file = OpenResourceFileByName(path);
    ASSERT_GT(file, 0);
    ImageBuffer three(FWRect(0, 0, 64, 64), 32), two(FWRect(0, 0, 64, 64), 32);
    {
      TriD_OffscreenPort port(&three);
      // The errors are printed while the engine is being constructed, so the capture must begin
      // before that, with the resource file already open.
      testing::internal::CaptureStdout();
      TriD_GLEngine engine(&port);
      const std::string out = testing::internal::GetCapturedStdout();
      EXPECT_NE(out.find(c.printed), std::string::npos) << out;
      EXPECT_FALSE(GLSLState::HasProgram());
      DrawShadedFrame(engine, 3, true, nullptr);
      TriD_OffscreenPort twoPort(&two);
      TriD_GLEngine second(&twoPort);
      DrawShadedFrame(second, 2, true, nullptr);
    }
    EXPECT_EQ(DifferentPixels(three, two), 0) << c.printed;
    CloseResourceFile(file);
  }
  std::remove(path.c_str());
}

// The report is made once in a process, so it can be checked here only if no earlier test has
// brought it out. A bare context is enough to trigger it; no engine is needed.
TEST_F(GLShaderTest, TheFirstContextReportsTheShadingLanguage) {
  if (GLSL_AvailabilityChecked()) GTEST_SKIP() << "reported by an earlier test of this process";
  ImageBuffer image(FWRect(0, 0, 8, 8), 32);
  testing::internal::CaptureStdout();
  GL_Context* context = GL_Context::NewImageContext(&image);
  const std::string out = testing::internal::GetCapturedStdout();
  GL_Context::Delete(context);
  EXPECT_NE(out.find("[OK] OpenGL Shading Language is available!"), std::string::npos) << out;
  EXPECT_NE(out.find("maxLights = 8, maxTextures = 8"), std::string::npos) << out;
  EXPECT_EQ(out.find("COMPILER ERROR"), std::string::npos) << out;
  EXPECT_EQ(out.find("LINKER ERROR"), std::string::npos) << out;
}

TEST_F(GLShaderTest, StartOnceAndAgainAfterRelease) {
  ImageBuffer image(FWRect(0, 0, 8, 8), 32);
  TriD_OffscreenPort port(&image);
  TriD_GLEngine engine(&port);
  glShader* program = GLSLState::Program();
  ASSERT_NE(program, nullptr);
  // Starts are counted over the whole process, so the test compares against this value and not
  // against zero. A second Start must leave count and program alone; one after Release must add
  // exactly one.
  const int starts = GL_GetStartCounts().glsl;
  GLSLState::Start();
  EXPECT_EQ(GLSLState::Program(), program);
  EXPECT_EQ(GL_GetStartCounts().glsl, starts);
  GLSLState::Release();
  EXPECT_FALSE(GLSLState::IsStarted());
  GLSLState::Start();
  EXPECT_TRUE(GLSLState::HasProgram());
  EXPECT_EQ(GL_GetStartCounts().glsl, starts + 1);
}

// The returned reference is the table entry itself, so writing through it changes what later
// lookups see. Setting element 7 of a new array makes eight elements, the gaps filled with zero;
// setting element 0 after element 2 must not shorten the array.
TEST(GLSLVariables, EntriesAreMadeOnFirstUseAndArraysGrow) {
  int& first = ManagerGLSL::IntVar("test_LightFirst");
  EXPECT_EQ(first, 0);
  first = 5;
  EXPECT_EQ(&ManagerGLSL::IntVar("test_LightFirst"), &first);
  EXPECT_EQ(ManagerGLSL::IntVar("test_LightFirst"), 5);
  ManagerGLSL::SetFloatElement("test_ConeInner", 7, 1.0f);
  EXPECT_EQ(ManagerGLSL::FloatArray("test_ConeInner"), (std::vector<float>{0, 0, 0, 0, 0, 0, 0, 1.0f}));
  ManagerGLSL::SetIntElement("test_Types", 2, 9);
  ManagerGLSL::SetIntElement("test_Types", 0, 4);
  EXPECT_EQ(ManagerGLSL::IntArray("test_Types"), (std::vector<int>{4, 0, 9}));
}

TEST_F(GLShaderTest, SamplersAreSetFromTheHighestUnitDown) {
  ImageBuffer image(FWRect(0, 0, 8, 8), 32);
  TriD_OffscreenPort port(&image);
  TriD_GLEngine engine(&port);
  ASSERT_TRUE(GLSLState::HasProgram());
  engine.SetShadingMode(3);
  engine.SetTexturingEnabled(true);
  engine.BeginScene(false);
  engine.BeginLightPasses();
  testing::internal::CaptureStdout();
  engine.BeginShaderMaterial(3);
  GLint current = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  // On failure the captured text becomes part of the message; otherwise the next line ends the
  // capture and drops the text.
  ASSERT_NE(current, 0) << testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStdout();
  for (int unit = 0; unit < 8; ++unit) {
    const std::string name = "texture" + std::to_string(unit);
    // GL leaves this at -1 if the uniform has no location, so a missing sampler fails the check
    // even where 0 is expected. With three units, texture0 to texture2 hold 0, 1 and 2, and the
    // other five hold 0.
    GLint value = -1;
    glGetUniformiv(GLuint(current), glGetUniformLocation(GLuint(current), name.c_str()), &value);
    EXPECT_EQ(value, unit < 3 ? unit : 0) << name;
  }
  engine.EndShaderMaterial();
  engine.EndScene();
}

TEST_F(GLShaderTest, LightAttenuationByFalloffKind) {
  ImageBuffer image(FWRect(0, 0, 8, 8), 32);
  TriD_OffscreenPort port(&image);
  TriD_GLEngine engine(&port);
  // Expected quadratic terms: kind 0 at distance 2 gives 10 / 4 = 2.5. Kind 1 gives (3 - 1) / 4 =
  // 0.5, but a second falloff of 1 counts as 1.1 and gives 0.025, not zero. Kind 2 gives 0, and so
  // does distance 0, where a division would have no finite result.
  struct Case {
    int kind;
    float distance, first, second, quadratic;
  } cases[] = {
      {0, 2.0f, 0.0f, 1.5f, 10.0f / 4.0f},
      {1, 2.0f, 2.0f, 3.0f, (3.0f - 1.0f) / 4.0f},
      {1, 2.0f, 2.0f, 1.0f, (1.1f - 1.0f) / 4.0f},
      {2, 2.0f, 2.0f, 3.0f, 0.0f},
      {0, 0.0f, 0.0f, 1.5f, 0.0f},
  };
  for (const Case& c : cases) {
    TriD_LightRecord light;
    light.type = 2, light.falloffKind = c.kind, light.falloffDistance = c.distance;
    light.falloff[0] = c.first, light.falloff[1] = c.second;
    engine.AddLight(&light);
    engine.BeginScene(false);
    engine.BeginLightPasses();
    const int id = engine.LightTable().at(&light).hardware;
    // The starting values differ from the expected ones, so a query that wrote nothing would fail
    // the test.
    GLfloat constant = 0, linear = -1, quadratic = -1;
    glGetLightfv(GL_LIGHT0 + id, GL_CONSTANT_ATTENUATION, &constant);
    glGetLightfv(GL_LIGHT0 + id, GL_LINEAR_ATTENUATION, &linear);
    glGetLightfv(GL_LIGHT0 + id, GL_QUADRATIC_ATTENUATION, &quadratic);
    EXPECT_EQ(constant, 1.0f);
    EXPECT_EQ(linear, 0.0f);
    EXPECT_NEAR(quadratic, c.quadratic, 1e-6f) << "kind " << c.kind;
    engine.EndScene();
    // Taken out before the record goes out of scope, which also leaves the next case with a single
    // light.
    engine.RemoveLight(&light);
  }
}

TEST_F(GLShaderTest, FlatUnlitInAnExtraPassAndTheStippledClearLeaveColours) {
  ImageBuffer image(FWRect(0, 0, 32, 32), 32);
  TriD_OffscreenPort port(&image);
  TriD_GLEngine engine(&port);
  // One hardware light for two scene lights forces a second pass, which the false result of
  // NextLightPass below confirms.
  engine.SetHardwareLightCount(1);
  TriD_LightRecord a, b;
  engine.AddLight(&a), engine.AddLight(&b);
  engine.SetClearColor({0.2f, 0.4f, 0.6f, 1});
  engine.BeginSceneClear();
  engine.BeginLightPasses();
  ASSERT_FALSE(engine.NextLightPass());
  std::vector<std::uint32_t> before(32 * 32), after(32 * 32);
  // Four bytes a pixel fill one 32-bit element, so rows need no padding. The channel order does
  // not matter, as the two readings are compared only with each other.
  glReadPixels(0, 0, 32, 32, GL_RGBA, GL_UNSIGNED_BYTE, before.data());
  engine.SetShadingMode(0);
  engine.SetColor({1, 1, 1, 1});
  engine.SetDepthFunction(1);
  engine.SetCullMode(0);
  engine.SetCoordinateSpace(1);
  engine.BeginPrimitive(4);
  // The corners are in window pixels and cover the whole image, so if the white square wrote
  // colour, it would show against the clear colour.
  engine.Vertex3(0, 0, 0), engine.Vertex3(32, 0, 0), engine.Vertex3(32, 32, 0), engine.Vertex3(0, 32, 0);
  engine.EndPrimitive();
  engine.SetCoordinateSpace(2);
  glReadPixels(0, 0, 32, 32, GL_RGBA, GL_UNSIGNED_BYTE, after.data());
  EXPECT_EQ(before, after);
  engine.SetDepthFunction(7);
  engine.ClearDepthStippled();
  glReadPixels(0, 0, 32, 32, GL_RGBA, GL_UNSIGNED_BYTE, after.data());
  EXPECT_EQ(before, after);
  // The stippled clear must leave the depth test as it was, both in GL and in the value the engine
  // reports: 7 there stands for GL_LEQUAL.
  GLint function = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &function);
  EXPECT_EQ(function, GL_LEQUAL);
  EXPECT_EQ(engine.GetDepthFunction(), 7);
  engine.EndScene();
}

}  // namespace
}  // namespace Engine3D
