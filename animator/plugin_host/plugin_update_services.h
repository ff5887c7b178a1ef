#pragma once
// The plug-in passes the shell's change messages run.
#include "base/service_slot.h"

class PlugInUpdateServices {
 public:
  virtual ~PlugInUpdateServices() = default;
  virtual void PlugIns_ResetUpdateState() = 0;
  virtual void PlugIns_FrameUpdate() = 0;
  virtual void PlugIns_RunUpdate() = 0;
  virtual void PlugIns_RunUpdateOnce() = 0;
  virtual void PlugIns_QueryInfo() = 0;
};

using PlugInUpdates = ServiceSlot<PlugInUpdateServices>;
