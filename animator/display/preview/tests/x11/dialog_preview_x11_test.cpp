// A dialog's preview on the test display: the OpenGL engine draws the lit
// cube into the dialog window, the orbit turns it, and the options menu's
// engine entry switches to the z-buffer engine and back, each drawing the
// same cube.
#include <gtest/gtest.h>
#include <GL/glew.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

#include "animator/display/drawing/region.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/display/preview/dialog_preview.h"
#include "animator/display/preview/dialog_preview_interaction.h"
#include "animator/display/preview/preview_subjects.h"
#include "animator/display/preview/tests/preview_cube.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/views/TriD/GL/gl_context.h"
#include "animator/views/TriD/GL/gl_context_window.h"
#include "animator/views/TriD/GL/tests/gl_test_support.h"
#include "animator/views/TriD/GL/trid_gl_engine.h"
#include "animator/views/TriD/trid_zdepth.h"
#include "animator/views/display_settings.h"
#include "animator/views/view_colours.h"
#include "framework/draw/image_buffer.h"
#include "framework/window.h"

namespace {

constexpr std::uint32_t kModel = kPreviewModelMask;

// The cube is a bare record held by the fixture, not an element added to a scene, so the fixture
// itself looks after its mesh pointer.
class PreviewGLTest : public GLDisplayTest {
 protected:
  void SetUp() override {
    // Set ahead of the base's SetUp, since a later change could not affect what that call does.
    withResources_ = false;
    GLDisplayTest::SetUp();
    // When the base skips the test, neither the cube nor the dialog is set up; TearDown makes the
    // same check.
    if (IsSkipped()) return;
    FWWindowSystem& ws = FWGetWindowSystem();
    ws.SetBounds(ws.MainWindow(), {0, 0, 400, 300});
    ws.ShowWindow(ws.MainWindow(), true);
    DisplaySettings_Init();
    GetDisplaySettings().defaultEngineKind = 2;
    InitViewColors();
    Element_InitFull(&cube, kKindGroup);
    preview_test::MakeCube(&cube, &mesh);
    dialog = new FWWindow(1);
    ASSERT_TRUE(dialog->CreateInRect(nullptr, FWRect(20, 20, 220, 200)));
    dialog->Show();
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // `mesh` is declared after `cube` and so is destroyed first; clearing the pointer keeps the
      // record from outliving what it points to.
      cube.mesh = nullptr;
      delete dialog;
    }
    GLDisplayTest::TearDown();
  }
  // Pixels of the preview's frame that are not the background, as the
  // engine left them in the window.
  int CubePixels(DialogDrawEngine3D& preview) {
    preview.RestartDrawing();
    preview.interactionMode = 0;
    EXPECT_TRUE(preview.Draw(kModel));
    preview.EndScene();
    const FWColor bg = GetViewColor(5);
    int count = 0;
    const auto differs = [&](int r, int g, int b) {
      // A pixel counts once any channel is more than 8 away from the background, so a difference
      // of exactly 8 is still background.
      return std::abs(r - bg.red) > 8 || std::abs(g - bg.green) > 8 || std::abs(b - bg.blue) > 8;
    };
    if (auto* gl = dynamic_cast<Engine3D::TriD_GLEngine*>(preview.GetEngine())) {
      auto* context = dynamic_cast<Engine3D::GL_ContextWindowPAC*>(gl->GetContext()->Get());
      if (!context) return -1;
      Display* display = Engine3D::GL_Display();
      // OpenGL and X requests are both queued. Finishing the first and syncing the second lets the
      // image read below see the completed frame and not older contents.
      glFinish();
      XSync(display, False);
      XWindowAttributes size{};
      if (!XGetWindowAttributes(display, context->GetXWindow(), &size)) return -1;
      // XGetImage needs a viewable window, which is why SetUp shows both the main window and the
      // dialog.
      XImage* image = XGetImage(display, context->GetXWindow(), 0, 0, unsigned(size.width), unsigned(size.height),
                                AllPlanes, ZPixmap);
      if (!image) return -1;
      for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
          const unsigned long p = XGetPixel(image, x, y);
          // The pixel is read as 0xRRGGBB, so the counts depend on a visual with that layout. The
          // bool adds 1 or 0.
          count += differs(int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF));
        }
      XDestroyImage(image);
      return count;
    }
    auto* z = dynamic_cast<Engine3D::TriD_ZDepth*>(preview.GetEngine());
    ImageBuffer* frame = z ? z->GetFrameImage() : nullptr;
    if (!frame || !frame->GetPixels()) return -1;
    for (int y = 0; y < frame->GetRect().Height(); ++y)
      for (int x = 0; x < frame->GetRect().Width(); ++x) {
        // Rows are stepped by the image's own row size, which need not equal four bytes times the
        // width.
        const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(frame->GetPixels() + y * frame->GetRowBytes())[x];
        count += differs(int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF));
      }
    return count;
  }

  GroupElement cube;
  GroupDisplayMesh mesh;
  FWWindow* dialog = nullptr;
};

TEST_F(PreviewGLTest, TheCubeIsDrawnThroughOpenGLTurnedByTheOrbitAndThroughTheZBufferAfterTheEngineEntry) {
  DialogDrawEngine3D preview(dialog, FWRect(10, 10, 170, 150));
  ASSERT_NE(dynamic_cast<Engine3D::TriD_GLEngine*>(preview.GetEngine()), nullptr) << "OpenGL on the test display";
  EXPECT_EQ(preview.engineKind, 2);
  preview.drawStyle = 8;
  preview.SetSubject(&cube, kModel);
  const int front = CubePixels(preview);
  EXPECT_GT(front, 200) << "the cube covers part of the frame";
  // The preview's rectangle is 160 by 140; the bound takes 4 off each side length, giving 21216
  // pixels.
  EXPECT_LT(front, 156 * 136) << "but not all of it";

  preview.angles[0] = 30, preview.angles[1] = 40;
  const int turned = CubePixels(preview);
  // Seen head on, the cube shows a single face; turned about two axes it shows three, whose
  // outline covers more.
  EXPECT_GT(turned, front) << "turned, more of the cube shows";

  // Entry 1 chooses the z-buffer and entry 2 OpenGL. The engine is fetched again after each
  // command, because the command replaces it and an earlier pointer would be stale.
  ASSERT_TRUE(HandlePreviewCommand(PreviewCommand(kPreviewEngineMenu, 1), &preview));
  ASSERT_NE(dynamic_cast<Engine3D::TriD_ZDepth*>(preview.GetEngine()), nullptr);
  const int software = CubePixels(preview);
  // The two engines may differ along the edges, so a tenth is allowed: 5000 pixels would accept
  // 4500 to 5500. The angles set above must survive the switch for the counts to agree.
  EXPECT_NEAR(software, turned, turned / 10) << "the same cube through the z-buffer engine";

  ASSERT_TRUE(HandlePreviewCommand(PreviewCommand(kPreviewEngineMenu, 2), &preview));
  ASSERT_NE(dynamic_cast<Engine3D::TriD_GLEngine*>(preview.GetEngine()), nullptr);
  EXPECT_NEAR(CubePixels(preview), turned, turned / 10);
}

}  // namespace
