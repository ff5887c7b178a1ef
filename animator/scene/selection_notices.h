#pragma once
// What the selection tells the layout window (the plug-in host hears through
// its own slot).  The layout lives in a subsystem built on the scene; the
// program installs its side, and with nothing installed nobody is told.
#include <cstdint>

#include "base/service_slot.h"

struct Element;

// Plug-in events of the selection.
constexpr int32_t kPlugInEventSelected = 20008;
constexpr int32_t kPlugInEventDeselected = 20009;

class SelectionNoticeServices {
 public:
  virtual ~SelectionNoticeServices() = default;
  // The layout window follows one element's selected state; answers what
  // the window answered (0 while it is closed).
  virtual int32_t Layout_ElementSelectionChanged(Element* element) = 0;
  // The layout window redraws its selection (2: every row).
  virtual int32_t Layout_SelectionChanged(int32_t what) = 0;
  // The layout window's element order mode (1-9); 0 while it is closed.
  virtual int16_t Layout_OrderMode() = 0;
};

using SelectionNotices = ServiceSlot<SelectionNoticeServices>;
