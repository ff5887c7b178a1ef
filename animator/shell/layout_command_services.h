#pragma once
// The layout window's commands as the menus run them: the time markers'
// dialog (Animation menu) and the children of the selected full elements
// hidden in the layout or shown again (Element Tools menu).  While nothing
// is installed the items are disabled.
#include "base/service_slot.h"

class LayoutCommandServices {
 public:
  virtual ~LayoutCommandServices() = default;
  // Fills the dialog from the markers and shows it.
  virtual void TimeMarkerDialog_Open() = 0;
  // Toggles the children-hidden mark of every selected full element.
  virtual void Layout_ToggleChildrenHidden() = 0;
};
using LayoutCommands = ServiceSlot<LayoutCommandServices>;
