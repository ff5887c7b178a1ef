#pragma once
// The render hand-off's setter of the project's render range mode: takes a
// choice of the render-range menu (item 2 asks for a frame range) and records
// the time settings for undo.  The hand-off fills the slot.
#include <cstdint>

#include "base/service_slot.h"

class RenderRangeServices {
 public:
  virtual ~RenderRangeServices() = default;
  virtual void SetRenderRangeMode(std::int32_t item) = 0;
};

using RenderRanges = ServiceSlot<RenderRangeServices>;
