#pragma once
// The layout window's key operation the Animation menu runs on the rows
// with selected keys.  The layout installs it; while it is not installed the
// item is disabled.
#include <cstdint>

#include "base/service_slot.h"

struct Element;

class LayoutKeyOperationServices {
 public:
  virtual ~LayoutKeyOperationServices() = default;
  // True when a key changed.
  virtual bool Layout_RunKeyOperation() = 0;
};
using LayoutKeyOperations = ServiceSlot<LayoutKeyOperationServices>;
