#pragma once
// Ticks of 1/60 second from the monotonic clock (a CPU-time clock would stop
// while the program waits). The clock source can be replaced, so a headless
// run or a test drives time itself.
#include <cstdint>

struct FWTickSource {
  std::uint64_t (*nowNanoseconds)();            // monotonic time
  void (*sleepNanoseconds)(std::uint64_t ns);   // wait that long
};

// The monotonic source; installs the given one and returns the previous.
FWTickSource FWSetTickSource(FWTickSource source);
FWTickSource FWMonotonicTickSource();

// The installed source's time and wait, for clocks finer than ticks.
std::uint64_t FWNowNanoseconds();
void FWSleepNanoseconds(std::uint64_t ns);

// Current time in ticks (1/60 s), truncated.
std::uint32_t FWTickCount();
// Waits n ticks of 16.667 ms each, truncated to whole milliseconds.
void FWDelayTicks(std::uint32_t n);
