// The engine against callers' mistakes and damaged input: arrays of unequal
// lengths, text that is not UTF-8, native windows gone under a live engine.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animator/views/TriD/GL/gl_context_window.h"
#include "animator/views/TriD/GL/glsl_state.h"
#include "animator/views/TriD/GL/tests/gl_test_support.h"
#include "animator/views/TriD/GL/trid_gl_engine.h"
#include "animator/views/TriD/GL/trid_gl_font.h"
#include "animator/views/TriD/trid_port.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/window.h"

namespace Engine3D {
namespace {

using GLRobustnessTest = GLDisplayTest;

// Indices are checked against the shortest array given, whichever came
// first: a longer colour array must not let an index past the vertices.
TEST_F(GLRobustnessTest, IndicesAreBoundByTheShortestArray) {
  // Five vertices in window pixels are given; the memory past them holds,
  // at element 600, a point that would draw the second triangle if read.
  std::vector<float> vertices = {16, 16, 0, 0, 0, 0, 32, 0, 0, 32, 32, 0, 0, 32, 0};
  vertices.resize(601 * 3, 0.0f);
  vertices[600 * 3] = 32, vertices[600 * 3 + 1] = 32;
  const std::vector<std::uint8_t> colours(4 * 1000, 255);
  const std::vector<std::uint32_t> indices = {0, 1, 2, 0, 2, 600};
  for (bool coloursFirst : {true, false}) {
    ImageBuffer image(FWRect(0, 0, 32, 32), 32);
    TriD_OffscreenPort port(&image);
    TriD_GLEngine engine(&port);
    engine.SetShadingMode(0);
    engine.SetCullMode(0);
    engine.SetClearColor({0, 0, 0, 1});
    engine.BeginSceneClear();
    engine.SetCoordinateSpace(1);
    engine.ResetArrays();
    if (coloursFirst) engine.SetColorArray(1000, colours.data());
    engine.SetVertexArrayC(5, vertices.data());
    if (!coloursFirst) engine.SetColorArray(1000, colours.data());
    engine.DrawArrayPrimitives(3, 2, indices.data());
    engine.EndArrays(0);
    engine.SetCoordinateSpace(2);
    engine.EndScene();
    EXPECT_NE(image.Row32(4)[16] & 0xFFFFFFu, 0u) << coloursFirst;
    EXPECT_EQ(image.Row32(16)[28] & 0xFFFFFFu, 0u) << coloursFirst;
  }
}

// Texture coordinate arrays end with the batch on every unit that was
// given one, whatever unit count the caller names, also after an
// interleaved array: one left on would be read by the next draw after the
// caller's memory is gone.
TEST_F(GLRobustnessTest, CoordinateArraysEndOnEveryUnitGiven) {
  ImageBuffer image(FWRect(0, 0, 8, 8), 32);
  TriD_OffscreenPort port(&image);
  TriD_GLEngine engine(&port);
  const std::vector<float> coordinates(3 * 4, 0.0f), vertices(5 * 4, 0.0f);
  const std::uint32_t indices[] = {0, 1, 2};
  for (int interleaved : {0, 4}) {
    engine.BeginSceneClear();
    engine.ResetArrays();
    engine.SetTexCoordArrayC(2, 4, coordinates.data());
    engine.SetTexCoordArrayC(0, 4, coordinates.data());
    if (interleaved)
      engine.SetInterleavedArray(interleaved, 4, vertices.data());
    else
      engine.SetVertexArrayC(4, vertices.data());
    engine.DrawArrayPrimitives(3, 1, indices);
    engine.EndArrays(1);
    for (int unit = 0; unit < 3; ++unit) {
      glClientActiveTexture(GL_TEXTURE0 + unit);
      EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << "unit " << unit << " interleaved " << interleaved;
    }
    glClientActiveTexture(GL_TEXTURE0);
    engine.EndScene();
  }
}

// What is not UTF-8 is drawn as "?": overlong forms, surrogates and code
// points past U+10FFFF, as well as stray and cut-short bytes.
TEST(GLBitmapFontCodes, WhatIsNotUtf8DrawsAsAQuestionMark) {
  const struct {
    std::string text;
    std::vector<int> codes;
  } cases[] = {
      {"A\xC3\xA9", {'A', 0xE9}},
      {"\xC1\x81", {'?', '?'}},                  // overlong "A"
      {"\xC0\x80", {'?', '?'}},                  // overlong NUL
      {"\xE0\x80\xC1", {'?', '?', '?'}},         // overlong, cut short
      {"\xE0\x83\xA9", {'?', '?', '?'}},         // overlong U+00E9
      {"\xF0\x80\x81\x81", {'?', '?', '?', '?'}},  // overlong "A"
      {"\xED\xA0\x80", {'?', '?', '?'}},         // a surrogate
      {"\xF4\x90\x80\x80", {'?', '?', '?', '?'}},  // past U+10FFFF
      {"\xE2\x82\xAC", {'?'}},                   // a real character beyond Latin-1
      {"\x80x\xC3", {'?', 'x', '?'}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TriD_GLBitmapFont::Codes(c.text.data(), int(c.text.size())), c.codes) << c.text;
}

// A light taken out of the scene in the middle of a pass, or destroyed,
// stops lighting what is drawn next and gives its hardware light back.
TEST_F(GLRobustnessTest, ALightTakenOutStopsLightingAndFreesItsId) {
  ImageBuffer image(FWRect(0, 0, 8, 8), 32);
  TriD_OffscreenPort port(&image);
  TriD_GLEngine engine(&port);
  TriD_LightRecord a, b;
  auto c = std::make_unique<TriD_LightRecord>();
  a.type = b.type = c->type = 2;
  engine.AddLight(&a), engine.AddLight(&b), engine.AddLight(c.get());
  engine.SetShadingMode(2);
  engine.BeginScene(false);
  engine.BeginLightPasses();
  const int idA = engine.LightTable().at(&a).hardware, idB = engine.LightTable().at(&b).hardware;
  const int idC = engine.LightTable().at(c.get()).hardware;
  ASSERT_TRUE(glIsEnabled(GL_LIGHT0 + idA) && glIsEnabled(GL_LIGHT0 + idC));
  engine.RemoveLight(&a);
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + idA));
  c.reset();
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + idC));
  engine.SetLightEnabled(&b, false);
  engine.SetLightEnabled(&b, true);
  EXPECT_EQ(engine.LightTable().at(&b).hardware, std::min({idA, idB, idC}));
  EXPECT_TRUE(engine.NextLightPass());
  engine.EndScene();
}

// A framework window on a native child of the main frame.
struct NativeWindow : FWWindow {
  explicit NativeWindow(int size) : FWWindow(0) {
    FWWindowSystem& ws = FWGetWindowSystem();
    ws.SetBounds(ws.MainWindow(), {0, 0, size + 20, size + 20});
    ws.ShowWindow(ws.MainWindow(), true);
    SetNativeWindow(ws.CreateWindow(ws.MainWindow(), {0, 0, size, size}));
    ws.ShowWindow(GetNativeWindow(), true);
    SetClientRect(FWRect(0, 0, std::int16_t(size), std::int16_t(size)));
    SetOriginOff(true);
  }
  ~NativeWindow() override {
    if (const FWNativeWindow n = GetNativeWindow()) FWGetWindowSystem().DestroyWindow(n);
  }
  // The window system's own end takes the native window with it.
  void ForgetNative() { SetNativeWindow(0); }
  void DestroyNative() {
    const FWNativeWindow n = GetNativeWindow();
    SetNativeWindow(0);
    FWGetWindowSystem().DestroyWindow(n);
  }
};

// The native window (and with it the GL child) destroyed while the engine
// lives and its context is current: drawing does nothing, nothing aborts,
// and the engine still goes away cleanly; an image engine still draws.
TEST_F(GLRobustnessTest, TheNativeWindowDestroyedUnderALiveEngine) {
  ImageBuffer image(FWRect(0, 0, 8, 8), 32);
  TriD_OffscreenPort imagePort(&image);
  TriD_GLEngine imageEngine(&imagePort);
  {
    NativeWindow window(64);
    TriD_WindowPort port(&window);
    auto engine = std::make_unique<TriD_GLEngine>(&port);
    engine->SetScratchBuffer(true);
    engine->SetClearColor({1, 0, 0, 1});
    engine->BeginSceneClear();
    engine->EndSceneRead(true);
    engine->MakeCurrent();
    window.DestroyNative();
    engine->SetClearColor({0, 1, 0, 1});
    engine->BeginSceneClear();
    engine->EndSceneRead(true);
    engine->RedisplayFrame();
    engine.reset();
  }
  imageEngine.SetClearColor({0, 0, 1, 1});
  imageEngine.BeginSceneClear();
  imageEngine.EndScene();
  EXPECT_EQ(image.Row32(3)[3] & 0xFFFFFFu, 0x0000FFu);
}

// The window system ends, closing its display, while engines live: their
// contexts are lost, drawing does nothing (the image keeps its picture),
// and they go away without touching the closed display.  A new window
// system then gets contexts, and the shading program, afresh.
TEST_F(GLRobustnessTest, TheDisplayClosingUnderLiveEngines) {
  ImageBuffer image(FWRect(0, 0, 8, 8), 32);
  auto imagePort = std::make_unique<TriD_OffscreenPort>(&image);
  auto imageEngine = std::make_unique<TriD_GLEngine>(imagePort.get());
  imageEngine->SetClearColor({1, 0, 0, 1});
  imageEngine->BeginSceneClear();
  imageEngine->EndScene();
  ASSERT_EQ(image.Row32(3)[3] & 0xFFFFFFu, 0xFF0000u);
  auto window = std::make_unique<NativeWindow>(32);
  auto windowPort = std::make_unique<TriD_WindowPort>(window.get());
  auto windowEngine = std::make_unique<TriD_GLEngine>(windowPort.get());
  windowEngine->SetScratchBuffer(true);
  windowEngine->BeginSceneClear();
  windowEngine->EndSceneRead(true);

  window->ForgetNative();
  PinGLDrivers();  // the driver's own allocations stay nameable when the display goes
  FWSetWindowSystem(nullptr);
  EXPECT_TRUE(imageEngine->GetContext()->Get()->Lost());
  EXPECT_EQ(GL_LiveContextCount(), 0);
  imageEngine->SetClearColor({0, 1, 0, 1});
  imageEngine->BeginSceneClear();
  imageEngine->EndScene();
  EXPECT_EQ(image.Row32(3)[3] & 0xFFFFFFu, 0xFF0000u);
  windowEngine->BeginSceneClear();
  windowEngine->EndSceneRead(true);
  windowEngine->RedisplayFrame();
  std::unique_ptr<FWDrawContext>(windowEngine->NewDrawContext(windowPort.get()));
  windowEngine.reset();
  windowPort.reset();
  window.reset();
  imageEngine.reset();
  imagePort.reset();

  std::unique_ptr<FWX11WindowSystem> system;
  for (int attempt = 0; !system; ++attempt) {
    try {
      system = std::make_unique<FWX11WindowSystem>(std::getenv("SUITE_TEST_DISPLAY"));
    } catch (const FWX11Error&) {
      if (attempt == 100) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  FWSetWindowSystem(std::move(system));
  TriD_OffscreenPort port(&image);
  TriD_GLEngine engine(&port);
  EXPECT_FALSE(engine.GetContext()->Get()->Lost());
  EXPECT_TRUE(GLSLState::HasProgram());
  engine.SetClearColor({0, 0, 1, 1});
  engine.BeginSceneClear();
  engine.EndScene();
  EXPECT_EQ(image.Row32(3)[3] & 0xFFFFFFu, 0x0000FFu);
}

}  // namespace
}  // namespace Engine3D
