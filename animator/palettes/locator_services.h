#pragma once
// The locator palette, which shows a dragged element's world position while
// the drag runs.
#include "base/service_slot.h"

class LocatorServices {
 public:
  virtual ~LocatorServices() = default;
  virtual void LocatorShowPosition(const double point[3]) = 0;
};

using Locator = ServiceSlot<LocatorServices>;
