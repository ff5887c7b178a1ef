#pragma once
// The radiosity dialog the Render menu shows; the scene interchange fills the
// slot, without it the menu item stays dimmed.
#include "base/service_slot.h"

class RadiosityDialogServices {
 public:
  virtual ~RadiosityDialogServices() = default;
  // Fills the dialog from the settings and brings it to the front.
  virtual void RadiosityDialogUpdate() = 0;
};

using RadiosityDialogs = ServiceSlot<RadiosityDialogServices>;
