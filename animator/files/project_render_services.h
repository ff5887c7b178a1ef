#pragma once
// The project's render settings the render hand-off reads.
#include <cstdint>

#include "base/service_slot.h"

class ProjectRenderServices {
 public:
  virtual ~ProjectRenderServices() = default;
  // The render-effects flag word: bit 10 and bit 11 add the world's map
  // lists of types 20 and 19 to the global-illumination record.
  virtual std::uint32_t ProjectRenderEffects() = 0;
};

using ProjectRender = ServiceSlot<ProjectRenderServices>;
