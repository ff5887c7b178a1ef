// A small program on the X11 backend: a window read from its layout, moved
// to (10, 20) and sized 100 x 50 units.  It prints "window <X id>" once the
// window is painted and "focus <item id>" whenever the focus moves; Escape
// ends it, and so does a guard after 30 seconds.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/files/resource_file.h"
#include "framework/application.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/idle.h"
#include "framework/view.h"
#include "framework/window.h"
#include "framework/x11/x11_window_system.h"

namespace {

class Program : public FWApp {
 public:
  void OpenFile(const std::string&) override {}
};

class LoggingWindow : public FWWindow {
 public:
  LoggingWindow() : FWWindow(0) {}
  void FocusChanged(FWView* view) override {
    std::printf("focus %d\n", view ? int(view->GetItemId()) : 0);
    std::fflush(stdout);
  }
  bool DoKeyDown(FWEvent* event) override {
    if (event->GetKeyChar() == 27) FWGetEventDispatcher()->Quit();
    return true;
  }
  void Draw(FWEvent* event, FWDrawContext* context) override {
    FWWindow::Draw(event, context);
    if (announced_) return;
    announced_ = true;
    const auto& x11 = static_cast<FWX11WindowSystem&>(FWGetWindowSystem());
    std::printf("window %lu\n", x11.XWindowOf(GetNativeWindow()));
    std::fflush(stdout);
  }

 private:
  bool announced_ = false;
};

struct Guard : FWIdleTimer {
  void Fire() override { FWGetEventDispatcher()->Quit(); }
};

}  // namespace

int main() {
  try {
    FWSetWindowSystem(std::make_unique<FWX11WindowSystem>());
  } catch (const FWX11Error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  const std::string resources = std::filesystem::read_symlink("/proc/self/exe").string() + ".rsrc";
  const int file = OpenResourceFileByName(resources);
  if (!file) {
    std::fprintf(stderr, "cannot open %s\n", resources.c_str());
    return 2;
  }
  auto* app = new Program;
  FWWindowSystem& ws = FWGetWindowSystem();
  ws.ShowWindow(ws.MainWindow(), true);
  auto* window = new LoggingWindow;
  if (!window->Create(nullptr, 128)) return 2;
  window->MoveTo(10, 20);
  window->SetSize(100, 50);
  window->Select();
  Guard guard;
  FWIdleTimer::StartOnce(&guard, 30000);
  FWGetEventManager()->RunEventLoop();
  FWIdleTimer::Stop(&guard);
  delete app;
  CloseResourceFile(file);
  FWSetWindowSystem(nullptr);
  return 0;
}
