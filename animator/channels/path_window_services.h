#pragma once
// What the shell's change messages ask of the path window and the global
// timing curve, both built later.
#include "base/service_slot.h"

class PathWindowServices {
 public:
  virtual ~PathWindowServices() = default;
  virtual void PathWindow_RedrawPaths() = 0;
  virtual void PathWindow_Refresh() = 0;
  virtual void PathWindow_RefreshState() = 0;
  virtual void PathWindow_Invalidate() = 0;
  virtual void PathWindow_RedrawCurves() = 0;
  // The timing curve set up again from the project's time base; animated
  // channels drop their cached values.
  virtual void Timing_RebuildCurve() = 0;
};

using PathWindows = ServiceSlot<PathWindowServices>;
