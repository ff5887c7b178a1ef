/*
 * Reads and waits on one replaceable time source, which starts as the monotonic clock; ticks and
 * delays are converted with integer arithmetic.
 */
#include "base/ticks.h"

#include <cerrno>
#include <ctime>

namespace {

std::uint64_t MonotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::uint64_t(ts.tv_sec) * 1000000000u + std::uint64_t(ts.tv_nsec);
}

void MonotonicSleep(std::uint64_t ns) {
  timespec left{time_t(ns / 1000000000u), long(ns % 1000000000u)};
  // A signal ends the wait early and leaves the remaining time in left, so the loop goes on with
  // just that.
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left) == EINTR) {
  }
}

FWTickSource& Source() {
  static FWTickSource source = FWMonotonicTickSource();
  return source;
}

}  // namespace

FWTickSource FWMonotonicTickSource() { return {MonotonicNow, MonotonicSleep}; }

FWTickSource FWSetTickSource(FWTickSource source) {
  FWTickSource previous = Source();
  Source() = source;
  return previous;
}

std::uint64_t FWNowNanoseconds() { return Source().nowNanoseconds(); }

void FWSleepNanoseconds(std::uint64_t ns) { Source().sleepNanoseconds(ns); }

std::uint32_t FWTickCount() {
  // 1/60 s = 50/3 ms: ticks = ns * 3 / 50,000,000.
  return std::uint32_t(Source().nowNanoseconds() * 3 / 50000000u);
}

void FWDelayTicks(std::uint32_t n) {
  // One tick becomes 16 ms, sixty become 60 * 16667 / 1000 = 1000 ms.
  std::uint64_t ms = std::uint64_t(n) * 16667 / 1000;
  Source().sleepNanoseconds(ms * 1000000u);
}
