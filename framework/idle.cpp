#include "framework/idle.h"

#include <algorithm>
#include <list>
#include <map>
#include <set>
#include <vector>

#include "framework/event.h"
#include "framework/event_dispatcher.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

namespace {

using RingPosition = std::list<FWIdleProcess*>::iterator;

// The ring and its cursor.  Each running pass (passes nest when an idle
// process runs a modal loop) registers its starting position here, so that a
// process leaving the ring moves the cursor and those positions on.
// The process a pass is serving, and whether it left the ring meanwhile (its
// position is then gone and must not be compared any more).
struct Serving {
  RingPosition position;
  bool left = false;
};

struct IdleRing {
  std::list<FWIdleProcess*> processes;
  RingPosition cursor = processes.end();
  std::vector<RingPosition*> passStarts;
  std::vector<Serving*> serving;
  std::int32_t budget = 30;
};

// Never destroyed: idle processes with static storage leave the ring from
// their destructors at exit.
IdleRing& Ring() {
  static IdleRing* ring = new IdleRing;
  return *ring;
}

struct RunningTimer {
  FWIdleTimer* timer;
  std::int32_t serial;
  bool oneShot;
};

struct TimerRegistry {
  std::set<const FWIdleTimer*> live;
  std::set<std::int32_t> liveSerials;
  std::map<std::uint32_t, RunningTimer> running;  // by window-system timer id
  std::int32_t nextSerial = 1;
};

TimerRegistry& Timers() {
  static TimerRegistry* registry = new TimerRegistry;
  return *registry;
}

std::map<std::uint32_t, RunningTimer>::iterator FindRunning(const FWIdleTimer* timer) {
  auto& running = Timers().running;
  return std::find_if(running.begin(), running.end(), [&](const auto& e) { return e.second.timer == timer; });
}

}  // namespace

FWIdleProcess::~FWIdleProcess() { Unregister(); }

void FWIdleProcess::Register() {
  if (registered_) return;
  IdleRing& ring = Ring();
  registered_ = true;
  ring.processes.push_back(this);
  if (ring.processes.size() == 1) ring.cursor = ring.processes.begin();
}

void FWIdleProcess::Unregister() {
  if (!registered_) return;
  IdleRing& ring = Ring();
  for (auto it = ring.processes.begin(); it != ring.processes.end();) {
    if (*it != this) {
      ++it;
      continue;
    }
    if (ring.cursor == it) ++ring.cursor;
    for (RingPosition* start : ring.passStarts)
      if (*start == it) ++*start;
    for (Serving* served : ring.serving)
      if (!served->left && served->position == it) served->left = true;
    it = ring.processes.erase(it);
  }
  registered_ = false;
}

void FWSetIdleTimeBudget(std::int32_t ticks) { Ring().budget = ticks; }
std::int32_t FWGetIdleTimeBudget() { return Ring().budget; }

void FWRunIdleProcesses() {
  IdleRing& ring = Ring();
  if (ring.processes.empty()) return;
  if (ring.budget <= 0) {
    // Every process once.  A process may take itself or others out of the
    // ring; only those still in it are called.
    std::vector<FWIdleProcess*> order(ring.processes.begin(), ring.processes.end());
    for (FWIdleProcess* p : order)
      if (std::find(ring.processes.begin(), ring.processes.end(), p) != ring.processes.end()) p->DoIdle();
    return;
  }
  std::uint32_t deadline = FWTickCount() + static_cast<std::uint32_t>(ring.budget);
  if (ring.cursor == ring.processes.end()) ring.cursor = ring.processes.begin();
  RingPosition passStart = ring.cursor;
  Serving served;
  // A DoIdle that throws ends the pass; its records must not stay registered.
  struct PassScope {
    IdleRing& ring;
    PassScope(IdleRing& r, RingPosition* start, Serving* serving) : ring(r) {
      ring.passStarts.push_back(start);
      ring.serving.push_back(serving);
    }
    ~PassScope() {
      ring.passStarts.pop_back();
      ring.serving.pop_back();
    }
  } scope(ring, &passStart, &served);
  for (;;) {
    if (ring.cursor == ring.processes.end()) ring.cursor = ring.processes.begin();
    served = {ring.cursor, false};
    (*served.position)->DoIdle();
    // Unregistering the served process has already moved the cursor on.
    if (!served.left && ring.cursor == served.position) ++ring.cursor;
    if (ring.processes.empty()) break;
    bool roundDone = ring.cursor == passStart ||
                     (ring.cursor == ring.processes.end() && passStart == ring.processes.begin());
    if (roundDone || static_cast<std::int32_t>(FWTickCount() - deadline) >= 0) break;
  }
}

FWIdleTimer::FWIdleTimer() : serial_(Timers().nextSerial++) {
  Timers().live.insert(this);
  Timers().liveSerials.insert(serial_);
}

FWIdleTimer::~FWIdleTimer() {
  Stop(this);
  Timers().live.erase(this);
  Timers().liveSerials.erase(serial_);
}

void FWIdleTimer::StartTimer(FWIdleTimer* timer, std::uint32_t ms, bool oneShot) {
  Stop(timer);
  std::uint32_t id = FWGetWindowSystem().SetTimer(ms);
  Timers().running[id] = {timer, timer->serial_, oneShot};
}

void FWIdleTimer::Start(FWIdleTimer* timer, std::uint32_t periodMs) { StartTimer(timer, periodMs, false); }

void FWIdleTimer::StartOnce(FWIdleTimer* timer, std::uint32_t delayMs) { StartTimer(timer, delayMs, true); }

void FWIdleTimer::Stop(FWIdleTimer* timer) {
  auto it = FindRunning(timer);
  if (it == Timers().running.end()) return;
  if (FWHasWindowSystem()) FWGetWindowSystem().KillTimer(it->first);
  Timers().running.erase(it);
}

bool FWIdleTimer::IsRunning(const FWIdleTimer* timer) { return FindRunning(timer) != Timers().running.end(); }

void FWFireTimer(std::uint32_t timerId) {
  auto& reg = Timers();
  auto it = reg.running.find(timerId);
  // An entry whose timer is gone is ignored, even if a new timer now lives at
  // the same address: the serial tells them apart.
  if (it == reg.running.end() || !reg.liveSerials.count(it->second.serial)) return;
  FWIdleTimer* timer = it->second.timer;
  if (it->second.oneShot) FWIdleTimer::Stop(timer);
  timer->Fire();
}

void FWIdleHackTimer::Fire() {
  FWEvent event;
  FWGetEventDispatcher()->DoIdle(&event);
}
