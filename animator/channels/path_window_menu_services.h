#pragma once
// The path window's side of the Animation menu: its curve view's redraw and
// second curve operation, the keys selected on its curve and the channel it
// edits.  The path window installs it; while nothing is installed the
// menu's path window items are disabled.
#include "base/service_slot.h"

struct Channel;
struct Element;

class PathWindowMenuServices {
 public:
  virtual ~PathWindowMenuServices() = default;
  virtual bool PathWindow_CanRedrawCurve() = 0;
  // Recomputes the curve view and draws it.
  virtual void PathWindow_RedrawCurve() = 0;
  virtual bool PathWindow_HasCurveOperation() = 0;
  // The second curve operation, on the window's curve record.
  virtual void PathWindow_RunCurveOperation() = 0;
  virtual bool PathWindow_HasSelectedKeys() = 0;
  // The element and channel the window edits; false when there is none.
  virtual bool PathWindow_CurrentChannel(Element** element, Channel** channel) = 0;
};
using PathWindowMenus = ServiceSlot<PathWindowMenuServices>;
