#pragma once
// The strength palette as the group dialog's map list reaches it: the map
// the palette paints (null for none), which another map replaces and a
// removed one leaves, and showing the palette.  Until the palette installs
// it, the list shows no map in it.
#include "base/service_slot.h"

struct GroupMapEntry;

class StrengthPaletteServices {
 public:
  virtual ~StrengthPaletteServices() = default;
  virtual GroupMapEntry* StrengthPalette_CurrentMap() = 0;
  // The palette redraws.
  virtual void StrengthPalette_SetCurrentMap(GroupMapEntry* map) = 0;
  virtual void StrengthPalette_Show() = 0;
};

using StrengthPalette = ServiceSlot<StrengthPaletteServices>;
