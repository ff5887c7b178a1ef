/*
 * Runs dialogs that hold up their caller until answered, and dialogs that stay open without a loop
 * of their own. RunModal shows the dialog, pumps native messages until done_ is set or a quit
 * arrives, then restores the dispatcher and returns the answer, 0 meaning cancelled. While shown,
 * a modal dialog is linked into the shared modal stack. A modeless dialog takes one answer, sends
 * its closing notice and leaves its deletion to the idle pass. Both kinds know their buttons by
 * class name.
 */
#include "framework/dialogs.h"

#include <cstdio>
#include <string>

#include "base/fw_string.h"
#include "framework/dependable.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/key_characters.h"
#include "framework/modal_stack.h"
#include "framework/popup_info.h"
#include "framework/tree_node.h"
#include "framework/view.h"
#include "framework/window_system.h"

namespace {

// The name must match exactly, so a subclass that reports another name is not recognised. A null
// control or one that is no view gives false.
bool HasClassName(const FWEventHandler* control, const char* name) {
  const auto* view = dynamic_cast<const FWView*>(control);
  if (!view) return false;
  FWStr<63> className;
  view->GetClassName(className);
  return className == name;
}

bool Usable(const FWView* view) { return view && !view->IsDisabled() && view->IsVisible(); }

bool IsCancelKey(const FWEvent* event) {
  const std::uint8_t c = event->GetKeyChar();
  return c == 27 || (c == '.' && (event->modifiers & kControlModifier));
}

}  // namespace

bool FWIsOKButton(const FWEventHandler* control) { return HasClassName(control, "OKButton"); }
bool FWIsCancelButton(const FWEventHandler* control) { return HasClassName(control, "CancelButton"); }

FWModalDialog::FWModalDialog() : FWWindow(1) {}

FWModalDialog::~FWModalDialog() { LeaveModalStack(); }

void FWModalDialog::LeaveModalStack() {
  // Both Hide and the destructor come here; the flag lets only the first of them lower the count.
  if (!onStack_) return;
  onStack_ = false;
  FWModalStack& stack = FWGetModalStack();
  --stack.count;
  if (stack.topmost == this) stack.topmost = nextModal_;
}

void FWModalDialog::Show() {
  // Showing a dialog that is already on the stack must not link it again, or nextModal_ would
  // point to the dialog itself.
  if (!IsVisible() && !onStack_) {
    FWModalStack& stack = FWGetModalStack();
    ++stack.count;
    nextModal_ = static_cast<FWModalDialog*>(stack.topmost);
    stack.topmost = this;
    onStack_ = true;
  }
  FWWindow::Show();
}

void FWModalDialog::Hide() {
  if (IsVisible()) LeaveModalStack();
  FWWindow::Hide();
}

std::uint8_t FWModalDialog::GetOKResult(FWView*) { return 1; }

std::uint8_t FWModalDialog::RunModal() {
  done_ = false;
  if (FWWindowSystem& ws = FWGetWindowSystem(); !ws.TakesUserInput()) {
    const std::string title = ws.WindowExists(GetNativeWindow()) ? ws.GetTitle(GetNativeWindow()) : std::string();
    std::fprintf(stderr, "framework: the dialog \"%s\" needs an answer and no display is open: cancelled\n",
                 title.c_str());
    return 0;
  }
  FWGetPopupInfo().Hide();
  PrepareModal();
  Show();
  Select();
  // Focus that is already set is kept; otherwise the first view in preorder that is focusable,
  // enabled and visible gets it.
  if (focusFirstField_ && !ViewMngr().GetFocusView()) {
    PreorderTraversal<FWView> walk(ViewMngr().GetViewTree());
    for (FWView* v = walk.First(); v; v = walk.Next()) {
      if (v->IsFocusable() && !v->IsDisabled() && v->IsVisible()) {
        ViewMngr().SetFocusView(v);
        break;
      }
    }
  }
  FWEventDispatcher* dispatcher = FWGetEventDispatcher();
  // The previous handler and target are kept so that a dialog run from within another hands
  // control back to it.
  FWEventHandler* previousTracking = dispatcher->SetTrackingHandler(this);
  FWWindow* previousTarget = dispatcher->SetTargetWindow(this);
  FWWindowSystem& ws = FWGetWindowSystem();
  while (!done_) {
    FWServiceOpenQueue();
    FWNativeMessage m;
    ws.GetMessage(m);
    if (m.kind == FWNativeKind::kQuit) {
      // The program is quitting (the outer loop gets the quit again), or no
      // input can ever come: the dialog counts as cancelled.
      if (FWGetEventManager()->IsQuit()) ws.PostQuit();
      break;
    }
    FWEvent event;
    bool keepPumping = true;
    TranslateNativeMessage(m, &event, keepPumping);
    if (event.kind == kNoEvent) continue;
    // Input for other windows is dropped, which makes the dialog modal; update events still pass,
    // so the windows behind it keep repainting.
    if (event.window == this || event.kind == kUpdateEvent) dispatcher->Dispatch(&event);
  }
  // The earlier target may have been closed while the loop ran, so it is restored only if still
  // live.
  dispatcher->SetTargetWindow(FWIsLiveWindow(previousTarget) ? previousTarget : nullptr);
  dispatcher->SetTrackingHandler(previousTracking);
  Hide();
  // The answer is copied before the fields are cleared for the next run; a loop ended by a quit
  // yields 0.
  const std::uint8_t answer = done_ ? result_ : 0;
  done_ = false;
  result_ = 0;
  return answer;
}

bool FWModalDialog::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  if (FWIsOKButton(control) && Usable(view)) {
    EndDialog(GetOKResult(view));
    return true;
  }
  if (FWIsCancelButton(control) && view && !view->IsDisabled()) {
    Cancel();
    return true;
  }
  return false;
}

bool FWModalDialog::DoKeyDown(FWEvent* event) {
  const std::uint8_t c = event->GetKeyChar();
  if (FWIsReturnCharacter(c)) {
    FWView* button = ViewMngr().GetDefaultView();
    if (!button || button->IsDisabled()) return false;
    button->Flash();
    EndDialog(GetOKResult(button));
    return true;
  }
  if (IsCancelKey(event)) {
    FWView* button = ViewMngr().GetCancelView();
    if (button && !button->IsDisabled()) {
      Cancel();
      button->Flash();
    }
    // The cancel key is used up even when no enabled cancel button exists.
    return true;
  }
  return false;
}

void FWModalDialog::CenteredRect(FWRect& out, std::int32_t width, std::int32_t height) {
  FWWindowSystem& ws = FWGetWindowSystem();
  const FWPixelRect client = ws.GetClientRect(ws.MainWindow());
  const float scale = GetScreenScale();
  const std::int32_t areaW = std::int32_t(float(client.Width()) / scale);
  const std::int32_t areaH = std::int32_t(float(client.Height()) / scale);
  std::int32_t left = (areaW - width) / 2, top = (areaH - height) / 2;
  // Raises the dialog above centre by a sixth of the area if there is room. A 1200 by 900 client
  // at scale 1.5 is 800 by 600; a 400 by 200 dialog starts at left 200, top 200, and moves up to
  // top 100.
  if (top > areaH / 6) top -= areaH / 6;
  out = FWRect(left, top, left + width, top + height);
}

std::uint8_t FWModelessDialog::GetOKResult(FWView*) { return 1; }

bool FWModelessDialog::DoControl(FWEventHandler* control) {
  const bool ok = FWIsOKButton(control), cancel = FWIsCancelButton(control);
  if (!ok && !cancel) return false;
  if (answered_) return true;
  // Set before anything else runs, so a further OK or Cancel while the deletion is pending is
  // swallowed and neither changes the result nor schedules a second deletion.
  answered_ = true;
  if (ok) result_ = GetOKResult(dynamic_cast<FWView*>(control));
  Dependable::Changed(this, kClosingMessage);
  // The dialog is still executing its own method here, so it must outlive this call.
  FWDeleteLater(this);
  return true;
}

bool FWModelessDialog::DoKeyDown(FWEvent* event) {
  const std::uint8_t c = event->GetKeyChar();
  if (answered_ && (FWIsReturnCharacter(c) || IsCancelKey(event))) return true;
  if (FWIsReturnCharacter(c)) {
    FWView* button = ViewMngr().GetDefaultView();
    if (!button) return false;
    button->Flash();
    result_ = GetOKResult(button);
    HandleControl(button);
    return true;
  }
  if (IsCancelKey(event)) {
    if (FWView* button = ViewMngr().GetCancelView()) {
      button->Flash();
      HandleControl(button);
    }
    return true;
  }
  return false;
}
