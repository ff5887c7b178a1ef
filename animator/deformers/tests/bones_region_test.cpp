// A Bones region on a group: the bones the effectors below it give, the
// program's deformation and the renderer's walk of the shipped stream, and
// the region saved and read back.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <tuple>

#include "animator/deformers/deform_evaluation.h"
#include "animator/deformers/deformer_bone_host.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_list_services.h"
#include "animator/deformers/deformer_requests.h"
#include "animator/deformers/deformer_table.h"
#include "animator/deformers/element_context_callback.h"
#include "animator/deformers/element_deformation.h"
#include "animator/deformers/region_editing.h"
#include "animator/elements/records/effector_bone_services.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/files/deformer_list_chunks.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/linking.h"
#include "animator/scene/selection_set.h"
#include "animator/elements/records/effector_links.h"
#include "base/files/strm_memory_stream.h"
#include "renderer/DeformMgr/source/DeformationWalk.h"

namespace {

using element_records_test::ElementRecordTest;

constexpr double kQuarterTurn = 0.7853981633974483;  // 45°

class BonesRegionTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    DeformerBoneHost::Install(&EffectorBoneHostServices());
    Deformers_Install();
    RegisterBuiltInDeformers();
    group_ = Make<GroupElement>(kKindGroup);
    // The cylinder: 8 rings of 12 points, radius 1, one ring per unit of z.
    for (int ring = 0; ring < 8; ++ring)
      for (int i = 0; i < 12; ++i) {
        const double a = i * 2 * 3.141592653589793 / 12;
        const double p[3] = {std::cos(a), std::sin(a), double(ring)};
        points_.PushBack(p);
      }
    group_->kindData.vertexList = &points_;
    context_ = NewDeformerContext(group_);
    Element_SetDeformerData(group_, context_);
  }
  void TearDown() override {
    Element_SetDeformerData(group_, nullptr);
    DeformerContextDelete(context_);
    group_->kindData.vertexList = nullptr;
    DeformerBoneHost::Install(nullptr);
    DeformerLists::Install(nullptr);
    ElementRecordTest::TearDown();
  }
  // A deforming bone below the group, from z0 along z, its falloff between
  // the radii.
  EffectorElement* Bone(double z0, double length) {
    auto* b = Make<EffectorElement>(kKindEffector);
    b->kindData.subtype = 4;
    b->kindData.optionWord = 1 | 2;
    WithValue(AddChannel(b, 2010), length);
    WithValue(AddChannel(b, 2020), 1);
    WithValue(AddChannel(b, 2040), 0.5);
    WithValue(AddChannel(b, 2050), 2.5);
    Element_AttachToParent(b, group_, false);
    Element_RenumberHierarchy();
    b->transform.m[kWorldMatrixIndex].m[3][2] = z0;
    return b;
  }
  DeformerNode* BonesRegion() {
    DeformRegion* r = DeformRegionCreate(context_, nullptr, "Bones", {}, {}, {-2, -2, -1}, {2, 2, 8}, false);
    if (!r) return nullptr;
    DeformerNodeRemove(context_, r, r->firstDeformer);  // the Bend a new region holds
    return DeformerNodeAdd(context_, r, nullptr, 11, false);
  }

  CVertexListVec<Cxyz> points_;
  GroupElement* group_ = nullptr;
  DeformerContext* context_ = nullptr;
};

TEST_F(BonesRegionTest, AGroupWithoutBonesListsNoneAndStillTakesTheRestMatrices) {
  auto* child = Make<EffectorElement>(kKindEffector);
  child->kindData.subtype = 3;  // a joint: no bone
  Element_AttachToParent(child, group_, false);
  Element_RenumberHierarchy();
  child->transform.m[3].m[3][0] = 99;  // what an earlier list left
  DeformerBoneRequest bones;
  bones.count = 7;
  DeformerRequest q;
  q.bone = &bones;
  q.context = context_;
  EXPECT_EQ(ElementDeformerContextCallback(DeformRequest::kBoneList, &q), 0);
  EXPECT_EQ(bones.count, 0);
  EXPECT_TRUE(bones.list.empty());
  EXPECT_NE(child->transform.m[3].m[3][0], 99) << "the rest matrix is taken again";
  // Without the effectors' side no list can be had: the fetch fails, not
  // an empty list that would pass for one.
  DeformerBoneHost::Install(nullptr);
  EXPECT_EQ(ElementDeformerContextCallback(DeformRequest::kBoneList, &q), 1);
  bones.bone = child;
  EXPECT_EQ(ElementDeformerContextCallback(DeformRequest::kBoneInfo, &q), 3);
}

TEST_F(BonesRegionTest, OnlyDeformingBonesWhoseSetsAdmitTheGroupAreListed) {
  SelectionSet* holding = SelectionSet_Create(nullptr);
  SelectionSet* other = SelectionSet_Create(nullptr);
  ASSERT_TRUE(SelectionSet_AddElement(holding, group_));
  EffectorElement* free = Bone(0, 1);  // no sets: admits
  EffectorElement* only = Bone(1, 1);  // only the members of a set holding the group
  EffectorElement* elsewhere = Bone(2, 1);  // only the members of another set
  EffectorElement* excluding = Bone(3, 1);  // all but the members of the group's set
  EffectorElement* still = Bone(4, 1);
  still->kindData.optionWord = 2;  // does not deform
  for (auto [bone, mode, set] : {std::tuple{only, 1, holding}, {elsewhere, 1, other}, {excluding, 0, holding}}) {
    EffectorSetSetMode(bone, mode);
    ASSERT_GT(EffectorAddSet(bone, set), 0);
  }
  DeformerBoneRequest bones;
  DeformerRequest q;
  q.bone = &bones;
  q.context = context_;
  ASSERT_EQ(ElementDeformerContextCallback(DeformRequest::kBoneList, &q), 0);
  EXPECT_EQ(bones.list, (std::vector<Element*>{free, only}));
  EXPECT_EQ(bones.count, 2);
  // The release lets the list go.
  EXPECT_EQ(ElementDeformerContextCallback(DeformRequest::kBoneRelease, &q), 0);
  EXPECT_TRUE(bones.list.empty());
  // Every listed bone's settings: its switches, channels and weight map.
  bones.bone = only;
  bones.element = group_;
  ASSERT_EQ(ElementDeformerContextCallback(DeformRequest::kBoneInfo, &q), 0);
  EXPECT_EQ(bones.values.boneFlags, kBoneUseFalloff);
  EXPECT_EQ(bones.values.length, 1);
  EXPECT_EQ(bones.values.innerRadius, 0.5);
  EXPECT_EQ(bones.values.outerRadius, 2.5);
  EXPECT_EQ(bones.values.poseMatrix.m[3][2], 1);
  SelectionSet_Free(holding);
  SelectionSet_Free(other);
}

TEST_F(BonesRegionTest, TheWalkMovesTheCylinderAsTheProgramDoes) {
  EffectorElement* a = Bone(0, 3.5);
  EffectorElement* b = Bone(3.5, 3.5);
  ASSERT_NE(BonesRegion(), nullptr);
  // The second bone turned about x since the rest its list took.
  std::vector<std::uint8_t> stream;
  ASSERT_TRUE(GeometryBufferBuildForElement(group_, 0, &stream));
  Atlas::Matrix4& pose = b->transform.m[kWorldMatrixIndex];
  pose.m[1][1] = pose.m[2][2] = std::cos(kQuarterTurn);
  pose.m[1][2] = std::sin(kQuarterTurn);
  pose.m[2][1] = -std::sin(kQuarterTurn);
  DeformersGetBones(context_, group_);
  ASSERT_TRUE(GeometryBufferBuildForElement(group_, 0, &stream));
  (void)a;
  double moved = 0;
  for (std::int32_t v = 0; v < points_.Count(); ++v) {
    double p[4];
    points_.Get(v, p);
    double direct[3] = {p[0], p[1], p[2]}, walked[3] = {p[0], p[1], p[2]};
    ASSERT_EQ(DeformPointDirect(context_, v, direct, nullptr, nullptr), 0);
    ASSERT_EQ(ParseDeformationData(stream.data(), stream.size(), v, walked, nullptr, nullptr), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(walked[k], direct[k], 1e-9) << "vertex " << v << " axis " << k;
    moved = std::max(moved, std::fabs(direct[1] - p[1]) + std::fabs(direct[2] - p[2]));
  }
  EXPECT_GT(moved, 0.5) << "the turned bone carries its rings";
}

TEST_F(BonesRegionTest, TheRegionSavesAndReadsBackItsSettingsAndFetchesItsBonesAgain) {
  Bone(0, 3.5);
  DeformerNode* n = BonesRegion();
  ASSERT_NE(n, nullptr);
  DeformersGetBones(context_, group_);
  BonesParameters& p = n->record.settings.bones;
  ASSERT_EQ(p.boneCount, 1);
  p.blendMode = 3;
  p.blendPower = 5;
  Atlas::Strm_MemoryStream s;
  WriteDeformerList(s, context_);
  s.SetPosition(12);
  DeformerContext* read = ReadDeformerList(s, s.GetSize() - 12);
  ASSERT_NE(read, nullptr);
  ASSERT_TRUE(read->firstRegion && read->firstRegion->firstDeformer);
  const DeformerRecord& r = read->firstRegion->firstDeformer->record;
  EXPECT_EQ(r.settings.kind, 11);
  EXPECT_EQ(r.settings.bones.blendMode, 3);
  EXPECT_EQ(r.settings.bones.blendPower, 5);
  EXPECT_EQ(r.settings.bones.boneCount, 1);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(r.settings.bones.intoBones.m[i / 4][i % 4], p.intoBones.m[i / 4][i % 4]) << i;
    EXPECT_EQ(r.settings.bones.outOfBones.m[i / 4][i % 4], p.outOfBones.m[i / 4][i % 4]) << i;
  }
  EXPECT_TRUE(r.bones.empty()) << "the bones are fetched again, not read";
  DeformerContextDelete(read);
}

}  // namespace
