#pragma once
// The headless backend on real time, for a program that runs without a
// display: windows live in memory as in the tests, but its clock, timers and
// blocking waits follow the monotonic clock, and Wake (safe from a signal
// handler) ends a wait at once.
#include "framework/headless/headless_window_system.h"

class FWRealTimeHeadlessWindowSystem : public FWHeadlessWindowSystem {
 public:
  FWRealTimeHeadlessWindowSystem();
  ~FWRealTimeHeadlessWindowSystem() override;

  std::uint64_t NowMs() const override;
  void Wake() override;
  bool TakesUserInput() const override { return false; }

 protected:
  void PullNative(std::int64_t waitMs) override;

 private:
  int wakeFd_ = -1;
};
