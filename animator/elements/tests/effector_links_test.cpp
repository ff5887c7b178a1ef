// What a bone acts on: the set rule over its set list, its weight maps and
// its skin bindings.
#include "animator/elements/records/effector_links.h"

#include <gtest/gtest.h>

#include "animator/elements/tests/effector_test_support.h"
#include "animator/groups/group_map_entries.h"
#include "animator/scene/group_element.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/undo_ring.h"
#include "base/object_list.h"

namespace {

using effector_test::EffectorTest;

// Drives the functions that edit and query what a bone acts on, with one bone and two groups
// shared by the tests, of which only member_ is in set_. Direct tests call these functions on the
// bone's three lists: sets are addressed from 1, weight maps from 0, and skin bindings by their
// group. The two deletion tests go through the scene instead: they install an owners object that
// forwards a removal to the effectors, delete inside one undo step, undo it, and check that the
// lists come back. Map entries belong to maps_, whatever group or bone points at them.
class EffectorLinksTest : public EffectorTest {
 protected:
  void SetUp() override {
    EffectorTest::SetUp();
    bone_ = NewEffector(4);
    member_ = Add(kKindGroup);
    outsider_ = Add(kKindGroup);
    set_ = SelectionSet_Create(nullptr);
    SelectionSet_AddElement(set_, member_);
  }
  void TearDown() override {
    SelectionSet_Free(set_);
    // A test that links these entries into a group's strengthMaps has to clear that head first, or
    // the group would be left pointing at deleted entries.
    for (GroupMapEntry* m : maps_) delete m;
    EffectorTest::TearDown();
  }
  // The entry is not linked into the group's strengthMaps; tests that need its position among the
  // group's maps append it themselves.
  GroupMapEntry* MapOf(Element* group) {
    GroupMapEntry* m = NewGroupMapEntry(group);
    maps_.push_back(m);
    return m;
  }
  EffectorElement* bone_ = nullptr;
  Element* member_ = nullptr;
  Element* outsider_ = nullptr;
  SelectionSet* set_ = nullptr;
  std::vector<GroupMapEntry*> maps_;
};

TEST_F(EffectorLinksTest, TheSetRuleFollowsTheModeAndTheEnabledSets) {
  struct Case {
    const char* what;
    std::int32_t mode;
    bool listed, enabled;
    bool member, outsider;
  };
  // Unchecking a set is not the same as removing it: in row two the bone still has sets although
  // none counts, so mode 1 reaches nobody, while in row three mode 0 has nobody left to spare.
  const Case cases[] = {
      {"mode 1 with an enabled set acts on its members only", 1, true, true, true, false},
      {"mode 1 with the set unchecked acts on nothing", 1, true, false, false, false},
      {"mode 0 with the set unchecked acts on everything", 0, true, false, true, true},
      {"mode 0 with an enabled set spares its members", 0, true, true, false, true},
      {"mode 5 acts on everything", 5, true, true, true, true},
      {"mode 1 with no sets acts on nothing by the rule alone", 1, false, false, false, false},
  };
  for (const Case& c : cases) {
    // The rows share one bone, so the list is emptied first; otherwise the set would be listed
    // already and adding it would return 0 instead of position 1.
    bone_->sets.entries.clear();
    EffectorSetSetMode(bone_, c.mode);
    if (c.listed) {
      ASSERT_EQ(EffectorAddSet(bone_, set_), 1) << c.what;
      // A new entry starts enabled, so the unchecked rows must overwrite its flag word with 0.
      EffectorStoreSetFlags(bone_, 1, c.enabled ? kEffectorSetEnabled : 0);
    }
    EXPECT_EQ(EffectorHasSets(bone_), c.listed) << c.what;
    EXPECT_EQ(EffectorAffects(bone_, member_), c.member) << c.what;
    EXPECT_EQ(EffectorAffects(bone_, outsider_), c.outsider) << c.what;
    // A null element counts as affected in every row, even where mode 1 reaches no group; a null
    // bone likewise affects everything.
    EXPECT_TRUE(EffectorAffects(bone_, nullptr)) << c.what;
  }
  EXPECT_TRUE(EffectorAffects(nullptr, member_));
}

TEST_F(EffectorLinksTest, ANewBoneListsNoSetsUnderMode1AndTheModeKeepsItsHighBits) {
  EffectorElement* fresh = NewEffector(4);
  EXPECT_EQ(EffectorGetSetMode(fresh), 1);
  EXPECT_FALSE(EffectorHasSets(fresh)) << "so callers let a new bone act on every skinned element";
  EXPECT_EQ(EffectorGetSetMode(nullptr), 1);
  fresh->sets.mode = 0x00030001;
  // The argument's low 16 bits are 0, so 0x00030001 becomes 0x00030000: the stored 3 stays and the
  // 7 passed in is dropped. The getter then reports 0 although the whole word is not 0.
  EffectorSetSetMode(fresh, 0x70000);
  EXPECT_EQ(fresh->sets.mode, 0x00030000) << "only the low 16 bits are written";
  EXPECT_EQ(EffectorGetSetMode(fresh), 0);
  EXPECT_TRUE(EffectorAffects(fresh, outsider_)) << "the rule compares the whole word";
}

TEST_F(EffectorLinksTest, SetEntriesAreListedOnceAndOutOfRangeIndexesReadNothing) {
  SelectionSet* other = SelectionSet_Create(nullptr);
  EXPECT_EQ(EffectorAddSet(bone_, set_), 1);
  EXPECT_EQ(EffectorAddSet(bone_, set_), 0) << "listed already";
  EXPECT_EQ(EffectorAddSet(bone_, other), 2);
  EXPECT_EQ(EffectorSetFlagsAt(bone_, 2), kEffectorSetEnabled) << "a new entry is enabled";
  // With two entries the valid positions are 1 and 2, so these three all miss. The store and
  // replace calls must be silently ignored, which the reads after the loop confirm.
  for (std::int32_t n : {0, 3, -1}) {
    EXPECT_EQ(EffectorSetAt(bone_, n), nullptr) << n;
    EXPECT_EQ(EffectorSetFlagsAt(bone_, n), 0u) << n;
    EffectorStoreSetFlags(bone_, n, 7);
    EffectorReplaceSet(bone_, n, other);
  }
  EXPECT_EQ(EffectorSetAt(bone_, 1), set_);
  EXPECT_EQ(EffectorSetAt(bone_, 2), other);
  EXPECT_TRUE(EffectorRemoveSet(bone_, set_));
  EXPECT_FALSE(EffectorRemoveSet(bone_, set_));
  // Removal closes the gap: this set moves from position 2 to 1, so a position kept across a
  // removal may name another set.
  EXPECT_EQ(EffectorSetAt(bone_, 1), other);
  EXPECT_EQ(EffectorAddSet(nullptr, set_), 0);
  SelectionSet_Free(other);
}

TEST_F(EffectorLinksTest, PurgingKeepsTheUnmarkedEntriesInOrderAndAMarkPastTheEndChangesNothing) {
  std::vector<SelectionSet*> sets;
  Element* g = Add(kKindGroup);
  for (int i = 0; i < 4; ++i) {
    sets.push_back(SelectionSet_Create(nullptr));
    EffectorAddSet(bone_, sets.back());
    Element* other = Add(kKindGroup);
    // Each map gets its own group because the bone refuses a second map of a group it already
    // lists.
    ASSERT_TRUE(EffectorMapListAdd(bone_, MapOf(other)));
  }
  (void)g;
  // Rows past the lists, as a stale dialog list may hand them.
  EXPECT_FALSE(EffectorMarkSet(bone_, 5));
  // Maps count from 0, so 4 is the first index past four entries, just as 5 is for sets, which
  // count from 1.
  EXPECT_FALSE(EffectorMarkMap(bone_, 4));
  // A purge reports whether it dropped anything, so with no valid mark made both return false.
  EXPECT_FALSE(EffectorSetListPurge(bone_));
  EXPECT_FALSE(EffectorMapListPurge(bone_));
  EXPECT_EQ(EffectorSetCount(bone_), 4);
  EXPECT_EQ(EffectorMapCount(bone_), 4);

  std::vector<GroupMapEntry*> before;
  for (int i = 0; i < 4; ++i) before.push_back(EffectorMapAt(bone_, i));
  // Marking removes nothing by itself, so the second mark still uses the original numbering. Set
  // positions 1 and 3 are sets[0] and sets[2]; map indexes 0 and 2 are before[0] and before[2].
  // The odd-numbered elements of both vectors survive.
  EXPECT_TRUE(EffectorMarkSet(bone_, 1));
  EXPECT_TRUE(EffectorMarkSet(bone_, 3));
  EXPECT_TRUE(EffectorMarkMap(bone_, 0));
  EXPECT_TRUE(EffectorMarkMap(bone_, 2));
  EXPECT_TRUE(EffectorSetListPurge(bone_));
  EXPECT_TRUE(EffectorMapListPurge(bone_));
  ASSERT_EQ(EffectorSetCount(bone_), 2);
  EXPECT_EQ(EffectorSetAt(bone_, 1), sets[1]);
  EXPECT_EQ(EffectorSetAt(bone_, 2), sets[3]);
  ASSERT_EQ(EffectorMapCount(bone_), 2);
  EXPECT_EQ(EffectorMapAt(bone_, 0), before[1]);
  EXPECT_EQ(EffectorMapAt(bone_, 1), before[3]);
  for (SelectionSet* s : sets) SelectionSet_Free(s);
}

TEST_F(EffectorLinksTest, ABoneTakesOneMapOfEachGroupAndTheFirstSwitchedOnOneWeighsIt) {
  GroupMapEntry* first = MapOf(member_);
  GroupMapEntry* second = MapOf(member_);
  EXPECT_TRUE(EffectorMapListAdd(bone_, first));
  EXPECT_FALSE(EffectorMapListAdd(bone_, first)) << "the same map twice";
  EXPECT_FALSE(EffectorMapListAdd(bone_, second)) << "a second map of the group";
  // A new map entry has flag word 0 and is in use: the map flag switches an entry off, the reverse
  // of the set flag, which switches one on.
  EXPECT_EQ(EffectorMapFlagsAt(bone_, 0), 0u);
  // Two entries of one group, as a loaded list may hold.
  bone_->mapList.push_back({0, member_, second, 0, 0});
  EXPECT_EQ(EffectorMapForGroup(bone_, member_), first);
  EffectorMapSetFlagsAt(bone_, 0, kEffectorMapSwitchedOff);
  // The lookup skips switched-off entries and goes on down the list, so it falls through to the
  // next map of the same group.
  EXPECT_EQ(EffectorMapForGroup(bone_, member_), second);
  EXPECT_EQ(EffectorMapForGroup(bone_, outsider_), nullptr);
  for (std::int32_t n : {-1, 2}) EXPECT_EQ(EffectorMapAt(bone_, n), nullptr) << n;
  EXPECT_TRUE(EffectorMapListContains(bone_, second));
  // Removal matches the map pointer, not the group, so the other entry of member_ stays.
  EffectorMapListRemove(bone_, second);
  EXPECT_FALSE(EffectorMapListContains(bone_, second));
  EXPECT_TRUE(EffectorMapListContains(bone_, first));
}

TEST_F(EffectorLinksTest, MapPositionsSurviveAndAMissingMapResolvesToNull) {
  GroupElement* g = Group_Record(outsider_);
  GroupMapEntry* a = MapOf(outsider_);
  GroupMapEntry* b = MapOf(outsider_);
  g->strengthMaps = Atlas::ListAppend(g->strengthMaps, a);
  g->strengthMaps = Atlas::ListAppend(g->strengthMaps, b);
  ASSERT_TRUE(EffectorMapListAdd(bone_, b));
  // Storing turns pointers into positions: the map's place in its group's strengthMaps, counted
  // from 1, and the group's index among elements of its kind. Here b was appended after a, giving
  // 2.
  EffectorMapListStorePositions(bone_);
  EXPECT_EQ(bone_->mapList[0].mapPosition, 2);
  EXPECT_EQ(bone_->mapList[0].groupPosition, Element_IndexInKind(outsider_));
  // With both pointers cleared, the stored positions are all that resolving has to work from.
  bone_->mapList[0].map = nullptr;
  bone_->mapList[0].group = nullptr;
  EffectorMapListResolve(bone_);
  EXPECT_EQ(EffectorMapAt(bone_, 0), b);
  EXPECT_EQ(EffectorMapForGroup(bone_, outsider_), b);
  // The group has two maps, so position 3 matches none; the entry stays in the list with a null
  // map and the group lookup finds nothing.
  bone_->mapList[0].mapPosition = 3;
  EffectorMapListResolve(bone_);
  EXPECT_EQ(EffectorMapAt(bone_, 0), nullptr);
  EXPECT_EQ(EffectorMapForGroup(bone_, outsider_), nullptr);
  g->strengthMaps = nullptr;  // the fixture frees the entries
}

TEST_F(EffectorLinksTest, AGroupIsBoundOnceAndItsRemovalTakesItsBindingAndMaps) {
  EXPECT_TRUE(EffectorAddSkinBinding(bone_, member_));
  EXPECT_FALSE(EffectorAddSkinBinding(bone_, member_));
  EXPECT_TRUE(EffectorAddSkinBinding(bone_, outsider_));
  ASSERT_TRUE(EffectorMapListAdd(bone_, MapOf(member_)));
  ASSERT_TRUE(EffectorMapListAdd(bone_, MapOf(outsider_)));
  EXPECT_EQ(bone_->skinBindings.size(), 2u);
  // The false argument asks for no undo record. One call drops both the binding and the map entry
  // of member_ and leaves those of outsider_ alone.
  EffectorsForgetGroup(member_, false);
  EXPECT_FALSE(EffectorFindSkinBinding(bone_, member_));
  EXPECT_TRUE(EffectorFindSkinBinding(bone_, outsider_));
  ASSERT_EQ(EffectorMapCount(bone_), 1);
  EXPECT_EQ(EffectorMapForGroup(bone_, outsider_), EffectorMapAt(bone_, 0));
  EXPECT_FALSE(EffectorRemoveSkinBinding(bone_, member_));
  EXPECT_FALSE(EffectorFindSkinBinding(nullptr, outsider_));
  bone_->skinBindings[0].bound = nullptr;
  EffectorRefreshSkinBindings(bone_);
  EXPECT_EQ(bone_->skinBindings[0].bound, outsider_) << "found again by its place among groups";
}

// The program's side of a set's removal, as far as effectors take part.
class SetOwners : public camera_test::CameraOwners {
 public:
  // The cast is unchecked, so the node passed must be a SelectionSet. Passing recordUndo on lets
  // the dropped entries return with the set.
  void SelectionSet_ForgetReferences(Atlas::ObjectNode* set, bool recordUndo) override {
    EffectorsForgetSet(static_cast<SelectionSet*>(set), recordUndo);
  }
};

TEST_F(EffectorLinksTest, ADeletedSetLeavesEveryBoneAndUndoGivesItBack) {
  SetOwners owners;
  // This owners object is local to the test, so the fixture's own must be installed again before
  // it goes out of scope.
  SceneOwners::Install(&owners);
  SelectionSet* kept = SelectionSet_Create(nullptr);
  SelectionSet* doomed = SelectionSet_Create(nullptr);
  // Both sets join the scene's list, kept first, which is why the restored set is looked up at
  // index 2 below.
  SelectionSet_AddToList(nullptr, kept);
  SelectionSet_AddToList(nullptr, doomed);
  EffectorElement* other = NewEffector(4);
  EffectorAddSet(bone_, kept);
  EffectorAddSet(bone_, doomed);
  EffectorAddSet(other, doomed);
  // Zero differs from the enabled flag a new entry gets, so the check after undo can tell a
  // restored flag word from a freshly added entry.
  EffectorStoreSetFlags(other, 1, 0);
  Undo_BeginStep();
  ASSERT_TRUE(Element_RemoveFromScene(doomed, true));
  Undo_EndStep();
  ASSERT_EQ(EffectorSetCount(bone_), 1);
  EXPECT_EQ(EffectorSetAt(bone_, 1), kept);
  EXPECT_FALSE(EffectorHasSets(other));
  Undo_PerformStep();
  SelectionSet* back = SelectionSet_AtIndex(2);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(EffectorSetCount(bone_), 2);
  EXPECT_EQ(EffectorSetAt(bone_, 2), back);
  ASSERT_EQ(EffectorSetAt(other, 1), back);
  EXPECT_EQ(EffectorSetFlagsAt(other, 1), 0u) << "the flag word comes back with the set";
  SceneOwners::Install(&owners_);
  // Elements go before the sets, so no bone outlives a set it lists.
  ElementList_DeleteAll();
  SelectionSet_FreeAll();
}

// The program's side of a group's removal, as far as effectors take part.
class GroupOwners : public camera_test::CameraOwners {
 public:
  void Deformers_ForgetGroup(Element* group, bool recordUndo) override { EffectorsForgetGroup(group, recordUndo); }
};

TEST_F(EffectorLinksTest, UndoingAGroupsDeletionGivesBackTheBonesMapsOfItAndItsBinding) {
  GroupOwners owners;
  SceneOwners::Install(&owners);
  GroupElement* g = Group_Record(member_);
  // No group service here frees a deleted group's maps: the fixture does.
  GroupMapEntry* first = MapOf(member_);
  GroupMapEntry* weights = MapOf(member_);
  g->strengthMaps = Atlas::ListAppend(g->strengthMaps, first);
  g->strengthMaps = Atlas::ListAppend(g->strengthMaps, weights);
  GroupMapEntry* kept = MapOf(outsider_);
  Group_Record(outsider_)->strengthMaps = Atlas::ListAppend(Group_Record(outsider_)->strengthMaps, kept);
  ASSERT_TRUE(EffectorMapListAdd(bone_, kept));
  // The entry goes in second, after the one for outsider_, and names the group's second map, so
  // undo has to restore both its index in the bone's list and its position within the group.
  ASSERT_TRUE(EffectorMapListAdd(bone_, weights));
  EffectorMapSetFlagsAt(bone_, 1, kEffectorMapSwitchedOff);
  ASSERT_TRUE(EffectorAddSkinBinding(bone_, member_));
  Undo_BeginStep();
  ASSERT_TRUE(Element_RemoveFromScene(member_, true));
  Undo_EndStep();
  ASSERT_EQ(EffectorMapCount(bone_), 1);
  EXPECT_FALSE(EffectorFindSkinBinding(bone_, member_));
  Undo_PerformStep();
  // SetUp adds member_ before outsider_, so the restored group is expected as the first of its
  // kind again; it is looked up instead of reusing the old pointer.
  Element* back = Element_NthOfKind(kKindGroup, 1);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(EffectorMapCount(bone_), 2);
  EXPECT_EQ(EffectorMapAt(bone_, 0), kept);
  ASSERT_NE(EffectorMapAt(bone_, 1), nullptr) << "the entry names the group's map again";
  EXPECT_EQ(bone_->mapList[1].group, back);
  EXPECT_EQ(static_cast<Atlas::ObjectNode*>(EffectorMapAt(bone_, 1)), Atlas::ObjectNodeNext(Group_Record(back)->strengthMaps))
      << "the second map of the group, as before";
  EXPECT_EQ(EffectorMapFlagsAt(bone_, 1), kEffectorMapSwitchedOff);
  EXPECT_TRUE(EffectorFindSkinBinding(bone_, back));
  // The only entry here is already in maps_, so clearing the head is enough; adding it again would
  // delete it twice.
  Group_Record(outsider_)->strengthMaps = nullptr;
  // The restored group's entries are handed to maps_ for TearDown to delete, and the head is
  // cleared afterwards so that the group no longer refers to them.
  for (Atlas::ObjectNode* m = Group_Record(back)->strengthMaps; m; m = Atlas::ObjectNodeNext(m))
    maps_.push_back(static_cast<GroupMapEntry*>(m));
  Group_Record(back)->strengthMaps = nullptr;
  SceneOwners::Install(&owners_);
  ElementList_DeleteAll();
}

}  // namespace
