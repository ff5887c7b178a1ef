#include "animator/shell/resolution_preset_find.h"

#include "animator/shell/presets/resolution_presets.h"
#include "base/fw_rect.h"
#include "framework/platform_utilities.h"

std::int32_t ResolutionPreset_Find(std::int32_t width, std::int32_t height) {
  const FWScreen* screen = FirstScreenWithMenuBar(FWGetMainScreen());
  const std::int32_t w = screen ? screen->rect.Width() : 0, h = screen ? screen->rect.Height() : 0;
  return ResolutionPreset_FindForScreen(width, height, w, h);
}
