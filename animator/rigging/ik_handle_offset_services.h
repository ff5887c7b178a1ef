#pragma once
// An IK handle's offset (channels 2010, 2020, 2030) lives in the handle's
// own space; the drags move it in the world.
#include "base/service_slot.h"

struct Element;

class IKHandleOffsetServices {
 public:
  virtual ~IKHandleOffsetServices() = default;
  // The offset as a world displacement from the handle's origin, and back.
  virtual void IKHandle_OffsetToWorld(Element* handle, const double offset[3], double out[3]) = 0;
  virtual void IKHandle_WorldToOffset(Element* handle, const double world[3], double out[3]) = 0;
};

using IKHandleOffsets = ServiceSlot<IKHandleOffsetServices>;
