#pragma once
// The project's grid snapping settings (the 'grdl' group): the snapping
// switch ('gena'), the snap origin ('goff') and the snap spacing ('gscl').
#include "base/service_slot.h"

class GridSnapServices {
 public:
  virtual ~GridSnapServices() = default;
  virtual bool GridSnapEnabled() = 0;
  virtual void GridSnapOrigin(double out[3]) = 0;
  virtual void GridSnapSpacing(double out[3]) = 0;
};

using GridSnap = ServiceSlot<GridSnapServices>;
