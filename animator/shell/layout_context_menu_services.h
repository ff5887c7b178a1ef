#pragma once
// The contextual menus of the layout window: an element's under a right
// click on its row, the window's after a click on nothing.  Points are
// global.
#include "base/fw_rect.h"
#include "base/service_slot.h"

struct Element;

class LayoutContextMenuServices {
 public:
  virtual ~LayoutContextMenuServices() = default;
  virtual void Element_ContextMenu(Element* element, FWPoint at) = 0;
  virtual void Layout_ContextMenu(FWPoint at) = 0;
};

using LayoutContextMenus = ServiceSlot<LayoutContextMenuServices>;
