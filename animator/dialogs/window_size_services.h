#pragma once
// The view-size dialog: a window's drawing width and height, within the
// limits of the screen its kind of view uses; true on OK with the values
// changed.
#include <cstdint>

#include "base/service_slot.h"

class WindowSizeServices {
 public:
  virtual ~WindowSizeServices() = default;
  virtual bool DFWModalWindowSize(std::int32_t viewKind, std::int32_t* width, std::int32_t* height) = 0;
};

using WindowSizeDialog = ServiceSlot<WindowSizeServices>;
