#include "base/ticks.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

std::uint64_t fakeNow = 0;
std::uint64_t slept = 0;

class FakeClock : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = FWSetTickSource({[] { return fakeNow; }, [](std::uint64_t ns) { slept += ns; }});
  }
  void TearDown() override { FWSetTickSource(previous_); }
  FWTickSource previous_{};
};

TEST_F(FakeClock, TicksAreSixtiethsOfASecond) {
  fakeNow = 1000000000;  // one second
  EXPECT_EQ(FWTickCount(), 60u);
  fakeNow = 16666666;
  EXPECT_EQ(FWTickCount(), 0u);
  fakeNow = 16666667;
  EXPECT_EQ(FWTickCount(), 1u);
}

TEST_F(FakeClock, DelayIsTruncatedToWholeMilliseconds) {
  slept = 0;
  FWDelayTicks(3);
  EXPECT_EQ(slept, 50000000u);
  slept = 0;
  FWDelayTicks(1);
  EXPECT_EQ(slept, 16000000u);
}

// The real clock goes on while the process sleeps (a CPU-time clock would
// stand still), and its own sleep waits at least as long as asked.
TEST(Ticks, MonotonicClockRunsWhileTheProcessSleeps) {
  const FWTickSource clock = FWMonotonicTickSource();
  const std::uint64_t before = clock.nowNanoseconds();
  timespec pause{0, 30000000};  // 30 ms, spent off the processor
  while (::nanosleep(&pause, &pause) != 0) {
  }
  const std::uint64_t slept = clock.nowNanoseconds();
  EXPECT_GE(slept - before, 30000000u);
  clock.sleepNanoseconds(20000000);
  EXPECT_GE(clock.nowNanoseconds() - slept, 20000000u);
}

}  // namespace
