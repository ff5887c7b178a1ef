#pragma once
// What the shell opens for an element picked in a list of the scene (the
// layout window's rows): its dialog at one channel, the special editor of a
// channel, the element's context menu, and the layout window's own context
// menu.  Installed with the element dialogs.
#include <cstdint>

#include "base/fw_rect.h"
#include "base/service_slot.h"

struct Element;

class ElementMenuServices {
 public:
  virtual ~ElementMenuServices() = default;
  virtual void Element_OpenChannelEditor(Element* element, std::int32_t channelId) = 0;
  // The editor of a channel that has one of its own (3010 of effectors and
  // lights).
  virtual void Element_OpenSpecialEditor(Element* element, std::int32_t channelId) = 0;
  // Context menus at a global point.
  virtual void Element_ContextMenu(Element* element, FWPoint at) = 0;
  virtual void Layout_ContextMenu(FWPoint at) = 0;
};

using ElementMenus = ServiceSlot<ElementMenuServices>;
