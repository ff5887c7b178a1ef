#pragma once
// The tools palette's commands as other windows repeat them (the layout
// window's tool strip), and the refresh of the selected sound elements.
// While nothing is installed the commands do nothing.
#include <cstdint>

#include "base/service_slot.h"

class ToolsPaletteCommandServices {
 public:
  virtual ~ToolsPaletteCommandServices() = default;
  // Runs the tools palette's command as a click on its button would.
  virtual void ToolsPaletteClick(std::int32_t command) = 0;
  // Refreshes every selected sound element.
  virtual void SelectionRefreshKind8() = 0;
  // Cycles the axis constraint: none, 1, 2, 3.
  virtual void ToolsPalette_CycleAxis() = 0;
};

using ToolsPaletteCommands = ServiceSlot<ToolsPaletteCommandServices>;
