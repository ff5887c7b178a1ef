#pragma once
// The camera of the GI grid tests: 90 degrees over 640 pixels, one screen
// unit a pixel, so that one pixel at distance 10 spans 10 / 320.
#include "renderer/Source/RenderScene.h"

inline void UseScreenCameraGI() {
  CameraProjection& c = gRenderScene.camera.projection;
  c.perspective = true;
  c.focal = 320;
  c.inverseFocal = 1.0 / 320;
  c.offsetOn = false;
  gRenderScene.SubsampleCount = 1;
}
