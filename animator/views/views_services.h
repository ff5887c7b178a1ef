#pragma once

#include "animator/scene/service_slot.h"

struct Element;

// What the scene asks of the interactive views.
class ViewsServices {
 public:
  virtual ~ViewsServices() = default;
  // The element the camera view looks through, or null.
  virtual Element* GetViewElement() = 0;
  // The camera view takes its projection from the view element again and
  // switches its display mode on.
  virtual void CameraView_ResetProjection() = 0;
  // The display brightness factor of the views (1 leaves colours as they
  // are, 0 or less makes them black).
  virtual double DisplayBrightness() = 0;
};

using Views = ServiceSlot<ViewsServices>;
