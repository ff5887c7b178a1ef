#pragma once
// The two ends of an IK handle's chain as Edit > Duplicate copies them: the
// lower element and the upper one, an ancestor of the lower.  While nothing
// is installed IK handles are not duplicated.
#include "base/service_slot.h"

struct Element;

class IKChainEndServices {
 public:
  virtual ~IKChainEndServices() = default;
  // Null while the handle's chain is not set.
  virtual Element* IKHandle_ChainLower(Element* handle) = 0;
  virtual Element* IKHandle_ChainUpper(Element* handle) = 0;
  virtual void IKHandle_SetChainEnds(Element* handle, Element* lower, Element* upper) = 0;
};

using IKChainEnds = ServiceSlot<IKChainEndServices>;
