// The skin blend shared by the walk, the program's skinning and the rigging.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "renderer/DeformMgr/source/DeformSkin.h"

namespace {

Atlas::Matrix4 Translation(double x, double y, double z) {
  Atlas::Matrix4 m;
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return m;
}

SlowSkinBone SlowBone(double tx, double ty, double tz, int maxInfluences = 5) {
  SlowSkinBone bone;
  bone.boneMatrix = Translation(tx, ty, tz);
  bone.distancePower = 2;
  bone.maxInfluences = maxInfluences;
  return bone;
}

TEST(DeformSkinTest, FalloffCurvesAndDistancePowers) {
  const double h = 0.3;
  const struct {
    int code;
    double expected;
  } curves[] = {{1, 0.7},
                {2, std::pow(0.7, 2)},
                {3, std::pow(0.7, 4)},
                {4, std::pow(0.7, 8)},
                {5, std::pow(0.7, 16)},
                {0, std::cos(h * std::numbers::pi) * 0.5 + 0.5},
                {6, std::cos(h * std::numbers::pi) * 0.5 + 0.5}};
  for (const auto& c : curves) EXPECT_NEAR(SkinFalloff(c.code, h), c.expected, 1e-15) << "code " << c.code;
  const double powers[][2] = {{1, 1}, {2, 2}, {3, 4}, {4, 8}, {5, 16}, {6, 32}, {7, 1}, {-1, 1}};
  for (const auto& p : powers) EXPECT_EQ(SkinDistanceExponent(static_cast<int>(p[0])), p[1]) << "code " << p[0];
}

TEST(DeformSkinTest, BoneStrengthMeasuresToTheSegmentAndFallsOff) {
  // A falloff bone with inner radius 1 and outer radius 2: limits 1 and 4,
  // range 3; at distance √2.5, h = 0.5.
  SlowSkinBone bone = SlowBone(0, 0, 0);
  bone.boneFlags = kSlowBoneUseFalloff;
  bone.falloffType = 1;
  bone.innerLimit = 1, bone.outerLimit = 4, bone.falloffRange = 3;
  const double atHalf[3] = {std::sqrt(2.5), 0, 0};
  ComputeBoneStrength(&bone, 1, atHalf);
  EXPECT_NEAR(bone.weight, 0.5, 1e-12);
  EXPECT_TRUE(bone.boneFlags & kSlowBoneTakesPart);
  const double beyond[3] = {2.01, 0, 0};
  ComputeBoneStrength(&bone, 1, beyond);
  EXPECT_EQ(bone.weight, 0.0);
  const double inside[3] = {0.5, 0, 0};
  bone.strength = 3;
  ComputeBoneStrength(&bone, 1, inside);
  EXPECT_EQ(bone.weight, 3.0);
  bone.boneFlags |= kSlowBoneWeightByLength;
  bone.length = 2;
  ComputeBoneStrength(&bone, 1, inside);
  EXPECT_EQ(bone.weight, 6.0);

  // Distances of a bone of length 2 along z, and of a length-0 bone.
  const struct {
    double length;
    double point[3];
    double distanceSquared;
  } cases[] = {
      {0, {1, 0, 5}, 26},   // length 0: to the origin
      {2, {1, 0, -3}, 10},  // before the origin: to the origin
      {2, {1, 0, 1}, 1},    // beside the segment
      {2, {1, 0, 5}, 10},   // past the tip: to the tip
  };
  for (const auto& c : cases) {
    SlowSkinBone measured = SlowBone(0, 0, 0);
    measured.length = c.length;
    ComputeBoneStrength(&measured, 1, c.point);
    EXPECT_DOUBLE_EQ(measured.distanceSquared, c.distanceSquared) << c.length << " " << c.point[2];
  }
}

TEST(DeformSkinTest, FastSkinFollowsEachListInVertexOrder) {
  const SkinWeightEntry listA[] = {{0, 1.0}, {2, 1.0}, {5, 1.0}};
  const SkinWeightEntry listB[] = {{0, 1.0}, {1, 3.0}, {2, 1.0}};
  FastSkinBone bones[2];
  bones[0].weightList = listA, bones[0].entryCount = 3, bones[0].boneMatrix = Translation(4, 0, 0);
  bones[1].weightList = listB, bones[1].entryCount = 3, bones[1].boneMatrix = Translation(0, 4, 0);
  bones[0].meshMatrix = Translation(0, 0, 1);  // the start moves every point up by 1

  const struct {
    std::int32_t vertex;
    double expected[3];
  } visits[] = {
      {0, {2, 2, 1}},  // both bones, equal weights
      {1, {0, 4, 1}},  // bone B alone
      {2, {2, 2, 1}},
      {1, {0, 0, 1}},  // both cursors moved past 1: the start transform
      {-1, {0, 0, 1}},
      {5, {4, 0, 1}},  // bone A's next entry is 5, found without visiting 3 and 4
  };
  for (const auto& v : visits) {
    double p[3] = {0, 0, 0};
    DeformSkinVertexFast(bones, 2, v.vertex, p, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(p[i], v.expected[i]) << "vertex " << v.vertex << " axis " << i;
  }

  // A user map weighs a bone per vertex; 0 takes the bone out.
  const std::uint8_t map[] = {0, 255};
  bones[0].userMap = {map, 2};
  double p[3] = {0, 0, 0};
  DeformSkinVertexFast(bones, 2, 0, p, nullptr);
  EXPECT_DOUBLE_EQ(p[0], 0);
  EXPECT_DOUBLE_EQ(p[1], 4);
}

// Bones whose distances squared from the origin are given; bone i moves a
// point by 21 along axis i (bones past the third along x).
std::vector<SlowSkinBone> BonesAt(const std::vector<double>& distancesSquared, int maxInfluences, double threshold,
                                  int distancePower = 1) {
  std::vector<SlowSkinBone> bones;
  for (std::size_t i = 0; i < distancesSquared.size(); ++i) {
    SlowSkinBone bone = SlowBone(i % 3 == 0 ? 21 : 0, i % 3 == 1 ? 21 : 0, i % 3 == 2 ? 21 : 0, maxInfluences);
    bone.strengthMatrix = Translation(std::sqrt(distancesSquared[i]), 0, 0);
    bone.distancePower = distancePower;
    bone.threshold = threshold;
    bones.push_back(bone);
  }
  return bones;
}

TEST(DeformSkinTest, SlowSkinKeepsTheNearestBonesAndDropsWeakOnes) {
  const struct {
    const char* name;
    std::vector<double> distancesSquared;
    int maxInfluences;
    double threshold;
    double expected[3];
  } cases[] = {
      // Distances squared 1, 4, 16 over dmax 16 weigh 16, 4, 1.
      {"all three within the maximum", {1, 4, 16}, 5, 0, {16, 4, 1}},
      {"maximum 1: the nearest alone", {16, 1, 4}, 1, 0, {0, 21, 0}},
      {"maximum 2: dmax of the kept", {1, 4, 16}, 2, 0, {16.8, 4.2, 0}},
      {"equal distances: the later bone leads", {1, 1, 1}, 1, 0, {0, 0, 21}},
      {"threshold drops the weak shares", {1, 4, 16}, 5, 0.5, {21, 0, 0}},
      {"all dropped: the start transform", {1, 1, 1}, 5, 0.5, {0, 0, 0}},
      {"maximum 0 keeps none", {1, 4}, 0, 0, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    std::vector<SlowSkinBone> bones = BonesAt(c.distancesSquared, c.maxInfluences, c.threshold);
    double p[3] = {0, 0, 0};
    DeformSkinVertexSlow(bones.data(), static_cast<int>(bones.size()), 3, p, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], c.expected[i], 1e-9) << c.name << " axis " << i;
    // Excluding a bone clears its run-time mark only.
    for (const auto& bone : bones) EXPECT_EQ(bone.boneFlags & ~kSlowBoneTakesPart, 0) << c.name;
  }
}

// The nearest bones are those of the whole order (ascending distance, the
// later bone first among equals), whatever the count kept, with many ties.
TEST(DeformSkinTest, TheNearestBonesAreTheFirstOfTheWholeOrder) {
  std::uint32_t seed = 12345;
  const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 2000; ++round) {
    const int count = 1 + int(next() % 16), keep = int(next() % 11);
    std::vector<SlowSkinBone> bones(static_cast<std::size_t>(count));
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      bones[std::size_t(i)].maxInfluences = keep;
      bones[std::size_t(i)].distanceSquared = double(next() % 6);
      bones[std::size_t(i)].boneFlags = kSlowBoneTakesPart;
      order[std::size_t(i)] = i;
    }
    std::sort(order.begin(), order.end(), [&](int a, int b) {
      const double da = bones[std::size_t(a)].distanceSquared, db = bones[std::size_t(b)].distanceSquared;
      return da < db || (da == db && a > b);
    });
    double dmax = 0;
    std::vector<bool> kept(static_cast<std::size_t>(count), keep >= count);
    for (int k = 0; k < std::min(keep, count); ++k) {
      kept[std::size_t(order[std::size_t(k)])] = true;
      dmax = std::max(dmax, bones[std::size_t(order[std::size_t(k)])].distanceSquared);
    }
    if (keep >= count)
      for (const SlowSkinBone& b : bones) dmax = std::max(dmax, b.distanceSquared);
    EXPECT_EQ(BoneSelectNearest(bones.data(), count), dmax) << "round " << round;
    for (int i = 0; i < count; ++i)
      EXPECT_EQ((bones[std::size_t(i)].boneFlags & kSlowBoneTakesPart) != 0, kept[std::size_t(i)])
          << "round " << round << " bone " << i << " of " << count << " keeping " << keep;
  }
}

TEST(DeformSkinTest, SlowSkinUserMapsWeighOnlyTheVerticesTheyHold) {
  // Two equal bones; bone 0's map byte 0 takes it out of vertex 1 only.
  const std::uint8_t map[] = {255, 0};
  const struct {
    std::int32_t vertex;
    double expected[2];
  } cases[] = {
      {0, {10.5, 10.5}},  // byte 255: full weight
      {1, {0, 21}},       // byte 0: bone 1 alone
      {2, {10.5, 10.5}},  // past the map: not weighted by it
      {-1, {10.5, 10.5}}, // no vertex index: maps are not read
  };
  for (const auto& c : cases) {
    std::vector<SlowSkinBone> bones = BonesAt({1, 1}, 5, 0);
    bones[0].userMap = {map, 2};
    double p[3] = {0, 0, 0};
    DeformSkinVertexSlow(bones.data(), 2, c.vertex, p, nullptr);
    EXPECT_NEAR(p[0], c.expected[0], 1e-12) << "vertex " << c.vertex;
    EXPECT_NEAR(p[1], c.expected[1], 1e-12) << "vertex " << c.vertex;
  }
}

TEST(DeformSkinTest, APointOnABoneStaysFiniteAndFollowsThatBone) {
  // 1/r^k of a tiny or denormal r is infinite; the weight stops at 1e100.
  const double onBone[] = {0, 1e-200, 1e-320, 4.9e-324};
  for (int power : {1, 2, 6}) {
    for (double d2 : onBone) {
      std::vector<SlowSkinBone> bones = BonesAt({d2, 1, 4}, 5, 0, power);
      bones[0].strength = 1e10;
      double p[3] = {0, 0, 0};
      DeformSkinVertexSlow(bones.data(), 3, 0, p, nullptr);
      EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2])) << d2 << " power " << power;
      EXPECT_NEAR(p[0], 21, 1e-9) << d2 << " power " << power;
      EXPECT_NEAR(p[1], 0, 1e-9) << d2 << " power " << power;
    }
  }
  // The fast skin clamps listed weights the same way.
  const SkinWeightEntry huge[] = {{0, 1e308}};
  const SkinWeightEntry small[] = {{0, 1.0}};
  FastSkinBone fast[2];
  fast[0].weightList = huge, fast[0].entryCount = 1, fast[0].boneMatrix = Translation(2, 0, 0);
  fast[1].weightList = small, fast[1].entryCount = 1;
  double p[3] = {0, 0, 0};
  DeformSkinVertexFast(fast, 2, 0, p, nullptr);
  EXPECT_NEAR(p[0], 2, 1e-9);
}

TEST(DeformSkinTest, NormalsBlendWithoutTranslationAndAreNormalised) {
  for (bool slow : {false, true}) {
    double n[3] = {0, 0, 2}, zero[3] = {0, 0, 0}, p[3] = {0, 0, 0};
    const SkinWeightEntry list[] = {{0, 1.0}};
    FastSkinBone fast;
    fast.weightList = list, fast.entryCount = 1;
    fast.boneNormalMatrix = Translation(5, 0, 0);
    std::vector<SlowSkinBone> bones = BonesAt({1}, 5, 0);
    bones[0].boneNormalMatrix = Translation(5, 0, 0);
    const auto deform = [&](double* normal) {
      if (slow) {
        DeformSkinVertexSlow(bones.data(), 1, 0, p, normal);
      } else {
        DeformSkinVertexFast(&fast, 1, 0, p, normal);
      }
    };
    deform(n);
    EXPECT_DOUBLE_EQ(n[0], 0) << slow;
    EXPECT_DOUBLE_EQ(n[2], 1) << slow;
    deform(zero);
    EXPECT_EQ(zero[0] + zero[1] + zero[2], 0.0) << slow;
  }
}

}  // namespace
