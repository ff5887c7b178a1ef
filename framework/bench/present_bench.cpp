// Drawing on a window outside a paint against the same drawing inside one,
// on the X11 backend (the display of SUITE_TEST_DISPLAY, else DISPLAY): a 4 x
// 4 image tiled over 600 x 400 pixels is thousands of drawing calls, which
// reach the server as one update either way.  Each pass ends with a round
// trip, so the server's work is counted too.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "framework/application.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/tests/native_test_window.h"
#include "framework/x11/x11_window_system.h"

namespace {

class BenchApp : public FWApp {
 public:
  void OpenFile(const std::string&) override {}
};

struct Scene {
  FWX11WindowSystem* x11 = nullptr;
  NativeTestWindow* window = nullptr;
  ImageBuffer tile{FWRect(0, 0, 4, 4)};
  std::string error;
};

// Made once for the run; null when there is no display.
Scene* TheScene() {
  static Scene* scene = [] {
    auto* s = new Scene;
    const char* display = std::getenv("SUITE_TEST_DISPLAY");
    if (!display) display = std::getenv("DISPLAY");
    if (!display) return s;
    try {
      auto system = std::make_unique<FWX11WindowSystem>(display);
      s->x11 = system.get();
      FWSetWindowSystem(std::move(system));
    } catch (const FWX11Error& e) {
      s->error = e.what();
      return s;
    }
    new BenchApp;
    s->x11->ShowWindow(s->x11->MainWindow(), true);
    s->window = new NativeTestWindow({10, 10, 630, 430});
    s->window->SetOriginOff(true);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) s->tile.Row32(y)[x] = (x + y) % 2 ? 0xFF3060C0u : 0xFFFFFFFFu;
    return s;
  }();
  return scene->window ? scene : nullptr;
}

const FWRect kArea(0, 0, 600, 400);

// The server has done all it was sent.
void RoundTrip(Scene* s) { s->x11->CursorPosition(); }

void BM_TileOutsidePaint(benchmark::State& state) {
  Scene* s = TheScene();
  if (!s) {
    state.SkipWithError("no X display (set SUITE_TEST_DISPLAY or DISPLAY)");
    return;
  }
  FWNativeMessage m;
  for (auto _ : state) {
    FWDrawContext(s->window).TileRectWithBuffer(&s->tile, 0, 0, kArea);
    // The loop looks for its next message: what was drawn is sent.
    s->x11->PeekMessage(m, false, {});
    RoundTrip(s);
  }
}
BENCHMARK(BM_TileOutsidePaint)->Unit(benchmark::kMillisecond);

void BM_TileInsidePaint(benchmark::State& state) {
  Scene* s = TheScene();
  if (!s) {
    state.SkipWithError("no X display (set SUITE_TEST_DISPLAY or DISPLAY)");
    return;
  }
  const FWNativeWindow native = s->window->GetNativeWindow();
  const FWPixelRect all{0, 0, 600, 400};
  for (auto _ : state) {
    s->x11->Invalidate(native, &all);
    const FWPixelRect area = s->x11->BeginPaint(native);
    FWDrawContext(s->window, area).TileRectWithBuffer(&s->tile, 0, 0, kArea);
    s->x11->EndPaint(native);
    RoundTrip(s);
  }
}
BENCHMARK(BM_TileInsidePaint)->Unit(benchmark::kMillisecond);

}  // namespace
