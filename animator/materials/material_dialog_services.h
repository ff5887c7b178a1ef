#pragma once
// The material dialog opened on an element (a group's on its master).
#include "base/service_slot.h"

struct Element;

class MaterialDialogServices {
 public:
  virtual ~MaterialDialogServices() = default;
  virtual void OpenMaterialDialogFor(Element* element) = 0;
};

using MaterialDialogs = ServiceSlot<MaterialDialogServices>;
