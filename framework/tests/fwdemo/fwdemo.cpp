// The framework's test program: a minimal application with a document of
// text, started through the framework's entry.  Its long name is made from
// its file name, so a copy under another name is another program.  It
// prints "activated" when a later start hands it the activation; Escape
// quits, and so does a guard after 60 seconds.  Its menu bar comes from
// 'FMNU' 0; it prints where the File menu's title and items lie (pixels of
// the main frame's window) when FWDEMO_MENU_PLACES is set, and "run <item>"
// when an item runs.  Its document type is ".prj": it prints "open <path>"
// for each document it is given.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/files/fs_folders.h"
#include "framework/application.h"
#include "framework/document.h"
#include "framework/event.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/idle.h"
#include "framework/menu_bar.h"
#include "framework/menu_resources.h"
#include "framework/op_menu.h"
#include "framework/window_system.h"
#include "framework/platform.h"
#include "framework/program_entry.h"
#include "framework/single_instance.h"

namespace {

std::int32_t UpdateItem(FWUserOp* item) {
  if (item->text == "Disabled") item->flags |= kOpDisabled;
  return 0;
}

std::int32_t RunItem(FWUserOp* item) {
  std::printf("run %s\n", item->text.CString());
  std::fflush(stdout);
  return 0;
}

// Pixels of the main frame's native window for a global point.
void PrintPlace(const char* what, const FWRect& r) {
  FWWindowSystem& ws = FWGetWindowSystem();
  const float scale = GetScreenScale();
  const int strip = -ws.GetBounds(FWMenuBarStripWindow()).top;
  std::printf("%s %d %d\n", what, int(float(r.left + r.right) / 2 * scale),
              int(float(r.top + r.bottom) / 2 * scale) + strip);
}

struct Guard : FWIdleTimer {
  void Fire() override { FWGetEventDispatcher()->Quit(); }
};

class DemoApp : public FWApp {
 public:
  DemoApp() {
    if (FWGetPlatform().startFailed) return;
    FWIdleTimer::StartOnce(&guard_, 60000);
    const bool printPlaces = std::getenv("FWDEMO_MENU_PLACES") != nullptr;
    if (FWLoadMenuBar(0, UpdateItem, RunItem) && FWMenuBarStripWindow() && printPlaces) {
      PrintPlace("title", FWMenuBarTitleRects()[0]);
      const std::vector<FWRect> items = FWMenuBarItemRectsOf(0);
      PrintPlace("new", items[0]);
      PrintPlace("save", items[1]);
      PrintPlace("disabled", items[2]);
    }
    std::printf("started\n");
    std::fflush(stdout);
  }
  ~DemoApp() override { FWIdleTimer::Stop(&guard_); }
  void OpenFile(const std::string& path) override {
    std::printf("open %s\n", path.c_str());
    std::fflush(stdout);
  }
  bool DoKeyDown(FWEvent* event) override {
    if (event->GetKeyChar() == 27) {
      DoQuit();
      return true;
    }
    return FWApp::DoKeyDown(event);
  }

 private:
  Guard guard_;
};

}  // namespace

int main(int argc, char** argv) {
  FWSetRegisteredDocumentExtensions({"prj"});
  FWQueueCommandLineDocuments(argc, argv);
  const std::string longName = "Framework Demo: " + Atlas::FS_ProgramName();
  FWSetInstanceCommandHandler([](const std::string& command) {
    std::printf("%s\n", command == "activate" ? "activated" : ("command " + command).c_str());
    std::fflush(stdout);
  });
  FWProgramStart start;
  start.longName = longName.c_str();
  start.makeApp = [] { return new DemoApp; };
  return FWRunProgram(start);
}
