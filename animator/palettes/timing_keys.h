#pragma once
// The keyboard's time steps (Control with the arrows): back with left and
// up, forward with right and down; ten frames with Shift, to the first or
// last frame with the context modifier.  Nothing changes or is posted at
// the ends.  The digits and "+"/"-" go to the time markers.
#include <cstdint>

// key: the arrow characters 28-31; other keys do nothing.
void TimingStepFrame(std::int32_t key, bool shift, bool context);
// The marker's time becomes the current time; an index outside the list or
// a marker at the current time does nothing.
void TimingGoToMarker(std::int32_t index);
// +1: the earliest marker after the current time, -1: the latest before it;
// past the last (or before the first) it wraps to the other end.
void TimingGoToAdjacentMarker(std::int32_t direction);
