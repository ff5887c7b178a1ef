#pragma once
// Threads of the farm never touch each other's objects: they pass events
// through queues.  A poster gives an event to a queue; the consumer takes it
// out, dispatches it to its handler and deletes it.  A queue has no limit:
// a post never blocks and never drops.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "base/env_exception.h"
#include "base/thds_thread.h"
#include "farm/slave_block/comm_exceptions.h"

// The base of every handler interface; a family's interface derives from it.
class Comm_EventHandler {
 public:
  virtual ~Comm_EventHandler() = default;
};

class Comm_Event {
 public:
  virtual ~Comm_Event() = default;
  // Calls the operation of this event's kind on the handler's interface of
  // the event's family (see Comm_DispatchTo).
  virtual void Dispatch(Comm_EventHandler& handler) = 0;
};

// Typed dispatch for a concrete event's Dispatch: calls op on the handler
// when it implements the family's interface.  A handler that does not is a
// programming error: nothing is called and the answer is false.
template <class Interface, class Event>
bool Comm_DispatchTo(Comm_EventHandler& handler, Event& event, void (Interface::*op)(Event&)) {
  Interface* typed = dynamic_cast<Interface*>(&handler);
  if (!typed) return false;
  (typed->*op)(event);
  return true;
}

class Comm_EventQueue {
 public:
  Comm_EventQueue() = default;
  // Events still queued are deleted with the queue.
  ~Comm_EventQueue() = default;
  Comm_EventQueue(const Comm_EventQueue&) = delete;
  Comm_EventQueue& operator=(const Comm_EventQueue&) = delete;

  // Appends the event and releases one waiter.  A null event is ignored.
  void Post(std::unique_ptr<Comm_Event> event);
  // Waits without limit until a post is available and takes it: after Wait
  // returns the queue holds at least one event for this consumer.
  void Wait();
  // The event at the front, or null when the queue is empty.
  Comm_Event* Front();
  // Removes the front event and hands it to the caller (null when empty).
  std::unique_ptr<Comm_Event> Pop();
  bool IsEmpty();
  std::int32_t Count();

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::unique_ptr<Comm_Event>> events_;
  std::uint64_t available_ = 0;  // posts not yet taken by Wait
};

// Dispatches every queued event to the handler, deleting each; a handler's
// exception is dropped and the next event is dispatched.  For the owner of
// a queue that drains it from its own loop (a user-interface thread).
void Comm_DrainQueue(Comm_EventQueue& queue, Comm_EventHandler& handler);

// A thread that owns one queue.  Subclasses write Run (usually with
// ServeEvents) and extend RequestStop to post a wake-up event of their
// family after the stop flag is set.
class Comm_QueueThread : public Atlas::Thds_Thread, public Comm_EventHandler {
 public:
  void PostEvent(std::unique_ptr<Comm_Event> event) { queue_.Post(std::move(event)); }
  void WaitForEvent() { queue_.Wait(); }
  Comm_Event* FrontEvent() { return queue_.Front(); }
  std::unique_ptr<Comm_Event> PopEvent() { return queue_.Pop(); }
  bool HasEvent() { return !queue_.IsEmpty(); }

 protected:
  // The body every queue thread runs: check for a stop, wait for an event,
  // dispatch it to this thread, delete it; a handler's exception other than
  // Thds_TerminateThreadX is dropped and the next event served.  Returns
  // once a stop was met.
  void ServeEvents();

 private:
  Comm_EventQueue queue_;
};

// Use-counted start of the layer: the first start-up starts the base
// environment, the last shut-down stops it.
void Comm_Startup();
void Comm_Shutdown();
