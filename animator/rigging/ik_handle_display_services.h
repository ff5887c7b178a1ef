#pragma once
// The four program-wide display values of the IK handles (8, 3, 6 and 1 at
// first: the second the icon size, the fourth the line width), which the
// IK handle kind owns and installs here; setting them brings every IK
// handle up to date.
#include "base/service_slot.h"

class IKHandleDisplayServices {
 public:
  virtual ~IKHandleDisplayServices() = default;
  virtual void IKHandleDisplaySettings(float out[4]) = 0;
  virtual void IKHandleSetDisplaySettings(const float in[4]) = 0;
};

using IKHandleDisplay = ServiceSlot<IKHandleDisplayServices>;
