#pragma once
// The picking tools' use of an element picked outside the 3-D views (in
// the layout window's rows): linking the picked elements to it, taking it
// as a material, light, camera or constraint target, a deformer's or a
// vehicle's part.  Installed with the tools of the element kinds.
#include <cstdint>

#include "base/service_slot.h"

struct Element;

class PickToolClickServices {
 public:
  virtual ~PickToolClickServices() = default;
  // Hands the element to the tool of the kind in force; true when the tool
  // changed the scene and the views must redraw.
  virtual bool PickTool_TakeElement(std::int16_t tool, Element* element) = 0;
};

using PickToolClicks = ServiceSlot<PickToolClickServices>;
