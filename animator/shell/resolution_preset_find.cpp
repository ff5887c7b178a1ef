/*
 * Matches a size to a resolution preset using the current main screen, and builds the popup menu
 * of preset names.
 */
#include "animator/shell/resolution_preset_find.h"

#include "animator/shell/presets/resolution_presets.h"
#include "base/fw_rect.h"
#include <memory>
#include <new>

#include "framework/op_menu.h"
#include "framework/platform_utilities.h"

std::int32_t ResolutionPreset_Find(std::int32_t width, std::int32_t height) {
  const FWScreen* screen = FirstScreenWithMenuBar(FWGetMainScreen());
  // Without a screen the preset that stands for it is compared as 0 x 0.
  const std::int32_t w = screen ? screen->rect.Width() : 0, h = screen ? screen->rect.Height() : 0;
  return ResolutionPreset_FindForScreen(width, height, w, h);
}

FWOpMenu* ResolutionPreset_BuildMenu() {
  try {
    auto menu = std::make_unique<FWOpMenu>("", 0, kOpSubMenu);
    const std::int32_t count = ResolutionPreset_Count();
    for (std::int32_t n = 1; n <= count; ++n) {
      ResolutionPreset preset;
      // The item is still appended, which keeps entry n - 1 equal to preset n.
      if (!ResolutionPreset_Read(n, &preset)) preset.name.Set("");
      menu->AppendItem(new FWOpItem(preset.name, n, 0));
    }
    // Until here the unique_ptr owns the menu, so an exception while filling it frees it.
    return menu.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
