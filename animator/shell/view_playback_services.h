#pragma once
// The views' playback and preview, as the menu commands stop them.  Built
// with the previews; callers skip it while the slot is empty.
#include "base/service_slot.h"

class ViewPlaybackServices {
 public:
  virtual ~ViewPlaybackServices() = default;
  // Stops the playback or preview of every view that runs one.
  virtual void Views_StopPlayback() = 0;
};

using ViewPlayback = ServiceSlot<ViewPlaybackServices>;
