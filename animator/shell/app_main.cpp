/*
 * Runs the program under its module guards and turns a quit signal into the ordinary Quit command.
 * The signal side sets a flag and wakes the window system; an idle timer later reads the flag
 * inside the run loop and quits from there.
 */
#include "animator/shell/app_main.h"

#include <csignal>

#include "animator/shell/app_setup.h"
#include "animator/shell/tw_app.h"
#include "animator/shell/module_guards.h"
#include "framework/application.h"
#include "framework/idle.h"
#include "framework/program_entry.h"

namespace {

volatile std::sig_atomic_t gQuitSignal = 0;

// Polls for a quit a signal asked for.
class QuitSignalWatch : public FWIdleTimer {
 public:
  void Fire() override { App_ServiceQuitRequest(); }
};

}  // namespace

void App_RequestQuitFromSignal() {
  gQuitSignal = 1;
  if (FWHasWindowSystem()) FWGetWindowSystem().Wake();
}

bool App_QuitSignalPending() { return gQuitSignal != 0; }

void App_ServiceQuitRequest() {
  // Without an application object the flag stays set for a later poll; once it is taken, a refusal
  // by CanQuit drops the request.
  if (!gQuitSignal || !FWHasApp()) return;
  gQuitSignal = 0;
  FWApp* app = FWGetApp();
  if (app->CanQuit()) app->DoQuit();
}

int AppMain(std::function<std::unique_ptr<FWWindowSystem>()> makeWindowSystem) {
  AtlasModuleGuard atlas;
  TranslatorModuleGuard translators;
  QuitSignalWatch watch;
  FWProgramStart start;
  start.longName = kAppWindowTitle;
  start.makeWindowSystem = std::move(makeWindowSystem);
  start.makeApp = [&watch]() -> FWApp* {
    auto* app = new TWApp;
    if (app->Started()) FWIdleTimer::Start(&watch, 100);
    return app;
  };
  return FWRunProgram(start);
}
