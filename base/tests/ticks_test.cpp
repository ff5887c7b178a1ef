#include "base/ticks.h"

#include <gtest/gtest.h>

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

TEST(Ticks, MonotonicClockNeverGoesBack) {
  std::uint32_t a = FWTickCount();
  std::uint32_t b = FWTickCount();
  EXPECT_LE(a, b);
  EXPECT_GT(FWMonotonicTickSource().nowNanoseconds(), 0u);
}

}  // namespace
