#pragma once
// What the scene's transform access asks of cameras and lights.
#include "base/service_slot.h"

struct Element;
struct ImageOutputSpec;

class CameraLightServices {
 public:
  virtual ~CameraLightServices() = default;
  // The local matrix of a camera or light from its position, its aim point
  // (rotation modes 1 and 2) or angles (mode 3), and its roll.
  virtual int CameraBuildMatrix(Element* camera, const double position[3], const double rotation[3],
                                 double roll) = 0;
  virtual int LightBuildMatrix(Element* light, const double position[3], const double rotation[3], double roll) = 0;
  // The output image settings that apply to the camera.
  virtual void CameraGetImageOutputSpec(Element* camera, ImageOutputSpec* out) = 0;
};

using CameraLights = ServiceSlot<CameraLightServices>;
