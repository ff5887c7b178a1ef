#pragma once
// The contextual menus of the 3-D views: the element's under a context
// click, or the view's after a miss.  Points are global.
#include "base/fw_rect.h"
#include "base/service_slot.h"

struct Element;

class ViewContextMenuServices {
 public:
  virtual ~ViewContextMenuServices() = default;
  virtual void ShowElementContextMenu(Element* element, FWPoint at) = 0;
  virtual void ShowViewContextMenu(FWPoint at) = 0;
};

using ViewContextMenus = ServiceSlot<ViewContextMenuServices>;
