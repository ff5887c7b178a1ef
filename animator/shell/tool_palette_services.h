#pragma once
// What the shell's tool modes and change messages ask of the message and
// tools palettes.  While nothing is installed there is no palette to show.
#include <cstdint>

#include "base/service_slot.h"

class ToolPaletteServices {
 public:
  virtual ~ToolPaletteServices() = default;
  // Shows an item of a string list in the message palette.
  virtual void MessagePaletteShow(std::int16_t list, std::int16_t item) = 0;
  virtual void MessagePaletteHide() = 0;
  // Presses or releases one button of the tools palette.
  virtual void ToolsPaletteSetButton(std::int32_t button, bool pressed) = 0;
  // Presses or releases the button of the current tool kind (for kind 0 the
  // current manipulator's).
  virtual void ToolsPaletteSelect(bool pressed) = 0;
  // The tools palette window is visible.
  virtual bool ToolsPaletteVisible() = 0;
  // Updates the tools palette's buttons to the project.
  virtual void ToolsPaletteSetMode() = 0;
  // Invalidates the timing palette window when it exists (and, with
  // visibleOnly, only when it is shown).
  virtual void TimingPalette_Invalidate(bool visibleOnly) = 0;
};

using ToolPalettes = ServiceSlot<ToolPaletteServices>;
