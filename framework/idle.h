#pragma once
// Time for framework objects outside event handling: idle processes served
// round-robin within a tick budget, and timers whose expiry arrives through
// the run loop's queue.

#include <cstdint>

class FWIdleProcess {
 public:
  FWIdleProcess() = default;
  FWIdleProcess(const FWIdleProcess&) = delete;
  FWIdleProcess& operator=(const FWIdleProcess&) = delete;
  virtual ~FWIdleProcess();
  virtual void DoIdle() = 0;

  // Joins the ring once, at its end.
  void Register();
  // Leaves the ring; safe from any DoIdle, also for the process being served.
  void Unregister();
  bool IsRegistered() const { return registered_; }

 private:
  bool registered_ = false;
};

// One pass over the ring (see idle.cpp).
void FWRunIdleProcesses();
// Ticks (1/60 s) a pass may take; 0 or less: every process once.
void FWSetIdleTimeBudget(std::int32_t ticks);
std::int32_t FWGetIdleTimeBudget();

class FWIdleTimer {
 public:
  FWIdleTimer();
  FWIdleTimer(const FWIdleTimer&) = delete;
  FWIdleTimer& operator=(const FWIdleTimer&) = delete;
  // Stops the timer: a destroyed timer never fires again.
  virtual ~FWIdleTimer();
  virtual void Fire() = 0;

  std::int32_t Serial() const { return serial_; }

  // Repeating every periodMs; restarts a running timer.
  static void Start(FWIdleTimer* timer, std::uint32_t periodMs);
  // Fires once after delayMs.
  static void StartOnce(FWIdleTimer* timer, std::uint32_t delayMs);
  static void Stop(FWIdleTimer* timer);
  static bool IsRunning(const FWIdleTimer* timer);

 private:
  static void StartTimer(FWIdleTimer* timer, std::uint32_t ms, bool oneShot);
  std::int32_t serial_;
};

// Called for each timer message of the window system.
void FWFireTimer(std::uint32_t timerId);

// The application's 10 ms timer that drives hover tracking and the idle ring.
class FWIdleHackTimer : public FWIdleTimer {
 public:
  void Fire() override;
};
