#pragma once
// What the grid asks of the window showing it, which stands above it: the
// layout window installs it while it exists.
#include <cstdint>
#include <functional>

#include "base/service_slot.h"

class FWDrawContext;

class LayoutWindowServices {
 public:
  virtual ~LayoutWindowServices() = default;
  // The marked rows of the slot (0: every slot) and the editor are drawn
  // again.
  virtual void LayoutWindow_Repaint(std::int32_t slot) = 0;
  // Runs `draw` with a context drawing straight into the grid.
  virtual void LayoutWindow_DrawNow(const std::function<void(FWDrawContext&)>& draw) { (void)draw; }
};

using LayoutWindowDrawing = ServiceSlot<LayoutWindowServices>;
