#pragma once
// What the plug-in host asks of the link code: an element's position
// channels freed from link control, and its link and joint records applied.
#include "base/service_slot.h"

struct Element;

class LinkDialogServices {
 public:
  virtual ~LinkDialogServices() = default;
  // Marks the element's position channels (1010, or 1030, 1040, 1050 by
  // transform mode) as not driven by a link.
  virtual void LinkFreeTransformChannels(Element* element) = 0;
  // Applies the settings of the element's link and joint records.
  virtual void LinkApplyDialog(Element* element) = 0;
};

using LinkDialogs = ServiceSlot<LinkDialogServices>;
