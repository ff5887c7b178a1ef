/*
 * Brackets a drag between constructor and destructor, with Poll turning each new mouse position
 * into a total offset from the centre, not a step since the last poll.
 */
#include "animator/views/hidden_cursor_tracker.h"

#include "framework/platform_utilities.h"
#include "framework/shell_hooks.h"

HiddenCursorTracker::HiddenCursorTracker() {
  User_PushCursor(kHiddenDragCursor);
  const FWRect screen = MainScreenBounds();
  centre_.Set((screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2);
  FWGetGlobalMouse(startMouse_);
  FWHideCursor();
  FWSetMousePosition(centre_);
  // Read back after the move, so the position actually reached counts as already seen.
  FWGetGlobalMouse(lastMouse_);
}

HiddenCursorTracker::~HiddenCursorTracker() {
  FWSetMousePosition(startMouse_);
  FWShowCursor();
  User_PopCursor();
}

bool HiddenCursorTracker::Poll() {
  FWPoint mouse;
  FWGetGlobalMouse(mouse);
  if (mouse == lastMouse_) return false;
  deltaH_ = mouse.h - centre_.h;
  deltaV_ = mouse.v - centre_.v;
  lastMouse_ = mouse;
  return true;
}
