#pragma once
// The plug-in notice passes the shell's change messages run: the time pass
// around the constraints of a time change (36), and the loops of codes 49,
// 52 and 53.
#include "base/service_slot.h"

class PlugInUpdateServices {
 public:
  virtual ~PlugInUpdateServices() = default;
  virtual void PlugInBeginTimePass() = 0;
  virtual void PlugInDeliverTimePass() = 0;
  virtual void PlugInDeliverAll() = 0;
  virtual void PlugInDeliverQueued() = 0;
  virtual void PlugInDeliverSelection() = 0;
};

using PlugInUpdates = ServiceSlot<PlugInUpdateServices>;
