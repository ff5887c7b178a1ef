#pragma once
// What the time drags of the layout window ask of the views: waiting for
// the mouse to move before a drag, and the live update of the scene while a
// time changes (scrubbing).  The view windows fill the slot.
#include "base/fw_rect.h"
#include "base/service_slot.h"

class FWWindow;

class TimeDragServices {
 public:
  virtual ~TimeDragServices() = default;
  // While the button is held, reads the mouse (window coordinates) until it
  // differs from the point: true; false when the button is released first.
  virtual bool FWWaitMouseMoved(FWWindow* window, FWPoint point) = 0;
  // At the start of a time drag (Alt held turns the live update on).
  virtual void ScrubBegin() = 0;
  // After every time change during the drag.
  virtual void ScrubStep() = 0;
  // Between polls, once the time settles.
  virtual void ScrubFinish() = 0;
  // At the end of the drag, on every path.
  virtual void ScrubEnd() = 0;
};

using TimeDragViews = ServiceSlot<TimeDragServices>;
