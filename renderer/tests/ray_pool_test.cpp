/*
 * Checks that ray records are lent and given back by per-thread pools, and that a volume list adds
 * or removes a group on alternate calls. The pool tests point the global frame at arrays owned by
 * the fixture, then compare the returned addresses and the depth counters, so they depend on Make
 * running first. The volume test needs no pools.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayRecord.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RayTracer/ReflectionRays.h"

namespace {

// Two threads' pools of depth N, set up by hand.
class RayPoolTest : public ::testing::Test {
 protected:
  // Each pool gets n + 1 records: n to lend, and a spare at index n. With n = 1, record 0 is lent
  // and record 1 is the spare. DisposeRay is passed no thread number, so every record carries its
  // own.
  void Make(std::uint32_t n) {
    for (std::uint32_t t = 0; t < 2; ++t) {
      records_[t] = std::make_unique<RayRecord[]>(n + 1);
      for (std::uint32_t i = 0; i <= n; ++i) records_[t][i].shade.threadIndex = t;
      pools_[t] = records_[t].get();
    }
    theRayFrame.recursionDepth = n;
    theRayFrame.rayPools = pools_;
    theRayFrame.poolDepth = depth_;
  }
  // The frame holds raw pointers into this fixture, so it is reset before they dangle.
  void TearDown() override { theRayFrame = RayTracerFrame{}; }
  std::unique_ptr<RayRecord[]> records_[2];
  RayRecord* pools_[2] = {};
  std::uint32_t depth_[2] = {0, 0};
};

TEST_F(RayPoolTest, WithoutPoolsNothingIsHandedOut) {
  EXPECT_EQ(NewRay(0), nullptr);
  EXPECT_EQ(NewRay2(0), nullptr);
  EXPECT_EQ(NewShadowRay(0), nullptr);
  DisposeRay(nullptr);
}

TEST_F(RayPoolTest, AtDepthOneTheSpareIsSharedAndItsDisposalKeepsTheCallersRecord) {
  Make(1);
  RayRecord* mine = NewRay(0);
  EXPECT_EQ(mine, &pools_[0][0]);
  EXPECT_EQ(depth_[0], 1u);
  EXPECT_EQ(NewRay2(0), nullptr);
  RayRecord* spare = NewRay(0);
  EXPECT_EQ(spare, &pools_[0][1]);
  EXPECT_EQ(NewShadowRay(0), spare);
  EXPECT_EQ(depth_[0], 1u);
  // Giving back the spare must not give back the caller's own record.
  DisposeRay(spare);
  EXPECT_EQ(depth_[0], 1u);
  EXPECT_EQ(NewRay(0), spare);
  EXPECT_EQ(depth_[1], 0u);
  DisposeRay(mine);
  EXPECT_EQ(depth_[0], 0u);
  EXPECT_EQ(NewRay2(1), &pools_[1][0]);
  EXPECT_EQ(depth_[1], 1u);
}

TEST_F(RayPoolTest, VolumeListToggles) {
  GroupRec groups[101]{};
  for (int i = 0; i < 101; ++i) groups[i].attributes.word[37] = 1.0f + i * 0.01f;
  VolumeList list{};
  list.entry[0] = {nullptr, 1.0003f};
  // Toggling a listed group twice moves it to the end.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(AddVolume(&list, &groups[i]), 0);
  // The list holds groups 0, 1, 2 in entries 1 to 3. This call removes group 0 and the others move
  // down; the next appends it at entry 3.
  EXPECT_EQ(AddVolume(&list, &groups[0]), 1);
  EXPECT_EQ(AddVolume(&list, &groups[0]), 0);
  ASSERT_EQ(list.count, 3u);
  EXPECT_EQ(list.entry[1].group, &groups[1]);
  EXPECT_EQ(list.entry[3].group, &groups[0]);
  EXPECT_FLOAT_EQ(list.entry[3].refractionIndex, 1.0f);
  // An unlisted group toggled twice leaves the list as it was.
  VolumeList before = list;
  AddVolume(&list, &groups[50]);
  AddVolume(&list, &groups[50]);
  ASSERT_EQ(list.count, before.count);
  // Entry 0 lies outside the count, hence the inclusive bound.
  for (std::uint32_t i = 0; i <= list.count; ++i) EXPECT_EQ(list.entry[i].group, before.entry[i].group);
  // A copy carries entry 0.
  VolumeList copy{};
  list.entry[0].refractionIndex = 1.33f;
  CopyVolume(&copy, &list);
  EXPECT_EQ(copy.count, 3u);
  EXPECT_FLOAT_EQ(copy.entry[0].refractionIndex, 1.33f);
  EXPECT_EQ(copy.entry[2].group, &groups[2]);
}

}  // namespace
