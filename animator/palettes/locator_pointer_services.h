#pragma once
// The locator palette's following of the pointer over the 3-D windows, which
// the views report: on while the palette is shown.
#include "base/service_slot.h"

class LocatorPointerServices {
 public:
  virtual ~LocatorPointerServices() = default;
  virtual void LocatorFollowPointer(bool on) = 0;
};

using LocatorPointer = ServiceSlot<LocatorPointerServices>;
