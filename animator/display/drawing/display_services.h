#pragma once
// What the render hand-off asks of the interactive display.
#include "base/service_slot.h"

class DisplayRenderServices {
 public:
  virtual ~DisplayRenderServices() = default;
  // The minimum view distance preference: the near distance of camera blocks.
  virtual double GetViewMinimumValue() = 0;
};

using DisplayRender = ServiceSlot<DisplayRenderServices>;
