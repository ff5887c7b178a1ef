#pragma once
// The project's frame rate chosen from the frame-rate menu (233): item 1
// asks for a rate of the user's own, the others are the standard rates;
// every change is confirmed first.  Installed with the render settings.
#include <cstdint>

#include "base/service_slot.h"

class FrameRateChoiceServices {
 public:
  virtual ~FrameRateChoiceServices() = default;
  // True when the rate changed.
  virtual bool Time_ChooseFrameRate(std::int32_t item) = 0;
};

using FrameRateChoices = ServiceSlot<FrameRateChoiceServices>;
