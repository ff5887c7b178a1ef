#pragma once
// The background import of a radiosity solution, as a render waits for it.
#include "base/service_slot.h"

class RadiosityImportServices {
 public:
  virtual ~RadiosityImportServices() = default;
  // An import is under way (its state is not idle).
  virtual bool RadiosityImportRunning() = 0;
  // One idle step of the import.
  virtual void RadiosityImportIdle() = 0;
  // Reads the solution file's state once more and uses the file as it is
  // (RadiosityRenderPrepare).
  virtual void RadiosityRenderPrepare() = 0;
};

using RadiosityImport = ServiceSlot<RadiosityImportServices>;
