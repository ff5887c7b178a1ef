#pragma once
// The Shockwave 3D export dialog, shown from the Render menu.  While
// nothing is installed the menu's item is disabled.
#include "base/service_slot.h"

class ShockWaveDialogServices {
 public:
  virtual ~ShockWaveDialogServices() = default;
  virtual void ShockWaveDialog_Show() = 0;
};

using ShockWaveDialogs = ServiceSlot<ShockWaveDialogServices>;
