/*
 * Spaces samples from the shutter's opening, leaving out its end: time 2, span 0.5, count 4 give
 * 2, 2.125, 2.25, 2.375.
 */
#include "animator/handoff/sub_frame_times.h"

std::vector<double> SubFrameSampleTimes(double time, double shutterSpan, std::int32_t count) {
  std::vector<double> times;
  if (count < 1) return times;
  const double gap = shutterSpan / count;
  times.reserve(std::size_t(count));
  for (std::int32_t m = 0; m < count; ++m) times.push_back(time + m * gap);
  return times;
}
