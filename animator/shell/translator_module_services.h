#pragma once
// Start-up and shut-down of the scene translators' module, when the program
// has one; the module guard skips both while the slot is empty.
#include "base/service_slot.h"

class TranslatorModuleServices {
 public:
  virtual ~TranslatorModuleServices() = default;
  virtual void TranslatorStartup() = 0;
  virtual void TranslatorShutdown() = 0;
};

using TranslatorModule = ServiceSlot<TranslatorModuleServices>;
