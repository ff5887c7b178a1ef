#pragma once
// Hit tests of the palettes and image displays for the cursor choice of the
// program's windows, and an image display's probe mode.
#include <cstdint>

#include "base/fw_rect.h"
#include "base/service_slot.h"

class FWWindow;

class WindowHitServices {
 public:
  virtual ~WindowHitServices() = default;
  virtual bool IsPalette(FWWindow* window) = 0;
  virtual bool PaletteHitTest(FWWindow* palette, FWPoint local) = 0;
  virtual bool IsDisplay(FWWindow* window) = 0;
  virtual bool DisplayHitTest(FWWindow* display, FWPoint local) = 0;
  // 2 pick, 3 pan, 4 and 5 the measuring probes; others none.
  virtual std::int32_t DisplayProbeMode(FWWindow* display) = 0;
};

using WindowHits = ServiceSlot<WindowHitServices>;
