#pragma once
// A camera's depth of field in the views: the slots of its jittered
// placements, one per pass of a blurred view frame.  The cameras install it;
// without it the views show no depth of field.
#include <cstdint>

#include "base/math/matrix4.h"
#include "base/service_slot.h"

struct Element;

class CameraJitterServices {
 public:
  virtual ~CameraJitterServices() = default;
  // Whether the camera's depth-of-field switch is on.
  virtual bool Camera_DepthOfFieldOn(const Element* camera) = 0;
  virtual void Camera_MakeJitterSlots(Element* camera, std::int32_t count) = 0;
  // The placement (world to camera) moved for pass `pass` of the slots.
  virtual void Camera_JitterPlacement(Element* camera, std::int32_t pass, Atlas::Matrix4* placement) = 0;
  virtual void Camera_FreeJitterSlots(Element* camera) = 0;
};

using CameraJitter = ServiceSlot<CameraJitterServices>;
