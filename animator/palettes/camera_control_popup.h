#pragma once
// The camera control mode the camera window's mode control chooses (0
// none; 1 orbit, 2 roll, 3 dolly, 4 track, 5 the lens holding the
// rotoscope image, 6 zoom), which a plain drag in the camera window then
// makes, and the menu that chooses it.
#include <cstdint>

#include "base/fw_rect.h"

std::int32_t CameraControlMode();
// Modes outside 0-6 are not taken.
void SetCameraControlMode(std::int32_t mode);

// The 1-based entry of the menu that shows the current mode checked.
std::int32_t CameraControlMenuEntry();
// Takes the menu's command n (1-7: mode n - 1); false, nothing changed,
// for none or one the menu does not hold.
bool CameraControlChoose(std::int32_t command);
// Shows the menu at the global point (the mouse without one): the chosen
// command, 0 for none.
std::int32_t CameraControlPopup(const FWPoint* at);
