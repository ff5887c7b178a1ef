#pragma once
// What the views and the groups ask of the strength palette: the strength
// map it edits, and whether presses in the shaded views paint it.
#include "base/service_slot.h"

struct GroupMapEntry;

class StrengthPaletteServices {
 public:
  virtual ~StrengthPaletteServices() = default;
  // The map the palette edits, brought up to date first; null while the
  // palette is hidden or has no map.
  virtual GroupMapEntry* StrengthPalette_CurrentMap() = 0;
  // The palette is active and its map holds vertex strengths (kind 1).
  virtual bool StrengthPalette_Active() = 0;
};

using StrengthPalette = ServiceSlot<StrengthPaletteServices>;
