/*
 * Notes press times in two file-wide numbers; presses at 5 and then 3 leave 3 and 6.
 */
#include "animator/scene/click_time.h"

namespace {
std::uint32_t gLastClick = 0;
std::uint32_t gClickAccumulator = 0;
}  // namespace

void Click_Note(std::uint32_t ticks) {
  gLastClick = ticks;
  gClickAccumulator ^= ticks;
}
std::uint32_t Click_LastTime() { return gLastClick; }
std::uint32_t Click_Accumulator() { return gClickAccumulator; }
void Click_Reset() { gLastClick = gClickAccumulator = 0; }
