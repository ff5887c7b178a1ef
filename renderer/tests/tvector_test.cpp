/*
 * Tests TVector's storage: how capacity grows and shrinks, what survives a failed allocation, and
 * where memory comes from and returns to. The cases fill a vector to 16 elements or beyond,
 * because the first array holds 16 and a full vector must allocate on its next append. The
 * allocator hooks are global, so the case that swaps them puts the old ones back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "renderer/Source/UMemory.h"
#include "renderer/services/memory/TVector.h"
#include "renderer_fixture.h"

namespace {

using TVectorTest = RendererTest;

TEST_F(TVectorTest, GrowsByHalfFromSixteenAndKeepsItsElements) {
  TVector<std::int32_t> v;
  std::vector<std::uint32_t> capacities;
  for (std::int32_t i = 0; i < 100; ++i) {
    ASSERT_TRUE(v.Append(i));
    if (capacities.empty() || capacities.back() != v.Capacity()) capacities.push_back(v.Capacity());
  }
  // The half is rounded down: 81 + 40 gives 121, enough for all 100 elements.
  EXPECT_EQ(capacities, (std::vector<std::uint32_t>{16, 24, 36, 54, 81, 121}));
  for (std::int32_t i = 0; i < 100; ++i) EXPECT_EQ(v[i], i);
  // A smaller capacity keeps the first elements; 0 frees the array.
  ASSERT_TRUE(v.SetCapacity(10));
  EXPECT_EQ(v.Count(), 10u);
  EXPECT_EQ(v[9], 9);
  ASSERT_TRUE(v.SetCapacity(0));
  EXPECT_EQ(v.Data(), nullptr);
  EXPECT_EQ(v.Count(), 0u);
}

TEST_F(TVectorTest, AFailedGrowthLeavesTheVectorAsItWas) {
  TVector<double> v;
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(v.Append(i * 0.5));
  const double* data = v.Data();
  // The vector is full, so the next append must allocate. The failure is spent on that one call:
  // the same append succeeds below.
  FailAllocationAfter(0);
  EXPECT_FALSE(v.Append(99.0));
  EXPECT_EQ(v.Count(), 16u);
  EXPECT_EQ(v.Capacity(), 16u);
  EXPECT_EQ(v.Data(), data);
  EXPECT_EQ(v[15], 7.5);
  EXPECT_TRUE(v.Append(99.0));
  EXPECT_EQ(v[16], 99.0);
}

TEST_F(TVectorTest, VectorsOfVectorsMoveTheirInnerArraysAndStorageComesFromTheHooks) {
  std::uint64_t charged = 0;
  {
    TVector<TVector<std::int32_t>> outer;
    for (int k = 0; k < 20; ++k) {
      // Good only until the next AppendNew: the seventeenth outgrows the outer array and moves the
      // inner vectors.
      TVector<std::int32_t>* inner = outer.AppendNew();
      ASSERT_NE(inner, nullptr);
      for (int i = 0; i <= k; ++i) ASSERT_TRUE(inner->Append(k * 100 + i));
    }
    for (int k = 0; k < 20; ++k) {
      ASSERT_EQ(outer[k].Count(), std::uint32_t(k + 1));
      EXPECT_EQ(outer[k][k], k * 100 + k);
    }
    GetMemoryStats(nullptr, &charged, nullptr, nullptr);
    EXPECT_GT(charged, 0u);
  }
  // Zero means the outer destructor released the inner arrays too, moved ones included.
  GetMemoryStats(nullptr, &charged, nullptr, nullptr);
  EXPECT_EQ(charged, 0u);

  static int allocations;
  allocations = 0;  // a captureless hook counts in a static, which outlives the run
  TVectorHooks saved = TVectorAllocator();
  TVectorAllocator() = {[](std::uint64_t size) -> void* {
                          ++allocations;
                          return UMAllocate(size);
                        },
                        UMFree};
  {
    // The scope frees v's array before the saved hooks return. Seventeen elements take two arrays,
    // of 16 and 24.
    TVector<std::int32_t> v;
    for (int i = 0; i < 17; ++i) v.Append(i);
  }
  TVectorAllocator() = saved;
  EXPECT_EQ(allocations, 2);
}

}  // namespace

// Appending one of the vector's own elements when it is full: the element
// must be read before growth moves and releases the old array.
TEST_F(TVectorTest, AppendingAnOwnElementWhileGrowingCopiesItFirst) {
  TVector<std::vector<int>> v;
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(v.Append(std::vector<int>(3, i)));
  ASSERT_EQ(v.Count(), v.Capacity());
  ASSERT_TRUE(v.Append(v[5]));
  EXPECT_EQ(v[16], std::vector<int>(3, 5));
  EXPECT_EQ(v[5], std::vector<int>(3, 5));
  TVector<double> d;
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(d.Append(i + 0.25));
  ASSERT_TRUE(d.Append(d[15]));
  EXPECT_EQ(d[16], 15.25);
}
