/*
 * Tests the small containers and the memory blocks that remember their length. Much of it concerns
 * identity and order: pool handles must keep their records while slots move, and queued changes
 * must leave in posting order though their entries are reused. Several checks look straight at
 * public fields such as capacities and slot numbers, so a change of layout or growth shows up here
 * even when results stay right. Empty containers and bad indexes are tried as well, because some
 * calls ignore them and others throw.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/change_queue.h"
#include "base/container_exceptions.h"
#include "base/counted_alloc.h"
#include "base/number_pool.h"
#include "base/record_pool.h"
#include "base/value_stack.h"

namespace Atlas {
namespace {

TEST(CountedAlloc, BlocksRememberTheirLength) {
  auto* block = static_cast<unsigned char*>(AllocWithHeader(100));
  EXPECT_EQ(SizeWithHeader(block), 100u);
  // Whatever is stored in front of the block must not spoil the alignment that malloc would give.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
  for (int i = 0; i < 100; ++i) block[i] = static_cast<unsigned char>(i);
  // An unchanged length gives back the same block.
  EXPECT_EQ(ReallocWithHeader(block, 100), block);
  block = static_cast<unsigned char*>(ReallocWithHeader(block, 40));
  EXPECT_EQ(SizeWithHeader(block), 40u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(block[i], i);
  EXPECT_EQ(FreeWithHeader(block), nullptr);
  // Unlike realloc, a null block stays null and nothing is allocated.
  EXPECT_EQ(ReallocWithHeader(nullptr, 10), nullptr);
  EXPECT_EQ(SizeWithHeader(nullptr), 0u);
  EXPECT_EQ(FreeWithHeader(nullptr), nullptr);
  EXPECT_EQ(AvailableMemory(), 268435456u);
}

TEST(CountedAlloc, ExhaustionThrowsWithTheSize) {
  // Beyond what any allocator can give (and refused before reaching malloc,
  // which sanitizers would abort on).
  const std::size_t huge = std::size_t(-1) - 4;
  // With 5 or more bytes added for a header, this size would wrap round to a tiny one, so the sum
  // has to be checked before it is used.
  try {
    AllocWithHeader(huge);
    FAIL() << "no exception";
  } catch (const AllocException& e) {
    EXPECT_EQ(e.Size(), huge);
  }
  void* block = AllocWithHeader(8);
  std::memcpy(block, "keepme!", 8);
  EXPECT_THROW(ReallocWithHeader(block, huge), AllocException);
  EXPECT_EQ(SizeWithHeader(block), 8u);  // the old block is intact
  EXPECT_STREQ(static_cast<const char*>(block), "keepme!");
  FreeWithHeader(block);
}

// Runs one action and answers the code of the exception it threw, or 0 if none came. Other
// exception types pass through and fail the test. The action is a plain function pointer, so
// lambdas given here cannot capture and get the stack as their argument.
template <typename Exception>
std::int32_t CodeOf(void (*action)(ValueStack&), ValueStack& stack) {
  try {
    action(stack);
  } catch (const Exception& e) {
    return e.Code();
  }
  return 0;
}

TEST(ValueStack, PushPopIndexAndFind) {
  ValueStack s;
  EXPECT_TRUE(s.IsEmpty());
  // Looking at the top of an empty stack gives 0, while At and Pop throw, with code 4 for a bad
  // index and 2 for an empty stack.
  EXPECT_EQ(s.Top(), 0);
  EXPECT_EQ(s.TopIndex(), -1);
  for (ValueStack::Value v : {1, 2, 3}) s.Push(v);
  EXPECT_EQ(s.At(2), 3);
  EXPECT_EQ(CodeOf<StackException>([](ValueStack& st) { st.At(3); }, s), 4);
  EXPECT_EQ(CodeOf<StackException>([](ValueStack& st) { st.At(-1); }, s), 4);
  EXPECT_EQ(s.Find(2), 1);
  EXPECT_EQ(s.Find(9), -1);
  s.Set(5, 9);  // ignored
  s.Set(0, 7);
  EXPECT_EQ(s.At(0), 7);
  s.SetTop(8);
  EXPECT_EQ(s.Top(), 8);
  // The values are now 7, 2, 8 from the bottom; reversed they are 8, 2, 7, so the pops give 7, 2,
  // 8.
  s.Reverse();
  EXPECT_EQ(s.Pop(), 7);
  EXPECT_EQ(s.Pop(), 2);
  EXPECT_EQ(s.Pop(), 8);
  EXPECT_EQ(CodeOf<StackException>([](ValueStack& st) { st.Pop(); }, s), 2);
  s.SetTop(4);  // nothing on an empty stack
  EXPECT_TRUE(s.IsEmpty());

  // Pointers fit as they are.
  int element = 0;
  s.Push(reinterpret_cast<ValueStack::Value>(&element));
  EXPECT_EQ(reinterpret_cast<int*>(s.Top()), &element);
  s.Clear();
  EXPECT_TRUE(s.IsEmpty());
  s.Push(1);
  s.ClearAndRelease();
  EXPECT_TRUE(s.IsEmpty());
}

// Lists the values from the bottom up without popping them; an empty stack has top index -1, so
// the loop does not run.
std::vector<ValueStack::Value> Contents(const ValueStack& s) {
  std::vector<ValueStack::Value> values;
  for (std::int32_t i = 0; i <= s.TopIndex(); ++i) values.push_back(s.At(i));
  return values;
}

TEST(ValueStack, ExchangeBlocks) {
  ValueStack s;
  for (int i = 0; i < 10; ++i) s.Push(i);
  // Each block is given as start and count: 2, 3 changes places with 6, 7, 8. The lengths differ,
  // so the 4, 5 between them moves up by one.
  s.ExchangeBlocks(2, 2, 6, 3);
  EXPECT_EQ(Contents(s), (std::vector<ValueStack::Value>{0, 1, 6, 7, 8, 4, 5, 2, 3, 9}));
  s.ExchangeBlocks(7, 2, 2, 3);  // either block may be named first; this restores the order
  EXPECT_EQ(Contents(s), (std::vector<ValueStack::Value>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

  const auto before = Contents(s);
  s.ExchangeBlocks(-1, 2, 5, 1);  // negative start
  // 8 + 3 would need 11 values and there are 10. A request that cannot be met whole changes
  // nothing.
  s.ExchangeBlocks(0, 2, 8, 3);   // reaches past the top
  s.ExchangeBlocks(1, 4, 3, 2);   // overlapping
  EXPECT_EQ(Contents(s), before);
}

std::int16_t ByLastDigit(ValueStack::Value a, ValueStack::Value b) {
  return std::int16_t((a % 10 > b % 10) - (a % 10 < b % 10));
}

TEST(SortValues, DirectionsAndComparisons) {
  std::vector<ValueStack::Value> sorted{1, 2, 3};
  // The answer tells whether anything moved. Order -1 sorts upwards and 1 downwards, so sorted
  // input gives false here.
  EXPECT_FALSE(SortValues(sorted.data(), 3, -1, nullptr));
  EXPECT_TRUE(SortValues(sorted.data(), 3, 1, nullptr));
  EXPECT_EQ(sorted, (std::vector<ValueStack::Value>{3, 2, 1}));
  EXPECT_FALSE(SortValues(sorted.data(), 3, 1, nullptr));
  EXPECT_FALSE(SortValues(sorted.data(), 3, 0, nullptr));  // unknown order: untouched
  EXPECT_EQ(sorted, (std::vector<ValueStack::Value>{3, 2, 1}));

  // Compared as unsigned, -7 would be the largest value and come last.
  std::vector<ValueStack::Value> negative{5, -7, 0};  // signed order
  EXPECT_TRUE(SortValues(negative.data(), 3, -1, nullptr));
  EXPECT_EQ(negative, (std::vector<ValueStack::Value>{-7, 0, 5}));

  std::vector<ValueStack::Value> digits{19, 21, 33, 42};
  EXPECT_TRUE(SortValues(digits.data(), 4, -1, ByLastDigit));
  // The last digits run 1, 2, 3, 9, which shows that the comparison passed in decides and not the
  // values themselves.
  EXPECT_EQ(digits, (std::vector<ValueStack::Value>{21, 42, 33, 19}));
  EXPECT_FALSE(SortValues(digits.data(), 1, 1, ByLastDigit));
}

TEST(NumberPool, LowestMissingNumber) {
  NumberPool gap(1, 1);
  // The numbers in use may stand in any order; 3 is the first one missing.
  gap.inUse = {4, 1, 2};
  EXPECT_EQ(gap.NextFree(), 3);
  NumberPool full(1, 1);
  full.inUse = {3, 2, 1};
  EXPECT_EQ(full.NextFree(), 4);
  NumberPool empty(10, 10);
  EXPECT_EQ(empty.NextFree(), 10);
  NumberPool tens(10, 10);
  tens.inUse = {30, 10, 15, 20, 20};
  // Only 10, 20, 30 and so on are candidates: 15 fills no place, the second 20 changes nothing,
  // and 40 is the first one free.
  EXPECT_EQ(tens.NextFree(), 40);
}

TEST(RecordPool, HandlesStayStableAcrossGrowthAndReuse) {
  RecordPool* pool = RecordPool_Create(8);
  std::vector<std::int32_t> handles;
  for (int i = 0; i < 33; ++i) {
    handles.push_back(RecordPool_Alloc(pool));
    std::memcpy(RecordPool_Record(pool, handles.back()), &i, sizeof i);
  }
  // Handles count from 1, which leaves 0 free to mean no record.
  for (int i = 0; i < 33; ++i) EXPECT_EQ(handles[i], i + 1);
  EXPECT_EQ(pool->handleCapacity, 64);  // grown once
  EXPECT_EQ(pool->inUse, 33);
  for (int i = 0; i < 33; ++i) {
    int stored;
    std::memcpy(&stored, RecordPool_Record(pool, handles[i]), sizeof stored);
    EXPECT_EQ(stored, i);
  }

  void* slotOfFive = RecordPool_Record(pool, 5);
  RecordPool_Free(pool, 5);
  EXPECT_EQ(RecordPool_Record(pool, 5), nullptr);
  // A freed handle is given out again before a new one.
  EXPECT_EQ(RecordPool_Alloc(pool), 5);
  EXPECT_EQ(RecordPool_Record(pool, 5), slotOfFive);  // its old slot

  RecordPool_Free(pool, 99);  // out of range: ignored
  EXPECT_EQ(RecordPool_Record(pool, 0), nullptr);
  // One past the 64 handles there are; a lookup out of range answers null.
  EXPECT_EQ(RecordPool_Record(pool, 65), nullptr);
  EXPECT_EQ(pool->inUse, 33);
  RecordPool_Destroy(pool);
}

TEST(RecordPool, CompactAndResizeKeepTheRecords) {
  RecordPool* pool = RecordPool_Create(4);
  for (int i = 1; i <= 6; ++i) {
    const std::int32_t h = RecordPool_Alloc(pool);
    std::memcpy(RecordPool_Record(pool, h), &i, sizeof i);
  }
  RecordPool_Free(pool, 2);
  RecordPool_Free(pool, 4);
  RecordPool_Compact(pool);
  // Four of the six records are still in use, and compacting keeps just their slots.
  EXPECT_EQ(pool->slotCapacity, 4);
  // Handle h is found at index h - 1, and the slot numbers stored there count from 1 with 0 for
  // none. Handle 3 therefore moves to slot 2, while its callers keep the same handle.
  EXPECT_EQ(pool->handles[0], 1);
  EXPECT_EQ(pool->handles[1], 0);  // free handles lose their slots
  EXPECT_EQ(pool->handles[2], 2);
  for (int h : {1, 3, 5, 6}) {
    int stored;
    std::memcpy(&stored, RecordPool_Record(pool, h), sizeof stored);
    EXPECT_EQ(stored, h);
  }
  // A slotless handle gets a fresh slot (and so do the slotless ones after it).
  EXPECT_EQ(RecordPool_Alloc(pool), 2);
  // Slots 1 to 4 belong to the surviving records, so the first new one is 5; handle 4 needs one as
  // well, hence a capacity above 5.
  EXPECT_EQ(pool->handles[1], 5);
  EXPECT_GT(pool->slotCapacity, 5);

  RecordPool_Resize(pool, 8);
  EXPECT_EQ(pool->recordSize, 8);
  int stored;
  std::memcpy(&stored, RecordPool_Record(pool, 6), sizeof stored);
  EXPECT_EQ(stored, 6);
  RecordPool_Resize(pool, 2);
  // Shrinking keeps the first two bytes of each record, which hold the value 5 on a little-endian
  // machine.
  short low;
  std::memcpy(&low, RecordPool_Record(pool, 5), sizeof low);
  EXPECT_EQ(low, 5);
  RecordPool_Destroy(pool);

  // A pool made without a size takes one later.
  RecordPool* sized = RecordPool_Create(0);
  RecordPool_Resize(sized, 16);
  const std::int32_t h = RecordPool_Alloc(sized);
  ASSERT_NE(RecordPool_Record(sized, h), nullptr);
  std::memset(RecordPool_Record(sized, h), 0xAB, 16);
  RecordPool_Destroy(sized);
}

// Empties the queue and answers the codes in the order they came out. The front has to be read
// before it is popped.
std::vector<std::int32_t> Drain(ChangeQueue& q) {
  std::vector<std::int32_t> codes;
  while (!ChangeQueue_IsEmpty(q)) {
    std::int32_t code;
    void* object;
    std::uint32_t mask;
    ChangeQueue_Front(q, code, object, mask);
    codes.push_back(code);
    ChangeQueue_PopFront(q);
  }
  return codes;
}

TEST(ChangeQueue, SameCodeAndObjectIsPendingOnce) {
  ChangeQueue q;
  int a = 0, b = 0;
  ChangeQueue_Post(q, 5, &a, 1);
  // The second post is dropped while the first is pending; its mask is not merged, so the mask
  // stays 1 and does not become 3.
  ChangeQueue_Post(q, 5, &a, 2);
  EXPECT_EQ(q.count, 1);
  std::int32_t code;
  void* object;
  std::uint32_t mask;
  ChangeQueue_Front(q, code, object, mask);
  EXPECT_EQ(code, 5);
  EXPECT_EQ(object, &a);
  EXPECT_EQ(mask, 1u);
  ChangeQueue_Post(q, 6, &a, 2);
  // Either a different code or a different object is enough to make a separate message.
  ChangeQueue_Post(q, 5, &b, 2);
  EXPECT_EQ(q.count, 3);
  EXPECT_EQ(Drain(q), (std::vector<std::int32_t>{5, 6, 5}));
  ChangeQueue_Post(q, 5, &a, 4);  // no longer pending: posted again
  EXPECT_EQ(q.count, 1);
}

TEST(ChangeQueue, FreedEntriesAreReusedInOrder) {
  ChangeQueue q;
  int objects[4];
  for (int i = 0; i < 3; ++i) ChangeQueue_Post(q, i + 1, &objects[i], 0);
  ChangeQueue_PopFront(q);
  ChangeQueue_Post(q, 4, &objects[3], 0);
  EXPECT_EQ(q.tail, 1);  // the freed entry 1
  // The newest message sits in entry 1, in front of 2 and 3 in storage, yet leaves last, so order
  // cannot follow the entry numbers.
  EXPECT_EQ(Drain(q), (std::vector<std::int32_t>{2, 3, 4}));

  // A message with code 0 and no object is still a message.
  ChangeQueue_Post(q, 7, nullptr, 0);
  // This message looks just like what Front answers for an empty queue, so emptiness cannot be
  // judged from the contents.
  ChangeQueue_Post(q, 0, nullptr, 0);
  ChangeQueue_Post(q, 8, nullptr, 0);
  EXPECT_EQ(Drain(q), (std::vector<std::int32_t>{7, 0, 8}));
}

TEST(ChangeQueue, GrowsPastOneHundredTwentyEightKeepingOrder) {
  ChangeQueue q;
  std::vector<int> objects(200);
  for (int i = 0; i < 128; ++i) ChangeQueue_Post(q, i, &objects[i], 0);
  EXPECT_EQ(q.capacity, 128);
  // The first 128 messages fill the queue exactly, and one more doubles it. Since none was popped,
  // all 129 must come out in order.
  ChangeQueue_Post(q, 128, &objects[128], 0);
  EXPECT_EQ(q.capacity, 256);
  std::vector<std::int32_t> expected;
  for (int i = 0; i <= 128; ++i) expected.push_back(i);
  EXPECT_EQ(Drain(q), expected);
}

TEST(ChangeQueue, EmptyQueueSuspensionAndReset) {
  ChangeQueue q;
  // Nonzero starting values show that Front clears its outputs when there is nothing to answer.
  std::int32_t code = 9;
  void* object = &code;
  std::uint32_t mask = 9;
  ChangeQueue_Front(q, code, object, mask);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(mask, 0u);
  ChangeQueue_PopFront(q);
  EXPECT_TRUE(ChangeQueue_IsEmpty(q));

  ChangeQueue_SetSuspended(q, true);
  ChangeQueue_Post(q, 1, nullptr, 0);  // messages still collect while suspended
  EXPECT_TRUE(ChangeQueue_IsSuspended(q));
  EXPECT_FALSE(ChangeQueue_IsEmpty(q));
  // Reset drops the pending message, the suspension and the storage together.
  ChangeQueue_Reset(q);
  EXPECT_TRUE(ChangeQueue_IsEmpty(q));
  EXPECT_FALSE(ChangeQueue_IsSuspended(q));
  EXPECT_EQ(q.capacity, 0);
  ChangeQueue_Init(q);
  EXPECT_TRUE(q.entries.empty());
}

}  // namespace
}  // namespace Atlas
