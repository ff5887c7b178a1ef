// The movie view on a real display: a frame it was sent to shows in its
// window through the X11 backend's copy of the frame image.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "base/files/strm_file_stream.h"
#include "base/movie/mov_codecs.h"
#include "base/movie/mov_writer.h"
#include "framework/application.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/idle.h"
#include "framework/qt_view.h"
#include "framework/tests/native_test_window.h"
#include "framework/tests/x11/x11_test_display.h"
#include "framework/view_manager.h"

namespace {

namespace fs = std::filesystem;

// Frame k is one colour all over.
std::uint32_t Colour(int k) { return 0xFF000000u | std::uint32_t(40 + 20 * k) << 16 | 0x3000u | std::uint32_t(200 - k); }

struct Guard : FWIdleTimer {
  void Fire() override {
    expired = true;
    FWGetEventDispatcher()->Quit();
  }
  bool expired = false;
};

class MovieWindow : public NativeTestWindow {
 public:
  using NativeTestWindow::NativeTestWindow;
  void Draw(FWEvent* e, FWDrawContext* c) override {
    NativeTestWindow::Draw(e, c);
    FWGetEventDispatcher()->Quit();
  }
};

TEST(QTViewX11, ASoughtFrameShowsInTheWindow) {
  ASSERT_NE(std::getenv("SUITE_TEST_DISPLAY"), nullptr)
      << "SUITE_TEST_DISPLAY is not set: the X11 tests need the display that scripts/test.sh starts (Xvfb)";
  const fs::path movie = fs::path(testing::TempDir()) / ("qt_view_x11_" + std::to_string(::getpid()) + ".mov");
  {
    Atlas::Strm_FileStream out(Atlas::FS_Locator(movie.c_str()), Atlas::kStrmWrite);
    const Atlas::Mov_SampleDescription d = Atlas::Mov_DescriptionFor(Atlas::kMov_Png, 32, 320, 240);
    Atlas::Mov_Writer writer(out, d, 600, 60);
    for (int k = 0; k < 10; ++k) {
      Atlas::Mov_Frame f;
      f.Allocate(320, 240);
      for (auto& p : f.pixels) p = Colour(k);
      writer.AddSample(Atlas::Mov_EncodeSample(d, f, 100));
    }
    writer.Finish(0);
    out.Flush();
  }
  std::unique_ptr<FWX11WindowSystem> system = x11_test::ConnectToTestDisplay();
  FWX11WindowSystem* x11 = system.get();
  FWSetWindowSystem(std::move(system));
  new FWApp;
  {
    FWWindowSystem& ws = FWGetWindowSystem();
    ws.ShowWindow(ws.MainWindow(), true);
    auto* window = new MovieWindow({20, 20, 344, 281});
    window->ViewMngr().NewViewTree();
    window->ViewMngr().ShowTree();
    auto* view = new FWQTView;
    window->ViewMngr().GetViewTree()->AddLastChild(view);
    view->AttachToWindow(window, FWRect(0, 0, 324, 261));
    ASSERT_TRUE(view->OpenMovie(Atlas::FS_Locator(movie.c_str()), true));
    // Until the window's first paint.
    Guard guard;
    FWIdleTimer::StartOnce(&guard, 20000);
    FWGetEventManager()->ResetQuit();
    FWGetEventManager()->RunEventLoop();
    ASSERT_FALSE(guard.expired) << "the window was never painted";
    EXPECT_TRUE(view->ControllerAction(FWQTView::kActionGoToTime, 6 * 60));
    EXPECT_EQ(view->CurrentFrame(), 6u);
    const std::vector<std::uint32_t> shown = x11_test::ShownPixels(*x11, window->GetNativeWindow(), {50, 50, 51, 51});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], Colour(6) & 0xFFFFFFu);
  }
  FWDeleteApp();
  FWGetEventManager()->ResetQuit();
  FWSetWindowSystem(nullptr);
  std::error_code e;
  fs::remove(movie, e);
}

}  // namespace
