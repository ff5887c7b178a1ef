#pragma once
// The program's choice of the mouse cursor for the window under it, which
// a shown image display asks for at every idle pass (the choice asks the
// display about its image and tool in turn).  Until it is installed the
// cursor stays as it is.
#include "base/service_slot.h"

class DisplayCursorServices {
 public:
  virtual ~DisplayCursorServices() = default;
  virtual void UpdateCursorUnderMouse() = 0;
};

using DisplayCursor = ServiceSlot<DisplayCursorServices>;
