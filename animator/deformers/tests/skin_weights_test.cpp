// The skin's listed weights from bone envelopes: every bone within the
// maximum weighs a vertex, the farther ones beyond it none, a small share
// falls below the threshold, and a point on a bone takes the largest finite
// weight.
#include <gtest/gtest.h>

#include <cmath>

#include "animator/deformers/skin_weights.h"

namespace {

// Point bones (length 0) at (x, 0, 0) for each x.
std::vector<SlowSkinBone> BonesAt(std::initializer_list<double> xs, std::int32_t maximum, double threshold) {
  std::vector<SlowSkinBone> bones;
  for (double x : xs) {
    SlowSkinBone b;
    b.strengthMatrix.m[3][0] = -x;
    b.maxInfluences = maximum;
    b.threshold = threshold;
    bones.push_back(b);
  }
  return bones;
}

CVertexListVec<Cxyz> PointsAt(std::initializer_list<double> xs) {
  CVertexListVec<Cxyz> points;
  for (double x : xs) {
    const double p[3] = {x, 0, 0};
    points.PushBack(p);
  }
  return points;
}

std::vector<std::int32_t> Vertices(const std::vector<SkinWeightEntry>& list) {
  std::vector<std::int32_t> out;
  for (const SkinWeightEntry& e : list) out.push_back(e.vertex);
  return out;
}

TEST(SkinWeightsTest, WithinTheMaximumEveryBoneWeighsEveryVertex) {
  auto bones = BonesAt({0, 10, 20}, 5, 0);
  const auto lists = SkinEnvelopeWeights(bones, PointsAt({1, 5, 12.5, 19, 30}));
  ASSERT_EQ(lists.size(), 3u);
  for (const auto& list : lists) EXPECT_EQ(Vertices(list), (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
  // Not normalised: at x = 1 the squared distances are 1, 81 and 361, so the
  // nearest bone weighs 361 and the farthest 1.
  EXPECT_DOUBLE_EQ(lists[0][0].weight, 361);
  EXPECT_DOUBLE_EQ(lists[2][0].weight, 1);
}

TEST(SkinWeightsTest, BeyondTheMaximumTheFarthestBonesWeighNothing) {
  auto bones = BonesAt({0, 10, 20}, 2, 0);
  const auto lists = SkinEnvelopeWeights(bones, PointsAt({1, 19, 11}));
  EXPECT_EQ(Vertices(lists[0]), (std::vector<std::int32_t>{0}));
  EXPECT_EQ(Vertices(lists[1]), (std::vector<std::int32_t>{0, 1, 2}));
  EXPECT_EQ(Vertices(lists[2]), (std::vector<std::int32_t>{1, 2}));
}

TEST(SkinWeightsTest, AShareBelowTheThresholdIsDropped) {
  // At x = 1 the far bone's share is 1 / 82.
  struct Case {
    double threshold;
    std::size_t farEntries;
  } cases[] = {{0, 1}, {0.0001, 1}, {0.05, 0}};
  for (const Case& c : cases) {
    auto bones = BonesAt({0, 10}, 5, c.threshold);
    const auto lists = SkinEnvelopeWeights(bones, PointsAt({1}));
    EXPECT_EQ(lists[0].size(), 1u) << c.threshold;
    EXPECT_EQ(lists[1].size(), c.farEntries) << c.threshold;
  }
}

TEST(SkinWeightsTest, APointOnABoneTakesTheLargestWeightAndThatBoneAlone) {
  auto bones = BonesAt({0, 10}, 5, 0.0001);
  const auto lists = SkinEnvelopeWeights(bones, PointsAt({0, 1e-200, 1e-320, 10}));
  ASSERT_EQ(Vertices(lists[0]), (std::vector<std::int32_t>{0, 1, 2}));
  for (const SkinWeightEntry& e : lists[0]) {
    EXPECT_TRUE(std::isfinite(e.weight)) << e.vertex;
    EXPECT_EQ(e.weight, kSkinMaximumWeight) << e.vertex;
  }
  EXPECT_EQ(Vertices(lists[1]), (std::vector<std::int32_t>{3}));
}

TEST(SkinWeightsTest, NoBonesOrNoPointsGiveEmptyLists) {
  std::vector<SlowSkinBone> none;
  EXPECT_TRUE(SkinEnvelopeWeights(none, PointsAt({1})).empty());
  auto bones = BonesAt({0}, 5, 0);
  const auto lists = SkinEnvelopeWeights(bones, PointsAt({}));
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_TRUE(lists[0].empty());
}

}  // namespace
