// The 3-D view windows through the OpenGL engine on the test display
// (Mesa's software renderer): an empty scene without the grid draws only
// the background.
#include <gtest/gtest.h>
#include <GL/glew.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "animator/views/TriD/GL/gl_context.h"
#include "animator/views/TriD/GL/gl_context_window.h"
#include "animator/views/TriD/GL/tests/gl_test_support.h"
#include "animator/views/TriD/GL/trid_gl_engine.h"
#include "animator/views/display_settings.h"
#include "animator/views/shade_rec.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_colours.h"
#include "animator/views/view_engines.h"
#include "framework/application.h"
#include "framework/document.h"
#include "framework/draw_context.h"

namespace {

using Engine3D::GL_ContextWindowPAC;
using Engine3D::GL_Display;

class ViewWindowGLTest : public GLDisplayTest {
 protected:
  void SetUp() override {
    withResources_ = false;
    GLDisplayTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be asked for here.
    // TearDown still runs after a skip, which is why it tests app for null.
    if (IsSkipped()) return;
    // The view windows are children of the main frame, seen only while it is.
    FWWindowSystem& ws = FWGetWindowSystem();
    // Large enough to hold the whole 320 x 240 view placed at (10, 10), so no part of it is cut
    // off when its pixels are read back.
    ws.SetBounds(ws.MainWindow(), {0, 0, 800, 600});
    ws.ShowWindow(ws.MainWindow(), true);
    app = new FWApp();
    document = new FWDocument();
    app->AddDocument(document);
    app->SetCurrentDocument(document);
    UserFeedback::Install(&feedback);
    DisplaySettings_Init();
    InitViewColors();
  }
  void TearDown() override {
    if (app) {
      // Undoes SetUp in reverse: the document is released from the application before it is
      // deleted, and the live engines are cleared while the application still exists.
      app->SetCurrentDocument(nullptr);
      app->RemoveDocument(document);
      delete document;
      LiveEngines_Clear();
      FWDeleteApp();
      // The recorder is a member of this fixture, so it is uninstalled before it is destroyed.
      UserFeedback::Install(nullptr);
    }
    GLDisplayTest::TearDown();
  }
  FWApp* app = nullptr;
  FWDocument* document = nullptr;
  AlertRecorder feedback;
};

TEST_F(ViewWindowGLTest, AnEmptySceneInEachOrthographicWindowDrawsOnlyTheBackground) {
  for (std::int32_t kind = 1; kind <= 3; ++kind) {
    auto* view = new TWWindowView(kind);
    view->MoveTo(10, 10);
    view->SetSize(320, 240);
    view->Resized();
    view->SetEngineKind(2);
    view->SetShadingMode(8);
    view->Show();
    ASSERT_TRUE(view->PrepareDisplay()) << "kind " << kind;
    auto* engine = dynamic_cast<Engine3D::TriD_GLEngine*>(view->GetShadeRec().GetEngine());
    ASSERT_NE(engine, nullptr) << "kind " << kind << ": the OpenGL engine, not the z-buffer one in its place";
    auto* context = dynamic_cast<GL_ContextWindowPAC*>(engine->GetContext()->Get());
    ASSERT_NE(context, nullptr);
    {
      // The inner scope ends the draw context before the pixels are read.
      FWDrawContext pen(view);
      view->Draw(nullptr, &pen);
    }
    Display* display = GL_Display();
    // glFinish waits for the drawing commands and XSync for the server to handle its requests.
    // Without them the image could be fetched before the frame is there.
    glFinish();
    XSync(display, False);
    XWindowAttributes size{};
    // The size is taken from the server, because the OpenGL window need not be as large as the
    // view around it, and XGetImage fails for an area outside the window.
    ASSERT_NE(XGetWindowAttributes(display, context->GetXWindow(), &size), 0);
    ASSERT_GT(size.width, 0);
    XImage* image = XGetImage(display, context->GetXWindow(), 0, 0, unsigned(size.width), unsigned(size.height),
                              AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    const FWColor bg = GetViewColor(5);
    int wrong = 0;
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0xCED1D8 gives 206, 209
        // and 216.
        const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        // One level of difference per channel is allowed for rounding. The joined condition adds 0
        // or 1, so a pixel counts once however many of its channels are off.
        wrong += std::abs(r - bg.red) > 1 || std::abs(g - bg.green) > 1 || std::abs(b - bg.blue) > 1;
      }
    XDestroyImage(image);
    EXPECT_EQ(wrong, 0) << "kind " << kind << " of " << size.width << " x " << size.height;
    delete view;
  }
  // Making the engines and drawing must not have raised an alert for any of the three windows.
  EXPECT_EQ(feedback.alerts, std::vector<std::string>{});
}

}  // namespace
