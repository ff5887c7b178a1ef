#pragma once
// The list of constraints waiting to be evaluated, as the shell's constraint
// pick tool clears it.
#include "base/service_slot.h"

class ConstraintListServices {
 public:
  virtual ~ConstraintListServices() = default;
  virtual void ConstraintListReset() = 0;
};

using ConstraintLists = ServiceSlot<ConstraintListServices>;
