#pragma once
// The constraint dialog opened (or refreshed) for an element.
#include "base/service_slot.h"

struct Element;

class ConstraintDialogServices {
 public:
  virtual ~ConstraintDialogServices() = default;
  virtual void ConstraintDialogShow(Element* element) = 0;
};

using ConstraintDialogs = ServiceSlot<ConstraintDialogServices>;
