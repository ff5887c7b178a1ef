// Project time: conversions between times and frames, and the output walk.
#include <gtest/gtest.h>

#include <cmath>
#include <climits>
#include <string>
#include <vector>

#include "animator/channels/curves/project_time.h"

namespace {

// Checks the conversions between times and frame numbers and the walk over the output frames, all
// driven by the settings in the global gProjectTime. The tests write its fields through p and then
// call the Time_ functions, which read them at each call, so settings must be in place first.
// Since that state outlives a test, SetUp restores the defaults, and tests that loop over cases
// often reset again inside the loop. Walk steps from the first output frame to the last and
// returns the frame numbers it met, which are compared with Time_OutputRange and with lists
// written out by hand.
class ProjectTimeTest : public ::testing::Test {
 protected:
  void SetUp() override { Time_ResetDefaults(); }
  ProjectTime& p = gProjectTime;

  // The frames from the first output frame to the last, stepping forward.
  std::vector<int> Walk() {
    OutputFrame f, last;
    Time_FirstOutputFrame(f);
    Time_LastOutputFrame(last);
    std::vector<int> frames{f.frame};
    // The last frame is fixed before stepping begins, and the limit of 1000 ends a walk that would
    // miss it and go round forever.
    while (f.frame != last.frame && frames.size() < 1000) {
      Time_NextOutputFrame(f);
      frames.push_back(f.frame);
    }
    return frames;
  }
};

TEST_F(ProjectTimeTest, ResetGivesThreeHundredFrames) {
  EXPECT_EQ(p.frameCount, 300);
  EXPECT_EQ(p.rangeLast, 300);
  EXPECT_EQ(Time_FrameCount(), 300);  // 299.999999998 rounds to the nearest
  EXPECT_EQ(p.timeMode, 3);
  EXPECT_EQ(p.rangeMode, 1);
  // The tolerance is half a frame at 30 frames per second.
  EXPECT_DOUBLE_EQ(p.timeTolerance, 1.0 / 60);
}

TEST_F(ProjectTimeTest, ConversionsAtThirtyFramesPerSecond) {
  struct Case {
    double t;
    int nearest, containing;
  };
  // Frames count from 1, so 0.05 s lies at 1.5 frames: the nearest is 2 + 1 = 3 and the containing
  // one 1 + 1 = 2. Halves round up and not away from zero, so -0.05 s gives -1 + 1 = 0 as the
  // nearest, while the containing frame rounds down to -2 + 1 = -1.
  for (const Case& c : {Case{0.05, 3, 2}, Case{0, 1, 1}, Case{0.0499, 2, 2}, Case{-0.05, 0, -1}, Case{1, 31, 31}}) {
    EXPECT_EQ(Time_TimeToFrame(c.t), c.nearest) << c.t;
    EXPECT_EQ(Time_FrameContaining(c.t), c.containing) << c.t;
  }
  EXPECT_DOUBLE_EQ(Time_FrameToTime(3), 2.0 / 30);
  EXPECT_DOUBLE_EQ(Time_SnapToFrame(0.06), 2.0 / 30);
  // Times are taken relative to the start, so 1.05 s is again 1.5 frames in and frame 1 lies at 1
  // s.
  p.startTime = 1;
  EXPECT_EQ(Time_TimeToFrame(1.05), 3);
  EXPECT_DOUBLE_EQ(Time_FrameToTime(1), 1);
}

TEST_F(ProjectTimeTest, DegenerateRatesAndCounts) {
  // An animation of a single frame has only one time, so any frame number answers the start time.
  p.frameCount = 1;
  for (int n : {-4, 1, 77}) EXPECT_EQ(Time_FrameToTime(n), p.startTime);
  p.framesPerSecond = 0;
  EXPECT_EQ(Time_FrameDuration(), 0);
  // Without a rate frames have no spacing: every one lies at the start, and
  // no time or value read at a frame becomes NaN or infinite.
  p.frameCount = 300;
  p.startTime = 2;
  for (int n : {1, 77}) EXPECT_EQ(Time_FrameToTime(n), 2) << n;
  EXPECT_EQ(Time_SnapToFrame(3.5), 2);
  p.fields = 1;
  EXPECT_EQ(Time_OutputFrameInfo(7).frameTime, 2);
  p.fields = 0;
  p.framesPerSecond = 25;
  EXPECT_DOUBLE_EQ(Time_FrameDuration(), 0.04);
}

TEST_F(ProjectTimeTest, FieldsPairFrames) {
  p.fields = 1;
  // With fields on, two successive numbers form one frame: 7 and 8 both have index (n - 1) / 2 =
  // 3, rounded down. Without fields the index is simply n - 1.
  EXPECT_EQ(Time_FrameIndex(7), 3);
  EXPECT_EQ(Time_FrameIndex(8), 3);
  EXPECT_FALSE(Time_RendersFrames());
  OutputFrame f = Time_OutputFrameInfo(8);
  EXPECT_EQ(f.frameIndex, 3);
  // The frame time comes from the shared index 3, while the time comes from the number itself, (8
  // - 1) / 30.
  EXPECT_DOUBLE_EQ(f.frameTime, 3.0 / 30);
  EXPECT_DOUBLE_EQ(f.time, 7.0 / 30);
  p.fields = 0;
  EXPECT_EQ(Time_FrameIndex(8), 7);
  EXPECT_EQ(Time_FrameOfSample(3, 1), 5);
}

TEST_F(ProjectTimeTest, TimeForMode) {
  p.currentKeyNumber = 4;
  p.currentFrame = 10;
  // The current time lies off the frame grid on purpose: frame 10 starts at 0.3 s, so 0.31 tells
  // modes that use the stored time from those that compute it from the frame.
  p.currentTime = 0.31;
  struct Case {
    int mode, frame;
    double time;
  };
  for (const Case& c : {Case{1, 4, 0}, Case{2, 10, 0.31}, Case{3, 10, 0.3}, Case{4, 10, 0.3}, Case{5, -1, -1}}) {
    // Mode 5 is expected to leave both outputs alone, which only shows if they start at a value
    // the other modes do not give.
    int frame = -1;
    double time = -1;
    Time_ForMode(c.mode, &frame, &time);
    EXPECT_EQ(frame, c.frame) << c.mode;
    EXPECT_NEAR(time, c.time, 1e-12) << c.mode;
  }
}

TEST_F(ProjectTimeTest, SingleFrameOutput) {
  p.rangeMode = 3;
  EXPECT_TRUE(Time_OutputIsSingleFrame());
  // With fields on, one frame consists of two output pictures, so the output no longer counts as
  // single.
  p.fields = 1;
  EXPECT_FALSE(Time_OutputIsSingleFrame());
  p.rangeMode = 2;
  p.fields = 0;
  p.rangeFirst = p.rangeLast = 12;
  EXPECT_TRUE(Time_OutputIsSingleFrame());
}

TEST_F(ProjectTimeTest, WalksCoverTheirCount) {
  struct Case {
    int rangeMode, first, last, stepMode, step, reverse;
    std::vector<int> frames;
  };
  // The first and last frames are both included. From 11 to 29 by 5 the walk ends at 26, since 31
  // would lie outside, and the count is 18 / 5 + 1 = 4 with the division rounded down.
  const Case cases[] = {
      {2, 11, 15, 0, 1, 0, {11, 12, 13, 14, 15}},
      {2, 11, 15, 0, 1, 1, {15, 14, 13, 12, 11}},
      {2, 11, 31, 1, 5, 0, {11, 16, 21, 26, 31}},
      {2, 11, 31, 1, 5, 1, {31, 26, 21, 16, 11}},
      {2, 11, 29, 1, 5, 0, {11, 16, 21, 26}},
  };
  for (const Case& c : cases) {
    Time_ResetDefaults();
    p.rangeMode = std::int16_t(c.rangeMode);
    p.rangeFirst = c.first;
    p.rangeLast = c.last;
    p.stepMode = std::int16_t(c.stepMode);
    p.frameStep = c.step;
    p.reverse = std::uint8_t(c.reverse);
    EXPECT_EQ(Walk(), c.frames);
    EXPECT_EQ(Time_OutputRange().count, int(c.frames.size()));
  }
}

TEST_F(ProjectTimeTest, SteppedWholeAnimationStaysInside) {
  p.stepMode = 1;
  p.frameStep = 5;
  std::vector<int> frames = Walk();
  EXPECT_EQ(frames.front(), 1);
  // From 1 by 5 the last frame inside 300 is 1 + 59 * 5 = 296, which makes 60 frames. With 291
  // frames the walk ends exactly on the last one, 1 + 58 * 5, and counts 59.
  EXPECT_EQ(frames.back(), 296);
  EXPECT_EQ(Time_OutputRange().count, int(frames.size()));
  for (int f : frames) EXPECT_FALSE(Time_IsOutsideOutput(f)) << f;
  p.frameCount = 291;
  EXPECT_EQ(Time_OutputRange().count, 59);
}

TEST_F(ProjectTimeTest, FieldWalksVisitBothFieldsOfEachFrame) {
  p.fields = 1;
  p.rangeMode = 2;
  p.rangeFirst = 3;
  p.rangeLast = 6;
  EXPECT_EQ(Walk(), (std::vector<int>{3, 4, 5, 6}));
  EXPECT_EQ(Time_OutputRange().count, 4);
  // A step moves by whole frames, so both fields of each frame must still be visited.
  p.stepMode = 1;
  EXPECT_EQ(Walk(), (std::vector<int>{3, 4, 5, 6}));
  p.reverse = 1;
  OutputFrame f;
  f.frame = 6;
  std::vector<int> down{6};
  for (int i = 0; i < 3; ++i) {
    Time_NextOutputFrame(f);
    down.push_back(f.frame);
  }
  EXPECT_EQ(down, (std::vector<int>{6, 5, 4, 3}));
}

TEST_F(ProjectTimeTest, CurrentOutputFrame) {
  p.currentFrame = 8;
  OutputRange r = Time_CurrentOutputFrame();
  EXPECT_EQ(r.first, 8);
  EXPECT_EQ(r.count, 1);
  p.fields = 1;
  p.reverse = 1;
  r = Time_CurrentOutputFrame();
  // Frame 8 is the second field of the pair 7 and 8, so the range covers both. For the same reason
  // 7 does not count as other than current, but 9 does.
  EXPECT_EQ(r.first, 7);
  EXPECT_EQ(r.last, 8);
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(r.frame.frame, 8);  // backward the second field comes first
  EXPECT_TRUE(Time_IsOtherThanCurrent(9));
  EXPECT_FALSE(Time_IsOtherThanCurrent(7));
}

TEST_F(ProjectTimeTest, StepAndJumpWrapAtTheEnds) {
  OutputFrame f;
  f.frame = 300;
  Time_StepWithin(f, 1, 1, 300);
  EXPECT_EQ(f.frame, 1);
  Time_StepWithin(f, -1, 1, 300);
  EXPECT_EQ(f.frame, 300);
  f.frame = 295;
  // 295 + 10 passes 300, and the jump then lands on frame 1 itself instead of carrying the excess
  // over to 5. The next jump moves on normally to 11.
  Time_JumpWithin(f, 1, 1, 300, 10);
  EXPECT_EQ(f.frame, 1);
  Time_JumpWithin(f, 1, 1, 300, 10);
  EXPECT_EQ(f.frame, 11);
  // A step of 0 keeps the frame, and the time still matches it: (11 - 1) / 30.
  Time_StepWithin(f, 0, 1, 300);
  EXPECT_EQ(f.frame, 11);
  EXPECT_DOUBLE_EQ(f.time, 10.0 / 30);
}

TEST_F(ProjectTimeTest, ReverseWalksVisitTheFramesOfForwardWalks) {
  // Each walk starts at the first output frame and steps on until it leaves
  // the output, so a wrong first frame shows as a missing or extra frame.
  auto walk = [this](bool reverse) {
    p.reverse = reverse ? 1 : 0;
    OutputFrame f;
    Time_FirstOutputFrame(f);
    std::vector<int> frames;
    while (!Time_IsOutsideOutput(f.frame) && frames.size() < 1000) {
      frames.push_back(f.frame);
      Time_NextOutputFrame(f);
    }
    return frames;
  };
  struct Range {
    int mode, first, last;
  };
  // The ranges cover the whole animation, a short range from 1, one starting at 11 and a single
  // frame, so steps of 1 to 6 sometimes meet the last frame and sometimes pass it.
  for (const Range& range : {Range{1, 1, 300}, Range{2, 1, 8}, Range{2, 11, 31}, Range{2, 4, 4}}) {
    for (int fields : {0, 1}) {
      for (int step = 1; step <= 6; ++step) {
        Time_ResetDefaults();
        p.rangeMode = std::int16_t(range.mode);
        p.rangeFirst = range.first;
        p.rangeLast = range.last;
        p.fields = std::uint8_t(fields);
        p.stepMode = 1;
        p.frameStep = step;
        const std::vector<int> forward = walk(false);
        const std::vector<int> backward = walk(true);
        const std::string where = "range " + std::to_string(range.mode) + " " + std::to_string(range.first) + "-" +
                                  std::to_string(range.last) + " fields " + std::to_string(fields) + " step " +
                                  std::to_string(step);
        ASSERT_FALSE(forward.empty()) << where;
        // Reversing the backward walk must give the forward one, so a backward walk has to start
        // at the last frame the steps reach, not at the end of the range: 296 and not 300 for a
        // step of 5.
        EXPECT_EQ(std::vector<int>(backward.rbegin(), backward.rend()), forward) << where;
        EXPECT_EQ(Time_OutputRange().count, int(forward.size())) << where;
        // Stepping back from the first frame wraps to the last one walked.
        for (int reverse : {0, 1}) {
          p.reverse = std::uint8_t(reverse);
          OutputFrame last;
          Time_LastOutputFrame(last);
          EXPECT_EQ(last.frame, reverse ? forward.front() : forward.back()) << where << " reverse " << reverse;
        }
      }
    }
  }
  // The walks the faults lost frames of.
  Time_ResetDefaults();
  p.stepMode = 1;
  p.frameStep = 5;
  EXPECT_EQ(walk(true).front(), 296);
  EXPECT_EQ(walk(true).back(), 1);
  p.fields = 1;
  p.rangeMode = 2;
  p.rangeFirst = 1;
  p.rangeLast = 8;
  p.frameStep = 3;
  // A step of 3 frames is 6 fields, so after the pair 1 and 2 comes 7 and 8. Backward the pairs
  // and the fields within them are both reversed.
  EXPECT_EQ(walk(false), (std::vector<int>{1, 2, 7, 8}));
  EXPECT_EQ(walk(true), (std::vector<int>{8, 7, 2, 1}));
}

TEST_F(ProjectTimeTest, SteppedJumpsMoveByWholeSteps) {
  struct Case {
    int fields, step, from, k, reverse, to;
  };
  // A jump is turned into whole steps, at least one unless it is 0: 12 at a step of 5 gives two
  // steps, 11 to 21. With fields a step covers twice as many numbers, so a step of 3 takes 7 to 13
  // and stays on the first field.
  const Case cases[] = {
      {0, 3, 11, 1, 0, 14},   // "next" by a jump of 1 moves one step
      {0, 5, 11, 3, 0, 16},   // up to a step: one step
      {0, 5, 11, 5, 0, 16},
      {0, 5, 11, 12, 0, 21},  // two whole steps
      {0, 5, 21, 12, 1, 11},
      {0, 5, 11, 0, 0, 11},   // no jump
      {0, 5, 11, -5, 0, 6},
      {1, 3, 7, 1, 0, 13},    // over fields by whole frames, keeping the field
      {1, 3, 8, 4, 0, 14},
      {1, 3, 8, 1, 1, 2},
  };
  p.stepMode = 1;
  for (const Case& c : cases) {
    p.fields = std::uint8_t(c.fields);
    p.frameStep = c.step;
    p.reverse = std::uint8_t(c.reverse);
    OutputFrame f;
    f.frame = c.from;
    Time_JumpOutputFrames(f, c.k);
    EXPECT_EQ(f.frame, c.to) << c.from << " + " << c.k << " at step " << c.step << " fields " << c.fields;
    // The same jump backward must return to the exact start, also for negative jumps and in
    // reverse.
    Time_JumpOutputFramesBack(f, c.k);
    EXPECT_EQ(f.frame, c.from) << "and back";
  }
  p.fields = 0;
  p.reverse = 0;
  p.stepMode = 0;
  OutputFrame f;
  f.frame = 11;
  Time_JumpOutputFrames(f, 3);
  EXPECT_EQ(f.frame, 14) << "without steps a jump counts frames";
}

TEST_F(ProjectTimeTest, ExtremeStepsAndRangesFromADamagedProjectStayInRange) {
  // Every walk, count and move is worked out without overflowing; the
  // sanitizers of the test build stop at any overflow.
  for (int fields : {0, 1}) {
    for (int mode : {1, 2, 3}) {
      for (std::int32_t step : {1, 7, INT32_MAX}) {
        Time_ResetDefaults();
        p.fields = std::uint8_t(fields);
        p.rangeMode = std::int16_t(mode);
        p.stepMode = 1;
        p.frameStep = step;
        // The range spans the full 32-bit width, so its length does not fit in 32 bits, and
        // stepping on from the largest frame would pass the limit.
        p.rangeFirst = INT32_MIN;
        p.rangeLast = INT32_MAX;
        p.currentFrame = INT32_MAX;
        p.frameCount = INT32_MAX;
        for (int reverse : {0, 1}) {
          p.reverse = std::uint8_t(reverse);
          OutputRange r = Time_OutputRange();
          EXPECT_GE(r.count, 1);
          OutputFrame f = r.frame;
          for (int i = 0; i < 3; ++i) {
            Time_NextOutputFrame(f);
            Time_JumpOutputFrames(f, INT32_MAX);
            // The smallest 32-bit value has no positive counterpart of that width, so turning a
            // backward jump into a forward one cannot simply negate it.
            Time_JumpOutputFramesBack(f, INT32_MIN);
            Time_AdvanceOutputFrame(f);
            Time_SnapToStep(f);
          }
          Time_LastOutputFrame(f);
          Time_PrevOutputFrame(f);
          EXPECT_TRUE(std::isfinite(f.time));
        }
      }
    }
  }
}

TEST_F(ProjectTimeTest, SnapToStepAndADamagedStep) {
  p.stepMode = 1;
  p.frameStep = 5;
  OutputFrame f;
  f.frame = 13;
  Time_SnapToStep(f);
  // Snapping rounds down to a multiple of the step: 13 gives 10, although 15 is nearer.
  EXPECT_EQ(f.frame, 10);
  p.frameStep = 0;  // from a damaged file: taken as 1, never a division by zero
  Time_SnapToStep(f);
  // With the step taken as 1 the snap leaves 10 as it is, and the next frame is 11.
  Time_NextOutputFrame(f);
  EXPECT_EQ(f.frame, 11);
}

}  // namespace
