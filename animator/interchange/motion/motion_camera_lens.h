#pragma once
// What the motion files need of a camera's lens, which the camera kind above
// answers: the field of view (degrees, across the frame's width) of a value
// of its zoom channel 2000, and the zoom of a field of view.  While nothing
// is installed the TWA files carry no field of view.
#include "base/service_slot.h"

struct Element;

class MotionCameraLensServices {
 public:
  virtual ~MotionCameraLensServices() = default;
  virtual double FieldOfViewOfZoom(const Element* camera, double zoom) = 0;
  virtual double ZoomOfFieldOfView(const Element* camera, double degrees) = 0;
};

using MotionCameraLens = ServiceSlot<MotionCameraLensServices>;
