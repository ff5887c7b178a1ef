#pragma once
// What the shell opens for an element picked in a list of the scene (the
// layout window's rows): its dialog at one channel, the special editor of a
// channel.  Installed with the element dialogs.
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
};

using ElementMenus = ServiceSlot<ElementMenuServices>;
