#pragma once
// A force's region: the unit box while the force's region option is on,
// else an empty region.  The force kind answers it.
#include "base/service_slot.h"

struct Element;
struct RegionBox;

class ForceRegionServices {
 public:
  virtual ~ForceRegionServices() = default;
  virtual void Force_GetRegion(Element* force, RegionBox* out) = 0;
};

using ForceRegions = ServiceSlot<ForceRegionServices>;
