#pragma once
// The offset key dialog, which shifts, scales and re-times the selected
// elements' animation.  While nothing is installed the Animation menu's
// item is disabled.
#include "base/service_slot.h"

class OffsetKeyDialogServices {
 public:
  virtual ~OffsetKeyDialogServices() = default;
  // Fills the controls from the current offset key settings and brings the
  // dialog to the front with the keyboard focus.
  virtual void OffsetKeyDialog_Open() = 0;
};
using OffsetKeyDialogs = ServiceSlot<OffsetKeyDialogServices>;
