#pragma once

#include "animator/scene/service_slot.h"

struct Channel;

// What the scene asks of the layout window.
class LayoutServices {
 public:
  virtual ~LayoutServices() = default;
  // Marks the rows that show the channel for redrawing (with the flag also
  // its sub-channels and its element's own row).
  virtual void Layout_UpdateElement(Channel* channel, bool withElementRows) = 0;
};

using Layout = ServiceSlot<LayoutServices>;
