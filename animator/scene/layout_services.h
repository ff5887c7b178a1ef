#pragma once

#include "base/service_slot.h"

struct Channel;
struct Element;

// What the scene asks of the layout window.
class LayoutServices {
 public:
  virtual ~LayoutServices() = default;
  // Marks the rows that show the channel for redrawing (with the flag also
  // its sub-channels and its element's own row).
  virtual void Layout_UpdateElement(Channel* channel, bool withElementRows) = 0;
  // Adds the element's rows.
  virtual void Layout_AddElement(Element* element) = 0;
  // Drops the element's rows (nothing while the window is closed).
  virtual void LayoutWindow_ForgetElement(Element* element) = 0;
};

using Layout = ServiceSlot<LayoutServices>;
