#pragma once
// What the channel layer and the project time ask of the layout (time-line)
// window, which installs itself at start-up.
#include <cstdint>

#include "base/service_slot.h"

struct Element;

class LayoutChannelServices {
 public:
  virtual ~LayoutChannelServices() = default;
  // Updates the window's row of an element's channel and posts the row change.
  virtual void Layout_UpdateElementChannel(Element* element, std::int32_t channelId) = 0;
  // The display mode of the window's time display (2: frames); 0 while the
  // window is closed.
  virtual std::int32_t Layout_TimeDisplayMode() = 0;
};

using LayoutChannels = ServiceSlot<LayoutChannelServices>;
