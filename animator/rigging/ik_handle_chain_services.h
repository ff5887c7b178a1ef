#pragma once
// The chain of a new IK handle, from the selection.  While nothing is
// installed no IK handle can be made.
#include <cstdint>

#include "base/service_slot.h"

struct Element;

class IKHandleChainServices {
 public:
  virtual ~IKHandleChainServices() = default;
  // Collects the selected elements that can form a chain; their number.
  virtual std::int32_t IKHandleListRebuild() = 0;
  // Sets up the handle's chain from the collection: from one element up
  // through parents without another child to the first ancestor with more
  // than one child (or the top); between two, one of which is an ancestor
  // of the other.  False after the note alert that says why it cannot.
  virtual bool IKHandleSetupFromList(Element* handle) = 0;
  virtual void IKHandleListClear() = 0;
};

using IKHandleChains = ServiceSlot<IKHandleChainServices>;
