#pragma once
// What the tools palette's light pick buttons ask of the lights, which
// stand above the palettes: the lights' owner installs it at start-up.
#include "base/service_slot.h"

class LightPickServices {
 public:
  virtual ~LightPickServices() = default;
  // The selected lights and lighting stages drop the light they took by a
  // pick, with undo.
  virtual void LightsClearPickedLight() = 0;
};

using LightPicks = ServiceSlot<LightPickServices>;
