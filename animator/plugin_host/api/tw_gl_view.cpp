/*
 * Gives a plug-in an OpenGL area inside its dialog and passes clicks, mouse movement and drawing
 * on to its callbacks. Each event goes through the dialog that owns the view, which supplies the
 * control handle and makes the call. A callback may close that dialog and destroy the view, so the
 * mouse code checks that the window is alive before it touches a member again. For drawing,
 * BeginDrawing makes the context on first use, makes it current and sets the viewport, and
 * EndDrawing then presents the result.
 */
#include "animator/plugin_host/api/tw_gl_view.h"

#include "animator/plugin_host/api/gl_window_context_services.h"
#include "animator/plugin_host/api/tw_modal_dialog.h"
#include "base/translator_services.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/platform_utilities.h"
#include "framework/view_factory.h"
#include "framework/window.h"

namespace {

// The same value last_ starts with, far from real mouse positions, so the next movement check
// finds a change.
const FWPoint kNoPoint{-32000, -32000};

// Calls a callback of the view's plug-in with the view's handle.
template <class F>
void CallPlugIn(TW_GLView* view, F&& call) {
  // In a window that is not a plug-in dialog the callback is skipped, and the caller's preset
  // answer stands.
  TW_ModalDialog* dialog = TW_DialogOfView(view);
  if (!dialog) return;
  const TW_Control handle = dialog->ControlHandle(view);
  dialog->CallPlugIn([&] { call(handle); });
}

}  // namespace

void TW_LinkGLViewFactory() {
  // Made on the first call, after every factory made before main: the
  // plug-in host's view stands last in the program's list.
  static const SubClassFactory<FWView, TW_GLView> factory("TW_GLView");
}

// Example with s 2, fh 10, fv 20 and height 100: point (5, 30) gives x = 2 * 15 = 30 and y = 200 -
// 2 * 50 = 100. Fractions are cut toward zero.
void TW_WindowPointToGL(float s, std::int32_t fh, std::int32_t fv, std::int32_t height, std::int32_t& h,
                        std::int32_t& v) {
  const double x = double(s) * (double(fh) + h);
  const double y = double(s) * height - double(s) * (double(fv) + v);
  h = std::int32_t(x);
  v = std::int32_t(y);
}

void TW_GLPointToWindow(float s, std::int32_t fh, std::int32_t fv, std::int32_t height, std::int32_t& h,
                        std::int32_t& v) {
  // A scale of zero or less cannot be divided by, so the point stays as it came.
  if (s <= 0) return;
  const double x = double(h) / s - fh;
  const double y = double(height) - (double(v) / s + fv);
  h = std::int32_t(x);
  v = std::int32_t(y);
}

TW_GLView::TW_GLView() = default;
TW_GLView::~TW_GLView() = default;

const FWString& TW_GLView::GetText() {
  static const FWDynamicString text("GLView");
  return text;
}

ImageBuffer* TW_GLView::GetIcon() { return icon_.Get(1002); }

void TW_GLView::ReadFrom(SerialStream& stream) {
  // The value is not used, but the byte must be consumed for the view record to start at the right
  // place.
  stream.ReadUInt8();  // the record's version
  ReadViewRecord(stream);
}

void TW_GLView::WriteTo(SerialStream& stream) {
  stream.WriteUInt8(kGLViewRecordVersion);
  FWView::WriteTo(stream);
}

bool TW_GLView::DoMouseDown(FWEvent* event) {
  bool used = true;
  if (clickFunction) {
    // The function and the event's values are copied first, so the call does not depend on the
    // view staying alive.
    const TW_GLClickProc click = clickFunction;
    const std::int32_t modifiers = std::int32_t(PlatformModifierFlags(event->modifiers));
    const std::int32_t h = event->where.h, v = event->where.v;
    std::int32_t answer = 0;
    FWWindow* window = GetWindow();
    CallPlugIn(this, [&](TW_Control self) { answer = click(self, modifiers, h, v); });
    // The callback may have closed the dialog, and this view with it.
    if (window && !FWIsLiveWindow(window)) return true;
    used = answer != 0;
  }
  if (used) NotifyControl(0);
  // Forgetting the point makes the next DoMouseWithin report even if the mouse has not moved since
  // the press.
  last_ = kNoPoint;
  return true;
}

void TW_GLView::ReportMouse(std::int32_t phase, bool onlyWhenMoved) {
  FWWindow* window = GetWindow();
  if (!mouseFunction || !window) return;
  FWPoint where;
  window->GetMouse(where);
  // After an enter at (10, 20), a within at the same point is dropped; enter and leave are
  // reported regardless.
  if (onlyWhenMoved && where == last_) return;
  const TW_GLMouseProc mouse = mouseFunction;
  const std::int32_t modifiers = std::int32_t(PlatformModifierFlags(FWGetModifiers()));
  CallPlugIn(this, [&](TW_Control self) { mouse(self, modifiers, where.h, where.v, phase); });
  if (!FWIsLiveWindow(window)) return;
  if (phase != 4) last_ = where;
}

bool TW_GLView::DoMouseEnter() {
  ReportMouse(1, false);
  return true;
}

bool TW_GLView::DoMouseWithin() {
  ReportMouse(2, true);
  return true;
}

bool TW_GLView::DoMouseLeave() {
  ReportMouse(4, false);
  return true;
}

void TW_GLView::Draw(FWDrawContext* context) {
  if (!IsShown()) return;
  if (drawFunction) {
    const TW_GLDrawProc draw = drawFunction;
    // The plug-in paints the whole view, and nothing of the view is touched after the call, which
    // may have destroyed it.
    CallPlugIn(this, [&](TW_Control self) { draw(self); });
    return;
  }
  const FWColor fore = context->GetForeColor();
  const FWRect frame = GetFrame();
  context->SetForeColor(FWColor::RGB(127, 127, 127));
  context->PaintRect(&frame);
  context->SetForeColor(fore);
}

std::int32_t TW_GLView::BeginDrawing() {
  try {
    FWWindow* window = GetWindow();
    if (!window) return 0;
    // The context is kept for later calls; a failed creation leaves it null, so the next call
    // tries again.
    if (!context_) {
      GLWindowContextServices* contexts = GLWindowContexts::Get();
      if (!contexts) return 0;
      context_ = contexts->NewWindowContext(window, GetFrame());
      if (!context_) return 0;
    }
    if (!context_->MakeCurrent()) return 0;
    const float s = GetScreenScale();
    const FWRect frame = GetFrame();
    // OpenGL places a viewport by its lower left corner, hence the frame's bottom and not its top.
    std::int32_t x = frame.left, y = frame.bottom;
    const FWRect& client = window->GetClientRect();
    TW_WindowPointToGL(s, window->GetOriginH(), window->GetOriginV(), client.Height(), x, y);
    // Width and height in pixels, as the origin is.
    context_->SetViewport(x, y, std::int32_t(float(frame.Width()) * s), std::int32_t(float(frame.Height()) * s));
    return 1;
  } catch (...) {
    return 0;
  }
}

void TW_GLView::EndDrawing() {
  if (!context_) return;
  try {
    context_->Present();
  } catch (...) {
    // A failed buffer swap ("SwapBuffers failed") ends here, not in plug-in code.
  }
}
