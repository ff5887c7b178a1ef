/*
 * Checks the small helpers that split channel ids and read channel records, including their
 * results for negative ids and null channels.
 */
#include "animator/channels/channel_routines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ChannelIdRoutines, HeadAndComponentTruncateTowardsZero) {
  struct Case {
    std::int32_t id, head, component;
  };
  // Truncation makes -15 into -10 and -5, where rounding down would give -20 and 5. Head and
  // component always add up to the id.
  for (const Case c : {Case{-15, -10, -5}, Case{15, 10, 5}, Case{2290, 2290, 0}, Case{-9, 0, -9}, Case{0, 0, 0}}) {
    EXPECT_EQ(RoundDownToTen(c.id), c.head) << c.id;
    EXPECT_EQ(ChannelIdComponent(c.id), c.component) << c.id;
    EXPECT_EQ(RoundDownToTen(c.id) + ChannelIdComponent(c.id), c.id);
  }
}

TEST(ChannelIdRoutines, MinAndMaxKeepTheFirstOfEqualValues) {
  EXPECT_EQ(MinDouble(1, 2), 1);
  EXPECT_EQ(MaxDouble(1, 2), 2);
  // 0.0 and -0.0 compare equal, so only the sign bit tells which argument was returned.
  EXPECT_FALSE(std::signbit(MinDouble(0.0, -0.0)));
  EXPECT_TRUE(std::signbit(MaxDouble(-0.0, 0.0)));
}

TEST(ChannelRecordRoutines, OwnerFolderAndRunOrNothing) {
  Channel folder, child;
  child.element = reinterpret_cast<Element*>(&folder);  // any address: only passed through
  child.parent = &folder;
  folder.descendantCount = 3;
  EXPECT_EQ(Channel_GetElement(&child), child.element);
  EXPECT_EQ(Channel_GetParent(&child), &folder);
  EXPECT_EQ(GetItemCount(&folder), 3);
  EXPECT_EQ(Channel_GetElement(nullptr), nullptr);
  EXPECT_EQ(Channel_GetParent(nullptr), nullptr);
  EXPECT_EQ(GetItemCount(nullptr), 0);
}

}  // namespace
