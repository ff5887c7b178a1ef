#pragma once
// The environment (image-based lighting) dialog, opened on the world from
// the Render menu.  While nothing is installed the menu's item is disabled.
#include "base/service_slot.h"

struct Element;

class EnvironmentDialogServices {
 public:
  virtual ~EnvironmentDialogServices() = default;
  virtual void OpenEnvironmentDialog(Element* world) = 0;
};

using EnvironmentDialogs = ServiceSlot<EnvironmentDialogServices>;
