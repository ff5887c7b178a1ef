#pragma once
// The run of the animation program: the modules, the single instance, the
// application object and its run loop.
#include <functional>
#include <memory>

#include "framework/window_system.h"

// Runs the program on the window system made by `makeWindowSystem` (X11
// when empty).  The exit status: 0 after a quit or when a running copy took
// over; 1 after a failed start-up or without a resource file.
int AppMain(std::function<std::unique_ptr<FWWindowSystem>()> makeWindowSystem);

// From a signal handler: the program runs its Quit command at the next
// moment the run loop is free.
void App_RequestQuitFromSignal();
// Run by the loop: the Quit command when a signal asked for it.
void App_ServiceQuitRequest();
// A signal asked to quit and the Quit command has not run yet.
bool App_QuitSignalPending();
