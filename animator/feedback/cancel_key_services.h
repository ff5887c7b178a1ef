#pragma once
// The shell's test of the user's cancel key combination, for work that runs
// outside the shell's own loops (plug-in progress callbacks).
#include "base/service_slot.h"

class CancelKeyServices {
 public:
  virtual ~CancelKeyServices() = default;
  // True while the cancel key combination is pressed.
  virtual bool User_IsCancelKeyDown() = 0;
};

using CancelKey = ServiceSlot<CancelKeyServices>;
