/*
 * Passes a view's drawing, clicks and pointer movement to three callbacks, and does without any
 * that is not set. Enter, move and leave all go through ReportMouse, which tells them apart by
 * phase. Click and mouse callbacks may destroy the control, so both paths keep the window in a
 * local and test that before touching a member again.
 */
#include "framework/controls/user_control.h"

#include "base/translator_services.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/event_dispatcher.h"
#include "framework/platform_utilities.h"
#include "framework/window.h"

namespace {
const FWPoint kNoPoint{-32000, -32000};
}  // namespace

bool FWUserControl::DoMouseDown(FWEvent* event) {
  // The callback or the notice may close the window, and this control with
  // it: nothing of it is touched once its window is gone.
  FWWindow* window = GetWindow();
  auto gone = [window] { return window && !FWIsLiveWindow(window); };
  // Forgetting the last point makes the next move notice go out even if the pointer has not moved
  // since.
  lastMousePoint_ = kNoPoint;
  bool used = true;
  if (clickCallback_) {
    FWDrawContext context(this);
    FWResetMouseWait();
    used = clickCallback_(this, &context, PlatformModifierFlags(event->modifiers), event->where.h, event->where.v) != 0;
    if (gone()) {
      context.ForgetWindow();
      return true;
    }
  }
  // A callback that returns 0 suppresses the notice, yet the click still counts as handled;
  // without a callback the notice goes out.
  if (used) NotifyControl(0);
  return true;
}

void FWUserControl::ReportMouse(std::int32_t phase, bool onlyWhenMoved) {
  if (!mouseCallback_) return;
  FWWindow* window = GetWindow();
  if (!window) return;
  FWPoint where;
  window->GetMouse(where);
  if (onlyWhenMoved && where == lastMousePoint_) return;
  FWDrawContext context(this);
  mouseCallback_(this, &context, PlatformModifierFlags(FWGetModifiers()), where.h, where.v, phase);
  if (!FWIsLiveWindow(window)) {
    context.ForgetWindow();  // closed by the callback, this control with it
    return;
  }
  // A leave does not record its point.
  if (phase != 4) lastMousePoint_ = where;
}

bool FWUserControl::DoMouseEnter() {
  ReportMouse(1, false);
  return true;
}

bool FWUserControl::DoMouseWithin() {
  ReportMouse(2, true);
  return true;
}

bool FWUserControl::DoMouseLeave() {
  ReportMouse(4, false);
  return true;
}

void FWUserControl::Draw(FWDrawContext* context) {
  if (drawCallback_) drawCallback_(this, context);
}

void FWUserControl::ReadFrom(SerialStream& stream) {
  stream.ReadUInt8();  // the record's version
  ReadViewRecord(stream);
}

void FWUserControl::WriteTo(SerialStream& stream) {
  stream.WriteUInt8(kUserControlRecordVersion);
  FWView::WriteTo(stream);
}
