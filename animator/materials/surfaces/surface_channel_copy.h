#pragma once
// Copying one surface channel onto another when a whole surface goes from a
// material to a group or back.
#include <cstdint>

struct Channel;

// Mode 1: the target takes the source's value at time 0 as a plain value
// change.  Mode 2: the target's curves and keys are recorded for undo and
// become copies of the source's, then its current value follows the time
// mode.  Channels of different value kinds, folders and other modes:
// nothing.
void CopySurfaceChannel(Channel* source, Channel* target, std::int32_t mode);
