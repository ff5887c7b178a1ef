#pragma once
// The plug-in notice passes the shell's change messages run: the time pass
// around the constraints of a time change (36), or the time-record pass of a
// frame the preview plays, and the loops of codes 49, 52 and 53; and the
// drag pass the views open around an element drag, whose constraint solves
// deliver inside it.
#include <cstdint>

#include "base/service_slot.h"

struct ChannelTiming;

class PlugInUpdateServices {
 public:
  virtual ~PlugInUpdateServices() = default;
  virtual void PlugInBeginTimePass() = 0;
  // A played frame: plug-ins that advance once per frame step on it.
  virtual void PlugInBeginTimeRecordPass(const ChannelTiming* time) = 0;
  virtual void PlugInDeliverTimePass() = 0;
  virtual void PlugInDeliverAll() = 0;
  virtual void PlugInDeliverQueued() = 0;
  virtual void PlugInDeliverSelection() = 0;
  virtual void PlugInBeginDragPass(std::int32_t viewIndex) = 0;
  virtual void PlugInDeliverDuringSolve() = 0;
  virtual void PlugInEndPass() = 0;
};

using PlugInUpdates = ServiceSlot<PlugInUpdateServices>;
