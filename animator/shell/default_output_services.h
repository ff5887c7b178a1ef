#pragma once
// The output file name of the default image output settings, which Save As
// and a scene import clear so that a new project does not render over the
// old project's output.
#include "base/fw_string.h"
#include "base/service_slot.h"

class DefaultOutputServices {
 public:
  virtual ~DefaultOutputServices() = default;
  virtual void DefaultOutput_GetFileName(FWString& name) = 0;
  virtual void DefaultOutput_SetFileName(const FWString& name) = 0;
};

using DefaultOutput = ServiceSlot<DefaultOutputServices>;
