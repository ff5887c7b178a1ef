#pragma once
// The Tools menu's camera command: calibrating the camera the view looks
// through from its track points at the current frame.  The cameras install
// it; without it the item stays dimmed.
#include "base/service_slot.h"

class CameraCalibrateServices {
 public:
  virtual ~CameraCalibrateServices() = default;
  // Whether the view looks through a camera with track points.
  virtual bool ViewCameraHasTrackPoints() = 0;
  virtual void CalibrateCameraCommand() = 0;
};

using CameraCalibrate = ServiceSlot<CameraCalibrateServices>;
