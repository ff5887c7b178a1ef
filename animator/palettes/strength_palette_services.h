#pragma once
// The strength palette as the groups and the views reach it: the strength
// map it edits (null for none), which another map replaces and a removed
// one leaves, showing the palette, and whether presses in the shaded views
// paint.  Until the palette installs it, no map is in it.
#include "base/service_slot.h"

struct GroupMapEntry;

class StrengthPaletteServices {
 public:
  virtual ~StrengthPaletteServices() = default;
  // The map the palette edits, brought up to date first; null while the
  // palette is hidden or has no map.
  virtual GroupMapEntry* StrengthPalette_CurrentMap() = 0;
  // The palette redraws.
  virtual void StrengthPalette_SetCurrentMap(GroupMapEntry* map) = 0;
  virtual void StrengthPalette_Show() = 0;
  // The palette is active and its map holds vertex strengths (kind 1).
  virtual bool StrengthPalette_Active() = 0;
  // The "W" key: active and inactive in turn, shown or not.
  virtual void StrengthPalette_ToggleActive() = 0;
};

using StrengthPalette = ServiceSlot<StrengthPaletteServices>;
