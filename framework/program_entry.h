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

// The program's exit status: 0 after the run loop ended or when another
// instance runs (which was told to come to the front); 1 when the program
// could not start (no display, no resource file).
int FWRunProgram(const FWProgramStart& start);
