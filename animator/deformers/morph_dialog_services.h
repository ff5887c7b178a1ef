#pragma once
// The morph dialog of a model file, rebuilt when it is closed.
#include "base/service_slot.h"

struct Element;

class MorphDialogServices {
 public:
  virtual ~MorphDialogServices() = default;
  virtual void OpenMorphDialogFor(Element* element) = 0;
};

using MorphDialogs = ServiceSlot<MorphDialogServices>;
