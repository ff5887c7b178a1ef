#pragma once
// The snapshot indicator on a view window's strip, which blinks while the
// snapshots of that view wait to be shown.  The views, above the palettes,
// install it at start-up.
#include <cstdint>

#include "base/service_slot.h"

class SnapshotIndicatorServices {
 public:
  virtual ~SnapshotIndicatorServices() = default;
  // State 1 switches the indicator of the view window of that kind (a
  // blink), 2 turns it off.
  virtual void SnapshotViewIndicator(std::int32_t windowKind, std::int32_t state) = 0;
};

using SnapshotIndicators = ServiceSlot<SnapshotIndicatorServices>;
