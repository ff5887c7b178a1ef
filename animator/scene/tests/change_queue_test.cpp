/*
 * Posts change messages, takes them back and compares what comes out with what went in. A message
 * carries a code, an object and a mask, and the tests check which posts are dropped as repeats,
 * suppressed, held back or forgotten. The queue is shared by the whole program rather than owned
 * by the fixture, so it is cleared before and after each test. Suppressions are counted apart from
 * it, and the test that adds them removes them again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "animator/scene/change_queue.h"

namespace {

class ChangeQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { ChangeQueue_Clear(); }
  void TearDown() override { ChangeQueue_Clear(); }

  // Stops at the first refusal, so a suspended queue gives an empty result even while messages
  // wait. Call it only after the last pop when the waiting messages matter.
  std::vector<ChangeMessage> Drain() {
    std::vector<ChangeMessage> out;
    ChangeMessage m;
    while (ChangeQueue_TakeNext(&m)) out.push_back(m);
    return out;
  }
};

int element1, element2;  // two objects to post for

TEST_F(ChangeQueueTest, AMessageWaitingForTheSameCodeAndObjectIsNotPostedAgain) {
  Element_PostChange(1, nullptr, 0x7fffff00);
  Element_PostChange(1, nullptr, 0x7fffff00);
  Element_PostChange(1, ChangeNumber(4), 0x7fffff00);
  Element_PostChange(16, &element1, 0x7ffff0ff);
  // Only code and object decide whether a post is a repeat. This one differs in its mask alone, so
  // it is dropped and 0x7ffff0ff stays.
  Element_PostChange(16, &element1, 0x12345678);
  Element_PostChange(16, &element2);
  const auto messages = Drain();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0].code, 1);
  EXPECT_EQ(messages[1].object, ChangeNumber(4));
  EXPECT_EQ(messages[2].object, &element1);
  EXPECT_EQ(messages[2].mask, 0x7ffff0ffu) << "the waiting message keeps its mask";
  EXPECT_EQ(messages[3].mask, 0x7ffff0ffu) << "code 16's usual mask";

  // Once taken, the same message can wait again.
  Element_PostChange(1, nullptr, 0x7fffff00);
  EXPECT_EQ(Drain().size(), 1u);
}

TEST_F(ChangeQueueTest, The129thDistinctMessageComesOutAfterThe128Others) {
  // The vector is sized once and never grows, so the 129 addresses stay distinct and valid until
  // the comparison.
  std::vector<int> objects(129);
  for (int& o : objects) Element_PostChange(11, &o);
  const auto messages = Drain();
  ASSERT_EQ(messages.size(), 129u);
  for (std::size_t i = 0; i < messages.size(); ++i) EXPECT_EQ(messages[i].object, &objects[i]);
}

TEST_F(ChangeQueueTest, TheIdleStepTakesOneMessagePerCall) {
  Element_PostChange(9);
  Element_PostChange(22);
  Element_PostChange(38);
  ChangeMessage m;
  ASSERT_TRUE(ChangeQueue_TakeNext(&m));
  EXPECT_EQ(m.code, 9);
  EXPECT_EQ(m.mask, 0x7ffff000u);
  // Codes without a reaction are taken off like any other.
  ASSERT_TRUE(ChangeQueue_TakeNext(&m));
  EXPECT_EQ(m.code, 22);
  ASSERT_TRUE(ChangeQueue_TakeNext(&m));
  EXPECT_EQ(m.code, 38);
  EXPECT_FALSE(ChangeQueue_TakeNext(&m));
}

TEST_F(ChangeQueueTest, SuppressedCodesPostNothingUntilEveryAddIsRemoved) {
  ChangeSuppress_Add(25);
  ChangeSuppress_Add(25);
  Element_PostChange(25);
  EXPECT_TRUE(Element_IsChangeSuppressed(25));
  ChangeSuppress_Remove(25);
  EXPECT_TRUE(Element_IsChangeSuppressed(25));
  Element_PostChange(25);
  // Posts made at counts 2 and 1 were dropped, not kept for later: removing the last suppression
  // brings neither back.
  EXPECT_TRUE(Drain().empty());
  ChangeSuppress_Remove(25);
  ChangeSuppress_Remove(25);  // nothing left to remove
  EXPECT_FALSE(Element_IsChangeSuppressed(25));
  Element_PostChange(25);
  EXPECT_EQ(Drain().size(), 1u);

  ChangeSuppress_Add(36);
  // Code 36 has its own posting function, which must obey the same suppression and supplies its
  // own mask, 0xfffff.
  Element_PostChange36(nullptr);
  EXPECT_TRUE(Drain().empty());
  ChangeSuppress_Remove(36);
  Element_PostChange36(&element1);
  const auto messages = Drain();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].mask, 0xfffffu);
}

TEST_F(ChangeQueueTest, SuspensionsNestAndMessagesWaitInOrder) {
  ChangeQueue_SuspendPush();
  ChangeQueue_SuspendPush();
  Element_PostChange(1);
  Element_PostChange(2);
  Element_PostChange(1);  // still collapses while suspended
  ChangeMessage m;
  EXPECT_FALSE(ChangeQueue_TakeNext(&m));
  ChangeQueue_SuspendPop();
  EXPECT_TRUE(Atlas::ChangeQueue_IsSuspended(*ChangeQueue_Get()));
  EXPECT_FALSE(ChangeQueue_TakeNext(&m));
  ChangeQueue_SuspendPop();
  EXPECT_FALSE(Atlas::ChangeQueue_IsSuspended(*ChangeQueue_Get()));
  const auto messages = Drain();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].code, 1);
  EXPECT_EQ(messages[1].code, 2);

  // A pop without a push leaves the queue running.
  Atlas::ChangeQueue_SetSuspended(*ChangeQueue_Get(), true);
  // The flag was set directly, so there is no push to match. The pop must still clear it.
  ChangeQueue_SuspendPop();
  EXPECT_FALSE(Atlas::ChangeQueue_IsSuspended(*ChangeQueue_Get()));
}

TEST_F(ChangeQueueTest, ForgettingAnObjectDropsOnlyItsMessages) {
  Element_PostChange(16, &element1, 1);
  Element_PostChange(1, nullptr, 2);
  Element_PostChange(43, &element1, 3);
  Element_PostChange(16, &element2, 4);
  ChangeQueue_SuspendPush();
  // Forgetting works on waiting messages even while suspended. Masks 1 to 4 tell the posts apart:
  // 1 and 3 go, 2 and 4 keep their order.
  ChangeQueue_ForgetObject(&element1);
  ChangeQueue_SuspendPop();
  const auto messages = Drain();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].code, 1);
  EXPECT_EQ(messages[0].mask, 2u);
  EXPECT_EQ(messages[1].object, &element2);
  EXPECT_EQ(messages[1].mask, 4u);
}

TEST_F(ChangeQueueTest, ClearingEmptiesTheQueueAndItsSuspensions) {
  ChangeQueue_SuspendPush();
  Element_PostChange(1);
  ChangeQueue_Clear();
  ChangeMessage m;
  // An empty queue and a suspended one both refuse here, so the next post is what shows that the
  // suspension is gone.
  EXPECT_FALSE(ChangeQueue_TakeNext(&m));
  Element_PostChange(1);
  EXPECT_TRUE(ChangeQueue_TakeNext(&m)) << "no longer suspended";
}

}  // namespace
