#pragma once
// What the map placement asks of the lights, which stand above the maps: a
// projecting light's frame.  The lights install it at start-up.
#include "base/service_slot.h"

struct Element;

class MapLightFrameServices {
 public:
  virtual ~MapLightFrameServices() = default;
  // The light's projection width and height at the current time (its map
  // size); false for an element that is no light or a size of no length.
  virtual bool LightFrameSize(const Element* light, double* width, double* height) = 0;
};
using MapLightFrames = ServiceSlot<MapLightFrameServices>;
