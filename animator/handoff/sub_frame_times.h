#pragma once
// The times of the sub-frames of a motion-blurred frame: `count` samples
// spread evenly over the open shutter from the frame's time.  The render
// passes and the views' blurred frame sample alike.
#include <cstdint>
#include <vector>

// `shutterSpan` is the open time in seconds (shutter fraction times the
// frame duration); fewer than one sample gives none.
std::vector<double> SubFrameSampleTimes(double time, double shutterSpan, std::int32_t count);
