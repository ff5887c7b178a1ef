/*
 * Looks up a view's frame by id, in live windows only, and draws a control at once when its flags
 * and context allow.
 */
#include "framework/controls/control_access.h"

bool FWDrawControlIfShown(FWView* control, FWDrawContext* context) {
  if (!control->IsShown()) return false;
  if (context && control->IsVisible()) control->DrawNow(context);
  return true;
}

FWRect FWItemFrame(FWWindow* window, std::int32_t itemId) {
  FWView* view = window && FWIsLiveWindow(window) ? window->ViewMngr().FindViewById(itemId) : nullptr;
  return view ? view->GetFrame() : FWRect(0, 0, 0, 0);
}
