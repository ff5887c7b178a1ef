#pragma once
// The interactive display's bounds of the whole scene.
#include "base/service_slot.h"

class SceneBoundsServices {
 public:
  virtual ~SceneBoundsServices() = default;
  virtual void Scene_UpdateBounds(bool force) = 0;
};

using SceneBounds = ServiceSlot<SceneBoundsServices>;
