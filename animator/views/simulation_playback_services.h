#pragma once
// Playing a view while the rigid-body session settings are open runs the
// session's simulation instead of the ordinary preview; the dynamics
// install it.
#include "base/service_slot.h"

class TWWindowView;

class SimulationPlaybackServices {
 public:
  virtual ~SimulationPlaybackServices() = default;
  // Whether the press of Play runs the simulation now.
  virtual bool SimulationTakesPlayback() = 0;
  // Runs it in the view, which plays it; false when it was refused or failed.
  virtual bool SimulationRun(TWWindowView& view) = 0;
  // While a run plays, every frame is shown and stepped: none is skipped.
  virtual bool SimulationRunning() = 0;
};

using SimulationPlayback = ServiceSlot<SimulationPlaybackServices>;
