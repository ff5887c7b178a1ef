/*
 * Fetches the camera's output settings from the service afresh on each call and tests bit
 * kOutputRegion of their flags, so no answer is cached here.
 */
#include "animator/scene/camera_region.h"

#include "animator/media/image_output_spec.h"
#include "animator/scene/camera_light_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"

bool Camera_RegionEnabled(Element* camera) {
  CameraLightServices* cameras = CameraLights::Get();
  if (!camera || camera->kind != kKindCamera || !cameras) return false;
  ImageOutputSpec settings;
  cameras->CameraGetImageOutputSpec(camera, &settings);
  return (settings.outputFlags >> kOutputRegion & 1u) != 0;
}
