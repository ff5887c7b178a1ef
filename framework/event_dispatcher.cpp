#include "framework/event_dispatcher.h"

#include "framework/application.h"
#include "framework/document.h"
#include "framework/draw_context.h"
#include "framework/event_handler.h"
#include "framework/event_manager.h"
#include "framework/modal_stack.h"
#include "framework/platform_utilities.h"
#include "framework/popup_info.h"
#include "framework/view.h"
#include "framework/window.h"
#include "framework/window_system.h"

namespace {
FWEventDispatcher* theDispatcher = nullptr;

std::int32_t Now() { return static_cast<std::int32_t>(FWTickCount()); }

// Rest times (ticks) before a view or window is told the mouse rests on it.
constexpr std::int32_t kRestTicks = 60;
constexpr std::int32_t kRestTicksAfterHelp = 10;
}  // namespace

FWEventDispatcher* FWGetEventDispatcher() {
  if (!theDispatcher) theDispatcher = new FWEventDispatcher;
  return theDispatcher;
}

bool FWHasEventDispatcher() { return theDispatcher != nullptr; }

void FWDeleteEventDispatcher() {
  FWEventDispatcher* d = theDispatcher;
  theDispatcher = nullptr;
  delete d;
}

void FWSetEventDispatcher(FWEventDispatcher* dispatcher) {
  if (theDispatcher != dispatcher) FWDeleteEventDispatcher();
  theDispatcher = dispatcher;
}

void FWEventDispatcher::Dispatch(FWEvent* event) {
  FWWindow* w = event->window;
  switch (event->kind) {
    case kFrameMouseDownEvent: DoFrameMouseDown(event); break;
    case kResizeEvent: DoResize(event); break;
    case kMoveEvent: DoMove(event); break;
    case kCloseEvent: DoClose(event); break;
    case kZoomEvent: DoZoom(event); break;
    case kUpdateEvent: DoUpdate(event); break;
    case kActivateEvent: DoActivate(event); break;
    case kMouseDownEvent: DoMouseDown(event); break;
    case kMouseUpEvent: DoMouseUp(event); break;
    case kKeyDownEvent: DoKeyDown(event); break;
    case kKeyUpEvent: DoKeyUp(event); break;
    case kAutoKeyEvent: DoAutoKey(event); break;
    case kCutEvent: if (w) w->DoCut(); break;
    case kCopyEvent: if (w) w->DoCopy(); break;
    case kPasteEvent: if (w) w->DoPaste(); break;
    case kClearEvent: if (w) w->DoClear(); break;
    case kSelectAllEvent: if (w) w->DoSelectAll(); break;
    case kSelectNoneEvent: if (w) w->DoSelectNone(); break;
    default: break;  // kind 0, mouse moved and unknown kinds
  }
}

void FWEventDispatcher::Quit() {
  FWGetEventManager()->SetQuit();
  FWGetWindowSystem().PostQuit();
}

FWEventHandler* FWEventDispatcher::SetTrackingHandler(FWEventHandler* handler) {
  FWEventHandler* previous = trackingHandler_;
  trackingHandler_ = handler;
  return previous;
}

FWWindow* FWEventDispatcher::SetTargetWindow(FWWindow* window) {
  FWWindow* previous = targetWindow_;
  if (window == targetWindow_) return previous;
  if (targetWindow_) targetWindow_->Activate(false);
  targetWindow_ = window;
  if (targetWindow_) targetWindow_->Activate(true);
  return previous;
}

FWEventHandler* FWEventDispatcher::GetStartHandler(FWEvent* event) {
  if (trackingHandler_) return trackingHandler_->GetEventTarget(event);
  if (event->window) return event->window->GetEventTarget(event);
  if (FWDocument* current = FWGetApp()->GetCurrentDocument()) return current;
  return FWGetApp();
}

template <class Op>
bool FWEventDispatcher::WalkChain(FWEvent* event, Op op) {
  for (FWEventHandler* h = GetStartHandler(event); h; h = h->GetNextHandler(event))
    if (op(h)) return true;
  return false;
}

void FWEventDispatcher::MakeDocumentCurrent(FWWindow* window) {
  if (!window) return;
  FWDocument* document = window->GetDocument();
  if (document && document != FWGetApp()->GetCurrentDocument()) FWGetApp()->SetCurrentDocument(document);
}

void FWEventDispatcher::InputHandled() {
  helpWindow_ = nullptr;
  changeTime_ = Now();
}

void FWEventDispatcher::DoMouseDown(FWEvent* event) {
  const FWModalStack& modal = FWGetModalStack();
  if (modal.count > 0 && event->window != modal.topmost) {
    FWBeep();
    return;
  }
  MakeDocumentCurrent(event->window);
  if (event->window && event->window->CanBeTarget()) SetTargetWindow(event->window);
  if (event->IsContextClick())
    WalkChain(event, [event](FWEventHandler* h) { return h->DoContextClick(event); });
  else
    WalkChain(event, [event](FWEventHandler* h) { return h->DoMouseDown(event); });
  InputHandled();
}

void FWEventDispatcher::DoMouseUp(FWEvent* event) {
  WalkChain(event, [event](FWEventHandler* h) { return h->DoMouseUp(event); });
  InputHandled();
}

void FWEventDispatcher::DoKeyDown(FWEvent* event) {
  TrackMouse();
  WalkChain(event, [event](FWEventHandler* h) { return h->DoKeyDown(event); });
  InputHandled();
}

void FWEventDispatcher::DoKeyUp(FWEvent* event) {
  TrackMouse();
  WalkChain(event, [event](FWEventHandler* h) { return h->DoKeyUp(event); });
  InputHandled();
}

bool FWEventDispatcher::DoAutoKey(FWEvent* event) {
  return WalkChain(event, [event](FWEventHandler* h) { return h->DoAutoKey(event); });
}

void FWEventDispatcher::DoIdle(FWEvent*) {
  TrackMouse();
  FWRunIdleProcesses();
}

void FWEventDispatcher::DoResize(FWEvent* event) {
  if (!event->window) return;
  MakeDocumentCurrent(event->window);
  event->window->Resized();
  FWNotifyOtherWindows(event->window);
}

void FWEventDispatcher::DoMove(FWEvent* event) {
  if (!event->window) return;
  event->window->Moved();
  FWNotifyOtherWindows(event->window);
}

void FWEventDispatcher::DoZoom(FWEvent* event) {
  if (!event->window) return;
  event->window->PlacementChanged();
  FWNotifyOtherWindows(event->window);
}

void FWEventDispatcher::DoActivate(FWEvent* event) {
  if (!event->window || event->message == 0) return;
  event->window->Activate(true);
  FWNotifyOtherWindows(nullptr);
}

void FWEventDispatcher::DoUpdate(FWEvent* event) {
  FWWindow* window = event->window;
  if (!window) return;
  FWWindowSystem& ws = FWGetWindowSystem();
  FWNativeWindow native = window->GetNativeWindow();
  FWPixelRect area = ws.BeginPaint(native);
  {
    FWDrawContext context(window, area);
    window->DrawFrame(&context);
    window->Draw(event, &context);
  }
  ws.EndPaint(native);
}

void FWEventDispatcher::DoClose(FWEvent* event) {
  FWWindow* window = event->window;
  if (!window) return;
  bool wasTarget = window == targetWindow_;
  FWWindow* behind = wasTarget ? window->NextWindow() : nullptr;
  if (FWWindowOwner* owner = window->GetOwner()) {
    if (owner->CanClose()) {
      FWGetApp()->WindowClosing(window);
      Dependable::Changed(owner, kClosingMessage);
      delete owner;
    }
  } else if (window->CanClose()) {
    FWGetApp()->WindowClosing(window);
    Dependable::Changed(window, kClosingMessage);
    delete window;
  }
  if (wasTarget) SetTargetWindow(behind ? behind : FWGetFrontWindow());
}

void FWEventDispatcher::DoFrameMouseDown(FWEvent* event) {
  FWWindow* window = event->window;
  if (!window) return;
  MakeDocumentCurrent(window);
  std::int32_t part = window->FindFramePart(event->globalWhere);
  event->message = part;
  switch (part) {
    case kHostFramePart:
      window->PressHostPart();
      return;
    case kZoomFramePart:
      if (window->TrackFramePart(part, event->where)) {
        window->Select();
        DoZoom(event);
        if (window->CanBeTarget()) SetTargetWindow(window);
      }
      return;
    case kCloseFramePart:
      if (window->TrackFramePart(part, event->where)) DoClose(event);
      return;
    default:
      break;
  }
  if (window->DoContextClick(event)) return;
  if (!window->GetFrameOptionA()) return;
  window->Select();
  window->DoDrag(event);
  if (window->CanBeTarget()) SetTargetWindow(window);
  DoMove(event);
}

void FWEventDispatcher::WindowListChanged() {
  hoverWindow_ = nullptr;
  hoverView_ = nullptr;
  if (FWHasWindowSystem()) FWSetCursor(0);
  if (helpWindow_ && !FWIsLiveWindow(helpWindow_)) helpWindow_ = nullptr;
  if (!targetWindow_) return;
  bool listed = false;
  if (FWHasWindowSystem())
    for (FWWindow* w = FWGetFrontWindow(); w && !listed; w = w->NextWindow()) listed = w == targetWindow_;
  if (!listed) targetWindow_ = nullptr;
}

void FWEventDispatcher::ForgetView(const FWView* view) {
  if (hoverView_ == view) hoverView_ = nullptr;
}

void FWEventDispatcher::TrackMouse() {
  FWPoint mouse;
  FWGetGlobalMouse(mouse);
  FWWindow* window = FWGetApp()->FindWindowAt(mouse);
  FWView* view = nullptr;
  if (window) {
    FWPoint local = mouse;
    window->GlobalToLocal(local);
    view = window->FindViewAt(local);
  }
  bool moved = !(mouse == lastMouse_);
  bool button = FWIsMouseButtonDown();
  std::int32_t now = Now();
  if (moved != moving_ && !button) {
    changeTime_ = now;
    changePending_ = true;
    moving_ = moved;
  }
  if (changePending_ && moved != reportedMoving_) {
    std::int32_t threshold = moved ? 0 : window && window == helpWindow_ ? kRestTicksAfterHelp : kRestTicks;
    if (now - changeTime_ >= threshold && !button) {
      bool answered = false;
      if (view)
        answered = moved ? view->DoMouseMoved() : view->ShowHelp();
      else if (window)
        answered = moved ? window->DoMouseMoved() : window->ShowHelp();
      if (answered) {
        helpWindow_ = window;
      } else if (moved) {
        FWPopupInfo& popup = FWGetPopupInfo();
        FWWindow* popupWindow = popup.GetWindow();
        popup.Hide();
        if (window && window == popupWindow) {
          window = nullptr;
          view = nullptr;
        }
      }
      changePending_ = false;
      reportedMoving_ = moved;
    }
  }
  if (moved) {
    if (mouseMoveListener_) mouseMoveListener_->DoMouseMoved(mouse, window);
    lastMouse_ = mouse;
  }
  if (!window) return;
  if (view != hoverView_) {
    if (hoverView_) hoverView_->DoMouseLeave();
    hoverView_ = view;
    if (view) {
      view->DoMouseEnter();
      return;
    }
  } else if (view) {
    view->DoMouseWithin();
    return;
  }
  if (window != hoverWindow_) {
    if (hoverWindow_) hoverWindow_->DoMouseLeave();
    hoverWindow_ = window;
    window->DoMouseEnter();
  } else {
    window->DoMouseWithin();
  }
}

void FWNotifyOtherWindows(FWWindow* window) {
  FWGetEventDispatcher()->TrackMouse();
  // A window may leave the list while being told; walk a copy.
  std::vector<FWWindow*> windows = FWGetApp()->Windows();
  for (FWWindow* w : windows)
    if (w != window && FWIsLiveWindow(w)) w->OtherWindowChanged();
}

namespace {
FWPoint& RememberedMouse() {
  static FWPoint p{-16000, -16000};
  return p;
}
}  // namespace

void FWResetMouseWait() { RememberedMouse() = FWPoint(-16000, -16000); }

bool FWWaitMouseMove(FWWindow* window, std::int16_t& h, std::int16_t& v) {
  FWPoint& remembered = RememberedMouse();
  for (;;) {
    FWPoint p;
    window->GetMouse(p);
    if (!(p == remembered)) {
      remembered = p;
      h = p.h;
      v = p.v;
      return FWIsMouseButtonDown();
    }
    FWRunIdleProcesses();
    if (!FWIsMouseButtonDown()) {
      h = p.h;
      v = p.v;
      return false;
    }
  }
}
