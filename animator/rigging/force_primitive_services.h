#pragma once
// The force's view primitive, made by the views' side of the program (which
// stands above the force kind) and installed here at start-up.
#include "base/service_slot.h"

struct Element;
class ElementPrimitive;

class ForcePrimitiveServices {
 public:
  virtual ~ForcePrimitiveServices() = default;
  virtual ElementPrimitive* ForcePrimitiveNew(Element* force) = 0;
};

using ForcePrimitives = ServiceSlot<ForcePrimitiveServices>;
