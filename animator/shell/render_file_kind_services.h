#pragma once
// The hand-off's file kinds as the program's start-up and shut-down reach
// them (the shell is built before the hand-off).
#include "base/service_slot.h"

class RenderFileKindServices {
 public:
  virtual ~RenderFileKindServices() = default;
  virtual void RegisterRenderFileKinds() = 0;
  virtual void ReleaseRenderFileKinds() = 0;
};

using RenderFileKinds = ServiceSlot<RenderFileKindServices>;
