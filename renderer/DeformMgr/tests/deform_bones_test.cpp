// The Bones step: the carry and push rules, the blend, and the stream's
// bones walked as the step moves them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "renderer/DeformMgr/source/DeformBones.h"
#include "renderer/DeformMgr/source/DeformStreamFormat.h"
#include "renderer/DeformMgr/source/DeformationData.h"
#include "renderer/DeformMgr/source/DeformationWalk.h"

namespace {

Atlas::Matrix4 Moved(double x, double y, double z) {
  Atlas::Matrix4 m;
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return m;
}

// A bone along z from `origin` of the length, carrying what it holds by
// `shift`; the falloff between the radii when they are given.
BoneRecord Bone(const double origin[3], double length, const double shift[3], double inner = 0, double outer = 0) {
  BoneRecord b;
  b.restMatrix = Moved(-origin[0], -origin[1], -origin[2]);
  b.poseMatrix = Moved(origin[0] + shift[0], origin[1] + shift[1], origin[2] + shift[2]);
  b.length = length;
  b.strength = 1;
  b.falloffType = 1;
  if (outer > 0) {
    b.boneFlags |= kBoneUseFalloff;
    b.innerRadius = inner, b.outerRadius = outer, b.falloffRange = outer - inner;
  }
  return b;
}

struct Rig {
  DeformerSettings settings;
  DeformRegionBox region;
  std::vector<BoneRecord> bones;
  Rig() {
    settings.kind = 11;
    settings.bones.blendMode = 1;
    settings.bones.blendPower = 3;
  }
  std::array<double, 3> Run(std::array<double, 3> p, std::int32_t vertex = 0) {
    settings.bones.boneCount = std::int32_t(bones.size());
    BonesWork work{bones.data(), std::int32_t(bones.size())};
    DeformCall call{&settings, &region, p.data(), vertex, &work};
    EXPECT_EQ(DMDeformDeform(11, call), 0);
    return p;
  }
};

const double kOrigin[3] = {0, 0, 0}, kFar[3] = {10, 0, 0};
const double kRight[3] = {1, 0, 0}, kUp[3] = {0, 5, 0};

void ExpectAt(const std::array<double, 3>& p, double x, double y, double z, const char* what) {
  EXPECT_NEAR(p[0], x, 1e-12) << what;
  EXPECT_NEAR(p[1], y, 1e-12) << what;
  EXPECT_NEAR(p[2], z, 1e-12) << what;
}

TEST(DeformBonesTest, HoldsAndBlendsAsTheRulesSay) {
  {
    Rig rig;  // beyond every outer radius, falloff on: no bone holds it
    rig.bones = {Bone(kOrigin, 2, kRight, 0.5, 1), Bone(kFar, 2, kUp, 0.5, 1)};
    ExpectAt(rig.Run({5, 0, 1}), 5, 0, 1, "beyond the radii");
  }
  {
    Rig rig;  // on the first bone with mode 1: that bone alone
    rig.bones = {Bone(kOrigin, 2, kRight), Bone(kFar, 2, kUp)};
    ExpectAt(rig.Run({0, 0, 1}), 1, 0, 1, "on the first bone");
    rig.settings.bones.blendMode = 2;  // the plain mean of both carries
    ExpectAt(rig.Run({0, 0, 1}), 0.5, 2.5, 1, "mode 2");
  }
  {
    Rig rig;  // halfway between the radii, linear curve: half the carry
    rig.bones = {Bone(kOrigin, 0, kRight, 1, 3)};
    ExpectAt(rig.Run({2, 0, 0}), 2.5, 0, 0, "half held");
    rig.bones[0].falloffType = 0;  // the cosine curve is one half there too
    ExpectAt(rig.Run({2, 0, 0}), 2.5, 0, 0, "cosine");
  }
  {
    Rig rig;  // a switched-off bone carries the point along and counts nowhere
    rig.bones = {Bone(kOrigin, 2, kRight), Bone(kFar, 2, kUp)};
    rig.bones[0].boneFlags |= kBoneOff;
    ExpectAt(rig.Run({0, 0, 1}), 0, 5, 1, "first bone off");
    EXPECT_EQ(rig.bones[0].weight, 0);
    EXPECT_EQ(rig.bones[0].distance, 0);
  }
}

TEST(DeformBonesTest, AWeightTableZeroKeepsTheVertexAndVertexMinusOneTakesNoTable) {
  Rig rig;
  rig.bones = {Bone(kOrigin, 2, kRight)};
  const std::uint8_t table[3] = {255, 0, 51};
  rig.bones[0].weightMap = {table, 3};
  // Bytes weigh by 1/255 in single precision, as they always have.
  ExpectAt(rig.Run({0, 0, 1}, 0), 255 * double(1.0f / 255.0f), 0, 1, "byte 255");
  ExpectAt(rig.Run({0, 0, 1}, 1), 0, 0, 1, "byte 0");
  ExpectAt(rig.Run({0, 0, 1}, -1), 1, 0, 1, "no vertex");
  // Past the table's end the table has no say.
  ExpectAt(rig.Run({0, 0, 1}, 7), 1, 0, 1, "past the table");
}

TEST(DeformBonesTest, PushModeMovesThePointAwayFromTheSegment) {
  Rig rig;
  BoneRecord push = Bone(kOrigin, 2, kOrigin);
  push.boneFlags |= kBonePush;
  push.inflate = 0.5;
  rig.bones = {push};
  // Beside the segment: pushed by half its offset.
  ExpectAt(rig.Run({2, 0, 1}), 3, 0, 1, "beside");
  // Beyond the tip the offset is from the tip.
  ExpectAt(rig.Run({0, 0, 4}), 0, 0, 5, "past the tip");
  rig.bones[0].inflate = 0;  // in place, but it still takes part
  ExpectAt(rig.Run({2, 0, 1}), 2, 0, 1, "no push");
  EXPECT_GT(rig.bones[0].weight, 0);
}

TEST(DeformBonesTest, APointOnOrAlmostOnABoneStaysFiniteAndFollowsThatBone) {
  // The factor f / (d / dmax)^n overflows for such distances: every weight
  // is kept at most 1e100, and a point on the bone takes that.
  for (std::int32_t mode : {1, 3})
    for (std::int32_t power : {1, 3, 6})
      for (double d : {0.0, 1e-150, 1e-200, 1e-320}) {
        Rig rig;
        rig.settings.bones.blendMode = mode;
        rig.settings.bones.blendPower = power;
        rig.bones = {Bone(kOrigin, 2, kRight), Bone(kFar, 2, kUp)};
        rig.bones[0].strength = 3;  // above 1: f · 1e100 is past the bound too
        const std::array<double, 3> p = rig.Run({d, 0, 1});
        SCOPED_TRACE(testing::Message() << "mode " << mode << " power " << power << " distance " << d);
        ExpectAt(p, d + 1, 0, 1, "the near bone alone");
      }
}

// A stream of one region over the element's space with one Bones deformer.
std::vector<std::uint8_t> BonesStream(const DeformerSettings& d, std::vector<BoneRecord>& bones) {
  static const DeformRegionSettings region{};
  GeometryBuffer b;
  DeformStreamRegion r{&region, {&d}, {nullptr}, {BonesWork{bones.data(), std::int32_t(bones.size())}}};
  WriteObjectSection(b, nullptr, 0, {0, 0, 0}, {r});
  return b.Take();
}

TEST(DeformBonesTest, TheWalkMovesTheShippedBonesAsTheStepDoes) {
  Rig rig;
  rig.settings.bones.blendPower = 2;
  rig.settings.bones.intoBones = Moved(0, 0, -1);
  rig.settings.bones.outOfBones = Moved(0, 0, 1);
  const std::uint8_t table[4] = {255, 128, 0, 30}, other[4] = {10, 20, 30, 40};
  rig.bones = {Bone(kOrigin, 2, kRight, 0.5, 3), Bone(kFar, 2, kUp, 1, 6), Bone(kOrigin, 1, kUp)};
  rig.bones[0].weightMap = {table, 4};
  rig.bones[1].weightMap = {other, 4};
  rig.bones[2].weightMap = {table, 4};  // shipped once
  rig.bones[2].boneFlags |= kBonePush | kBoneWeightByLength;
  rig.bones[2].inflate = 0.25;
  rig.bones[1].falloffType = 4;
  // The program's refetch request travels too; the walk fetches nothing.
  rig.settings.bones.refetchFlags = kBonesRefetch;
  rig.settings.bones.boneCount = 3;
  const std::vector<std::uint8_t> shipped = BonesStream(rig.settings, rig.bones);
  std::size_t maps = 0;
  for (std::size_t at = 16; at + 4 <= shipped.size(); ++at)
    if (std::equal(shipped.begin() + at, shipped.begin() + at + 4, "WPRC")) ++maps;
  EXPECT_EQ(maps, 2u);
  for (std::int32_t mode : {1, 2, 3}) {
    rig.settings.bones.blendMode = mode;
    std::vector<std::uint8_t> stream = BonesStream(rig.settings, rig.bones);
    for (std::int32_t v = -1; v < 6; ++v)
      for (const std::array<double, 3>& start : {std::array<double, 3>{0.5, 0.25, 2}, {4, 1, 1}, {9, -2, 3}}) {
        std::array<double, 3> walked = start;
        ASSERT_EQ(ParseDeformationData(stream.data(), stream.size(), v, walked.data(), nullptr, nullptr), 0);
        const std::array<double, 3> direct = rig.Run(start, v);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(walked[k], direct[k], 1e-9) << "mode " << mode << " vertex " << v;
      }
    std::array<double, 3> p{0, 0, 2};
    ParseDeformationData(stream.data(), stream.size(), 0, p.data(), nullptr, nullptr);
    EXPECT_GT(std::fabs(p[0]) + std::fabs(p[1] - 0), 0.1) << "the bones move it";
  }
}

TEST(DeformBonesTest, AWorkBodyShorterThanItsBonesIsRefusedWhole) {
  Rig rig;
  rig.bones = {Bone(kOrigin, 2, kRight), Bone(kFar, 2, kUp)};
  rig.settings.bones.boneCount = 2;
  std::vector<std::uint8_t> stream = BonesStream(rig.settings, rig.bones);
  // Claim a third bone the body does not hold.
  std::size_t dcls = 0;
  for (std::size_t at = 16; at + 4 <= stream.size() && !dcls; ++at)
    if (std::equal(stream.begin() + at, stream.begin() + at + 4, "DCLS")) dcls = at + 8;
  ASSERT_NE(dcls, 0u);
  stream[dcls + kBonesCountAt + 3] = 3;
  double p[3] = {0, 0, 1};
  EXPECT_EQ(ParseDeformationData(stream.data(), stream.size(), 0, p, nullptr, nullptr), kDeformInvalid);
  EXPECT_EQ(p[0], 0);
}

}  // namespace
