#pragma once
// Routes each framework event: window events straight to the event's window,
// input along the handler chain until a handler takes it.  Also keeps the
// target window, the tracking handler and the hover state.

#include <cstdint>

#include "base/fw_rect.h"
#include "framework/event.h"

class FWEventHandler;
class FWView;
class FWWindow;

class FWEventDispatcher {
 public:
  FWEventDispatcher() = default;
  FWEventDispatcher(const FWEventDispatcher&) = delete;
  FWEventDispatcher& operator=(const FWEventDispatcher&) = delete;

  virtual void Dispatch(FWEvent* event);
  // Ends the run loop.
  virtual void Quit();
  virtual ~FWEventDispatcher() = default;
  virtual void DoMouseDown(FWEvent* event);
  virtual void DoMouseUp(FWEvent* event);
  virtual void DoKeyDown(FWEvent* event);
  virtual void DoKeyUp(FWEvent* event);
  virtual bool DoAutoKey(FWEvent* event);
  // Hover tracking and one pass of the idle processes.
  virtual void DoIdle(FWEvent* event);
  virtual void DoResize(FWEvent* event);
  virtual void DoMove(FWEvent* event);
  virtual void DoUpdate(FWEvent* event);
  virtual void DoActivate(FWEvent* event);
  virtual void DoClose(FWEvent* event);
  virtual void DoZoom(FWEvent* event);
  virtual void DoFrameMouseDown(FWEvent* event);
  // Called whenever a window joins or leaves the application's list.
  virtual void WindowListChanged();
  // A view being deleted is no longer the one the mouse is over.
  void ForgetView(const FWView* view);

  // Whether a message that would become an event of the kind (update,
  // press, release, key down, key up) is waiting; it stays in the queue.
  static bool IsEventPending(std::int32_t kind);

  FWEventHandler* SetTrackingHandler(FWEventHandler* handler);
  FWEventHandler* GetTrackingHandler() const { return trackingHandler_; }
  FWWindow* SetTargetWindow(FWWindow* window);
  FWWindow* GetTargetWindow() const { return targetWindow_; }
  void SetMouseMoveListener(FWEventHandler* listener) { mouseMoveListener_ = listener; }
  // Where input for the event starts.
  FWEventHandler* GetStartHandler(FWEvent* event);
  // One hover step.
  void TrackMouse();

  FWWindow* GetHoverWindow() const { return hoverWindow_; }
  FWView* GetHoverView() const { return hoverView_; }
  FWWindow* GetHelpWindow() const { return helpWindow_; }

 private:
  template <class Op>
  bool WalkChain(FWEvent* event, Op op);
  void MakeDocumentCurrent(FWWindow* window);
  void InputHandled();

  FWEventHandler* mouseMoveListener_ = nullptr;
  FWEventHandler* trackingHandler_ = nullptr;
  FWWindow* hoverWindow_ = nullptr;
  FWWindow* targetWindow_ = nullptr;
  FWView* hoverView_ = nullptr;
  FWPoint lastMouse_{-1, -1};
  bool moving_ = false;
  bool reportedMoving_ = false;
  bool changePending_ = false;
  FWWindow* helpWindow_ = nullptr;
  std::int32_t changeTime_ = 0;
};

// The dispatcher; the default one is made on first use.
FWEventDispatcher* FWGetEventDispatcher();
bool FWHasEventDispatcher();
void FWDeleteEventDispatcher();
// Installs a program's own dispatcher (after FWDeleteEventDispatcher).
void FWSetEventDispatcher(FWEventDispatcher* dispatcher);

// Hover step, then OtherWindowChanged on every window but `window`.
void FWNotifyOtherWindows(FWWindow* window);
// Waits, running idle passes, for the mouse to move while a button is held.
// Answers the new position (window units) and whether a button is still down.
bool FWWaitMouseMove(FWWindow* window, std::int16_t& h, std::int16_t& v);
// The next FWWaitMouseMove returns at once.
void FWResetMouseWait();
