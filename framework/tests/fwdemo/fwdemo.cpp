// The framework's test program: a minimal application with a document of
// text, started through the framework's entry.  Its long name is made from
// its file name, so a copy under another name is another program.  It
// prints "activated" when a later start hands it the activation; Escape
// quits, and so does a guard after 60 seconds.
#include <cstdio>
#include <string>

#include "base/files/fs_folders.h"
#include "framework/application.h"
#include "framework/document.h"
#include "framework/event.h"
#include "framework/event_dispatcher.h"
#include "framework/idle.h"
#include "framework/platform.h"
#include "framework/program_entry.h"
#include "framework/single_instance.h"

namespace {

struct Guard : FWIdleTimer {
  void Fire() override { FWGetEventDispatcher()->Quit(); }
};

class DemoApp : public FWApp {
 public:
  DemoApp() {
    if (FWGetPlatform().startFailed) return;
    FWIdleTimer::StartOnce(&guard_, 60000);
    std::printf("started\n");
    std::fflush(stdout);
  }
  ~DemoApp() override { FWIdleTimer::Stop(&guard_); }
  void OpenFile(const std::string&) override {}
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

int main() {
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
