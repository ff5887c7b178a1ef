/*
 * Brings a program up and takes it down again, on an X11 display or headless. FWRunProgram checks
 * for a running instance before it touches the window system, then starts the framework and makes
 * the application; at the end it deletes the application before it drops the window system.
 * Documents must be queued before that call, since the instance check is handed the queued paths.
 */
#include "framework/program_entry.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "framework/application.h"
#include "framework/event_manager.h"
#include "framework/headless/realtime_window_system.h"
#include "framework/platform.h"
#include "framework/single_instance.h"
#include "framework/x11/x11_window_system.h"

std::unique_ptr<FWWindowSystem> FWOpenDisplayWindowSystem() {
  try {
    return std::make_unique<FWX11WindowSystem>();
  } catch (const FWX11Error& e) {
    // Without a display the program runs headless; a display that was named
    // but could not be reached is worth a line.
    const char* named = std::getenv("DISPLAY");
    if (named && *named) std::fprintf(stderr, "%s: running without windows\n", e.what());
    return nullptr;
  }
}

std::unique_ptr<FWWindowSystem> FWMakeDisplayWindowSystem(const std::function<void()>& onHeadless) {
  if (std::unique_ptr<FWWindowSystem> display = FWOpenDisplayWindowSystem()) return display;
  if (onHeadless) onHeadless();
  return std::make_unique<FWRealTimeHeadlessWindowSystem>();
}

void FWQueueCommandLineDocuments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(argv[i], error);
    // If the path cannot be made absolute, the argument is queued as typed.
    FWQueueDocumentToOpen(Atlas::FS_Locator((error ? std::filesystem::path(argv[i]) : path).c_str()));
  }
}

void FWOnQuitSignals(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  // The empty mask lets one of the two signals interrupt the handler of the other. No flags are
  // set either, so a blocked system call may return early with EINTR.
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

int FWRunProgram(const FWProgramStart& start) {
  if (FWIsAlreadyRunning(start.longName, FWQueuedDocumentPaths())) return 0;
  FWPlatform& platform = FWGetPlatform();
  platform.instance = true;
  platform.applicationName = start.longName;
  platform.startMaximized = start.startMaximized;
  try {
    // The default X11 system has no headless fallback, so an unreachable display ends in status 1;
    // FWMakeDisplayWindowSystem as makeWindowSystem supplies one.
    FWSetWindowSystem(start.makeWindowSystem ? start.makeWindowSystem() : std::make_unique<FWX11WindowSystem>());
  } catch (const FWX11Error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  int status = 0;
  if (FWStartFramework()) {
    FWApp* app = start.makeApp();
    if (platform.startFailed) {
      status = 1;
    } else {
      FWSetApp(app);
    }
    FWDeleteApp();
  }
  FWSetWindowSystem(nullptr);
  return status;
}
