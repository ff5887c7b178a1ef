// Reading a channel of a list at a time.
#include "animator/channels/channel_reads.h"

#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/tests/channel_test_support.h"

namespace channel_test {
namespace {

// The current value 4 differs from both keys, 1 at the start and 9 at 2 s, so a read that stored
// its result would show up in the second check.
TEST_F(ChannelTest, AReadAtATimeLeavesTheCurrentValueAndMissesNothingElse) {
  Channel* channel = Scalar(2040, 1);
  const double late = 9;
  ASSERT_TRUE(Channel_InsertKey(channel, 2.0, ValueTypeDouble, &late));
  const double current = 4;
  Channel_StoreCurrent(channel, ValueTypeDouble, &current);
  const std::array<double, 3> start{1, 2, 3};
  Vector(1010, start);

  EXPECT_DOUBLE_EQ(ChannelList_DoubleAt(Head(), 2040, 2.0), 9);
  double now = 0;
  Channel_GetCurrentValue(channel, ValueTypeDouble, &now);
  EXPECT_EQ(now, 4);
  double point[3] = {};
  // The vector fills three doubles, and its y of 2 arrives at index 1.
  EXPECT_TRUE(ChannelList_ValueAt(Head(), 1010, 0, ValueTypeThree, point));
  EXPECT_EQ(point[1], 2);
  // A channel the list does not hold: nothing is written.
  double untouched = -1;
  EXPECT_FALSE(ChannelList_ValueAt(Head(), 2999, 0, ValueTypeDouble, &untouched));
  EXPECT_EQ(untouched, -1);
  // The form that returns a double gives 0 for a missing channel, which cannot be told from a real
  // 0. Callers who need the difference use the form that returns a bool.
  EXPECT_EQ(ChannelList_DoubleAt(Head(), 2999, 0), 0);
  EXPECT_FALSE(ChannelList_ValueAt(nullptr, 2040, 0, ValueTypeDouble, &untouched));
}

}  // namespace
}  // namespace channel_test
