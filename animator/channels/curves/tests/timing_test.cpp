// Timing curves and evaluation requests.
#include <gtest/gtest.h>

#include "animator/channels/curves/timing.h"

namespace {

TEST(TimingCurve, FramesBelowOneBecomeOneSample) {
  TimingCurve c;
  EXPECT_EQ(TimingCurve_Init(&c, 2.5, 1.0 / 30, 0, 0), 1);
  EXPECT_EQ(c.sampleCount, 1);
  EXPECT_EQ(c.firstIndex, 1);
  EXPECT_EQ(c.lastIndex, 1);
  for (int n : {-3, 1, 40}) EXPECT_EQ(Curve_SampleTime(&c, n), 2.5);
  EXPECT_EQ(TimingCurve_NearestSample(&c, 99), 1);
}

TEST(TimingCurve, OneSamplePerFrame) {
  TimingCurve c;
  EXPECT_EQ(TimingCurve_Init(&c, 0, 0.5, 3, 6), 4);
  EXPECT_EQ(c.endTime, 1.5);
  EXPECT_EQ(Curve_SampleTime(&c, 3), 1.0);
  EXPECT_EQ(Curve_SampleTime(&c, 6), 2.5);
  EXPECT_EQ(Curve_SampleTime(&c, 1), 1.0);   // below the first: the first
  EXPECT_EQ(Curve_SampleTime(&c, 10), 2.5);  // above the last: the last
  // One sub-sample, or no shutter, is no motion blur.
  EXPECT_EQ(TimingCurve_InitBlur(&c, 0, 0.5, 3, 6, 0.5, 1), 4);
  EXPECT_EQ(TimingCurve_InitBlur(&c, 0, 0.5, 3, 6, 0, 4), 4);
}

TEST(TimingCurve, MotionBlurSamplesKeepTheLastFrame) {
  TimingCurve c;
  const double step = 1.0 / 30;
  EXPECT_EQ(TimingCurve_InitBlur(&c, 0, step, 1, 3, 0.5, 2), 3);
  ASSERT_EQ(c.sampleCount, 9);
  EXPECT_EQ(c.firstIndex, 1);
  EXPECT_EQ(c.lastIndex, 9);
  const double g = 0.5 * step / 2;
  const double expected[] = {0, g, step - g, step, step + g, 2 * step - g, 2 * step, 2 * step + g, 3 * step - g};
  for (int n = 1; n <= 9; ++n) EXPECT_NEAR(Curve_SampleTime(&c, n), expected[n - 1], 1e-15) << n;
  // Frame 3's samples keep their own numbers, distinct times.
  EXPECT_LT(Curve_SampleTime(&c, 7), Curve_SampleTime(&c, 8));
  EXPECT_LT(Curve_SampleTime(&c, 8), Curve_SampleTime(&c, 9));
  // A blurred range of later frames numbers its samples from their frames.
  EXPECT_EQ(TimingCurve_InitBlur(&c, 0, step, 4, 5, 0.5, 3), 4);
  EXPECT_EQ(c.firstIndex, 13);
  EXPECT_EQ(c.lastIndex, 20);
  EXPECT_EQ(c.sampleCount, 8);
}

TEST(TimingCurve, AnEmptyRangeCannotBeBuilt) {
  TimingCurve c;
  try {
    TimingCurve_Init(&c, 0, 1, 5, 3);
    FAIL() << "no exception";
  } catch (const TimingException& e) {
    EXPECT_EQ(e.code, 1);
  }
  EXPECT_EQ(c.samples, nullptr);
  TimingCurve_Clear(&c);
  EXPECT_EQ(c.sampleCount, 0);
  EXPECT_EQ(c.firstIndex, -1);
  EXPECT_EQ(c.lastIndex, -1);
}

TEST(TimingCurve, NearestSample) {
  TimingCurve c;
  const double step = 0.5;  // exact in binary, so "half a step" is exact too
  TimingCurve_Init(&c, 0, step, 1, 4);  // 0, 0.5, 1, 1.5
  struct Case {
    double time;
    int index;
  };
  for (const Case& k : {Case{-1, 1}, Case{0.4 * step, 1}, Case{1.1 * step, 2}, Case{1.6 * step, 3},
                        Case{2.5 * step, 4},  // exactly half a step from the last: walks, then the last
                        Case{9, 4}}) {
    EXPECT_EQ(TimingCurve_NearestSample(&c, k.time), k.index) << k.time;
  }
}

TEST(ChannelTiming, InitSetRangeAndFrame) {
  ChannelTiming r;
  r.flagA = 9;
  ChannelTiming_Init(&r, std::int16_t(-2), 1, 7, 0.25, 1.0 / 24);
  EXPECT_EQ(r.mode, -2);
  EXPECT_EQ(r.flagA, 0);
  EXPECT_EQ(r.frame, 7);
  EXPECT_EQ(r.frameDuration, 1.0 / 24);
  r.rangeFromFrame = 3;  // without option bit 1 the range is not read
  EXPECT_EQ(ChannelTiming_Frame(&r), 7);
  ChannelTiming_SetRange(&r, 4, 5, 0.1, 0.2);
  EXPECT_EQ(r.options, 3u);
  EXPECT_EQ(ChannelTiming_Frame(&r), 4);
  ChannelTiming_SetFlags(&r, 0x1ff, 2);
  EXPECT_EQ(r.flagA, 0xff);
  EXPECT_EQ(r.flagB, 2);
}

}  // namespace
