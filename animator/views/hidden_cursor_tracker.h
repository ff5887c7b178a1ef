#pragma once
// Hides the cursor during a drag and reports the mouse relative to the
// centre of the main screen, where it is put at the start, so that the drag
// is not stopped by the screen's edge.  The mouse and the cursor come back
// when the tracker ends.
#include <cstdint>

#include "base/fw_rect.h"

class HiddenCursorTracker {
 public:
  // Pushes the drag cursor, hides it and moves the mouse to the centre.
  HiddenCursorTracker();
  ~HiddenCursorTracker();
  HiddenCursorTracker(const HiddenCursorTracker&) = delete;
  HiddenCursorTracker& operator=(const HiddenCursorTracker&) = delete;

  // False while the mouse is where the last poll saw it (the deltas stay);
  // otherwise takes the deltas from the centre.  The mouse is not moved
  // back to the centre.
  bool Poll();
  std::int32_t DeltaH() const { return deltaH_; }
  std::int32_t DeltaV() const { return deltaV_; }
  FWPoint Centre() const { return centre_; }

 private:
  FWPoint startMouse_;
  FWPoint centre_;
  FWPoint lastMouse_;
  std::int32_t deltaH_ = 0;
  std::int32_t deltaV_ = 0;
};

// The cursor shown during hidden-cursor drags.
constexpr std::int16_t kHiddenDragCursor = 6000;
