#pragma once
// What the views' preview filter and the plug-in notice passes ask of the
// rigid-body simulation: whether an element takes part in the current one,
// and a step of a running one.
#include <cstdint>

#include "base/service_slot.h"

struct Element;

class BulletSessionServices {
 public:
  virtual ~BulletSessionServices() = default;
  virtual bool BulletSessionHasElement(const Element* element) = 0;
  // Advances a running simulation by one frame; true when it stepped.
  virtual bool BulletStepFrame(std::int32_t frame) = 0;
};

using BulletSession = ServiceSlot<BulletSessionServices>;
