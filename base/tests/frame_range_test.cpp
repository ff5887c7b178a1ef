/*
 * Pins down how a running frame number is mapped onto a frame of a sequence, and how a time
 * outside an animation curve is folded back into it. In a FrameRange the first frame counts from
 * 1, while the frames that come out count from 0. FrameMap and the curve functions share their
 * mode numbers: 0 cycles, 1 runs back and forth, 2 holds. They part on unknown modes, where frames
 * cycle but a curve's time stays unchanged.
 */
#include "base/frame_range.h"

#include <gtest/gtest.h>

#include <vector>

namespace Atlas {
namespace {

TEST(FrameRange, InitialisedRangeAndFieldAccess) {
  FrameRange range;
  range.first = 9;
  FrameRange_Init(range);
  EXPECT_EQ(range.first, 1);
  EXPECT_EQ(range.length, 0);
  EXPECT_EQ(range.rate, 1.0);
  FrameRange_SetTotal(range, 12);
  EXPECT_EQ(range.total, 12);
  EXPECT_EQ(range.length, 12);

  const std::int32_t first = 3, mode = 1;
  // A null argument leaves its field alone: length stays 12 from the total and rate stays 1.0 from
  // the initialisation.
  FrameRange_Set(range, &first, nullptr, &mode, nullptr);
  std::int32_t gotFirst = 0, gotLength = 0, gotMode = 0;
  double gotRate = 0;
  FrameRange_Get(range, &gotFirst, &gotLength, &gotMode, &gotRate);
  EXPECT_EQ(gotFirst, 3);
  EXPECT_EQ(gotLength, 12);
  EXPECT_EQ(gotMode, 1);
  EXPECT_EQ(gotRate, 1.0);
  FrameRange_Get(range, nullptr, nullptr, nullptr, nullptr);  // nothing asked, nothing written
}

TEST(FrameRange, FrameAtWrapsTheUsedFrames) {
  FrameRange range;
  range.first = 3;
  range.total = 10;
  EXPECT_EQ(FrameRange_FrameAt(range, 0), 2);
  EXPECT_EQ(FrameRange_FrameAt(range, 7), 9);
  EXPECT_EQ(FrameRange_FrameAt(range, 8), 2);  // 8 used frames: 3..10

  FrameRange single;
  single.total = 1;
  EXPECT_EQ(FrameRange_FrameAt(single, 50), 0);

  FrameRange halfRate;
  halfRate.total = 4;
  halfRate.rate = 0.5;
  // 5 * 0.5 is 2.5, which counts as frame 2.
  EXPECT_EQ(FrameRange_FrameAt(halfRate, 5), 2);

  FrameRange pastTheEnd;  // first frame beyond the sequence: no division by zero
  pastTheEnd.first = 20;
  pastTheEnd.total = 10;
  EXPECT_EQ(FrameRange_FrameAt(pastTheEnd, 3), 19);
}

TEST(FrameRange, FrameMapModes) {
  std::vector<std::int32_t> pingPong;
  for (int r = 0; r < 8; ++r) pingPong.push_back(FrameMap(r, 0, 4, 1.0, 1));
  EXPECT_EQ(pingPong, (std::vector<std::int32_t>{0, 1, 2, 3, 2, 1, 0, 1}));
  // With one frame the back-and-forth period 2 * (n - 1), 6 for the four frames above, would be 0,
  // so this case must not reach a modulo by it.
  for (int r = 0; r < 5; ++r) EXPECT_EQ(FrameMap(r, 0, 1, 1.0, 1), 0);
  for (int r = 3; r < 9; ++r) EXPECT_EQ(FrameMap(r, 0, 4, 1.0, 2), 3);
  EXPECT_EQ(FrameMap(9, 2, 4, 1.0, 0), 3);  // r = 11: 2 + (9 mod 4)
  EXPECT_EQ(FrameMap(9, 2, 4, 1.0, 7), 3);  // unknown modes loop
  EXPECT_EQ(FrameMap(9, 2, 4, 1.0, 0x10002), 5);  // only the low 16 bits count: hold
  EXPECT_EQ(FrameMap(-10, 2, 4, 1.0, 0), 0);  // limited below at 0
}

TEST(CurveRepeat, TimeInEachMode) {
  struct Case {
    double t;
    std::int32_t before, after;
    double expected;
  };
  const Case cases[] = {
      {12, 0, 1, 8},  {22, 0, 1, 2},   {12, 0, 2, 10}, {12, 0, 0, 2},  {35, 0, 0, 5},  {12, 0, 5, 12},
      {-3, 0, 0, 7},  {-3, 1, 0, 3},   {-13, 1, 0, 7}, {-3, 2, 0, 0},  {-3, 9, 0, -3}, {4, 0, 0, 4},
  };
  // For time 12 and a curve 0..10, cycling gives 12 - 10 = 2 and mirroring 10 - 2 = 8; -13 falls
  // in copy -2, which is even and not mirrored, so it gives -13 + 20 = 7.
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(CurveRepeatTime(c.t, 0, 10, c.before, c.after), c.expected)
        << "t " << c.t << " before " << c.before << " after " << c.after;
  EXPECT_EQ(CurveRepeatTime(12, 0, 0, 0, 0), 12);
}

TEST(CurveRepeat, SpanCountsTheCopiesAWindowTouches) {
  double first = -1, last = -1;
  std::int32_t kind = -1;
  // Window 25..42 after a curve 0..10 that cycles: copies 2, 3 and 4.
  EXPECT_EQ(CurveRepeatSpan(25, 17, 0, 10, 0, 0, first, last, kind), 3);
  // 25 lies 5 into copy 2, and the window's end, 25 + 17 = 42, lies 2 into copy 4.
  EXPECT_DOUBLE_EQ(first, 5);
  EXPECT_DOUBLE_EQ(last, 2);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(CurveRepeatSpan(25, 17, 0, 10, 0, 1, first, last, kind), 3);
  EXPECT_EQ(kind, 3);  // copy 2 is not mirrored
  EXPECT_EQ(CurveRepeatSpan(15, 3, 0, 10, 0, 1, first, last, kind), 1);
  EXPECT_EQ(kind, 7);  // copy 1 is
  // Before the curve.
  EXPECT_EQ(CurveRepeatSpan(-25, 10, 0, 10, 0, 0, first, last, kind), 2);
  EXPECT_EQ(kind, 0);
  EXPECT_DOUBLE_EQ(first, 5);
  EXPECT_EQ(CurveRepeatSpan(-25, 10, 0, 10, 1, 0, first, last, kind), 2);
  EXPECT_EQ(kind, 6);  // floor(-2.5) = -3 is odd

  // Windows touching the curve itself, or without repetition, give 0.
  kind = 42;
  // No copies means kind is not written either: it has to keep its 42 through all five calls.
  EXPECT_EQ(CurveRepeatSpan(-5, 10, 0, 10, 0, 0, first, last, kind), 0);
  EXPECT_EQ(CurveRepeatSpan(5, 10, 0, 10, 0, 0, first, last, kind), 0);
  EXPECT_EQ(CurveRepeatSpan(2, 5, 0, 10, 0, 0, first, last, kind), 0);
  EXPECT_EQ(CurveRepeatSpan(25, 5, 0, 10, 0, 2, first, last, kind), 0);
  EXPECT_EQ(CurveRepeatSpan(25, 5, 0, 0, 0, 0, first, last, kind), 0);
  EXPECT_EQ(kind, 42);
}

}  // namespace
}  // namespace Atlas
