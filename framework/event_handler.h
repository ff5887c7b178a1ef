#pragma once
// The interface of every receiver of events: views, windows, documents and
// the application.  A handler declines an event by answering false; the
// dispatcher then offers it to GetNextHandler.

#include "base/fw_rect.h"
#include "framework/event.h"

class FWWindow;

class FWEventHandler {
 public:
  FWEventHandler() = default;
  FWEventHandler(const FWEventHandler&) = delete;
  FWEventHandler& operator=(const FWEventHandler&) = delete;
  virtual ~FWEventHandler() = default;

  virtual bool DoMouseDown(FWEvent*) { return false; }
  virtual bool DoMouseUp(FWEvent*) { return false; }
  virtual bool DoMouseMoved(FWPoint, FWWindow*) { return false; }
  virtual bool DoKeyDown(FWEvent*) { return false; }
  virtual bool DoAutoKey(FWEvent*) { return false; }
  virtual bool DoKeyUp(FWEvent*) { return false; }
  virtual bool DoContextClick(FWEvent* event) { return DoMouseDown(event); }
  virtual void SetCommandTarget(FWEventHandler* target) { commandTarget_ = target; }
  virtual FWEventHandler* GetCommandTarget() { return commandTarget_; }
  // Control notifications; `control` is the view that reports its use.
  virtual bool DoControlTracking(FWEventHandler*, FWEvent*) { return false; }
  virtual bool DoControl(FWEventHandler*) { return false; }
  virtual bool DoControlContextClick(FWEventHandler*) { return false; }
  virtual bool HandleControlHit(FWEventHandler* control, FWEvent* event) {
    if (event && (event->modifiers & kContextModifier)) return DoControlContextClick(control);
    return DoControl(control);
  }
  // Where input for this handler starts (a window answers its focused view).
  virtual FWEventHandler* GetEventTarget(FWEvent*) { return this; }
  // The next handler of the chain; null ends it.
  virtual FWEventHandler* GetNextHandler(FWEvent*) { return nullptr; }

 private:
  FWEventHandler* commandTarget_ = nullptr;
};
