/*
 * Exercises the ring of idle processes and the idle timers on the headless window system's virtual
 * clock. Processes append their id to a shared vector, so one comparison shows both who ran and in
 * which order over several FWRunIdleProcesses passes. Timers log the virtual time at which they
 * fire and then wake the event loop, which is what lets a blocking pump return to the test.
 */
#include "framework/idle.h"

#include "framework/event_manager.h"
#include "framework/tests/headless_fixture.h"

namespace {

class Idle : public HeadlessTest {
 protected:
  void TearDown() override {
    // The budget is set through a free function and outlives the test, so the 0 or 1 some tests
    // choose must not leak into the next one.
    FWSetIdleTimeBudget(30);
    HeadlessTest::TearDown();
  }
};

struct Process : FWIdleProcess {
  Process(std::vector<int>* calls, int id, std::function<void()> work = {}) : calls(calls), id(id), work(work) {}
  void DoIdle() override {
    // The id is recorded before the work runs, so a process that unregisters itself in its work
    // still shows up for that pass.
    calls->push_back(id);
    if (work) work();
  }
  std::vector<int>* calls;
  int id;
  std::function<void()> work;
};

TEST_F(Idle, RegisteringTwiceAddsOnceAndEveryProcessRunsOncePerPass) {
  std::vector<int> calls;
  Process a(&calls, 1), b(&calls, 2);
  a.Register();
  a.Register();
  b.Register();
  FWRunIdleProcesses();
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  b.Unregister();
  FWRunIdleProcesses();
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));
}

TEST_F(Idle, SlowProcessesTakeTurnsAcrossPassesWithinTheBudget) {
  // Each process uses 40 ms against a budget of 1, so a pass ends after one of them and the next
  // pass goes on with its successor: five passes over three processes give 1, 2, 3, 1, 2.
  FWSetIdleTimeBudget(1);
  std::vector<int> calls;
  auto slow = [this] { ws->AdvanceMs(40); };  // more than a tick
  Process a(&calls, 1, slow), b(&calls, 2, slow), c(&calls, 3, slow);
  a.Register();
  b.Register();
  c.Register();
  for (int pass = 0; pass < 5; ++pass) FWRunIdleProcesses();
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3, 1, 2}));
}

TEST_F(Idle, ProcessesMayLeaveTheRingDuringAPass) {
  for (std::int32_t budget : {0, 30}) {
    SCOPED_TRACE(budget);
    FWSetIdleTimeBudget(budget);
    std::vector<int> calls;
    Process c(&calls, 3);
    // The lambda refers to b inside b's own initializer, which works because it runs only from
    // DoIdle, after construction. c is declared first so that it can be captured.
    Process b(&calls, 2, [&] {
      b.Unregister();
      c.Unregister();
    });
    Process a(&calls, 1);
    a.Register();
    b.Register();
    c.Register();
    FWRunIdleProcesses();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    FWRunIdleProcesses();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));
    a.Unregister();
  }
}

struct Recorder : FWIdleTimer {
  explicit Recorder(std::vector<std::uint64_t>* log) : log(log) {}
  void Fire() override {
    log->push_back(FWGetWindowSystem().NowMs());
    FWWakeEventLoop();
  }
  std::vector<std::uint64_t>* log;
};

class Timers : public HeadlessTest {
 protected:
  // Runs the blocking pump until a timer wakes it.
  void WaitForTimer() {
    FWEvent e;
    PumpMessageBlocking(&e);
  }
};

TEST_F(Timers, TenMillisecondTimerFiresOnTheVirtualClock) {
  std::vector<std::uint64_t> fired;
  Recorder t(&fired);
  std::uint64_t start = ws->NowMs();
  FWIdleTimer::Start(&t, 10);
  WaitForTimer();
  WaitForTimer();
  EXPECT_EQ(fired, (std::vector<std::uint64_t>{start + 10, start + 20}));
}

TEST_F(Timers, OneShotFiresOnceAndRestartingTakesTheNewPeriod) {
  std::vector<std::uint64_t> once, repeating;
  Recorder shot(&once), rep(&repeating);
  std::uint64_t start = ws->NowMs();
  FWIdleTimer::StartOnce(&shot, 5);
  FWIdleTimer::Start(&rep, 100);
  FWIdleTimer::Start(&rep, 30);  // restarts with 30
  WaitForTimer();
  EXPECT_FALSE(FWIdleTimer::IsRunning(&shot));
  WaitForTimer();
  WaitForTimer();
  EXPECT_EQ(once, (std::vector<std::uint64_t>{start + 5}));
  EXPECT_EQ(repeating, (std::vector<std::uint64_t>{start + 30, start + 60}));
}

TEST_F(Timers, DestroyedTimerNeverFiresAgainNorFiresAnObjectAtItsAddress) {
  std::vector<std::uint64_t> fired;
  // Raw storage lets the test end one Recorder by hand and build another at the very same address.
  alignas(Recorder) unsigned char storage[sizeof(Recorder)];
  const std::vector<std::uint32_t> before = ws->TimerIds();
  auto* old = new (storage) Recorder(&fired);
  FWIdleTimer::Start(old, 10);
  std::vector<std::uint32_t> running = ws->TimerIds();
  ASSERT_EQ(running.size(), before.size() + 1);
  const std::uint32_t staleId = running.back();  // ids only grow
  old->~Recorder();
  // The window system's timer went with it: a later timer is the next to fire.
  EXPECT_EQ(ws->TimerIds(), before);
  std::vector<std::uint64_t> other;
  Recorder later(&other);
  std::uint64_t start = ws->NowMs();
  // The destroyed timer had a period of 10, so had it survived it would fire before this one at 50
  // and leave an entry in fired.
  FWIdleTimer::Start(&later, 50);
  WaitForTimer();
  EXPECT_EQ(other, (std::vector<std::uint64_t>{start + 50}));
  EXPECT_TRUE(fired.empty());

  // The stale id never reaches a new object built at the same address.
  auto* fresh = new (storage) Recorder(&fired);
  FWIdleTimer::Start(fresh, 1000);
  FWFireTimer(staleId);
  EXPECT_TRUE(fired.empty());
  fresh->~Recorder();
}

}  // namespace
