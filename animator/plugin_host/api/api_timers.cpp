// Timers: the framework's idle timers calling a plug-in function from the
// event loop.
#include <memory>

#include "animator/plugin_host/api/api_support.h"
#include "framework/idle.h"

using namespace HostApi;

namespace {

// A framework timer that can outlive its handle: when freed from inside its own callback, it stays
// allocated until Fire has finished with it.
class TW_IdleTimer : public FWIdleTimer {
 public:
  void Fire() override {
    if (function && id != 0) {
      firing_ = true;
      // Copied first, since the callback may replace or clear the member while it runs.
      const TW_TimerProc f = function;
      // The guard matters for more than the plug-in: an exception escaping here would skip the
      // reset of firing_ and the deferred delete below.
      Guarded([&] { f(ToHandle<TW_Timer>(id)); });
      firing_ = false;
    }
    // Freed by its own function: it goes now that nothing of it runs.
    if (released_) delete this;
  }
  // The plug-in freed it: stopped at once, deleted once it is not firing.
  void Release() {
    // With id and function cleared, a further Fire would call nothing.
    id = 0;
    function = nullptr;
    Stop(this);
    if (firing_)
      released_ = true;
    else
      delete this;
  }
  TW_TimerProc function = nullptr;
  TW_ExtraData extraData = 0;
  std::uint32_t id = 0;

 private:
  bool firing_ = false;
  bool released_ = false;
};

// Registered as the handle's deleter in place of a plain delete, so that destroying the handle
// respects a running callback. The handle has already left the table by then.
void ReleaseTimer(void* object) { static_cast<TW_IdleTimer*>(object)->Release(); }

TW_IdleTimer* TimerOf(TW_Timer timer) { return Object<TW_IdleTimer>(kTimerKind, timer); }

std::int32_t Start(TW_Timer timer, std::int32_t interval, bool once) {
  return Guarded<std::int32_t>(-1, [&] {
    TW_IdleTimer* t = TimerOf(timer);
    // An unknown timer answers 0, not -1, and is tested first, so even a negative interval gives 0
    // for it.
    if (!t) return 0;
    if (interval < 0) return -1;
    if (once)
      FWIdleTimer::StartOnce(t, std::uint32_t(interval));
    else
      FWIdleTimer::Start(t, std::uint32_t(interval));
    return 0;
  });
}

}  // namespace

extern "C" {

TW_Timer TW_MakeTimer(void) {
  return Guarded<TW_Timer>(nullptr, [] {
    auto timer = std::make_unique<TW_IdleTimer>();
    // The id is stored in the timer because Fire passes it to the callback. Without a free id the
    // unique_ptr deletes the timer.
    timer->id = HostHandleAdd(kTimerKind, timer.get(), ReleaseTimer);
    if (timer->id == 0) return static_cast<TW_Timer>(nullptr);
    return ToHandle<TW_Timer>(timer.release()->id);
  });
}

void TW_DestroyTimer(TW_Timer timer) {
  Guarded([&] { HostHandleDestroy(Id(timer), &kTimerKind, 1); });
}

void TW_SetTimerFunction(TW_Timer timer, TW_TimerProc function) {
  if (TW_IdleTimer* t = TimerOf(timer)) t->function = function;
}

void TW_SetTimerExtraData(TW_Timer timer, TW_ExtraData data) {
  if (TW_IdleTimer* t = TimerOf(timer)) t->extraData = data;
}

TW_ExtraData TW_GetTimerExtraData(TW_Timer timer) {
  TW_IdleTimer* t = TimerOf(timer);
  return t ? t->extraData : 0;
}

std::int32_t TW_StartPeriodicTimer(TW_Timer timer, std::int32_t interval) { return Start(timer, interval, false); }
std::int32_t TW_StartOneShotTimer(TW_Timer timer, std::int32_t interval) { return Start(timer, interval, true); }

// Stopping keeps the handle, function and extra data, so the timer can be started again.
std::int32_t TW_StopTimer(TW_Timer timer) {
  return Guarded<std::int32_t>(-1, [&] {
    if (TW_IdleTimer* t = TimerOf(timer)) FWIdleTimer::Stop(t);
    return 0;
  });
}

}  // extern "C"
