#pragma once
// What the selection tells the plug-in host and the layout window.  Both
// live in subsystems built on the scene; the program installs their side,
// and with nothing installed nobody is told.
#include <cstdint>

#include "base/service_slot.h"

struct Element;

// Plug-in events of the selection.
constexpr int32_t kPlugInEventSelected = 20008;
constexpr int32_t kPlugInEventDeselected = 20009;

class SelectionNoticeServices {
 public:
  virtual ~SelectionNoticeServices() = default;
  // An element was selected or deselected; a null element with the
  // deselected event means the whole selection went (the host then drops
  // the selection events it still holds).
  virtual void PlugIns_PostSelectionEvent(Element* element, int32_t event) = 0;
  // The layout window follows one element's selected state; answers what
  // the window answered (0 while it is closed).
  virtual int32_t Layout_ElementSelectionChanged(Element* element) = 0;
  // The layout window redraws its selection (2: every row).
  virtual int32_t Layout_SelectionChanged(int32_t what) = 0;
  // The layout window's element order mode (1-9); 0 while it is closed.
  virtual int16_t Layout_OrderMode() = 0;
};

using SelectionNotices = ServiceSlot<SelectionNoticeServices>;
