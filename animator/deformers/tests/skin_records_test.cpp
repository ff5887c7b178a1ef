// A skinned group's records from its bones: which bones deform it, their
// weights from their envelopes over the group's points, and the blend of the
// records carrying each point with the bones it is nearest.
#include <gtest/gtest.h>

#include <array>
#include <unordered_set>

#include "animator/deformers/element_deformation.h"
#include "animator/elements/records/effector_links.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/records/skin_bone_records.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/rigging/bone_weight_transform.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/element_access.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/linking.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/skin_preferences.h"
#include "renderer/DeformMgr/source/DeformationWalk.h"

namespace {

using element_records_test::ElementRecordTest;

Atlas::Matrix4 Translation(double x, double y, double z) {
  Atlas::Matrix4 m;
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return m;
}

class SkinRecordsTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    group_ = Make<GroupElement>(kKindGroup);
    for (const auto& p : std::initializer_list<std::array<double, 3>>{{0, 0, 1}, {10, -3, 1}, {30, 0, 0}})
      points_.PushBack(p.data());
    group_->kindData.vertexList = &points_;
    skin_ = new SkinData;
    skin_->owner = group_;
    Element_SetSkin(group_, skin_);
  }
  void TearDown() override {
    SkinRecords::Install(nullptr);
    group_->kindData.vertexList = nullptr;
    Element_SetSkin(group_, nullptr);
    delete skin_;
    ElementRecordTest::TearDown();
  }
  // A bone of length 2 bound to the group where it stood at the bind, at
  // the origin now.
  EffectorElement* Bone(std::array<double, 3> boundAt, std::int16_t subtype = 4, std::uint32_t flags = 1) {
    auto* b = Make<EffectorElement>(kKindEffector);
    b->kindData.subtype = subtype;
    b->kindData.optionWord = flags;
    WithValue(AddChannel(b, 2010), 2);
    WithValue(AddChannel(b, 2020), 1);
    EXPECT_TRUE(EffectorAddSkinBinding(b, group_));
    b->skinBindings.back().matrices[0] = Translation(-boundAt[0], -boundAt[1], -boundAt[2]);
    return b;
  }

  // Walks the group's stream at every point and checks it against the
  // program's blend of the table (normals too for the envelopes); the
  // walked points.
  std::vector<std::array<double, 3>> WalkAgreesWithBlend(int table) {
    std::vector<std::uint8_t> bytes;
    std::vector<std::array<double, 3>> walked;
    EXPECT_TRUE(GeometryBufferBuildForElement(group_, 0, &bytes));
    BoneWeightSkinServices().Skin_Prepare(group_);
    for (std::int32_t v = 0; v < points_.Count(); ++v) {
      double p[4];
      points_.Get(v, p);
      double q[3] = {p[0], p[1], p[2]};
      double n[3] = {0, 0, 1}, m[3] = {0, 0, 1};
      if (table == 2) BoneWeightSkinServices().BoneWeightTransformNormals(group_, 2, v, p, n);
      else BoneWeightSkinServices().BoneWeightTransform(group_, 1, v, p);
      EXPECT_EQ(ParseDeformationData(bytes.data(), bytes.size(), v, q, m, nullptr), 0);
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(q[k], p[k], 1e-9) << "vertex " << v << " axis " << k;
        EXPECT_NEAR(m[k], n[k], 1e-9) << "vertex " << v << " axis " << k;
      }
      walked.push_back({q[0], q[1], q[2]});
    }
    return walked;
  }

  CVertexListVec<Cxyz> points_;
  GroupElement* group_ = nullptr;
  SkinData* skin_ = nullptr;
};

std::vector<Element*> BonesOf(const std::vector<SkinInfluence>& influences) {
  std::vector<Element*> out;
  for (const SkinInfluence& in : influences) out.push_back(in.bone);
  return out;
}

// Bound bones, deforming ones and active ones are three sets: a bone that
// does not deform is bound but deforms nothing; an inactive binding is
// deforming but lists no records of its own.  Bones come in the
// hierarchy's order, a child after its parent whatever the effector list
// says.
TEST_F(SkinRecordsTest, TheCollectionsTellBoundDeformingAndActiveBonesInTheHierarchysOrder) {
  EffectorElement* child = Bone({0, 0, 0});
  EffectorElement* still = Bone({0, 0, 0}, 4, 0);  // does not deform
  Bone({0, 0, 0}, 3);                              // a joint, not a bone
  EffectorElement* parent = Bone({10, -3, 0});
  Element* lone = Make<EffectorElement>(kKindEffector);
  lone->kindData.subtype = 4;  // binds nothing
  Element_AttachToParent(child, parent, false);
  Element_RenumberHierarchy();

  std::vector<Element*> bones;
  ASSERT_TRUE(CollectBones(bones));
  EXPECT_EQ(bones.size(), 4u) << "every bone, bound or not; no joint";
  EXPECT_EQ(std::unordered_set<Element*>(bones.begin(), bones.end()).size(), 4u) << "each once";
  const auto at = [&](Element* e) { return std::find(bones.begin(), bones.end(), e) - bones.begin(); };
  EXPECT_LT(at(parent), at(child));

  ASSERT_TRUE(CollectBonesOfElement(group_, bones));
  EXPECT_EQ(bones, (std::vector<Element*>{child, still, parent})) << "the effector list's order";
  EXPECT_TRUE(ElementHasBoneInfluence(group_));
  Element* bare = Make<GroupElement>(kKindGroup);
  EXPECT_FALSE(ElementHasBoneInfluence(bare));

  std::vector<SkinInfluence> found{{lone, nullptr}};
  ASSERT_TRUE(CollectInfluencesOfElement(group_, found));
  EXPECT_EQ(found.size(), 3u) << "the list is emptied first";
  ASSERT_TRUE(CollectDeformingInfluences(group_, found));
  ASSERT_EQ(BonesOf(found), (std::vector<Element*>{parent, child}));
  EXPECT_EQ(found[0].binding, &parent->skinBindings[0]);

  SkinUpdate(skin_);
  child->skinBindings[0].active = 0;
  ASSERT_TRUE(CollectActiveInfluences(group_, found));
  EXPECT_EQ(BonesOf(found), (std::vector<Element*>{parent}));
  skin_->state = kSkinActiveListStale;
  SkinUpdate(skin_);
  EXPECT_EQ(skin_->slowBones.size(), 2u) << "an envelope for each deforming bone";
  ASSERT_EQ(skin_->fastBones.size(), 1u) << "a weight list for each active one";
  EXPECT_EQ(skin_->activeInfluences, (std::vector<SkinBinding*>{&parent->skinBindings[0]}));
  SkinData_Invalidate(skin_);
  SkinUpdate(skin_);
  EXPECT_EQ(child->skinBindings[0].active, 1) << "storing the weights makes it active again";
  EXPECT_EQ(skin_->fastBones.size(), 2u);

  EXPECT_FALSE(CollectDeformingInfluences(bare, found));
  EXPECT_TRUE(found.empty());
}

TEST_F(SkinRecordsTest, ABoneWithSetsAdmitsTheGroupByItsRule) {
  SelectionSet* holding = SelectionSet_Create(nullptr);
  SelectionSet* other = SelectionSet_Create(nullptr);
  ASSERT_TRUE(SelectionSet_AddElement(holding, group_));
  struct Case {
    std::int32_t mode;
    SelectionSet* set;  // null: no sets listed
    bool admitted;
  } cases[] = {{1, nullptr, true}, {0, nullptr, true}, {1, holding, true},
               {1, other, false},  {0, holding, false}, {0, other, true}};
  for (const Case& c : cases) {
    EffectorElement* bone = Bone({0, 0, 0});
    EffectorSetSetMode(bone, c.mode);
    if (c.set) ASSERT_GT(EffectorAddSet(bone, c.set), 0);
    EXPECT_EQ(BoneAdmits(bone, group_), c.admitted) << c.mode << " " << (c.set == holding);
    std::vector<SkinInfluence> found;
    EXPECT_EQ(CollectDeformingInfluences(group_, found), c.admitted);
    bone->kindData.optionWord = 0;  // out of the next case
  }
  SelectionSet_Free(holding);
  SelectionSet_Free(other);
}

TEST_F(SkinRecordsTest, TheRecordsCarryEachPointWithItsNearestBoneInBothTables) {
  EffectorElement* a = Bone({0, 0, 0});
  EffectorElement* b = Bone({10, -3, 0});
  SkinUpdate(skin_);
  EXPECT_EQ(skin_->state, 0u);
  EXPECT_EQ(skin_->deformingBones, (std::vector<Element*>{b, a})) << "the hierarchy's order: the last root first";
  ASSERT_EQ(skin_->slowBones.size(), 2u);
  ASSERT_EQ(skin_->fastBones.size(), 2u);
  // Each point on a bone: that bone's weight is the largest, the other's
  // share falls below the threshold.
  ASSERT_EQ(a->skinBindings[0].weights.size(), 2u);
  EXPECT_EQ(a->skinBindings[0].weights[0].index, 0);
  EXPECT_EQ(a->skinBindings[0].weights[0].weight, kSkinMaximumWeight);
  ASSERT_GE(b->skinBindings[0].weights.size(), 1u);
  EXPECT_EQ(b->skinBindings[0].weights[0].index, 1);

  // The first bone has not moved; the second moved from (10, -3, 0) to the
  // origin and takes its point along.
  const std::array<double, 3> expected[] = {{0, 0, 1}, {0, 0, 1}};
  for (int table : {1, 2}) {
    BoneWeightSkinServices().Skin_Prepare(group_);
    for (std::int32_t v = 0; v < 2; ++v) {
      double p[4];
      points_.Get(v, p);
      BoneWeightSkinServices().BoneWeightTransform(group_, table, v, p);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], expected[v][k], 1e-9) << "table " << table << " vertex " << v;
    }
  }
}

TEST_F(SkinRecordsTest, PreparingAStaleSkinMakesItsRecordsAgain) {
  Bone({0, 0, 0});
  ASSERT_FALSE(BoneWeightSkinServices().Skin_HasBoneTable(group_, 2)) << "a new skin is stale";
  SkinRecords::Install(&SkinBoneRecordServices());
  BoneWeightSkinServices().Skin_Prepare(group_);
  EXPECT_TRUE(BoneWeightSkinServices().Skin_HasBoneTable(group_, 1));
  EXPECT_TRUE(BoneWeightSkinServices().Skin_HasBoneTable(group_, 2));

  Bone({10, -3, 0});
  SkinData_Invalidate(skin_);
  BoneWeightSkinServices().Skin_Prepare(group_);
  EXPECT_EQ(skin_->slowBones.size(), 2u);
}

TEST_F(SkinRecordsTest, BindingAgainKeepsTheBoundBonesRestMatrices) {
  Element* group = Make<GroupElement>(kKindGroup);
  EffectorElement* a = Bone({0, 0, 0});
  a->skinBindings.clear();
  ASSERT_TRUE(SkinBindBones(group, {a}));
  SkinData* skin = Element_GetSkin(group);
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->owner, group);
  ASSERT_EQ(a->skinBindings.size(), 1u);
  // Standing for a pose taken at an earlier bind.
  a->skinBindings[0].matrices[0] = Translation(1, 2, 3);
  skin->state = 0;

  EffectorElement* b = Bone({0, 0, 0});
  b->skinBindings.clear();
  ASSERT_TRUE(SkinBindBones(group, {a, b, a}));
  EXPECT_EQ(Element_GetSkin(group), skin) << "one skin data";
  EXPECT_EQ(skin->state, kSkinAllStale);
  ASSERT_EQ(a->skinBindings.size(), 1u);
  ASSERT_EQ(b->skinBindings.size(), 1u);
  EXPECT_EQ(a->skinBindings[0].matrices[0].m[3][2], 3) << "marked: kept";
  EXPECT_EQ(b->skinBindings[0].matrices[0].m[3][2], 0) << "the inverse of the bone's matrix now";
  EXPECT_EQ(a->skinBindings[0].flags | b->skinBindings[0].flags, 0u) << "the marks are cleared";
  Element_SetSkin(group, nullptr);
  delete skin;
}

TEST_F(SkinRecordsTest, NewSkinDataStartsFromTheSkinPreferences) {
  struct Case {
    bool reset;
    std::uint8_t on;
    double threshold;
    std::int32_t falloff, most;
  } cases[] = {{true, 1, 0.0001, 3, 5}, {false, 0, 0.5, 6, 2}};
  for (const Case& c : cases) {
    SkinPrefs_Reset();
    if (!c.reset) {
      SkinPrefs_SetThresholdOn(c.on);
      SkinPrefs_SetThreshold(c.threshold);
      SkinPrefs_SetFalloff(c.falloff);
      SkinPrefs_SetMaxInfluences(c.most);
    }
    Element* group = Make<GroupElement>(kKindGroup);
    EffectorElement* bone = Bone({0, 0, 0});
    ASSERT_TRUE(SkinBindBones(group, {bone}));
    const SkinData* skin = Element_GetSkin(group);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->thresholdOn, c.on);
    EXPECT_EQ(skin->threshold, c.threshold);
    EXPECT_EQ(skin->falloff, c.falloff);
    EXPECT_EQ(skin->maxInfluences, c.most);
  }
  SkinPrefs_Reset();
}

TEST_F(SkinRecordsTest, ABoneChangeMakesTheWeightsOfItsGroupsOnlyAgain) {
  EffectorElement* a = Bone({0, 0, 0});
  Element* other = Make<GroupElement>(kKindGroup);
  EffectorElement* b = Bone({0, 0, 0});
  b->skinBindings.clear();
  ASSERT_TRUE(SkinBindBones(other, {b}));
  SkinUpdate(skin_);
  SkinUpdate(Element_GetSkin(other));
  // The bone alone weighs each point by its strength.
  const auto weightAt = [&](std::int32_t vertex) {
    for (const SkinBinding::Weight& w : a->skinBindings[0].weights)
      if (w.index == vertex) return w.weight;
    return 0.0;
  };
  ASSERT_EQ(weightAt(1), 1);
  WithValue(Channel_FindById(Element_GetChannels(a), 2020), 4);
  BoneChanged(a);
  EXPECT_EQ(skin_->state, kSkinAllStale);
  EXPECT_EQ(Element_GetSkin(other)->state & kSkinRecordsStale, 0u) << "a group the bone does not bind keeps its records";
  SkinUpdate(skin_);
  EXPECT_EQ(weightAt(1), 4) << "the strength the bone has now";
  BoneChanged(group_);  // no bone: nothing
  EXPECT_EQ(skin_->state, 0u);
}

TEST_F(SkinRecordsTest, ABindThatCannotBeIsRefusedAndBindsNothing) {
  EffectorElement* bone = Bone({0, 0, 0});
  bone->skinBindings.clear();
  Element* above = Make<GroupElement>(kKindGroup);
  Element* below = Make<GroupElement>(kKindGroup);
  EffectorElement* boneBelow = Bone({0, 0, 0});
  boneBelow->skinBindings.clear();
  Element_AttachToParent(boneBelow, above, false);
  Element_AttachToParent(below, bone, false);
  struct Case {
    Element* element;
    Element* bone;
    int alert;  // 0: none
  } cases[] = {{bone, bone, 141}, {below, bone, 142}, {above, boneBelow, 142}, {above, above, 0}};
  for (const Case& c : cases) {
    if (c.alert) EXPECT_CALL(shell_, ShowAlert(25102, c.alert));
    EXPECT_FALSE(SkinBindBones(c.element, {c.bone})) << c.alert;
    EXPECT_EQ(Element_GetSkin(c.element), nullptr);
    testing::Mock::VerifyAndClearExpectations(&shell_);
  }
  EXPECT_TRUE(bone->skinBindings.empty());
  EXPECT_TRUE(boneBelow->skinBindings.empty());
}

// The renderer's walk of the group's stream moves every point where the
// program's blend does: the weight lists for a plain group, the envelopes
// (normals too) for one with an attachment record.
TEST_F(SkinRecordsTest, TheStreamCarriesTheSkinTheWalkBlendsAsTheProgramDoes) {
  SkinRecords::Install(&SkinBoneRecordServices());
  Bone({0, 0, 0});
  Bone({10, -3, 0});
  ASSERT_TRUE(ElementIsDeformed(group_)) << "a skin alone deforms";
  for (int table : {1, 2}) {
    SCOPED_TRACE("table " + std::to_string(table));
    if (table == 2) group_->attachments.push_back({});
    const auto walked = WalkAgreesWithBlend(table);
    // The second bone moved from (10, -3, 0) to the origin with its point.
    ASSERT_EQ(walked.size(), 3u);
    EXPECT_NEAR(walked[1][0], 0, 1e-9);
  }
  group_->attachments.clear();
}

// A bone's weight map for the group scales its pull point by point: the
// moved bone's map lets go of its own point, so that point stays where the
// still bone holds it; the program's blend and the walk of the stream agree
// in both tables, a point past the map's end taking the bone's whole pull.
TEST_F(SkinRecordsTest, ABonesWeightMapForTheGroupScalesItsPullInTheProgramAndTheWalk) {
  SkinRecords::Install(&SkinBoneRecordServices());
  Bone({0, 0, 0});
  EffectorElement* moved = Bone({10, -3, 0});
  GroupMapEntry* map = NewGroupMapEntry(group_);
  map->data = {255, 0};  // the third point lies past the map
  ASSERT_TRUE(EffectorMapListAdd(moved, map, group_));
  for (int table : {1, 2}) {
    SCOPED_TRACE("table " + std::to_string(table));
    if (table == 2) group_->attachments.push_back({});
    SkinData_Invalidate(skin_);
    const auto walked = WalkAgreesWithBlend(table);
    ASSERT_EQ(walked.size(), 3u);
    EXPECT_GT(walked[1][0], 5) << "the map of the moved bone holds its point back";
  }
  group_->attachments.clear();
  EffectorMapListRemove(moved, map);
  delete map;
}

TEST_F(SkinRecordsTest, TheSelectionGivesTheSelectedBonesOrTheWholeHierarchiesOfTheHighestBones) {
  // a above b above c; d alone; a joint j below a.
  EffectorElement* a = Bone({0, 0, 0});
  EffectorElement* b = Bone({0, 0, 0});
  EffectorElement* c = Bone({0, 0, 0});
  EffectorElement* d = Bone({0, 0, 0});
  EffectorElement* j = Bone({0, 0, 0}, 3);
  Element_AttachToParent(b, a, false);
  Element_AttachToParent(c, b, false);
  Element_AttachToParent(j, a, false);
  Element_RenumberHierarchy();
  struct Case {
    std::vector<Element*> selected;
    int mode;
    std::vector<Element*> bones;
  } cases[] = {
      {{c, group_, j, d}, 1, {c, d}},
      {{c, group_, d}, 2, {a, b, c, d}},
      {{b, a, c}, 2, {a, b, c}},  // one hierarchy, each bone once
      {{j}, 2, {a, b, c}},        // a joint below a bone reaches that bone
      {{group_}, 2, {}},
      {{a}, 3, {}},
  };
  for (const Case& k : cases) {
    Selection_Reset();
    for (Element* e : k.selected) Selection_Add(e);
    EXPECT_EQ(SkinBonesOfSelection(k.mode), k.bones) << "mode " << k.mode << ", " << k.selected.size() << " selected";
  }
  Selection_Reset();
}

TEST_F(SkinRecordsTest, BindingByModeBindsTheSelectionsBonesToTheGroup) {
  Element* group = Make<GroupElement>(kKindGroup);
  EffectorElement* a = Bone({0, 0, 0});
  EffectorElement* b = Bone({0, 0, 0});
  Element_AttachToParent(b, a, false);
  Element_RenumberHierarchy();
  Selection_Reset();
  Selection_Add(b);
  Selection_Add(group);
  ASSERT_TRUE(SkinBindBones(group, 1));
  EXPECT_TRUE(EffectorFindSkinBinding(b, group));
  EXPECT_FALSE(EffectorFindSkinBinding(a, group)) << "mode 1: only the selected bones";
  ASSERT_TRUE(SkinBindBones(group, 2));
  EXPECT_TRUE(EffectorFindSkinBinding(a, group)) << "mode 2: the hierarchy from its highest bone";
  // No group: the alert, whatever is selected.
  EXPECT_CALL(shell_, ShowAlert(25102, 141));
  EXPECT_FALSE(SkinBindBones(a, 1));
  Selection_Reset();
}

TEST_F(SkinRecordsTest, RemovingFromTheSelectionUnbindsItsBonesAndDropsItsSkinInOneStepThatUndoes) {
  Element* g = Make<GroupElement>(kKindGroup);
  Element* h = Make<GroupElement>(kKindGroup);
  EffectorElement* a = Bone({0, 0, 0});
  EffectorElement* b = Bone({0, 0, 0});
  ASSERT_TRUE(SkinBindBones(g, {a, b}));
  ASSERT_TRUE(SkinBindBones(h, {a}));
  Selection_Reset();
  Selection_Add(g);
  Selection_Add(b);  // no skin: left alone
  const std::int32_t depth = Undo_Depth();
  SkinRemoveFromSelection();
  EXPECT_EQ(Undo_Depth(), depth + 1);
  EXPECT_EQ(Element_GetSkin(g), nullptr);
  EXPECT_FALSE(EffectorFindSkinBinding(a, g));
  EXPECT_FALSE(EffectorFindSkinBinding(b, g));
  EXPECT_TRUE(EffectorFindSkinBinding(a, h)) << "another group's binding stays";
  EXPECT_NE(Element_GetSkin(h), nullptr);

  Undo_PerformStep();
  ASSERT_NE(Element_GetSkin(g), nullptr);
  EXPECT_EQ(Element_GetSkin(g)->owner, g);
  EXPECT_TRUE(EffectorFindSkinBinding(a, g));
  EXPECT_TRUE(EffectorFindSkinBinding(b, g));
  EXPECT_TRUE(EffectorFindSkinBinding(a, h));
  // Nothing skinned selected: no step.
  Selection_Reset();
  Selection_Add(b);
  const std::int32_t after = Undo_Depth();
  SkinRemoveFromSelection();
  EXPECT_EQ(Undo_Depth(), after);
  Selection_Reset();
  // The groups free their skins with themselves.
}

}  // namespace
