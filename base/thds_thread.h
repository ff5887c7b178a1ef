#pragma once
// A worker thread object: started once, asked to stop, joined, destroyed.
// The stop request only sets a flag; the thread's own code meets it at its
// next CheckStop, which raises Thds_TerminateThreadX so that the body
// unwinds as an orderly stop.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "base/env_exception.h"

namespace Atlas {

class Thds_ExceptionX : public Env_ExceptionX {
 public:
  const char* what() const noexcept override { return "Thds_ExceptionX"; }
};
class Thds_MutexX : public Thds_ExceptionX {
 public:
  const char* what() const noexcept override { return "Thds_MutexX"; }
};
class Thds_TerminateThreadX : public Thds_ExceptionX {
 public:
  const char* what() const noexcept override { return "Thds_TerminateThreadX"; }
};

class Thds_Thread {
 public:
  Thds_Thread() = default;
  // A thread still running is asked to stop and joined here: it must never
  // outlive the object it runs on.  Owners stop and join before the derived
  // parts go away.
  virtual ~Thds_Thread();
  Thds_Thread(const Thds_Thread&) = delete;
  Thds_Thread& operator=(const Thds_Thread&) = delete;

  // Runs Run on a new thread; false when none could be started (or when this
  // object was started before).  Every exception escaping Run is caught.
  bool Start();
  // Sets the stop flag; subclasses extend it to wake their thread.
  virtual void RequestStop();
  // Raises Thds_TerminateThreadX once a stop was requested.
  void CheckStop() const;
  bool StopRequested() const { return stop_.load(std::memory_order_acquire); }
  // Waits without limit until the thread has ended; returns at once when it
  // was never started or was joined before.
  void Join();
  // Run's result once the thread has ended (0 before, and after an escaped
  // exception).
  int ExitCode() const { return exitCode_.load(); }
  // Whether Run has returned (or raised): a Join would not wait.
  bool HasEnded() const { return ended_.load(std::memory_order_acquire); }

 protected:
  // The thread's body; its result is the exit code.
  virtual int Run() = 0;

 private:
  void Entry();

  std::unique_ptr<std::thread> handle_;
  std::atomic<bool> stop_{false};
  std::atomic<int> exitCode_{0};
  std::atomic<bool> ended_{false};
};

// Sleeps through the base tick source (so a test's source can drive it).
void Thds_Sleep(std::uint32_t milliseconds);
// Milliseconds of the base monotonic tick source.
std::uint64_t Thds_ClockMs();

}  // namespace Atlas
