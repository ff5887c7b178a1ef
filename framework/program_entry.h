#pragma once
// The entry of a framework program: one instance per user, the platform
// record, the global services, the application, its run loop.
#include <functional>
#include <memory>

#include "framework/window_system.h"

class FWApp;

struct FWProgramStart {
  const char* longName = "Framework Application";
  bool startMaximized = false;
  // The window system; the X11 one when empty.
  std::function<std::unique_ptr<FWWindowSystem>()> makeWindowSystem;
  // Constructs the program's application object.
  std::function<FWApp*()> makeApp;
};

// The X11 window system; null when no display can be reached.
std::unique_ptr<FWWindowSystem> FWOpenDisplayWindowSystem();
// The X11 window system, or, when no display can be reached, the headless
// one on real time (after `onHeadless` ran).
std::unique_ptr<FWWindowSystem> FWMakeDisplayWindowSystem(const std::function<void()>& onHeadless);

// Queues each command-line argument from argv[1] on as a document to open,
// made absolute against the folder the program started in.
void FWQueueCommandLineDocuments(int argc, char** argv);
// Runs `handler` (which must be safe in a signal handler) on SIGTERM and
// SIGINT.
void FWOnQuitSignals(void (*handler)(int));

// The program's exit status: 0 after the run loop ended or when another
// instance runs (which was told to come to the front); 1 when the program
// could not start (no display, no resource file).
int FWRunProgram(const FWProgramStart& start);
