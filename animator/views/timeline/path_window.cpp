/*
 * Builds the one path window and routes its input. The constructor hangs a path view and a zoom
 * button in the view tree; keys, the button and its menu become zooms of the view's curve state.
 * PrepareDisplay asks the view whether it can lay out the present size: on a refusal Show leaves
 * the window hidden, while frame clicks and ResetPlacement go back to the old size and position.
 * GetTWWindowPath gives null until TWWindowPath_Create has succeeded.
 */
#include "animator/views/timeline/path_window.h"

#include "animator/layout/layout_time_drag.h"
#include "animator/scene/change_queue.h"
#include "animator/views/time_drag_services.h"
#include "animator/views/timeline/layout_tool_strip.h"
#include "base/fw_string.h"
#include "framework/application.h"
#include "framework/draw_context.h"
#include "framework/controls/icon_buttons.h"
#include "framework/event.h"
#include "framework/platform_utilities.h"

namespace {

TWWindowPath* gPathWindow = nullptr;
bool gAutoFit = false;
constexpr std::int16_t kZoomHelpList = 25600;

FWPoint CentreOf(const FWRect& r) { return r.Center(); }

}  // namespace

TWWindowPath::TWWindowPath() : TWWindow(kPathWindow) {
  view_ = new TWWindowPathView;
  view_->SetWindow(this);
  if (!ViewMngr().GetViewTree()) ViewMngr().NewViewTree();
  ViewMngr().GetViewTree()->AddLastChild(view_);
  view_->SetItemId(1);
  // 4002 at rest, 3002 while pressed.
  zoom_ = new FWIconPushButton(this, FWRect(0, 0, 15, 15), 3002, 4002, false);
  ViewMngr().GetViewTree()->AddLastChild(zoom_);
  zoom_->SetItemId(kPathZoomButtonId);
  SetGrowBoxSize(15, 15);
  LayoutControls();
  ViewMngr().SetFocusView(view_);
  view_->Reset();
  const FWRect limits(350, 120, 32767, 32767);
  SetBounds(&limits);
  SetSize(350, 120);
  LayoutControls();
}

TWWindowPath::~TWWindowPath() {
  // Only the registered window clears the pointer, so deleting another instance leaves the
  // registered one reachable.
  if (gPathWindow == this) gPathWindow = nullptr;
}

bool TWWindowPath::Resized() {
  LayoutControls();
  NotifyViewChanged();
  // The base marks the project modified, except for the program's own placing.
  return TWWindow::Resized();
}

bool TWWindowPath::PlacementChanged() {
  LayoutControls();
  NotifyViewChanged();
  // The base marks the project modified, except for the program's own placing.
  return TWWindow::PlacementChanged();
}

void TWWindowPath::FocusChanged(FWView* view) {
  // Focus going to another view is sent back. The comparison ends the recursion should
  // SetFocusView report its own change here.
  if (view_ && view != view_) ViewMngr().SetFocusView(view_);
}

bool TWWindowPath::HandleFrameClick(FWEvent* event) {
  std::int32_t h = 0, v = 0;
  GetPosition(h, v);
  const FWRect before = GetClientRect();
  const bool changed = FWWindow::HandleFrameClick(event);
  // The click has already changed the window, so the size and position saved above are what a
  // refused layout returns to. The result still says changed.
  if (changed && !PrepareDisplay()) {
    SetSize(before.Width(), before.Height());
    MoveTo(h, v);
  }
  return changed;
}

void TWWindowPath::Draw(FWEvent* event, FWDrawContext* context) {
  if (context) {
    const FWRect content = GetContentRect();
    context->EraseRect(&content);
  }
  TWWindow::Draw(event, context);
}

void PathWindow_SetAutoFit(bool on) { gAutoFit = on; }
bool PathWindow_AutoFit() { return gAutoFit; }

void TWWindowPath::DrawTimeLine(double time) {
  FWDrawContext context(view_);
  view_->DrawTimeLine(&context, time);
  drawnTime_ = time;
}

void TWWindowPath::EraseTimeLine() {
  FWDrawContext context(view_);
  view_->DrawTimeLine(&context, drawnTime_);
}

bool TWWindowPath::CanClose() {
  Hide();
  return TWWindow::CanClose();
}

void TWWindowPath::Show() {
  if (IsShown()) return;
  // A refused layout leaves the flag false, so a later Show tries again.
  SetShown(PrepareDisplay());
  if (!IsShown()) return;
  NotifyViewChanged();
  FWWindow::Show();
  FWSelectWindow(this);
}

void TWWindowPath::Hide() {
  if (!IsShown()) return;
  SetShown(false);
  view_->DropBuffers();
  FWWindow::Hide();
}

void TWWindowPath::LayoutControls() {
  // For a content area of 350 by 120 at the origin the view gets (0, 0, 350, 106) and the button
  // (322, 106, 337, 121): 15 by 15, with 13 units left free on its right.
  const FWRect c = GetContentRect();
  view_->SetFrame(FWRect(c.left, c.top, c.right, c.bottom - 14));
  zoom_->SetFrame(FWRect(c.right - 28, c.bottom - 14, c.right - 13, c.bottom + 1));
}

FWRect TWWindowPath::GetViewArea() const {
  const FWRect c = GetContentRect();
  return FWRect(c.left, c.top, c.right - 15, c.bottom - 15);
}

void TWWindowPath::ResetPlacement(std::int32_t variant) {
  std::int32_t h = 0, v = 0;
  GetPosition(h, v);
  const FWRect before = GetClientRect();
  if (variant == 0) {
    FWRect r;
    FWGetApp()->GetScreenRect(3, r);
    SetSize(r.Width(), r.Height());
    MoveTo(0, r.top);
  } else if (variant == 1) {
    FWRect d;
    FWGetDesktopRect(d);
    SetSize(350, 120);
    MoveTo(d.left + 35, d.top + 35);
  }
  // A window that is not visible skips the test, since Show makes it before showing. Variants
  // other than 0 and 1 move nothing but still pass through here.
  if (IsVisible() && !PrepareDisplay()) {
    SetSize(before.Width(), before.Height());
    MoveTo(h, v);
    NoteOwnPlacement();
    return;
  }
  // Noted before Resized, because the base's Resized marks the project modified unless the placing
  // is the program's own.
  NoteOwnPlacement();
  Resized();
  InvalidateRect(nullptr);
}

bool TWWindowPath::GetControlHelp(FWPoint point, FWString& text) {
  if (zoom_ && zoom_->GetFrame().Contains(point)) {
    text.SetFromStringList(kZoomHelpList, 1);
    return true;
  }
  return view_->GetHelp(point, text);
}

bool TWWindowPath::DoKeyDown(FWEvent* event) {
  if (event) HandleKey(std::int32_t(event->message & 0xff), event->IsControlDown());
  return false;
}

void TWWindowPath::HandleKey(std::int32_t key, bool control) {
  if (control) return;
  FCurveView& state = view_->State();
  const FWPoint centre = CentreOf(state.curveRect);
  switch (key) {
    // Mode 2 is the fit that item 1 of the zoom menu also asks for. Mode 0 scales by the factor
    // given, 2 for "[" and a half for "]".
    case '=': FCurveView_Zoom(state, 2, 1, centre, kCurveAxesBoth); break;
    case '[': FCurveView_Zoom(state, 0, 2.0, centre, kCurveAxesBoth); break;
    case ']': FCurveView_Zoom(state, 0, 0.5, centre, kCurveAxesBoth); break;
    default: return;
  }
  view_->Invalidate();
}

void TWWindowPath::HandleZoomButton(FWEvent* event) {
  if (!event) return;
  FCurveView& state = view_->State();
  const FWPoint centre = CentreOf(state.curveRect);
  zoom_->SetOn(1);
  const bool alt = event->IsAltDown(), shift = event->IsShiftDown();
  if (alt && shift) {
    FWPoint at(zoom_->GetFrame().top, zoom_->GetFrame().left);
    LocalToGlobal(at);
    PathWindow_ZoomMenuChoose(this, LayoutPopup_Show(552, 0, at));
  } else if (alt) {
    FCurveView_Zoom(state, event->IsControlDown() ? 3 : 2, 1, centre, kCurveAxesBoth);
  } else {
    TimeDragServices* drag = TimeDragViews::Get();
    // A press that moves becomes a drag zoom; one that stays put zooms by 2, or by a half with
    // Shift. Without drag services each such press counts as a click.
    if (drag && drag->FWWaitMouseMoved(this, event->where)) view_->DragZoom(event->where, kCurveAxesBoth);
    else FCurveView_Zoom(state, 0, shift ? 0.5 : 2.0, centre, kCurveAxesBoth);
  }
  zoom_->SetOn(0);
  view_->Invalidate();
}

void PathWindow_ZoomMenuChoose(TWWindowPath* window, std::int32_t item) {
  if (!window || (item != 1 && item != 2)) return;
  FCurveView& state = window->GetPathState();
  // Redrawing is left to the caller: HandleZoomButton invalidates the view once the menu is done.
  FCurveView_Zoom(state, item == 1 ? 2 : 3, 1, CentreOf(state.curveRect), kCurveAxesBoth);
}

TWWindowPath* TWWindowPath_Create() {
  if (gPathWindow) return gPathWindow;
  try {
    gPathWindow = new TWWindowPath;
  } catch (...) {
    gPathWindow = nullptr;
  }
  // A window that was constructed but has no native window counts as a failure too, and callers
  // get null.
  if (gPathWindow && !gPathWindow->GetNativeWindow()) {
    delete gPathWindow;
    gPathWindow = nullptr;
  }
  return gPathWindow;
}

TWWindowPath* GetTWWindowPath() { return gPathWindow; }

void TWWindowPath_Destroy() { delete gPathWindow; }
