#include "framework/view.h"

#include "framework/platform_utilities.h"

bool FWView::DoMouseLeave() {
  FWSetCursor(0);
  return true;
}
