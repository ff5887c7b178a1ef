#pragma once
// What the palette's and the tool dialogs' control handlers read of a
// notice: the control's item id, and the phase the framework passes in
// place of an event while a slider is dragged (0 press, 1 moving, 2 release).
#include <cstdint>
#include <cstring>

#include "framework/view.h"

inline std::int32_t StrengthItemOf(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  return view ? view->GetItemId() : 0;
}

inline std::int32_t StrengthPhaseOf(FWEvent* phase) {
  std::int32_t now = -1;
  if (phase) std::memcpy(&now, phase, sizeof now);
  return now;
}
