/*
 * Shows one help window near the mouse and puts itself in the dispatcher's path while it is up.
 * Show creates the window, paints it at once and makes it the tracking handler, remembering the
 * handler it displaced. That handler is put back either by Hide or, when the window is deleted
 * some other way, by WindowDeleted from the window's destructor.
 */
#include "framework/popup_info.h"

#include "framework/application.h"
#include "framework/draw/fonts.h"
#include "framework/draw_context.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

namespace {
bool hoverHelp = true;
const FWColor kHelpColor = FWColor::RGB(119, 255, 255);
}  // namespace

void FWSetHoverHelpEnabled(bool on) { hoverHelp = on; }
bool FWIsHoverHelpEnabled() { return hoverHelp; }

InfoWindow::~InfoWindow() { FWGetPopupInfo().WindowDeleted(this); }

FWEventHandler* InfoWindow::GetNextHandler(FWEvent*) { return FWHasApp() ? FWGetApp() : nullptr; }

void InfoWindow::Draw(FWEvent* event, FWDrawContext* context) {
  FWWindow::Draw(event, context);
  context->MoveTo(3, 9);
  context->DrawString({text_.Data(), text_.Length()});
}

FWPopupInfo::~FWPopupInfo() { Hide(); }

bool FWPopupInfo::Show(const FWString& text) {
  // Hiding first puts the earlier tracking handler back, so the one saved below is never the old
  // help window.
  Hide();
  auto* window = new InfoWindow(text);
  window->SetLayer(4);
  window->SetFrameOptionA(false);
  window->SetOriginH(0);
  window->SetOriginV(0);

  const std::int32_t width = FWGetTextWidth(FWFontSpec{1, 9, 0}, text.Data(), std::int32_t(text.Length()));
  FWPoint mouse;
  FWGetGlobalMouse(mouse);
  // The box is 12 high and starts 16 below the mouse. A text 60 wide at mouse (100, 200) gives
  // left 100, top 216, right 165, bottom 228.
  FWRect r(mouse.h, mouse.v + 16, mouse.h + width + 5, mouse.v + 28);
  if (const FWScreen* screen = ScreenNearest(FWGetMainScreen(), mouse)) {
    const FWRect& s = screen->rect;
    if (r.top < s.top) r.Offset(0, s.top - r.top);
    if (r.left < s.left) r.Offset(s.left - r.left, 0);
    // The bottom and right edges are corrected last, so they win when the box is larger than the
    // screen.
    if (r.bottom > s.bottom) r.Offset(0, s.bottom - r.bottom);
    if (r.right > s.right) r.Offset(s.right - r.right, 0);
  }
  if (!window->CreateInRect(nullptr, r)) {
    // Nothing was shown: the tracking handler stays as it is.
    delete window;
    return false;
  }
  helpWindow_ = window;
  // Drawn text only: the window also says it, for assistive tools and test
  // drivers.
  FWGetWindowSystem().SetDescription(window->GetNativeWindow(), std::string(text.Data(), text.Length()));
  window->ViewMngr().SetRoutesEvents(false);
  window->SetBackgroundColor(kHelpColor);
  window->Show();
  // The text is drawn once, by the window's first paint, now.
  FWUpdateWindowNow(window->GetNativeWindow());
  savedTrackingHandler_ = FWGetEventDispatcher()->SetTrackingHandler(window);
  return true;
}

void FWPopupInfo::Hide() {
  if (!helpWindow_) return;
  InfoWindow* window = helpWindow_;
  // Cleared before the delete below, so that the destructor's call to WindowDeleted finds no match
  // and does not set the tracking handler a second time.
  helpWindow_ = nullptr;
  FWEventDispatcher* dispatcher = FWGetEventDispatcher();
  dispatcher->SetTrackingHandler(savedTrackingHandler_);
  savedTrackingHandler_ = nullptr;
  dispatcher->WindowListChanged();
  Dependable::Changed(window, kClosingMessage);
  delete window;
}

void FWPopupInfo::WindowDeleted(InfoWindow* window) {
  if (window != helpWindow_) return;
  helpWindow_ = nullptr;
  // A window may outlive the dispatcher, in which case there is nothing to put back.
  if (FWHasEventDispatcher()) FWGetEventDispatcher()->SetTrackingHandler(savedTrackingHandler_);
  savedTrackingHandler_ = nullptr;
}

FWPopupInfo& FWGetPopupInfo() {
  // Never deleted, so help windows destroyed late in the program's exit can still call it.
  static FWPopupInfo* info = new FWPopupInfo;
  return *info;
}
