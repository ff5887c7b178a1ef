#pragma once
// The layout (time-line) window as the layout grid sees it: at most one,
// installed while it is open; its view holds the grid model and the view
// state.  The window class itself is built with the other windows.
#include "base/service_slot.h"

struct LayoutViewState;

class TWWindowLayout {
 public:
  virtual ~TWWindowLayout() = default;
  virtual LayoutViewState& GetLayoutState() = 0;
};

using LayoutWindowSlot = ServiceSlot<TWWindowLayout>;

// The open layout window, or null.
inline TWWindowLayout* GetTWWindowLayout() { return LayoutWindowSlot::Get(); }
