#pragma once
// What the views' preview filter asks of the rigid-body simulation: whether
// an element takes part in the current one.
#include "base/service_slot.h"

struct Element;

class BulletSessionServices {
 public:
  virtual ~BulletSessionServices() = default;
  virtual bool BulletSessionHasElement(const Element* element) = 0;
};

using BulletSession = ServiceSlot<BulletSessionServices>;
