#pragma once
// The open image display windows, as the Window menu lists them: counted and
// named in their order, and brought to the front by number.  The image
// display installs it; without it the menu lists none.
#include <cstdint>

#include "base/service_slot.h"

class FWString;

class DisplayWindowListServices {
 public:
  virtual ~DisplayWindowListServices() = default;
  virtual std::int32_t DisplayWindowCount() = 0;
  // The window i (from 1); false when there is none.
  virtual bool DisplayWindowTitle(std::int32_t i, FWString& title) = 0;
  virtual void DisplayWindowSelect(std::int32_t i) = 0;
};

using DisplayWindowList = ServiceSlot<DisplayWindowListServices>;
