// Morph sets on real elements: the blend of records towards their targets,
// the weights from amount channels, lookups, copies and the removal of a
// record with its channel and undo.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/custom_channels.h"
#include "animator/deformers/deformer_list_services.h"
#include "animator/deformers/mesh_deform_services.h"
#include "animator/deformers/morph_evaluator.h"
#include "animator/deformers/morph_sets.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/files/tests/element_record_fixture.h"
#include "base/object_list.h"
#include "base/string_lists.h"

namespace {

using element_records_test::ElementRecordTest;

struct P3 {
  double x, y, z;
};

// Copies the points into a list that the caller owns. PushBack takes a pointer to the components,
// so each point is laid out as an array first.
std::unique_ptr<VertexList> Points(const std::vector<P3>& points) {
  auto list = std::make_unique<CVertexListVec<Cxyz>>();
  for (const P3& p : points) {
    const double v[3] = {p.x, p.y, p.z};
    list->PushBack(v);
  }
  return list;
}

// Gives each test one group with an empty morph set attached. A test adds records with AddRecord,
// then runs points through Blend, or builds a MorphEvaluator itself where it needs to see the
// entries.
class MorphSetTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    Deformers_Install();
    group_ = Add(kKindGroup);
    // The tests that need a channel folder pass true here instead and make their own set on
    // another group.
    set_ = NewMorphSet(nullptr, group_, false);
    Element_SetDeformations(group_, set_);
  }
  void TearDown() override {
    // The base fixture is torn down while the mesh deform services are still installed; they are
    // taken away only afterwards.
    ElementRecordTest::TearDown();
    MeshDeforms::Install(nullptr);
  }

  // A record of the set whose target for the group holds the points as
  // positions (and normals, when given).
  MorphRecord* AddRecord(double weight, const std::vector<P3>& positions, const std::vector<P3>& normals = {}) {
    // This call also links the record into the set, unlike NewMorphRecord, whose callers below put
    // the record into set->records themselves.
    MorphRecord* r = MorphSetAddRecordFromFile(set_, nullptr, false);
    r->weight = weight;
    MorphTarget* t = NewMorphTarget(r, group_);
    t->slots[kMorphPositions].list = Points(positions);
    if (!normals.empty()) t->slots[kMorphNormals].list = Points(normals);
    // The append returns the list's head, which has to be stored back because the list may have
    // been empty.
    r->targets = Atlas::ListAppendAfterTail(r->targets, t, nullptr);
    return r;
  }

  // Builds one evaluator against the base list and applies it to a copy of each base point. Each
  // ApplyPoint call moves the entries on to their next target point, so the points must be passed
  // once each and in list order.
  std::vector<P3> Blend(const std::vector<P3>& base, std::int32_t selector = kMorphSelectPositions,
                        double amount = 1) {
    const std::unique_ptr<VertexList> list = Points(base);
    MorphEvaluator e;
    e.Build(group_, set_, list.get(), selector, amount, 1);
    std::vector<P3> out;
    for (P3 p : base) {
      double v[3] = {p.x, p.y, p.z};
      e.ApplyPoint(v);
      out.push_back({v[0], v[1], v[2]});
    }
    return out;
  }

  Element* group_ = nullptr;
  MorphSet* set_ = nullptr;
};

void ExpectPoint(const P3& p, double x, double y, double z) {
  EXPECT_NEAR(p.x, x, 1e-6);
  EXPECT_NEAR(p.y, y, 1e-6);
  EXPECT_NEAR(p.z, z, 1e-6);
}

// Each record adds weight * (target - base), measured from the unblended base point and not from
// the result of the record before. With two halves that gives 0.5 * (2, 0, 0) + 0.5 * (0, 2, 0) =
// (1, 1, 0); blending one after the other would give (0.5, 1, 0).
TEST_F(MorphSetTest, RecordsMoveThePointTowardsTheirTargetsByTheirWeights) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, P3>> records;
    P3 expected;
  };
  const std::vector<Case> cases = {
      {"half way", {{0.5, {2, 0, 0}}}, {1, 0, 0}},
      {"two halves", {{0.5, {2, 0, 0}}, {0.5, {0, 2, 0}}}, {1, 1, 0}},
      {"weight 2 extrapolates", {{2, {2, 0, 0}}}, {4, 0, 0}},
      {"a negative weight moves away", {{-1, {2, 0, 0}}}, {-2, 0, 0}},
      {"weight 0 stays", {{0, {2, 0, 0}}}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    while (auto* r = static_cast<MorphRecord*>(set_->records)) MorphSetRemoveRecord(set_, r, false);
    // The set was emptied just above, so the records of earlier cases do not add to this one.
    for (const auto& [weight, target] : c.records) AddRecord(weight, {target});
    const std::vector<P3> out = Blend({{0, 0, 0}});
    ExpectPoint(out[0], c.expected.x, c.expected.y, c.expected.z);
  }
}

TEST_F(MorphSetTest, DisabledSetsAndRecordsAndAZeroAmountContributeNothing) {
  MorphRecord* on = AddRecord(0.5, {{2, 0, 0}});
  // At full weight this record would add 4 in y, so the expected (1, 0, 0) shows that it is
  // skipped.
  MorphRecord* off = AddRecord(1, {{0, 4, 0}});
  off->flags &= ~kMorphEnabled;
  ExpectPoint(Blend({{0, 0, 0}})[0], 1, 0, 0);
  set_->flags &= ~kMorphEnabled;
  ExpectPoint(Blend({{0, 0, 0}})[0], 0, 0, 0);
  // The set is switched on again so that the zero amount alone can be what stops the blend.
  set_->flags |= kMorphEnabled;
  ExpectPoint(Blend({{0, 0, 0}}, kMorphSelectPositions, 0)[0], 0, 0, 0);
  EXPECT_EQ(on->flags & kMorphEnabled, kMorphEnabled);
}

TEST_F(MorphSetTest, NormalsNegatedTurnATargetNormalRound) {
  // The position target differs from the normal target on purpose: a selector that read the wrong
  // slot would pull the point to the origin.
  AddRecord(1, {{0, 0, 0}}, {{0, 0, 1}});
  // The target normal is negated before the blend: (0, 0, 1) + 1 * ((0, 0, -1) - (0, 0, 1)) = (0,
  // 0, -1).
  ExpectPoint(Blend({{0, 0, 1}}, kMorphSelectNormalsNegated)[0], 0, 0, -1);
  ExpectPoint(Blend({{0, 0, 1}}, kMorphSelectNormals)[0], 0, 0, 1);
  // Selectors outside 1 to 4 find nothing.
  for (std::int32_t selector : {0, 5, -1}) {
    EXPECT_EQ(MorphRecordGetList(group_, static_cast<MorphRecord*>(set_->records), selector), nullptr);
    EXPECT_EQ(MorphRecordGetPosition(group_, static_cast<MorphRecord*>(set_->records), selector), 0);
  }
}

// A target list shorter than the base stops after its last point; a longer
// one is read no further than the base (AddressSanitizer watches both).
TEST_F(MorphSetTest, TargetListsOfOtherLengthsAreReadOnlyWhereBothHavePoints) {
  AddRecord(1, {{1, 0, 0}, {2, 0, 0}});                                      // shorter
  AddRecord(0.5, {{0, 2, 0}, {0, 2, 0}, {0, 2, 0}, {0, 2, 0}, {9, 9, 9}, {9, 9, 9}});  // longer
  const std::vector<P3> out = Blend({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  // Both records act on the first two points: 1 * (1, 0, 0) + 0.5 * (0, 2, 0) = (1, 1, 0). From
  // the third point on only the longer list is left, which gives (0, 1, 0).
  ExpectPoint(out[0], 1, 1, 0);
  ExpectPoint(out[1], 2, 1, 0);
  ExpectPoint(out[2], 0, 1, 0);
  ExpectPoint(out[3], 0, 1, 0);
  MorphEvaluator e;
  const std::unique_ptr<VertexList> base = Points({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  e.Build(group_, set_, base.get(), kMorphSelectPositions, 1, 1);
  ASSERT_EQ(e.Entries().size(), 2u);
  // An entry counts down from the shorter of its target list and the base: min(2, 4) = 2 and
  // min(6, 4) = 4.
  EXPECT_EQ(e.Entries()[0].remaining, 2);
  EXPECT_EQ(e.Entries()[1].remaining, 4);
  // Applied past the base's last point, every entry has run out.
  for (int i = 0; i < 4; ++i) {
    double v[3] = {0, 0, 0};
    e.ApplyPoint(v);
  }
  // A fifth point, past the base's four. The longer list does have a fifth point, (9, 9, 9), so
  // reading it would move this one away from 5.
  double past[3] = {5, 5, 5};
  e.ApplyPoint(past);
  EXPECT_EQ(past[0], 5);
  // Without a base list nothing is read.
  e.Build(group_, set_, nullptr, kMorphSelectPositions, 1, 1);
  double p[3] = {0, 0, 0};
  e.ApplyPoint(p);
  EXPECT_EQ(p[0], 0);
}

TEST_F(MorphSetTest, FourFloatPointsBlendTheirFourthComponentButNegateOnlyThree) {
  AddRecord(0.5, {{2, 0, 4}});
  auto list = std::make_unique<CVertexListVec<Fxyzw>>();
  const double base[4] = {0, 0, 0, 0};
  list->PushBack(base);
  MorphEvaluator e;
  e.Build(group_, set_, list.get(), kMorphSelectPositions, 1, 1);
  // The fourth component starts at 2 while the base list holds 0. The expected value below starts
  // from 2, so the blend works on the point passed in and not on the base list's copy.
  float p[4] = {0, 0, 0, 2};
  e.ApplyPoint4(p);
  EXPECT_FLOAT_EQ(p[0], 1);
  EXPECT_FLOAT_EQ(p[2], 2);
  // The target points were given with three components, so the fourth is whatever GetFloat4
  // supplies. It is read back instead of assumed; were it 1, p[3] would become 2 + 0.5 * (1 - 2) =
  // 1.5.
  float target[4];
  static_cast<MorphRecord*>(set_->records)->lastTarget->slots[kMorphPositions].list->GetFloat4(0, target);
  EXPECT_FLOAT_EQ(p[3], 2 + 0.5f * (target[3] - 2));
}

TEST_F(MorphSetTest, WeightsFollowEnabledRecordsAmountChannelsAndOthersKeepTheirs) {
  Element* owner = Add(kKindGroup);
  // Passing true gives the set a channel folder on its owner, which the amount channel below is
  // put into.
  MorphSet* set = NewMorphSet(nullptr, owner, true);
  Element_SetDeformations(owner, set);
  ASSERT_GE(set->channelFolder, kMorphChannelBase);
  MorphRecord* animated = NewMorphRecord(set, nullptr);
  {
    // An amount channel as the file form makes it: a real in the set's folder.
    CustomChannels_BeginAtEnd(owner, kMorphChannelGroup, 1, kMorphChannelBase, kMorphRowName, kMorphChannelBase);
    // Channel_AddCustom takes no element: the owner is named by the BeginAtEnd call, so the
    // channel has to be added before CustomChannels_End.
    const double zero = 0;
    animated->amountChannel = Channel_AddCustom(CustomReal, nullptr, "Smile", 0, true, false, &zero, 0,
                                                set->channelFolder);
    CustomChannels_End();
  }
  ASSERT_GE(animated->amountChannel, kMorphChannelBase);
  double value = 0.75;
  Channel_SetValue(Channel_FindById(Element_GetChannels(owner), animated->amountChannel), ValueTypeDouble, &value, 5);
  MorphRecord* fixed = NewMorphRecord(set, nullptr);
  fixed->weight = 0.25;
  MorphRecord* disabled = NewMorphRecord(set, nullptr);
  // Shares the animated record's channel, so if disabled records were updated too its weight would
  // turn from 0.1 into 0.75.
  disabled->amountChannel = animated->amountChannel;
  disabled->weight = 0.1;
  disabled->flags = 0;
  for (MorphRecord* r : {animated, fixed, disabled}) set->records = Atlas::ListAppendAfterTail(set->records, r, nullptr);
  const double time = 0;
  // The result is the sum of the enabled weights, 0.75 + 0.25, without the disabled record's 0.1.
  // Both terms are exact in binary, so comparing for equality is sound.
  EXPECT_EQ(MorphUpdateWeights(set, &time), 1.0);
  EXPECT_DOUBLE_EQ(animated->weight, 0.75);
  EXPECT_DOUBLE_EQ(fixed->weight, 0.25);
  EXPECT_DOUBLE_EQ(disabled->weight, 0.1);
  // Without a time the weights stay.
  animated->weight = 0.5;
  MorphUpdateWeights(set, nullptr);
  EXPECT_DOUBLE_EQ(animated->weight, 0.5);
}

TEST_F(MorphSetTest, LookupsCacheTheLastTargetAndSearchAgainForAnotherGroup) {
  Element* other = Add(kKindGroup);
  MorphRecord* r = AddRecord(1, {{1, 1, 1}});
  MorphTarget* second = NewMorphTarget(r, other);
  // This target has a position value but no point list, which lets the lookup below be told apart
  // from one that found the first target.
  second->slots[kMorphPositions].position = 77;
  r->targets = Atlas::ListAppendAfterTail(r->targets, second, nullptr);
  EXPECT_EQ(MorphRecordGetPosition(other, r, kMorphSelectPositions), 77);
  EXPECT_EQ(r->lastTarget, second);
  // The cache now holds the other group's target, so the lookup must check the group before using
  // it and search the list again.
  EXPECT_NE(MorphRecordGetList(group_, r, kMorphSelectPositions), nullptr);
  EXPECT_NE(r->lastTarget, second);
  // A group without a target finds nothing, and the failed search also clears the cache instead of
  // leaving the previous target in it.
  EXPECT_EQ(MorphRecordGetList(Add(kKindGroup), r, kMorphSelectPositions), nullptr);
  EXPECT_EQ(r->lastTarget, nullptr);
  // Records are counted from 1, so index 0 finds nothing.
  EXPECT_EQ(MorphSetRecordAt(set_, 1), r);
  EXPECT_EQ(MorphSetRecordAt(set_, 0), nullptr);
  EXPECT_EQ(MorphSetFindRecord(set_, r->id), r);
  EXPECT_EQ(MorphSetRecordCount(set_), 1);
  // The element returned is the one that owns the set, not the group the target was made for,
  // which is the other one here.
  EXPECT_EQ(MorphTargetGetElement(second), group_);
  EXPECT_EQ(MorphSetAt(set_, 2), nullptr);
}

TEST_F(MorphSetTest, CopyingAnElementKeepsChannelIdsAndGivesTargetsTheNewOwner) {
  MorphRecord* r = AddRecord(0.5, {{2, 0, 0}});
  // Both ids are set by hand with no channel made for them; the test only checks that the copy
  // carries the numbers over unchanged.
  r->amountChannel = 40010;
  set_->channelFolder = 40000;
  Element* copy = Add(kKindGroup);
  Element_CopyCommon(group_, copy);
  auto* twin = static_cast<MorphSet*>(Element_GetDeformations(copy));
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(twin->owner, copy);
  EXPECT_EQ(twin->channelFolder, 40000);
  auto* twinRecord = static_cast<MorphRecord*>(twin->records);
  ASSERT_NE(twinRecord, nullptr);
  EXPECT_EQ(twinRecord->amountChannel, 40010);
  // The copy's links must lead to its own set and element; a link left on the source would dangle
  // once the source is freed.
  EXPECT_EQ(twinRecord->set, twin);
  auto* t = static_cast<MorphTarget*>(twinRecord->targets);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->group, copy);
  // The point list is duplicated and not shared, so changing or freeing one element's targets
  // leaves the other's alone.
  EXPECT_NE(t->slots[kMorphPositions].list.get(),
            static_cast<MorphTarget*>(r->targets)->slots[kMorphPositions].list.get());
}

TEST_F(MorphSetTest, RemovingTheOnlyRecordWithUndoGivesBackRecordAndChannel) {
  Element* owner = Add(kKindGroup);
  MorphSet* set = NewMorphSet(nullptr, owner, true);
  Element_SetDeformations(owner, set);
  MorphRecord* r = NewMorphRecord(set, nullptr);
  set->records = r;
  CustomChannels_BeginAtEnd(owner, kMorphChannelGroup, 1, kMorphChannelBase, kMorphRowName, kMorphChannelBase);
  const double zero = 0;
  r->amountChannel = Channel_AddCustom(CustomReal, nullptr, "Blink", 0, true, false, &zero, 0, set->channelFolder);
  CustomChannels_End();
  // Kept by value, because the removal below ends the life of both the record and its channel.
  const std::int32_t id = r->id, channel = r->amountChannel;
  // A record of no set is not this set's to free.
  MorphRecord* stranger = NewMorphRecord(nullptr, nullptr);
  // The call reports success even though nothing was removed, so the return value does not tell
  // whether the record was in the set. The stranger stays the caller's to free.
  EXPECT_TRUE(MorphSetRemoveRecord(set, stranger, false));
  EXPECT_EQ(set->records, r);
  FreeMorphRecord(stranger);
  Undo_BeginStep();
  EXPECT_TRUE(MorphSetRemoveRecord(set, r, true));
  Undo_EndStep();
  EXPECT_EQ(set->records, nullptr);
  EXPECT_EQ(Channel_FindById(Element_GetChannels(owner), channel), nullptr);
  Undo_PerformStep();
  // The set is fetched again from the owner and the record from that set: after an Undo the
  // earlier pointers may no longer be valid.
  auto* back = static_cast<MorphSet*>(Element_GetDeformations(owner));
  ASSERT_NE(back, nullptr);
  auto* record = static_cast<MorphRecord*>(back->records);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->id, id);
  EXPECT_EQ(record->amountChannel, channel);
  EXPECT_EQ(record->set, back);
  EXPECT_NE(Channel_FindById(Element_GetChannels(owner), channel), nullptr);
}

TEST_F(MorphSetTest, ASetsFolderIsNamedAfterItAndFollowsARenameAndGoesWithTheSet) {
  Element* owner = Add(kKindGroup);
  const FWStr<15> smile("Smile");
  MorphSet* set = NewMorphSet(&smile, owner, true);
  // Kept by value for the last check, which runs after the set is freed.
  const std::int32_t folder = set->channelFolder;
  Channel* channel = Channel_FindById(Element_GetChannels(owner), folder);
  ASSERT_NE(channel, nullptr);
  // A channel stores an index into the shared name table and not the text, so the name is looked
  // up anew on each call and a rename shows through the same channel pointer.
  auto name = [](const Channel* c) {
    FWStr<255> text;
    ChannelNameTable().Get(c->nameIndex, text);
    return std::string(text.CString());
  };
  EXPECT_EQ(name(channel), "Smile");
  MorphSetRename(set, FWStr<15>("Grin"));
  EXPECT_EQ(std::string(set->name.CString()), "Grin");
  EXPECT_EQ(name(channel), "Grin");
  // The set was never attached to the owner with Element_SetDeformations, so freeing it directly
  // leaves no pointer to it on the element. Its folder is removed from the owner's channels along
  // with it.
  FreeMorphSet(set, false);
  EXPECT_EQ(Channel_FindById(Element_GetChannels(owner), folder), nullptr);
}

}  // namespace
