#pragma once
// What the motion files need of a camera's lens and film, which the camera
// kind above answers: the field of view (degrees, across the frame's width)
// and the focal length (millimetres) of a value of its zoom channel 2000,
// the zoom of a field of view, and the film and picture it renders.  While
// nothing is installed the TWA files carry no field of view and no Maya
// ASCII camera is written.
#include <cstdint>

#include "base/service_slot.h"

struct Element;

struct MotionCameraFilm {
  double filmWidth = 0, filmHeight = 0;  // millimetres
  double pixelAspect = 1;
  std::int32_t width = 0, height = 0;  // pixels of the picture
  bool depthOfField = false;
  bool motionBlur = false;
};

class MotionCameraLensServices {
 public:
  virtual ~MotionCameraLensServices() = default;
  virtual double FieldOfViewOfZoom(const Element* camera, double zoom) = 0;
  virtual double ZoomOfFieldOfView(const Element* camera, double degrees) = 0;
  virtual double FocalLengthOfZoom(const Element* camera, double zoom) = 0;
  virtual MotionCameraFilm FilmOf(const Element* camera) = 0;
};

using MotionCameraLens = ServiceSlot<MotionCameraLensServices>;
