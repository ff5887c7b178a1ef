#pragma once
// The part of the camera view that shows the rendered image area, in the
// camera window's coordinates; empty until it is fitted.
#include "base/fw_rect.h"

FWRect GetCameraImageFrame();
void SetCameraImageFrame(const FWRect& frame);
