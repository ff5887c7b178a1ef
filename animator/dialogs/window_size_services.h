#pragma once
// The view-size dialog: a window's drawing width and height, true on OK
// with the values changed.
#include <cstdint>

#include "base/service_slot.h"

class WindowSizeServices {
 public:
  virtual ~WindowSizeServices() = default;
  virtual bool DFWModalWindowSize(std::int32_t* width, std::int32_t* height) = 0;
};

using WindowSizeDialog = ServiceSlot<WindowSizeServices>;
