// Sequence steps of a frame sequence.
#include <gtest/gtest.h>

#include <limits>

#include "base/motion_record.h"

namespace {

using Atlas::MotionRecord;
using Atlas::SequenceIndex;
using Atlas::SequenceStep;

// Back and forth over four steps repeats after 2·4 - 2 = 6 frames, so frame 4 gives 2 and frame 7
// gives 1. A frame before the start gives the first step instead of wrapping.
TEST(SequenceTest, TheEndModeFoldsFramesPastTheLastStep) {
  struct Case {
    double frame;
    std::int16_t mode;
    std::int32_t step;
  };
  // First 0, four steps, one a frame.
  const Case cases[] = {
      {0, 0, 0}, {3, 0, 3}, {4, 0, 0}, {9, 0, 1},    // loop
      {4, 1, 2}, {5, 1, 1}, {6, 1, 0}, {7, 1, 1},    // back and forth
      {4, 2, 3}, {100, 2, 3},                        // hold
      {-5, 0, 0},                                    // before the start
  };
  for (const Case& c : cases) EXPECT_EQ(SequenceIndex(c.frame, 0, 4, 1.0, c.mode), c.step) << c.frame << " " << c.mode;
  // With one step that period would be 2·1 - 2 = 0, so it must not be used as a divisor.
  EXPECT_EQ(SequenceIndex(7, 5, 1, 1.0, 1), 5) << "one step back and forth";
  EXPECT_EQ(SequenceIndex(7, 5, 0, 1.0, 0), 5) << "no steps";
  EXPECT_EQ(SequenceIndex(3, 0, 4, 0.5, 0), 1) << "half a step a frame";
  // The value does not fit an int32, so it is held at the maximum before folding: 2147483647 % 4 =
  // 3.
  EXPECT_EQ(SequenceIndex(1e300, 0, 4, 1.0, 0), std::numeric_limits<std::int32_t>::max() % 4) << "held in range";
  EXPECT_EQ(SequenceIndex(std::numeric_limits<double>::quiet_NaN(), 0, 4, 1.0, 0), 0);
}

TEST(SequenceTest, ARecordStepsThroughItsUsedSteps) {
  EXPECT_EQ(SequenceStep(nullptr, 3), 0);
  MotionRecord record;
  record.total = 1;
  EXPECT_EQ(SequenceStep(&record, 3), 0) << "a total of one";
  record.total = 4;
  EXPECT_EQ(SequenceStep(&record, 5), 1);
  record.countLimit = 2;
  EXPECT_EQ(SequenceStep(&record, 5), 1) << "two steps used";
  EXPECT_EQ(SequenceStep(&record, 4), 0);
  record.countLimit = 0;
  // start counts from 1, so two steps remain from index 2: frame 1 gives 2 + 1 = 3 and frame 2
  // wraps to 2.
  record.start = 3;  // steps 2 and 3 (0-based) remain
  EXPECT_EQ(SequenceStep(&record, 1), 3);
  EXPECT_EQ(SequenceStep(&record, 2), 2);
}

}  // namespace
