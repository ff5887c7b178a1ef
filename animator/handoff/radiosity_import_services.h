#pragma once
// The radiosity read-back, as a render waits for it.
#include "base/service_slot.h"

class RadiosityImportServices {
 public:
  virtual ~RadiosityImportServices() = default;
  // A read-back is under way (the reader is not idle).
  virtual bool RadiosityReaderBusy() = 0;
  virtual void RadiosityReadStep() = 0;
  // The user chose not to wait: the file's id is taken as it is and the
  // render reads the solution at the output place.
  virtual void RadiosityRefreshSolutionId() = 0;
  virtual bool RadiosityLocateResult(bool preferOutput) = 0;
};

using RadiosityImport = ServiceSlot<RadiosityImportServices>;
