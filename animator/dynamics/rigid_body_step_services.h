#pragma once
// What the plug-in notice passes and the views ask of a running rigid-body
// simulation.  The simulation installs its side; with nothing installed no
// simulation runs.
#include <cstdint>

#include "base/service_slot.h"

struct Element;

class RigidBodyStepServices {
 public:
  virtual ~RigidBodyStepServices() = default;
  // Advances a running simulation by one frame; true when it stepped.
  virtual bool BulletStepFrame(std::int32_t frame) = 0;
  // The element is part of the current simulation's element map.
  virtual bool BulletSessionHasElement(const Element* element) = 0;
};

using RigidBodySteps = ServiceSlot<RigidBodyStepServices>;
