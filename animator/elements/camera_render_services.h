#pragma once
// What the render hand-off asks of cameras and lights: stereo and render
// switches, image and projector maps, shadow maps, rotoscope images and the
// per-job state of lights.  Each answers a neutral value for a null element.
#include <cstdint>

#include "base/service_slot.h"

struct Element;

class CameraRenderServices {
 public:
  virtual ~CameraRenderServices() = default;

  virtual bool CameraStereoOn(const Element* camera) = 0;
  virtual std::int32_t CameraStereoMode(const Element* camera) = 0;  // 0 to 5
  // Bit n of the camera's render-switch word.
  virtual bool CameraRenderSwitch(const Element* camera, int n) = 0;
  virtual bool CameraImageMapSwitch(const Element* camera) = 0;
  // An enabled image map of type 21 or 22, started or not.
  virtual bool CameraHasImageMaps(const Element* camera) = 0;
  // An enabled projector map.
  virtual bool CameraProjectsMaps(const Element* camera) = 0;

  // Rotoscope images of the camera: how many, the frame count of entry i's
  // image source (0 without one), and storing an entry's frame count.
  virtual std::int32_t CameraRotoscopeCount(const Element* camera) = 0;
  virtual std::int32_t CameraRotoscopeSourceFrames(const Element* camera, std::int32_t i) = 0;
  virtual void CameraSetRotoscopeFrames(Element* camera, std::int32_t i, std::int32_t frames) = 0;

  // Shadows on with shadow kind 0, on a light type that supports shadow maps.
  virtual bool LightUsesShadowMap(const Element* light) = 0;
  // The light a lighting stage takes its shadows from, or null; and the
  // stage's own shadow kind, -1 while its shadows are off.
  virtual Element* LightingStageShadowLight(const Element* stage) = 0;
  virtual std::int32_t LightingStageShadowKind(const Element* stage) = 0;
  // Forgets the light's pool reference of its plug-in record.
  virtual void LightClearPlugInPoolReference(Element* light) = 0;
};

using CameraRender = ServiceSlot<CameraRenderServices>;
