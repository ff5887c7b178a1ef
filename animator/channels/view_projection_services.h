#pragma once
// What the channel layer asks of the 3-D views: a point projected to a view's
// pixels.
#include "base/service_slot.h"

struct ViewRecord;

class ViewProjectionServices {
 public:
  virtual ~ViewProjectionServices() = default;
  // The pixel position of a 3-D point in the view; false when it does not
  // project (behind the eye).
  virtual bool View_ProjectPoint(ViewRecord* view, const double point[3], double* h, double* v) = 0;
};

using ViewProjection = ServiceSlot<ViewProjectionServices>;
