// Events, queues and queue threads.
#include "farm/manager/comm_events.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class NoteEvent;
class StopEvent;

// The handler interface of the test's event family.
class NoteHandler : public Comm_EventHandler {
 public:
  virtual void HandleNote(NoteEvent& e) = 0;
  virtual void HandleStop(StopEvent& e) = 0;
};

class NoteEvent : public Comm_Event {
 public:
  explicit NoteEvent(std::string text) : text(std::move(text)) {}
  void Dispatch(Comm_EventHandler& h) override { delivered = Comm_DispatchTo(h, *this, &NoteHandler::HandleNote); }
  std::string text;
  bool delivered = false;
};

class StopEvent : public Comm_Event {
 public:
  void Dispatch(Comm_EventHandler& h) override { Comm_DispatchTo(h, *this, &NoteHandler::HandleStop); }
};

// A queue thread that notes what it handled; "throw" makes its handler fail.
class NoteThread : public Comm_QueueThread, public NoteHandler {
 public:
  ~NoteThread() override {
    RequestStop();
    Join();
  }
  void RequestStop() override {
    Comm_QueueThread::RequestStop();
    PostEvent(std::make_unique<StopEvent>());  // wakes a waiting thread
  }
  void HandleNote(NoteEvent& e) override {
    if (e.text == "throw") throw std::runtime_error("handler failed");
    Note(e.text);
  }
  void HandleStop(StopEvent&) override { Note("stop"); }
  std::vector<std::string> Seen() {
    std::lock_guard<std::mutex> lock(mutex);
    return seen;
  }
  // Waits (bounded) until n events were noted.
  void WaitFor(std::size_t n) {
    std::unique_lock<std::mutex> lock(mutex);
    noted.wait_for(lock, std::chrono::seconds(20), [&] { return seen.size() >= n; });
  }

  std::mutex mutex;
  std::condition_variable noted;
  std::vector<std::string> seen;

 private:
  void Note(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex);
    seen.push_back(text);
    noted.notify_all();
  }

 protected:
  int Run() override {
    ServeEvents();
    return 0;
  }
};

TEST(CommQueueThread, EventsPostedBeforeTheWaitArriveInOrder) {
  NoteThread t;
  t.PostEvent(std::make_unique<NoteEvent>("first"));
  t.PostEvent(std::make_unique<NoteEvent>("second"));
  ASSERT_TRUE(t.Start());
  t.WaitFor(2);
  EXPECT_EQ(t.Seen(), (std::vector<std::string>{"first", "second"}));
}

TEST(CommQueueThread, AStopWakesAWaitingThreadWhichEndsAfterItsWakeUpEvent) {
  NoteThread t;
  ASSERT_TRUE(t.Start());
  // Once it has served this, it goes back to waiting.
  t.PostEvent(std::make_unique<NoteEvent>("served"));
  t.WaitFor(1);
  t.RequestStop();
  t.Join();
  // Woken from its wait, it serves the wake-up event and ends at the next
  // check; a stop that came before it waited again ends it at once, the
  // event still queued.  Either way the event is neither lost nor served twice.
  if (t.HasEvent()) {
    EXPECT_EQ(t.Seen(), std::vector<std::string>{"served"});
  } else {
    EXPECT_EQ(t.Seen(), (std::vector<std::string>{"served", "stop"}));
  }
}

TEST(CommQueueThread, AThrowingHandlerLeavesTheThreadServing) {
  NoteThread t;
  ASSERT_TRUE(t.Start());
  t.PostEvent(std::make_unique<NoteEvent>("throw"));
  t.PostEvent(std::make_unique<NoteEvent>("after"));
  t.WaitFor(1);
  EXPECT_EQ(t.Seen(), std::vector<std::string>{"after"});
}

// A handler outside the event's family is a programming error: no call.
TEST(CommEventQueue, DispatchToAHandlerWithoutTheInterfaceCallsNothing) {
  class Other : public Comm_EventHandler {} other;
  NoteEvent e("x");
  e.Dispatch(other);
  EXPECT_FALSE(e.delivered);
}

// The user-interface side drains its queue; a failing event does not stop it.
TEST(CommEventQueue, DrainingDispatchesEveryEventAndEmptiesTheQueue) {
  class Collector : public NoteHandler {
   public:
    void HandleNote(NoteEvent& e) override {
      if (e.text == "throw") throw std::runtime_error("bad");
      seen.push_back(e.text);
    }
    void HandleStop(StopEvent&) override {}
    std::vector<std::string> seen;
  } collector;
  Comm_EventQueue queue;
  EXPECT_TRUE(queue.IsEmpty());
  EXPECT_EQ(queue.Front(), nullptr);
  for (const char* text : {"a", "throw", "b"}) queue.Post(std::make_unique<NoteEvent>(text));
  EXPECT_EQ(queue.Count(), 3);
  EXPECT_EQ(static_cast<NoteEvent*>(queue.Front())->text, "a");
  Comm_DrainQueue(queue, collector);
  EXPECT_EQ(collector.seen, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(queue.IsEmpty());
}

// No limit: far more events than a counting semaphore of old held.
TEST(CommEventQueue, APostNeverBlocksOrDrops) {
  Comm_EventQueue queue;
  for (int i = 0; i < 20000; ++i) queue.Post(std::make_unique<NoteEvent>(std::to_string(i)));
  EXPECT_EQ(queue.Count(), 20000);
  for (int i = 0; i < 20000; ++i) {
    queue.Wait();
    auto event = queue.Pop();
    ASSERT_EQ(static_cast<NoteEvent*>(event.get())->text, std::to_string(i));
  }
  EXPECT_TRUE(queue.IsEmpty());
}

}  // namespace
