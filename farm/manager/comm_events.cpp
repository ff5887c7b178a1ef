/*
 * Implements a locked event queue and the two loops that consume it. Post adds an event and one to
 * the count of available posts; Wait takes one from that count, and Pop then takes the event
 * itself. A queue thread blocks in Wait for its next event, while the drain loop looks for an
 * event first and returns once the queue is empty.
 */
#include "farm/manager/comm_events.h"

#include "base/files/atlas_modules.h"
#include "farm/manager/layer_count.h"

void Comm_EventQueue::Post(std::unique_ptr<Comm_Event> event) {
  if (!event) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
    // Raised under the same lock as the push, so a consumer let through by Wait finds its event
    // already queued.
    ++available_;
  }
  posted_.notify_one();
}

void Comm_EventQueue::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The count in the condition covers a post made before this wait began and sends a spurious
  // wake-up back to sleep.
  posted_.wait(lock, [this] { return available_ > 0; });
  --available_;
}

Comm_Event* Comm_EventQueue::Front() {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_.empty() ? nullptr : events_.front().get();
}

std::unique_ptr<Comm_Event> Comm_EventQueue::Pop() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (events_.empty()) return nullptr;
  std::unique_ptr<Comm_Event> front = std::move(events_.front());
  events_.pop_front();
  return front;
}

bool Comm_EventQueue::IsEmpty() {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_.empty();
}

std::int32_t Comm_EventQueue::Count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::int32_t(events_.size());
}

void Comm_DrainQueue(Comm_EventQueue& queue, Comm_EventHandler& handler) {
  while (!queue.IsEmpty()) {
    queue.Wait();  // returns at once: every queued event was posted
    std::unique_ptr<Comm_Event> event = queue.Pop();
    if (!event) continue;
    try {
      event->Dispatch(handler);
    } catch (...) {
      // One failed event must not stop the user-interface loop.
    }
  }
}

void Comm_QueueThread::ServeEvents() {
  try {
    for (;;) {
      CheckStop();
      WaitForEvent();
      std::unique_ptr<Comm_Event> event = PopEvent();
      if (!event) continue;
      try {
        event->Dispatch(*this);
      } catch (const Atlas::Thds_TerminateThreadX&) {
        // Passed on to the outer catch, which ends the loop; the catch-all below would swallow the
        // stop.
        throw;
      } catch (...) {
        // The handler's failure is its own; the thread serves on.
      }
    }
  } catch (const Atlas::Thds_TerminateThreadX&) {
  }
}

namespace {
Farm_LayerCount gLayer;
}  // namespace

void Comm_Startup() { gLayer.Start(AtlasEnvStartup); }

void Comm_Shutdown() { gLayer.Stop(AtlasEnvShutdown); }
