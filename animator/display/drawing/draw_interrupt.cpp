/*
 * Keeps the tick deadline that drawing loops poll. With interval 10, a restart at tick 100 sets it
 * to 110, and Poll first asks ShouldInterrupt at tick 111, since the comparison is strict.
 */
#include "animator/display/drawing/draw_interrupt.h"

#include "base/ticks.h"

namespace {

std::int32_t Now() { return std::int32_t(FWTickCount()); }

}  // namespace

DisplayDrawInterrupt::DisplayDrawInterrupt(std::int32_t interval_) : interval(interval_), deadline(Now() + interval_) {}

bool DisplayDrawInterrupt::ShouldInterrupt() {
  deadline = Now() + interval;
  return false;
}

void DisplayDrawInterrupt::RestartWithLimit(std::int32_t) { deadline = Now() + interval; }

void DisplayDrawInterrupt::Restart() { deadline = Now() + interval; }

bool DisplayDrawInterrupt::DeadlinePassed() const { return deadline < Now(); }

bool DisplayDrawInterrupt::Poll() { return DeadlinePassed() && ShouldInterrupt(); }
