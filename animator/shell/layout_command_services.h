#pragma once
// The layout window's commands as the Animation menu runs them: the time
// markers' dialog.  While nothing is installed the menu's item is disabled.
#include "base/service_slot.h"

class LayoutCommandServices {
 public:
  virtual ~LayoutCommandServices() = default;
  // Fills the dialog from the markers and shows it.
  virtual void TimeMarkerDialog_Open() = 0;
};
using LayoutCommands = ServiceSlot<LayoutCommandServices>;
