/*
 * Sends key codes to the frame stepper and checks the frame, the time derived from it and whether
 * message 50 was posted. The steps form one chain over the global project time, each starting
 * where the last one ended.
 */
#include "animator/palettes/timing_keys.h"

#include <gtest/gtest.h>

#include "animator/channels/curves/project_time.h"
#include "animator/scene/change_queue.h"

namespace {

int TakePosted(std::int32_t code) {
  int n = 0;
  ChangeMessage m;
  while (ChangeQueue_TakeNext(&m)) n += m.code == code;
  return n;
}

TEST(TimingKeys, ArrowsStepByOneShiftByTenTheContextModifierToTheEnds) {
  Time_ResetDefaults();
  ChangeQueue_Clear();
  const std::int32_t last = gProjectTime.frameCount;
  // Keeps the middle steps, which reach frame 15, clear of the upper end.
  ASSERT_GT(last, 20);
  gProjectTime.currentFrame = 5;
  struct Step {
    std::int32_t key;
    bool shift, context;
    std::int32_t frame;  // after the step
    bool posted;
  };
  // From frame 5: 4, 5, then ten on to 15, ten back to 5, and ten back again stops at 1. A step
  // that leaves the frame unchanged posts nothing.
  const Step steps[] = {
      {28, false, false, 4, true},      {29, false, false, 5, true},  {31, true, false, 15, true},
      {30, true, false, 5, true},       {30, true, false, 1, true},   {28, false, false, 1, false},
      {30, false, true, 1, false},      {31, false, true, last, true}, {29, false, false, last, false},
      {29, true, false, last, false},   {27, false, false, last, false}, {28, false, true, 1, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "key " << s.key << " to frame " << s.frame);
    TimingStepFrame(s.key, s.shift, s.context);
    EXPECT_EQ(gProjectTime.currentFrame, s.frame);
    EXPECT_DOUBLE_EQ(gProjectTime.currentTime, Time_FrameToTime(s.frame));
    EXPECT_EQ(TakePosted(50) > 0, s.posted);
  }
  Time_ResetDefaults();
  ChangeQueue_Clear();
}

}  // namespace
