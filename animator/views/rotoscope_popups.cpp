#include "animator/views/rotoscope_popups.h"

#include "animator/views/camera_background_services.h"
#include "animator/views/view_element.h"
#include "framework/resource_popup_menus.h"

namespace {

constexpr std::int32_t kModeMenu = 511;

bool CurrentMode(std::int32_t* mode) {
  CameraBackgroundServices* backgrounds = CameraBackgrounds::Get();
  Element* element = GetViewElement();
  return backgrounds && element && backgrounds->RotoscopeMode(element, mode);
}

}  // namespace

bool RotoscopeModeChoose(std::int32_t command) {
  CameraBackgroundServices* backgrounds = CameraBackgrounds::Get();
  Element* element = GetViewElement();
  if (!backgrounds || !element || command < 1 || command > 3) return false;
  return backgrounds->SetRotoscopeMode(element, command - 1);
}

bool RotoscopePopupB(const FWPoint* at) {
  std::int32_t mode = 0;
  if (!CurrentMode(&mode)) return false;
  const std::int32_t entry = mode >= 0 && mode <= 2 ? mode + 1 : 0;
  const std::int32_t answer = FWPopUpMenuResource(kModeMenu, entry ? entry : 1, entry, at, nullptr);
  return (answer >> 16) == kModeMenu && RotoscopeModeChoose(answer & 0xffff);
}
