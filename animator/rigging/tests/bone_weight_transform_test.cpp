// The skins' bone-weighted transform on an element's skin data: envelope
// bones carry a vertex by its nearest bones, weight-list bones by their
// listed weights in one ascending pass, and stale records move nothing.
#include <array>
#include <list>
#include <vector>

#include "animator/rigging/bone_weight_transform.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/element_access.h"
#include "animator/scene/tests/scene_test_support.h"

namespace {

Atlas::Matrix4 Translation(double x, double y, double z) {
  Atlas::Matrix4 m;
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return m;
}

class BoneWeightTransformTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    group_ = Add(kKindGroup);
    skin_ = new SkinData;
    skin_->owner = group_;
    skin_->state = 0;
    Element_SetSkin(group_, skin_);
  }
  void TearDown() override {
    Element_SetSkin(group_, nullptr);
    delete skin_;
    SceneTest::TearDown();
  }
  // An envelope bone of length 2 along z at (x, 0, 0) that moves by `moved`.
  void AddEnvelopeBone(double x, const Atlas::Matrix4& moved) {
    SlowSkinBone bone;
    bone.length = 2;
    bone.maxInfluences = 5;
    bone.strengthMatrix = Translation(-x, 0, 0);
    bone.boneMatrix = moved;
    skin_->slowBones.push_back(bone);
  }
  void AddListBone(const std::vector<SkinWeightEntry>& entries, double dx) {
    lists_.push_back(entries);
    FastSkinBone bone;
    bone.weightList = lists_.back().data();
    bone.entryCount = std::int32_t(entries.size());
    bone.boneMatrix = Translation(dx, 0, 0);
    skin_->fastBones.push_back(bone);
  }
  std::array<double, 3> Moved(int table, std::int32_t vertex, std::array<double, 3> p) {
    BoneWeightSkinServices().BoneWeightTransform(group_, table, vertex, p.data());
    return p;
  }

  Element* group_ = nullptr;
  SkinData* skin_ = nullptr;
  std::list<std::vector<SkinWeightEntry>> lists_;
};

TEST_F(BoneWeightTransformTest, EnvelopeBonesCarryAVertexByTheirDistance) {
  AddEnvelopeBone(0, Translation(10, 0, 0));
  AddEnvelopeBone(100, Translation(0, 5, 0));
  ASSERT_TRUE(BoneWeightSkinServices().Skin_HasBoneTable(group_, 2));
  EXPECT_FALSE(BoneWeightSkinServices().Skin_HasBoneTable(group_, 1));
  BoneWeightSkinServices().Skin_Prepare(group_);

  struct Case {
    std::array<double, 3> point, expected;
  } cases[] = {
      {{0, 0, 1}, {10, 0, 1}},      // on the first bone: that bone alone
      // One past the second bone's tip (squared distance 1 to the tip, 10001
      // to the first bone): weights 10001 to 1.
      {{100, 0, 3}, {100 + 10.0 / 10002, 5 * 10001.0 / 10002, 3}},
      {{50, 0, 1}, {55, 2.5, 1}},   // as far from both: half of each
  };
  for (const Case& c : cases) {
    const auto moved = Moved(2, 0, c.point);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(moved[k], c.expected[k], 1e-9) << c.point[0] << " axis " << k;
  }

  // The normal turns with the bones and comes back unit length.
  double point[3] = {0, 0, 1}, normal[3] = {0, 0, 2};
  BoneWeightSkinServices().BoneWeightTransformNormals(group_, 2, 0, point, normal);
  EXPECT_NEAR(normal[2], 1, 1e-12);
  EXPECT_NEAR(point[0], 10, 1e-9);
}

TEST_F(BoneWeightTransformTest, WeightListBonesBlendTheirListedWeightsInOnePass) {
  AddListBone({{0, 1.0}, {2, 1.0}}, 1);
  AddListBone({{1, 1.0}, {2, 3.0}}, 5);
  ASSERT_TRUE(BoneWeightSkinServices().Skin_HasBoneTable(group_, 1));
  for (int pass = 0; pass < 2; ++pass) {
    BoneWeightSkinServices().Skin_Prepare(group_);
    EXPECT_EQ(Moved(1, 0, {0, 0, 0})[0], 1) << pass;
    EXPECT_EQ(Moved(1, 1, {0, 0, 0})[0], 5) << pass;
    EXPECT_EQ(Moved(1, 2, {0, 0, 0})[0], 4) << pass;  // (1 x 1 + 3 x 5) / 4
    EXPECT_EQ(Moved(1, 3, {7, 0, 0})[0], 7) << "no entry: the point stays";
  }
}

TEST_F(BoneWeightTransformTest, StaleOrMissingRecordsMoveNothing) {
  AddEnvelopeBone(0, Translation(10, 0, 0));
  AddListBone({{0, 1.0}}, 1);
  for (std::uint32_t stale : {kSkinRecordsStale, kSkinWeightMapsStale}) {
    skin_->state = stale;
    EXPECT_FALSE(BoneWeightSkinServices().Skin_HasBoneTable(group_, 1));
    EXPECT_FALSE(BoneWeightSkinServices().Skin_HasBoneTable(group_, 2));
    EXPECT_EQ(Moved(2, 0, {0, 0, 1})[0], 0);
    EXPECT_EQ(Moved(1, 0, {0, 0, 1})[0], 0);
  }
  skin_->state = 0;
  EXPECT_FALSE(BoneWeightSkinServices().Skin_HasBoneTable(group_, 3));
  EXPECT_FALSE(BoneWeightSkinServices().Skin_HasBoneTable(Add(kKindGroup), 2)) << "no skin";
  EXPECT_FALSE(BoneWeightSkinServices().Skin_HasBoneTable(nullptr, 2));
}

}  // namespace
