// The GI grid's per-line block chains and the slab swap that lends the
// frame's sample lines to the evaluation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "renderer/Source/GI/BufferGI_Alloc.h"
#include "renderer/Source/UMemory.h"
#include "renderer_fixture.h"

namespace {

using GILineStoreTest = RendererTest;

// A request has to fit in one block: 4048 bytes go through, 4049 come back null, although usage
// counts 4096 per block. After 4044 bytes, 4 are left, so 1 more byte lands in the same block
// while 5 start a second one.
TEST_F(GILineStoreTest, RequestsFillTheHeadBlockOrStartANewOne) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> sizes;
    bool lastFits;
    std::uint32_t blocks;
  } cases[] = {
      {"a whole block", {4048}, true, 1},
      {"more than a block", {4049}, false, 1},
      {"1 byte into the last 4", {4044, 1}, true, 1},
      {"5 bytes into the last 4", {4044, 5}, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAllocatorGI store;
    ASSERT_NE(store.mLines.AppendNew(), nullptr);
    std::vector<unsigned char*> got;
    for (std::uint32_t size : c.sizes) got.push_back(static_cast<unsigned char*>(store.Alloc(size, 0)));
    EXPECT_EQ(got.back() != nullptr, c.lastFits);
    EXPECT_EQ(store.mLines[0].BlockCount(), c.blocks);
    EXPECT_EQ(store.GetMemUsage(), 4096u * c.blocks);
    // Only a second request served from the same block has a known address, directly behind the
    // first; a new block may lie anywhere.
    if (got.size() == 2 && c.blocks == 1) EXPECT_EQ(got[1], got[0] + 4044);
    // The memory handed out is usable to its last byte.
    for (std::size_t k = 0; k < got.size(); ++k)
      if (got[k]) got[k][c.sizes[k] - 1] = 0xAB;
    store.Destroy();
    EXPECT_EQ(store.GetMemUsage(), 0u);
  }
}

TEST_F(GILineStoreTest, MovingDownDropsTheFirstLinesAndEmptiesTheLast) {
  // The shifts cover no move, a partial one, exactly all five lines, and more lines than exist.
  for (std::int32_t n : {0, 2, 5, 7}) {
    SCOPED_TRACE(n);
    std::uint64_t charged = 0, start = 0;
    GetMemoryStats(nullptr, &start, nullptr, nullptr);
    CAllocatorGI store;
    std::vector<void*> first;
    for (int i = 0; i < 5; ++i) {
      ASSERT_NE(store.mLines.AppendNew(), nullptr);
      first.push_back(store.Alloc(4, i));
      for (int k = 0; k < i; ++k) store.Alloc(4000, i);  // line i holds max(1, i) blocks
    }
    store.MoveDown(n);
    for (int i = 0; i < 5; ++i) {
      const int from = i + n;
      EXPECT_EQ(store.mLines[i].BlockCount(), from < 5 ? std::uint32_t(std::max(1, from)) : 0u) << i;
    }
    store.Destroy();
    // The charge returns to its starting value only if the blocks dropped by the move are released
    // as well as those freed by Destroy.
    GetMemoryStats(nullptr, &charged, nullptr, nullptr);
    EXPECT_EQ(charged, start);
  }
}

TEST_F(GILineStoreTest, TheSlabSwapLendsOnlyTheArraysThatAreTheirOwn) {
  constexpr int kLines = 3;
  std::vector<unsigned char*> one(kLines), two(kLines), three(kLines);
  for (int i = 0; i < kLines; ++i) {
    one[i] = static_cast<unsigned char*>(AllocateMemoryBlock(64));
    two[i] = static_cast<unsigned char*>(AllocateMemoryBlock(64));
    three[i] = static_cast<unsigned char*>(AllocateMemoryBlock(32));
  }
  // Array four is array two again.
  GILineBuffers buffers{kLines, 64, 32, {one.data(), two.data(), three.data(), two.data()}, true};
  std::uint64_t lent = 0, before = 0, after = 0;
  GetMemoryStats(nullptr, &before, nullptr, nullptr);
  {
    // The arrays are filled again when swap goes out of scope, so the final charge must be read
    // after the closing brace.
    CSlabSwap swap(&buffers);
    swap.PushSlab();
    for (int i = 0; i < kLines; ++i) {
      EXPECT_EQ(one[i], nullptr);
      EXPECT_EQ(two[i], nullptr);
      EXPECT_EQ(three[i], nullptr);
    }
    GetMemoryStats(nullptr, &lent, nullptr, nullptr);
    EXPECT_LT(lent, before);
  }
  GetMemoryStats(nullptr, &after, nullptr, nullptr);
  // Filling array two a second time through array four would leave the charge higher than before.
  EXPECT_EQ(after, before);
  for (int i = 0; i < kLines; ++i) {
    ASSERT_NE(one[i], nullptr);
    ASSERT_NE(two[i], nullptr);
    ASSERT_NE(three[i], nullptr);
    EXPECT_GE(GetBlockSize(one[i]), 64u);
    EXPECT_GE(GetBlockSize(three[i]), 32u);
  }
  // A refused line is reported and the rest stay empty.
  {
    CSlabSwap swap(&buffers);
    swap.PushSlab();
    FailAllocationAfter(4);
  }
  FailAllocationAfter(-1);
  EXPECT_EQ(ErrorId(), "GILL -15");
  EXPECT_NE(one[1], nullptr);
  EXPECT_EQ(two[1], nullptr);
  EXPECT_EQ(one[2], nullptr);
  // An aborted job lends nothing and takes nothing back.
  {
    // The error reported above still stands, and it is what makes this job count as aborted.
    CSlabSwap swap(&buffers);
    swap.PushSlab();
  }
  EXPECT_NE(one[0], nullptr);
}

}  // namespace
