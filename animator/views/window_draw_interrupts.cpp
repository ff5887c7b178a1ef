/*
 * Decides when drawing in a view must stop early. Each check tests its causes and latches the
 * answer in fired; a restart clears the latch, sets or drops the hard limit and moves the deadline
 * on by the interval.
 */
#include "animator/views/window_draw_interrupts.h"

#include "animator/views/TriD/trid_engine.h"
#include "base/ticks.h"
#include "framework/event.h"
#include "framework/event_dispatcher.h"
#include "framework/platform_utilities.h"

namespace {

std::int32_t Now() { return std::int32_t(FWTickCount()); }

// With the clock at 1000, a limit of 30 gives 1030; 0 is kept to mean no limit, which LimitReached
// tests first.
std::int32_t LimitFromNow(std::int32_t ticks) { return ticks > 0 ? Now() + ticks : 0; }

bool LimitReached(std::int32_t hardLimit) { return hardLimit > 0 && Now() >= hardLimit; }

FWPoint GlobalMouse() {
  FWPoint p;
  FWGetGlobalMouse(p);
  return p;
}

}  // namespace

TWWindowDrawInterrupt::TWWindowDrawInterrupt(std::function<Engine3D::TriD_Engine*()> engineOf)
    : DisplayDrawInterrupt(kViewInterruptInterval), engineOf_(std::move(engineOf)) {}

bool TWWindowDrawInterrupt::ShouldInterrupt() {
  if (fired) return true;
  if (FWIsMouseButtonDown()) return fired = true;
  // A window without an engine keeps no saved frame.
  Engine3D::TriD_Engine* engine = engineOf_ ? engineOf_() : nullptr;
  // The engine is asked for at each check, so a replaced or missing one is noticed.
  if (engine && engine->HasBackingStore() && FWEventDispatcher::IsEventPending(kUpdateEvent)) return fired = true;
  if (LimitReached(hardLimit)) return fired = true;
  return false;
}

void TWWindowDrawInterrupt::RestartWithLimit(std::int32_t limit) {
  fired = false;
  hardLimit = LimitFromNow(limit);
  deadline = Now() + interval;
}

void TWWindowDrawInterrupt::Restart() {
  fired = false;
  hardLimit = 0;
  deadline = Now() + interval;
}

TWWindowDragInterrupt::TWWindowDragInterrupt() : DisplayDrawInterrupt(kViewInterruptInterval), mousePoint(GlobalMouse()) {}

bool TWWindowDragInterrupt::ShouldInterrupt() {
  if (fired) return true;
  const FWPoint now = GlobalMouse();
  if (!(now == mousePoint)) fired = true;
  // The point moves on at each check, so only the latch remembers an earlier movement.
  mousePoint = now;
  if (LimitReached(hardLimit)) fired = true;
  return fired;
}

void TWWindowDragInterrupt::RestartWithLimit(std::int32_t limit) {
  fired = false;
  // Sampled again so that movement before the restart does not count.
  mousePoint = GlobalMouse();
  hardLimit = LimitFromNow(limit);
  deadline = Now() + interval;
}

void TWWindowDragInterrupt::Restart() {
  fired = false;
  mousePoint = GlobalMouse();
  hardLimit = 0;
  deadline = Now() + interval;
}
