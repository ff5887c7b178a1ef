#pragma once
// The palettes' items of the shell's own menus (Objects 14-16: the
// materials, shaders and variants palettes): the Window menu's palette rule
// and toggle, and for a palette listing a folder's files the rule that it
// is enabled only while the folder holds some.  The palettes install it;
// while nothing is installed the items are dimmed.
#include <cstdint>

#include "base/service_slot.h"

class FWUserOp;

class PaletteMenuServices {
 public:
  virtual ~PaletteMenuServices() = default;
  // Checked while the palette is shown; enabled while it exists and its
  // folder holds files (in place of the project test).
  virtual void PaletteMenu_UpdateFolderItem(FWUserOp* item, std::int32_t kind) = 0;
  // Shows or hides the palette; with the reset key it goes to its default place.
  virtual void PaletteMenu_Toggle(std::int32_t kind, bool resetKey) = 0;
};
using PaletteMenus = ServiceSlot<PaletteMenuServices>;
