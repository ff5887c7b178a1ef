#pragma once
// Cameras whose output image has the size given: what the map placement
// reads of a camera's frame.
#include "animator/media/image_output_spec.h"
#include "animator/scene/camera_light_services.h"

class CameraOutputDouble : public CameraLightServices {
 public:
  CameraOutputDouble(int w, int h) : width(w), height(h) {}
  int CameraBuildMatrix(Element*, const double*, const double*, double) override { return 0; }
  int LightBuildMatrix(Element*, const double*, const double*, double) override { return 0; }
  void CameraGetImageOutputSpec(Element*, ImageOutputSpec* out) override {
    GetDefaultImageOutputSpec(out);
    out->width = width, out->height = height;
  }
  int width, height;
};
