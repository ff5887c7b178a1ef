#include "framework/controls/control_access.h"

bool FWDrawControlIfShown(FWView* control, FWDrawContext* context) {
  if (!control->IsShown()) return false;
  if (context && control->IsVisible()) control->DrawNow(context);
  return true;
}
