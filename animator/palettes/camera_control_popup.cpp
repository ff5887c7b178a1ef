/*
 * Keeps one camera control mode for the whole program and lets a pop-up menu change it; modes
 * count from 0, menu entries from 1.
 */
#include "animator/palettes/camera_control_popup.h"

#include "framework/resource_popup_menus.h"

namespace {

constexpr std::int32_t kCameraControlMenu = 542;
constexpr std::int32_t kModes = 7;

std::int32_t gMode = 0;

}  // namespace

std::int32_t CameraControlMode() { return gMode; }

void SetCameraControlMode(std::int32_t mode) {
  if (mode >= 0 && mode < kModes) gMode = mode;
}

std::int32_t CameraControlMenuEntry() { return gMode + 1; }

bool CameraControlChoose(std::int32_t command) {
  if (command < 1 || command > kModes) return false;
  gMode = command - 1;
  return true;
}

std::int32_t CameraControlPopup(const FWPoint* at) {
  const std::int32_t entry = CameraControlMenuEntry();
  const std::int32_t answer = FWPopUpMenuResource(kCameraControlMenu, entry, entry, at, nullptr);
  // Entries answer the menu's id over their number.
  const std::int32_t command = (answer >> 16) == kCameraControlMenu ? (answer & 0xffff) : 0;
  // Entry 3 answers 542 << 16 | 3 and stores mode 2; any other menu id becomes command 0, which is
  // refused and leaves the mode alone.
  return CameraControlChoose(command) ? command : 0;
}
