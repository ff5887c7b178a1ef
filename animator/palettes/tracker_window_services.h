#pragma once
// The tracker display window of a camera's track points: shown again when
// the points change under it.
#include "base/service_slot.h"

struct Element;

class TrackerWindowServices {
 public:
  virtual ~TrackerWindowServices() = default;
  // Finds the camera's tracker display, when one is open, and redraws it.
  virtual void DisplayFindTrackerWindow(Element* camera) = 0;
};

using TrackerWindows = ServiceSlot<TrackerWindowServices>;
