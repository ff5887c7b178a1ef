#pragma once
// A press in a 3-D view goes first to the brush that paints in the views
// (the strength palette's), which stands above the views and installs
// itself here.  While nothing is installed the views handle every press.
#include "base/service_slot.h"

struct FWEvent;
class TWWindowView;

class ViewBrushServices {
 public:
  virtual ~ViewBrushServices() = default;
  // True when the brush took the press and followed its drag.
  virtual bool ViewBrush_Press(TWWindowView* view, const FWEvent& press) = 0;
};

using ViewBrushes = ServiceSlot<ViewBrushServices>;
