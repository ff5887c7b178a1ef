/*
 * Runs real threads through two small subclasses and checks how starting, stopping, joining and
 * the exit code work together. A stop is cooperative: the test posts a request, the body meets it
 * in CheckStop as an exception, and Join lets the test read the results.
 */
#include "base/thds_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace {

using Atlas::Thds_TerminateThreadX;
using Atlas::Thds_Thread;

// Counts its rounds until a stop is met; the stop ends Run through the
// exception the thread's own code raises.
class Worker : public Thds_Thread {
 public:
  // Stopping and joining here, while the derived members still exist, keeps Run from using rounds
  // and stopped after their destruction.
  ~Worker() override {
    RequestStop();
    Join();
  }
  std::atomic<int> rounds{0};
  std::atomic<bool> stopped{false};

 protected:
  int Run() override {
    try {
      for (;;) {
        CheckStop();
        ++rounds;
        Atlas::Thds_Sleep(1);
      }
    } catch (const Thds_TerminateThreadX&) {
      stopped = true;
      return 7;
    }
  }
};

class Thrower : public Thds_Thread {
 public:
  ~Thrower() override { Join(); }

 protected:
  int Run() override { throw std::runtime_error("escapes Run"); }
};

TEST(Thds_Thread, AStopRequestEndsTheBodyAtItsNextCheck) {
  Worker w;
  EXPECT_NO_THROW(w.CheckStop());
  ASSERT_TRUE(w.Start());
  EXPECT_FALSE(w.Start()) << "a thread object is started once";
  while (w.rounds < 3) Atlas::Thds_Sleep(1);
  // Three rounds have passed by now, so the request meets a body that is already running.
  w.RequestStop();
  w.Join();
  EXPECT_TRUE(w.stopped);
  EXPECT_EQ(w.ExitCode(), 7);
  EXPECT_THROW(w.CheckStop(), Thds_TerminateThreadX);
  w.Join();  // a second join returns
}

TEST(Thds_Thread, AnExceptionEscapingRunEndsOnlyThatThread) {
  Thrower t;
  ASSERT_TRUE(t.Start());
  t.Join();
  // Run returned no value, so the exit code reads 0.
  EXPECT_EQ(t.ExitCode(), 0);
}

TEST(Thds_Thread, JoiningAThreadNeverStartedReturns) {
  Worker w;
  w.Join();
  EXPECT_EQ(w.rounds, 0);
}

}  // namespace
