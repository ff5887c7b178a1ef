#pragma once
// The display records of lights and lighting stages, refreshed when the
// lights changed.
#include "base/service_slot.h"

struct Element;
class IconShape;

class LightDisplayServices {
 public:
  virtual ~LightDisplayServices() = default;
  virtual void Light_UpdateDisplay(Element* light) = 0;
  virtual void LightingStage_UpdateDisplay(Element* stage) = 0;
  // Sets the display record's diffuse and specular switches and answers
  // whether the light lights the views.
  virtual bool Light_LightsViews(Element* light) = 0;
  // The light's modelled shape (its geometry), drawn with its icon; null
  // when it has none.
  virtual IconShape* Light_GeometryShape(Element* /*light*/) { return nullptr; }
};

using LightDisplays = ServiceSlot<LightDisplayServices>;
