// The OpenGL view of plug-in dialogs, with a double of the display engine's
// window-context service.
#include <stdexcept>

#include "animator/plugin_host/api/dialog_access.h"
#include "animator/plugin_host/api/gl_window_context_services.h"
#include "animator/plugin_host/api/tests/host_api_fixture.h"
#include "animator/plugin_host/api/tw_gl_view.h"
#include "animator/plugin_host/api/tw_modal_dialog.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/event.h"

namespace host_api_test {
namespace {

// What the doubles and the mouse function record. It is global because Mouse is passed as a plain
// function pointer and has nowhere else to write; SetUp resets it so that no test sees the counts
// of another.
struct GLLog {
  int made = 0, presents = 0, mouse = 0;
  int viewport[4] = {0, 0, 0, 0};
  bool swapFails = false;
  std::vector<std::int32_t> phases;
};
GLLog gGL;

class ContextDouble : public GLViewContext {
 public:
  bool MakeCurrent() override { return true; }
  void SetViewport(int x, int y, int w, int h) override {
    gGL.viewport[0] = x, gGL.viewport[1] = y, gGL.viewport[2] = w, gGL.viewport[3] = h;
  }
  void Present() override {
    ++gGL.presents;
    // The count goes up before the throw, so a test can tell that the swap was attempted even
    // though it failed.
    if (gGL.swapFails) throw std::runtime_error("SwapBuffers failed");
  }
};

class ContextsDouble : public GLWindowContextServices {
 public:
  std::unique_ptr<GLViewContext> NewWindowContext(FWWindow*, const FWRect&) override {
    ++gGL.made;
    return std::make_unique<ContextDouble>();
  }
};

std::int32_t Mouse(TW_Control, std::int32_t, std::int32_t, std::int32_t, std::int32_t phase) {
  gGL.phases.push_back(phase);
  return 0;
}

class GLViews : public HostApiTest {
 protected:
  void SetUp() override {
    HostApiTest::SetUp();
    // A fresh log for each test; without it the made and presents counts would add up across the
    // tests.
    gGL = GLLog{};
    resources = OpenProbeResources();
    dialog = TW_MakeDialog(resources, 1000);
    ASSERT_NE(dialog, nullptr);
    // Item 11 is the OpenGL view. Item 12 of the same dialog serves below as a control of another
    // kind.
    view = TW_FindControlByID(dialog, 11);
  }
  void TearDown() override {
    // A test installs a service that lives on its own stack and is gone by now, so the pointer is
    // taken out before the dialog is destroyed.
    GLWindowContexts::Install(nullptr);
    TW_DestroyDialog(dialog);
    TW_CloseResourceFile(resources);
    HostApiTest::TearDown();
  }
  TW_ResourceFileRef resources = nullptr;
  TW_Dialog dialog = nullptr;
  TW_Control view = nullptr;
};

TEST(GLViewPoints, WindowPointsBecomeGLPixelsFromTheLowerLeftAndBack) {
  std::int32_t h = 10, v = 20;
  TW_WindowPointToGL(1.0f, 0, 0, 300, h, v);
  EXPECT_EQ(h, 10);
  // The vertical axis is turned over within the height: 300 - 20 = 280.
  EXPECT_EQ(v, 280);
  TW_GLPointToWindow(1.0f, 0, 0, 300, h, v);
  EXPECT_EQ(h, 10);
  EXPECT_EQ(v, 20);
  h = 10, v = 20;
  TW_WindowPointToGL(2.0f, 3, 4, 300, h, v);
  // The origin is added first, then the height turned over, then the scale applied: (10 + 3) * 2 =
  // 26 and (300 - (20 + 4)) * 2 = 552.
  EXPECT_EQ(h, 26);
  EXPECT_EQ(v, 552);
  TW_GLPointToWindow(2.0f, 3, 4, 300, h, v);
  EXPECT_EQ(h, 10);
  EXPECT_EQ(v, 20);
}

TEST_F(GLViews, WithoutADrawFunctionTheFrameIsGrey) {
  TW_ShowDialogModeless(dialog);
  auto* gl = HostApi::ControlAs<TW_GLView>(view);
  ASSERT_NE(gl, nullptr);
  ImageBuffer image(FWRect(0, 0, 400, 300), 32);
  // White beforehand, so the grey found below can only come from Draw.
  image.Fill(FWColor::RGB(255, 255, 255));
  FWDrawContext context(&image);
  // An unusual colour, to show that Draw leaves the context's fore colour as it found it.
  context.SetForeColor(FWColor::RGB(1, 2, 3));
  gl->Draw(&context);
  const FWRect frame = gl->GetFrame();
  // The middle of the frame, away from its edges.
  const std::uint32_t pixel = image.Row32((frame.top + frame.bottom) / 2)[(frame.left + frame.right) / 2];
  EXPECT_EQ(pixel & 0xFFFFFF, 0x7F7F7Fu);
  EXPECT_EQ(context.GetForeColor().red, 1);
  // Without a context service there is no OpenGL drawing, and nothing to end.
  EXPECT_EQ(TW_BeginGLDrawing(view), 0);
  TW_EndGLDrawing(view);
}

TEST_F(GLViews, TheSettersTakeGLViewsOnlyAndAFailedSwapStaysInTheHost) {
  EXPECT_EQ(TW_SetGLDrawFunction(TW_FindControlByID(dialog, 12), [](TW_Control) { return 0; }), nullptr);
  EXPECT_EQ(TW_SetGLControlMouseMoved(view, Mouse), Mouse);
  ContextsDouble contexts;
  GLWindowContexts::Install(&contexts);
  EXPECT_EQ(TW_BeginGLDrawing(TW_FindControlByID(dialog, 12)), 0);
  EXPECT_EQ(TW_BeginGLDrawing(view), 1);
  // A second begin on the same view succeeds again and reuses the context of the first.
  EXPECT_EQ(TW_BeginGLDrawing(view), 1);
  EXPECT_EQ(gGL.made, 1);  // made on the first begin only
  // The viewport's size in pixels: the frame times the scale.
  const FWRect frame = HostApi::ControlOf(view)->GetFrame();
  EXPECT_EQ(gGL.viewport[2], int(float(frame.Width()) * GetScreenScale()));
  EXPECT_EQ(gGL.viewport[3], int(float(frame.Height()) * GetScreenScale()));
  gGL.swapFails = true;
  // Present throws inside this call. An exception that got out would fail the test, so reaching
  // the next line shows it was held back.
  TW_EndGLDrawing(view);
  EXPECT_EQ(gGL.presents, 1);
}

TEST_F(GLViews, TwoMovesAtOnePointCallTheMouseFunctionOnce) {
  TW_ShowDialogModeless(dialog);
  TW_SetGLControlMouseMoved(view, Mouse);
  auto* gl = HostApi::ControlAs<TW_GLView>(view);
  ws->ScriptPointer({});
  gl->DoMouseEnter();
  gl->DoMouseWithin();
  gl->DoMouseWithin();
  gl->DoMouseLeave();
  // Four calls leave two entries, since a move at the point already reported is not reported
  // again.
  EXPECT_EQ(gGL.phases, (std::vector<std::int32_t>{1, 4}));
  // A press forgets the point: the first move after it counts, once.
  gGL.phases.clear();
  FWEvent press(kMouseDownEvent, HostApi::DialogOf(dialog), 0);
  gl->DoMouseDown(&press);
  gl->DoMouseWithin();
  gl->DoMouseWithin();
  // The single entry belongs to the first move, so the press itself adds nothing to this list.
  EXPECT_EQ(gGL.phases, (std::vector<std::int32_t>{2}));
}

}  // namespace
}  // namespace host_api_test
