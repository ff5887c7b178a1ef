#include "animator/views/camera_image_frame.h"

namespace {
FWRect gFrame(0, 0, 0, 0);
}

FWRect GetCameraImageFrame() { return gFrame; }
void SetCameraImageFrame(const FWRect& frame) { gFrame = frame; }
