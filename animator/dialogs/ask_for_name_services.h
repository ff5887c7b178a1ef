#pragma once
// The small modal dialog that asks for a name: the text starts as the given
// one and is kept to the maximum; false on Cancel.  The small dialogs fill
// the slot.
#include <cstdint>
#include <string>

#include "base/service_slot.h"

class AskForNameServices {
 public:
  virtual ~AskForNameServices() = default;
  virtual bool AskForName(std::string& name, std::int32_t maximum) = 0;
};

using AskForNameDialogs = ServiceSlot<AskForNameServices>;
