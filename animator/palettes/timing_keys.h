#pragma once
// The keyboard's time steps (Control with the arrows): back with left and
// up, forward with right and down; ten frames with Shift, to the first or
// last frame with the context modifier.  Nothing changes or is posted at
// the ends.
#include <cstdint>

// key: the arrow characters 28-31; other keys do nothing.
void TimingStepFrame(std::int32_t key, bool shift, bool context);
