// Window ports: the GL child window over a framework window on X11.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "animator/views/TriD/GL/gl_context_window.h"
#include "animator/views/TriD/GL/tests/gl_test_support.h"
#include "animator/views/TriD/GL/trid_gl_engine.h"
#include "animator/views/TriD/tests/trid_test_scenes.h"
#include "animator/views/TriD/trid_port.h"
#include "base/fw_rect.h"
#include "framework/draw_context.h"
#include "framework/window.h"

namespace Engine3D {
namespace {

// A framework window on a native child of the main frame, content from its
// client area's corner.
struct PlainWindow : FWWindow {
  // Adopts a native child of the main frame, which is made 20 pixels larger each way so that the
  // child fits inside it. The arguments are device pixels, but the client rectangle is in scaled
  // units: 640 by 480 pixels at a screen scale of 2 become 320 by 240. The scale must therefore be
  // set before a PlainWindow is made.
  PlainWindow(int widthPixels, int heightPixels) : FWWindow(0) {
    FWWindowSystem& ws = FWGetWindowSystem();
    ws.SetBounds(ws.MainWindow(), {0, 0, widthPixels + 20, heightPixels + 20});
    ws.ShowWindow(ws.MainWindow(), true);
    SetNativeWindow(ws.CreateWindow(ws.MainWindow(), {0, 0, widthPixels, heightPixels}));
    ws.ShowWindow(GetNativeWindow(), true);
    const float s = GetScreenScale();
    SetClientRect(FWRect(0, 0, std::int16_t(widthPixels / s), std::int16_t(heightPixels / s)));
    SetOriginOff(true);
  }
  ~PlainWindow() override {
    const FWNativeWindow n = GetNativeWindow();
    // The handle is taken out of the window before it is destroyed, so the base destructor, which
    // runs afterwards, no longer holds a dead window.
    SetNativeWindow(0);
    FWGetWindowSystem().DestroyWindow(n);
  }
};

// The child's pixel at (x, y), 0xRRGGBB, as the X server shows it.
std::uint32_t ChildPixel(unsigned long window, int x, int y) {
  Display* display = GL_Display();
  // The order matters: glFinish completes the drawing of the current context, then XSync waits
  // until the server has handled the requests sent so far. Reading sooner could catch the previous
  // picture.
  glFinish();
  XSync(display, False);
  XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  // A failed read gives a value above 0xFFFFFF. No masked pixel can equal it, so a comparison with
  // an expected colour fails.
  if (!image) return 0xDEADBEEF;
  const std::uint32_t pixel = std::uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
  XDestroyImage(image);
  return pixel;
}

// The whole child as the X server shows it.
std::unique_ptr<ImageBuffer> ChildImage(unsigned long window, int width, int height) {
  Display* display = GL_Display();
  // Drawing is finished and the server caught up before the read, as in ChildPixel.
  glFinish();
  XSync(display, False);
  auto out = std::make_unique<ImageBuffer>(FWRect(0, 0, width, height), 32);
  XImage* image = XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image) return out;
  // Pixels are copied one by one with the top byte set to 0xFF, so two images taken this way can
  // be compared as whole words.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out->Row32(y)[x] = 0xFF000000u | (std::uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu);
  XDestroyImage(image);
  return out;
}

class GLWindowTest : public GLDisplayTest {
 protected:
  void TearDown() override {
    // The screen scale outlives a test, so a scale of 2 left behind would change the sizes in the
    // next one. It is reset here even when an assertion ended the test early.
    ResetScreenScale();
    GLDisplayTest::TearDown();
  }
};

TEST_F(GLWindowTest, TheCopyShowsTheWholeFrameAgainAtEveryScale) {
  for (float scale : {1.0f, 2.0f}) {
    ResetScreenScale();
    SetScreenScale(scale);
    const int w = int(320 * scale), h = int(240 * scale);
    PlainWindow window(w, h);
    TriD_WindowPort port(&window);
    // The port reports scaled units, so its bounds stay 320 by 240 while the child grows to 640 by
    // 480 pixels.
    ASSERT_EQ(port.GetBounds(), FWRect(0, 0, 320, 240));
    TriD_GLEngine engine(&port);
    auto* context = dynamic_cast<GL_ContextWindowPAC*>(engine.GetContext()->Get());
    ASSERT_NE(context, nullptr);
    // The copy holds the child's device pixels.
    engine.SetScratchBuffer(true);
    // Four bytes a pixel: 307200 at scale 1 and 1228800 at scale 2. A copy sized in port units
    // would give the first figure both times.
    EXPECT_EQ(engine.CopyBufferBytes(), std::size_t(w) * std::size_t(h) * 4) << scale;
    engine.SetClearColor({1, 0, 0, 1});
    engine.BeginSceneClear();
    // This red frame is the one the copy keeps; the blue one below ends with plain EndScene, and
    // the redisplay must still bring back red.
    engine.EndSceneRead(true);
    const unsigned long child = context->GetXWindow();
    // At scale 2 this is pixel (638, 1), which lies outside a copy only 320 pixels wide.
    EXPECT_EQ(ChildPixel(child, w - 2, 1), 0xFF0000u) << scale;
    // Covered by another picture, then shown again from the copy.
    engine.SetClearColor({0, 0, 1, 1});
    engine.BeginSceneClear();
    engine.EndScene();
    EXPECT_EQ(ChildPixel(child, w - 2, 1), 0x0000FFu) << scale;
    engine.RedisplayFrame();
    // One pixel in from each corner, so a picture that is shifted, too small or upside down in
    // extent leaves at least one of them wrong.
    for (auto [x, y] : {std::pair{1, 1}, std::pair{w - 2, 1}, std::pair{1, h - 2}, std::pair{w - 2, h - 2}})
      EXPECT_EQ(ChildPixel(child, x, y), 0xFF0000u) << scale << " at " << x << ", " << y;
    // Covered by a window of another client and uncovered: the child has no
    // background, so the cover's pixels stay until the copy is shown again.
    Display* display = GL_Display();
    XSetWindowAttributes attributes{};
    // Override-redirect keeps a window manager from placing or framing the cover, so it lands at
    // the requested corner. Being 40 pixels larger than the child each way, it hides the child
    // completely.
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
    const Window cover = XCreateWindow(display, DefaultRootWindow(display), 0, 0, unsigned(w + 40), unsigned(h + 40), 0,
                                       CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
                                       &attributes);
    XMapRaised(display, cover);
    XSync(display, False);
    XUnmapWindow(display, cover);
    XDestroyWindow(display, cover);
    XSync(display, False);
    // Proves that the cover did damage the child; without this the check after the redisplay could
    // pass with nothing redrawn.
    EXPECT_NE(ChildPixel(child, w - 2, h - 2), 0xFF0000u) << scale;
    engine.RedisplayFrame();
    for (auto [x, y] : {std::pair{1, 1}, std::pair{w - 2, 1}, std::pair{1, h - 2}, std::pair{w - 2, h - 2}})
      EXPECT_EQ(ChildPixel(child, x, y), 0xFF0000u) << scale << " at " << x << ", " << y << " after the cover";
  }
}

TEST_F(GLWindowTest, TheChildShowsTheOffscreenPictureOfTheScene) {
  ImageBuffer offscreen(FWRect(0, 0, 160, 120), 32);
  {
    // The reference picture is drawn first, in its own scope, so its engine and resources are gone
    // before the window's engine is made.
    TriD_OffscreenPort port(&offscreen);
    TriD_GLEngine engine(&port);
    trid_test::TestSceneResources resources;
    trid_test::DrawTestScene(engine, trid_test::TestScene::kCubeUnlitOrthographic, resources);
  }
  PlainWindow window(160, 120);
  TriD_WindowPort port(&window);
  TriD_GLEngine engine(&port);
  trid_test::TestSceneResources resources;
  trid_test::DrawTestScene(engine, trid_test::TestScene::kCubeUnlitOrthographic, resources);
  auto* context = dynamic_cast<GL_ContextWindowPAC*>(engine.GetContext()->Get());
  ASSERT_NE(context, nullptr);
  auto shown = ChildImage(context->GetXWindow(), 160, 120);
  // Counts pixels whose colour differs. The mask drops the top byte, which ChildImage fills with a
  // constant and which says nothing about the picture.
  int different = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) different += (shown->Row32(y)[x] & 0xFFFFFFu) != (offscreen.Row32(y)[x] & 0xFFFFFFu);
  EXPECT_EQ(different, 0);
}

// Presses on the GL child reach the framework window under it, at the
// pressed point in that window's pixels.
TEST_F(GLWindowTest, AClickOnTheChildReachesTheFrameworkWindow) {
  // The click comes from an external program, so the test is skipped where the shell can't find
  // it.
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
  PlainWindow window(200, 150);
  FWRect bounds(20, 30, 120, 110);
  TriD_WindowPort port(&window);
  // The child covers part of the window, with its corner at (20, 30), so that child and window
  // coordinates differ and a missing conversion shows.
  port.SetFrame(bounds);
  TriD_GLEngine engine(&port);
  auto* context = dynamic_cast<GL_ContextWindowPAC*>(engine.GetContext()->Get());
  ASSERT_NE(context, nullptr);
  FWWindowSystem& ws = FWGetWindowSystem();
  FWNativeMessage m;
  // Paints are taken (and validated) so that only new input remains.
  for (int i = 0; i < 1000 && ws.PeekMessage(m, true); ++i) ws.DispatchNative(m);
  // The tool is a separate client; the child must exist on the server before its window number is
  // used there.
  XSync(GL_Display(), False);
  const std::string command = std::string("DISPLAY=") + std::getenv("SUITE_TEST_DISPLAY") + " xdotool mousemove --sync --window " + std::to_string(context->GetXWindow()) +
                              " 7 9 click 1 >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  bool pressed = false;
  // Waits up to 100 rounds of 20 milliseconds, about two seconds, for the press. The inner loop
  // stops at the press without dispatching it, so m still holds it for the checks below.
  for (int i = 0; i < 100 && !pressed; ++i) {
    for (int k = 0; k < 1000 && ws.PeekMessage(m, true); ++k) {
      if (m.kind == FWNativeKind::kButtonDown) {
        pressed = true;
        break;
      }
      ws.DispatchNative(m);
    }
    if (!pressed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(pressed);
  EXPECT_EQ(m.window, window.GetNativeWindow());
  // The click at (7, 9) in the child must arrive as (27, 39) in the framework window.
  EXPECT_EQ(m.where, (FWPixelPoint{bounds.left + 7, bounds.top + 9}));
}

TEST_F(GLWindowTest, AFrameDrawnTwiceWithTheXorPenRestoresThePicture) {
  PlainWindow window(160, 120);
  TriD_WindowPort port(&window);
  TriD_GLEngine engine(&port);
  trid_test::TestSceneResources resources;
  trid_test::DrawTestScene(engine, trid_test::TestScene::kCubeUnlitOrthographic, resources);
  auto* context = dynamic_cast<GL_ContextWindowPAC*>(engine.GetContext()->Get());
  ASSERT_NE(context, nullptr);
  const auto before = ChildImage(context->GetXWindow(), 160, 120);
  FWWindowSystem& ws = FWGetWindowSystem();
  FWNativeMessage m;
  auto show = [&] {
    // The drawing reaches the server when the queue is next asked.
    ws.PeekMessage(m, false);
  };
  const FWRect frame(30, 20, 130, 100);
  std::unique_ptr<FWDrawContext> pen(GetPortDrawContext(&port));
  ASSERT_NE(pen, nullptr);
  pen->SetPenMode(1);
  pen->SetForeColor(kFWBlack);
  // Exclusive-or undoes itself: drawing the same frame a second time with the same pen must give
  // back each pixel it changed.
  pen->FrameRect(frame);
  show();
  const auto once = ChildImage(context->GetXWindow(), 160, 120);
  pen->FrameRect(frame);
  show();
  const auto twice = ChildImage(context->GetXWindow(), 160, 120);
  int changed = 0, restored = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      changed += once->Row32(y)[x] != before->Row32(y)[x];
      restored += twice->Row32(y)[x] == before->Row32(y)[x];
    }
  // The frame is 100 by 80, so an outline one pixel wide covers 2 * 100 + 2 * 80 - 4 = 356 pixels.
  EXPECT_GT(changed, 300);  // the frame's outline
  EXPECT_EQ(restored, 160 * 120);
}

// The accumulation context carries an accumulation buffer: Mesa offers one
// only on its slow configurations, which the choice prefers among equals.
// Full weights keep the sum clear of Mesa's encoding of the returned values
// on sRGB-capable configurations.
TEST_F(GLWindowTest, AccumulatedFramesAreSummed) {
  PlainWindow window(64, 48);
  TriD_WindowPort port(&window);
  TriD_GLEngine engine(&port);
  engine.SetAccumulationEnabled(true, false);
  // Guards the rest: the buffer size must be asked of the accumulation context, which is current
  // once the switch has succeeded.
  ASSERT_TRUE(engine.IsAccumulationEnabled());
  GLint bits = 0;
  glGetIntegerv(GL_ACCUM_RED_BITS, &bits);
  ASSERT_GT(bits, 0);
  engine.ClearAccumBuffer();
  for (const Fcolor& colour : {Fcolor{1, 0, 0, 1}, Fcolor{0, 0, 1, 1}}) {
    engine.SetClearColor(colour);
    engine.BeginSceneClear();
    // Red and blue are each added at full weight, so the sum is magenta, 0xFF00FF. Each colour is
    // cleared into the back buffer and summed without being shown.
    engine.AccumulateFrame(1.0f);
  }
  engine.ReturnAccumulation();
  engine.EndScene();
  auto* context = dynamic_cast<GL_ContextAccumulationPAC*>(engine.GetContext()->Get());
  ASSERT_NE(context, nullptr);
  const std::uint32_t pixel = ChildPixel(context->GetXWindow(), 10, 10);
  EXPECT_EQ(pixel, 0xFF00FFu);
  engine.SetAccumulationEnabled(false, false);
  EXPECT_FALSE(engine.IsAccumulationEnabled());
  // With accumulation off, the engine is back on its ordinary context, which is not of the
  // accumulation type.
  EXPECT_EQ(dynamic_cast<GL_ContextAccumulationPAC*>(engine.GetContext()->Get()), nullptr);
}

TEST_F(GLWindowTest, WindowAndGLCoordinatesConvertBothWays) {
  for (float scale : {1.0f, 2.0f}) {
    ResetScreenScale();
    SetScreenScale(scale);
    PlainWindow window(int(200 * scale), int(100 * scale));
    window.SetOriginOff(false);
    window.SetOriginH(3), window.SetOriginV(25);
    float x = 17, y = 40;
    // The origin is added, then the scale applied, then y flipped, since GL counts from the
    // bottom. At scale 1, (17, 40) becomes (20, 100 - 65 = 35); at scale 2 it becomes (40, 200 -
    // 130 = 70).
    WindowToGL(&window, x, y);
    EXPECT_FLOAT_EQ(x, scale * 20);
    EXPECT_FLOAT_EQ(y, scale * 100 - scale * 65);
    GLToWindow(&window, x, y);
    EXPECT_FLOAT_EQ(x, 17);
    EXPECT_FLOAT_EQ(y, 40);
  }
}

}  // namespace
}  // namespace Engine3D
