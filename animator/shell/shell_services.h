#pragma once

#include <cstdint>

#include "base/service_slot.h"

// What the scene asks of the application shell.
class ShellServices {
 public:
  virtual ~ShellServices() = default;
  // The new-element animation preference: while it is off, new elements
  // start animation-locked.
  virtual bool NewElementsAnimated() = 0;
  // Shows a stop alert with item `item` of string list `list`.
  virtual void ShowAlert(int16_t list, int16_t item) = 0;
};

using Shell = ServiceSlot<ShellServices>;
