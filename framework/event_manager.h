#pragma once
// The run loop: takes one native message at a time, makes a framework event
// of it and hands the event to the dispatcher.  Modal loops and long
// operations use the same two pumps.

#include <functional>
#include <string>
#include <vector>

#include "base/files/fs_locator.h"
#include "framework/event.h"
#include "framework/window_system.h"

class FWEventManager {
 public:
  virtual ~FWEventManager() = default;
  // Pumps and dispatches until quit.  Whatever a handler throws ends that
  // pass only: it is shown once and the loop goes on.
  void RunEventLoop();
  void SetQuit() { quit_ = true; }
  bool IsQuit() const { return quit_; }
  // For a program (or a test) that runs the loop again.
  void ResetQuit() { quit_ = false; }

 private:
  bool quit_ = false;
};

FWEventManager* FWGetEventManager();

// Waits for the next message that makes an event; returns with kind 0 after
// a quit or a wake-up.
void PumpMessageBlocking(FWEvent* event);
// Takes one waiting message, if any; kind 0 when none made an event.
void PumpMessageNonBlocking(FWEvent* event);
// Makes a framework event of a native message (kind 0 when it makes none)
// and clears keepPumping on a quit or a wake-up.
void TranslateNativeMessage(const FWNativeMessage& message, FWEvent* event, bool& keepPumping);
// Makes a blocking pump return without an event.
void FWWakeEventLoop();
// While captured (a menu tracks), presses, releases and moves over what is
// no framework window make events too: no window, only the global point.
void FWCaptureMouse(bool on);
// Paints what is invalid of a native window now, through the same path as
// the loop's paints (the framework window's update, else the native handler).
void FWUpdateWindowNow(FWNativeWindow window);

// Documents waiting to be opened, filled by the shell integration and
// drained before every message.
void FWQueueDocumentToOpen(const Atlas::FS_Locator& document);
// The paths waiting in the queue, in order (a later start hands them to the
// running instance).
std::vector<std::string> FWQueuedDocumentPaths();
// The document extensions the program registered (without the dot).
void FWSetRegisteredDocumentExtensions(std::vector<std::string> extensions);
// Run once, by the next pump: the shell integration registers the document
// types and queues the documents of the command line.
void FWSetOpenQueueStart(std::function<void()> start);
void FWServiceOpenQueue();
