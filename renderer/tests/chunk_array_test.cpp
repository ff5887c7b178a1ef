#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "renderer/Source/UMemory.h"
#include "renderer/services/memory/ChunkArray.h"
#include "renderer_fixture.h"

namespace {

struct Record24 {
  std::uint8_t bytes[24];
};

// Counts the blocks the hooks hand out and take back, and can refuse one.
struct CountingHooks {
  static inline std::int64_t live = 0;
  static inline std::int64_t refuseAt = -1;  // allocations still to succeed
  static void* Allocate(std::uint64_t size) {
    if (refuseAt == 0) {
      refuseAt = -1;
      return nullptr;
    }
    if (refuseAt > 0) --refuseAt;
    ++live;
    return AllocateMemoryBlock(size);
  }
  static void Release(void* block) {
    --live;
    ReleaseMemoryBlock(block);
  }
};

class ChunkArrayTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    saved_ = TVectorAllocator();
    TVectorAllocator() = {CountingHooks::Allocate, CountingHooks::Release};
    CountingHooks::live = 0;
    CountingHooks::refuseAt = -1;
  }
  void TearDown() override {
    TVectorAllocator() = saved_;
    RendererTest::TearDown();
  }
  TVectorHooks saved_{};
};

TEST_F(ChunkArrayTest, RecordsFillChunksInOrderAndNeverMove) {
  CChunkArray<Record24> a;
  static_assert(CChunkArray<Record24>::kPerChunk == 2729);
  std::vector<Record24*> addresses;
  for (int i = 0; i < 2731; ++i) {
    Record24* r = a.Alloc();
    ASSERT_NE(r, nullptr);
    r->bytes[0] = std::uint8_t(i);
    addresses.push_back(r);
  }
  EXPECT_EQ(a.ChunkCount(), 2);
  // 2728 is the last of chunk 0, 2729 the first of chunk 1.
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(addresses[2728]) - reinterpret_cast<std::uint8_t*>(addresses[0]),
            2728 * 24);
  EXPECT_EQ(addresses[2730], addresses[2729] + 1);
  EXPECT_NE(addresses[2729], addresses[2728] + 1);
  for (int i = 0; i < 2731; ++i) {
    ASSERT_EQ(&a[i], addresses[i]);
    ASSERT_EQ(a[i].bytes[0], std::uint8_t(i));
  }
}

TEST_F(ChunkArrayTest, TheChunkTableGrowsByHalfFromSixteen) {
  struct Whole {
    std::uint8_t bytes[kChunkBytes];
  };
  CChunkArray<Whole> a;  // one record per chunk
  std::vector<std::int32_t> capacities;
  for (int i = 0; i < 40; ++i) {
    ASSERT_NE(a.Alloc(), nullptr);
    if (capacities.empty() || capacities.back() != a.Capacity()) capacities.push_back(a.Capacity());
  }
  EXPECT_EQ(capacities, (std::vector<std::int32_t>{16, 24, 36, 54}));
  a.FreeAll();
  EXPECT_EQ(CountingHooks::live, 0);
  EXPECT_EQ(a.Count(), 0u);
  EXPECT_EQ(a.Capacity(), 0);
}

TEST_F(ChunkArrayTest, FailedAllocationsLeaveTheCountsAndKeepWhatWasMade) {
  struct Case {
    const char* name;
    std::int64_t refuseAt;  // allocations of the append that succeed
    std::uint32_t chunksAfter;
  };
  // An append of 3000 records from empty: the table, then two chunks.
  for (const Case& c : {Case{"table", 0, 0}, Case{"first chunk", 1, 0}, Case{"second chunk", 2, 1}}) {
    SCOPED_TRACE(c.name);
    CChunkArray<Record24> a;
    CountingHooks::refuseAt = c.refuseAt;
    EXPECT_FALSE(a.Append(3000));
    EXPECT_EQ(a.Count(), 0u);
    EXPECT_EQ(std::uint32_t(a.ChunkCount()), c.chunksAfter);
    // The kept chunk serves the next append without a new allocation.
    const std::int64_t before = CountingHooks::live;
    ASSERT_TRUE(a.Append(10));
    EXPECT_EQ(CountingHooks::live, before + (c.chunksAfter == 0 ? 1 + (c.refuseAt == 0) : 0));
  }
  EXPECT_EQ(CountingHooks::live, 0);
}

TEST_F(ChunkArrayTest, LinearRunsStartAFreshChunkWhenTheCurrentOneIsTooShort) {
  CChunkArray<Record24> a;
  ASSERT_TRUE(a.Append(2729 - 200));  // 200 slots left in chunk 0
  Record24* run = a.AllocLinear(300);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run, &a[2729]);
  EXPECT_EQ(a.Count(), 2729u + 300u);
  // A run that fits stays in the current chunk.
  Record24* next = a.AllocLinear(5);
  EXPECT_EQ(next, &a[3029]);
  EXPECT_EQ(a.AllocLinear(2730), nullptr);
  EXPECT_EQ(a.AllocLinear(0), nullptr);
}

TEST_F(ChunkArrayTest, RollBacksReuseChunksAndTheTableResizes) {
  CChunkArray<Record24> a;
  ASSERT_TRUE(a.Append(6000));  // three chunks
  const std::int64_t live = CountingHooks::live;
  Record24* third = &a[5500];
  a.SetCount(100);
  EXPECT_EQ(a.Count(), 100u);
  ASSERT_TRUE(a.Append(5900));
  EXPECT_EQ(CountingHooks::live, live);
  EXPECT_EQ(&a[5500], third);
  // A table of two keeps two chunks and counts no record beyond them.
  ASSERT_TRUE(a.ResizeTable(2));
  EXPECT_EQ(a.ChunkCount(), 2);
  EXPECT_EQ(a.Capacity(), 2);
  EXPECT_EQ(a.Count(), 2u * 2729u);
  ASSERT_TRUE(a.ResizeTable(0));
  EXPECT_EQ(CountingHooks::live, 0);
}

}  // namespace
