#pragma once
// The selection-sets dialog, which the Select menu's first set item and the
// contextual menus open.  The dialogs fill the slot; without it the item
// stays disabled.
#include "base/service_slot.h"

class SelectionSetDialogServices {
 public:
  virtual ~SelectionSetDialogServices() = default;
  virtual void SelectionSetDialog_Open() = 0;
};

using SelectionSetDialogs = ServiceSlot<SelectionSetDialogServices>;
