/*
 * Exercises selection sets, the named element lists that hang on one global list, through the free
 * functions that create, name, fill, sort and apply them. Most tests build sets with NewSet, which
 * also puts them on that list, then act on them and compare names, members or posted messages in
 * order. Because the list outlives a test, the fixture empties it on both sides of each one.
 * Positions passed to the set functions count from 1, and a search that finds nothing gives 0. The
 * last tests cover what else leans on sets: the menus, undo records, polygon totals and the
 * PairVector lists that refer to sets.
 */
#include "animator/scene/group_element.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/selection_set_popup.h"
#include "animator/scene/tests/selection_test_support.h"
#include "base/files/resource_file.h"
#include "base/value_stack.h"
#include "framework/controls/popup.h"
#include "framework/op_menu.h"

namespace scene_test {
namespace {

using ::testing::ElementsAre;

class SelectionSetTest : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    // A set left on the global list by an earlier test would shift the names and positions checked
    // here.
    SelectionSet_FreeAll();
    // One test below switches to rule 2 and TearDown does not switch back, so this reset is what
    // keeps the list in the order of adding, whatever ran before.
    SelectionSets_SetListRule(0);
  }
  void TearDown() override {
    SelectionSet_FreeAll();
    SelectionTest::TearDown();
  }
  // Creates a set and puts it on the global list; with a null first argument it lands behind the
  // sets already there. The list then holds the set, so callers leave the freeing to
  // SelectionSet_FreeAll.
  static SelectionSet* NewSet(const char* name) {
    FWStr<255> text(name);
    SelectionSet* set = SelectionSet_Create(&text);
    SelectionSet_AddToList(nullptr, set);
    return set;
  }
  // Walks the list from its head and returns the names in list order, or an empty vector for an
  // empty list. The next link has a more general type, hence the cast.
  static std::vector<std::string> ListNames() {
    std::vector<std::string> out;
    for (SelectionSet* s = SelectionSet_ListHead(); s; s = static_cast<SelectionSet*>(s->next)) {
      FWStr<255> name;
      NamedEntry_GetName(s, name);
      out.emplace_back(name.CString());
    }
    return out;
  }
  static std::vector<Element*> Members(const SelectionSet* set) {
    std::vector<Element*> out;
    // Positions run from 1 to the count inclusive, so an empty set skips the loop.
    for (int32_t i = 1; i <= SelectionSet_Count(set); ++i) out.push_back(SelectionSet_At(set, i));
    return out;
  }
  // Gives the element a name of at most 31 bytes, which the sort tests depend on.
  Element* Named(int32_t kind, const char* name) {
    Element* e = Add(kind);
    Element_SetName(e, FWStr<31>(name));
    return e;
  }
};

TEST_F(SelectionSetTest, DefaultNameAndNullSet) {
  // The default name is checked only while the program resources are open.
  // ALongNameIsCutBetweenCharacters also creates an unnamed set, but without them, as it never
  // looks at the default text.
  const int resources = OpenProgramResources();
  ASSERT_NE(resources, 0);
  SelectionSet* set = SelectionSet_Create(nullptr);
  FWStr<255> name;
  NamedEntry_GetName(set, name);
  EXPECT_STREQ(name.CString(), "Selection Set");
  EXPECT_EQ(set->kind, kKindSelectionSet);
  EXPECT_NE(set->id, 0);
  // This set never joined the list, so SelectionSet_FreeAll in TearDown would not reach it.
  SelectionSet_Free(set);
  CloseResourceFile(resources);
  // The variable still holds "Selection Set" from above, so the empty result shows that a null set
  // clears the output and does not just leave it alone.
  NamedEntry_GetName(nullptr, name);
  EXPECT_TRUE(name.IsEmpty());
  EXPECT_EQ(SelectionSet_Count(nullptr), 0);
  EXPECT_EQ(SelectionSet_At(nullptr, 1), nullptr);
}

TEST_F(SelectionSetTest, SetPopupListsNoneThenEverySetAndSelectsTheChosenOne) {
  const int resources = OpenProgramResources();
  ASSERT_NE(resources, 0);
  SelectionSet* first = NewSet("Lamps");
  // SelectionSet_AddToList returns the set it added, which lets creation and insertion share one
  // expression.
  SelectionSet* second = SelectionSet_AddToList(first, SelectionSet_Create(nullptr));
  FWStr<255> renamed("Rim");
  SelectionSet_SetName(second, renamed);
  // Reads the texts back through the popup's menu, whose items count from 0, unlike the positions
  // in a set.
  const auto texts = [](const Popup& popup) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < popup.GetItemCount(); ++i) {
      const FWString& text = popup.GetMenu()->GetItem(i)->text;
      out.emplace_back(text.Data(), text.Length());
    }
    return out;
  };

  Popup popup;
  SelectionSetPopupFill(&popup, second);
  EXPECT_THAT(texts(popup), ElementsAre("No objects", "Lamps", "Rim"));
  // Item 0 is the "No objects" line, so the set at list position n is item n: "Rim" is second and
  // gives 2.
  EXPECT_EQ(popup.GetSelectedItem(), 2);
  EXPECT_STREQ(FWStr<255>(popup.GetTitle()).CString(), "Rim");

  // Refilled after a set left the list: the menu follows, the lost choice is "none".
  SelectionSet_RemoveFromList(second);
  // The set is off the list but not yet freed, so its pointer can still be passed in; as no listed
  // set matches it, item 0 is chosen.
  SelectionSetPopupFill(&popup, second);
  EXPECT_THAT(texts(popup), ElementsAre("No objects", "Lamps"));
  EXPECT_EQ(popup.GetSelectedItem(), 0);
  SelectionSetPopupFill(&popup, first);
  EXPECT_EQ(popup.GetSelectedItem(), 1);
  SelectionSetPopupFill(&popup, nullptr);
  EXPECT_EQ(popup.GetSelectedItem(), 0);
  // Removal from the list left this set to the test, so it is freed by hand, after its last use
  // above.
  SelectionSet_Free(second);
  CloseResourceFile(resources);
}

TEST_F(SelectionSetTest, ALongNameIsCutBetweenCharacters) {
  // 200 two-byte characters do not fit the 255 bytes of the counted name:
  // 127 of them are kept whole, for a new set and for a new name alike.
  std::string text;
  for (int i = 0; i < 200; ++i) text += "\xc3\xa9";
  FWDynamicString name;
  name.Set(text.data(), uint32_t(text.size()));
  SelectionSet* set = SelectionSet_Create(&name);
  SelectionSet* renamed = SelectionSet_Create(nullptr);
  SelectionSet_SetName(renamed, name);
  for (SelectionSet* s : {set, renamed}) {
    FWDynamicString stored;
    NamedEntry_GetName(s, stored);
    // 127 characters of two bytes make 254 bytes. Byte 255 would be the first half of the 128th
    // character, so it stays unused.
    EXPECT_EQ(std::string(stored.Data(), stored.Length()), text.substr(0, 254));
  }
  // A short name stored over the long one must replace it entirely, with no tail of the old text.
  FWStr<15> ascii("Alpha");
  SelectionSet_SetName(renamed, ascii);
  FWDynamicString stored;
  NamedEntry_GetName(renamed, stored);
  EXPECT_STREQ(stored.CString(), "Alpha");
  SelectionSet_Free(set);
  SelectionSet_Free(renamed);
}

TEST_F(SelectionSetTest, MembershipCountsOnlyLiveEntries) {
  SelectionSet* set = NewSet("S");
  Element* a = Named(kKindGroup, "A");
  EXPECT_TRUE(SelectionSet_AddElement(set, a));
  EXPECT_FALSE(SelectionSet_AddElement(set, a)) << "a live entry already holds it";
  EXPECT_EQ(SelectionSet_Count(set), 1);
  // Flags of 0 switch the entry off but leave it in place, so it still takes up position 1.
  SelectionSet_SetEntryFlagsAt(set, 1, 0);
  EXPECT_EQ(SelectionSet_IndexOf(set, a), 0);
  EXPECT_TRUE(SelectionSet_AddElement(set, a)) << "an entry with flags 0 does not count";
  EXPECT_EQ(SelectionSet_IndexOf(set, a), 2);
  // An added element starts with flags 1. Position 3 lies past the two entries and reads as 0
  // instead of failing.
  EXPECT_EQ(SelectionSet_EntryFlagsAt(set, 2), 1);
  EXPECT_EQ(SelectionSet_EntryFlagsAt(set, 3), 0);
  SelectionSet_SetEntryFlagsAt(set, 9, 5);  // ignored
}

TEST_F(SelectionSetTest, ListSortsByNameInEitherDirection) {
  NewSet("Alpha");
  NewSet("Zulu");
  NewSet("Mike");
  // Rule 3 is not a sort order for the list: the call reports no change and the order of adding
  // stays.
  EXPECT_FALSE(SelectionSet_SortList(3));
  EXPECT_THAT(ListNames(), ElementsAre("Alpha", "Zulu", "Mike"));
  // Rule 1 sorts from Z to A and rule 2 from A to Z. The result tells whether the order changed,
  // which is why a repeat of the same rule returns false.
  EXPECT_TRUE(SelectionSet_SortList(1));
  EXPECT_THAT(ListNames(), ElementsAre("Zulu", "Mike", "Alpha"));
  EXPECT_FALSE(SelectionSet_SortList(1)) << "already in order";
  EXPECT_TRUE(SelectionSet_SortList(2));
  EXPECT_THAT(ListNames(), ElementsAre("Alpha", "Mike", "Zulu"));
  EXPECT_EQ(SelectionSet_AtIndex(3), SelectionSet_ListHead()->next->next);
  // The list holds three sets, so position 4 is one past the end and gives null.
  EXPECT_EQ(SelectionSet_AtIndex(4), nullptr);
}

TEST_F(SelectionSetTest, EntriesSortByRule) {
  SelectionSet* set = NewSet("S");
  // Adding order, name order and kind order all differ here, so each result points to one rule: b,
  // a, c as added; a, b, c by name; c, b, a by kind.
  Element* light = Named(kKindLight, "b light");
  Element* group = Named(kKindGroup, "a group");
  Element* camera = Named(kKindCamera, "c camera");
  for (Element* e : {light, group, camera}) SelectionSet_AddElement(set, e);
  SelectionSet_Sort(set);
  EXPECT_THAT(Members(set), ElementsAre(light, group, camera)) << "rule 0 keeps the order added";
  SelectionSet_SetOption(set, 2);
  EXPECT_THAT(Members(set), ElementsAre(light, group, camera)) << "storing the rule does not sort";
  SelectionSet_Sort(set);
  EXPECT_THAT(Members(set), ElementsAre(group, light, camera));
  SelectionSet_SetOption(set, 1);
  SelectionSet_Sort(set);
  // Display order is registration order: cameras, lights, groups.
  ASSERT_LT(Element_KindOrder(kKindCamera), Element_KindOrder(kKindLight));
  ASSERT_LT(Element_KindOrder(kKindLight), Element_KindOrder(kKindGroup));
  EXPECT_THAT(Members(set), ElementsAre(camera, light, group));
}

// The entries carry kind codes 24 and 12 although both elements are groups, so the sort must go by
// the kind stored in the entry. Without a second key the result would depend on the order of
// adding, which is why both orders are tried.
TEST_F(SelectionSetTest, KindsOfEqualDisplayOrderSortTheSameWayEveryTime) {
  // Kinds the order table lacks all share the largest display order.
  const int32_t unlisted[] = {24, 12};
  ASSERT_EQ(Element_KindOrder(unlisted[0]), Element_KindOrder(unlisted[1]));
  Element* x = Named(kKindGroup, "x");
  Element* y = Named(kKindGroup, "y");
  std::vector<std::vector<Element*>> results;
  for (bool reversed : {false, true}) {
    SelectionSet* set = NewSet("S");
    SelectionSet_SetOption(set, 1);
    if (reversed) {
      SelectionSet_AppendEntry(set, y, 12, 1);
      SelectionSet_AppendEntry(set, x, 24, 1);
    } else {
      SelectionSet_AppendEntry(set, x, 24, 1);
      SelectionSet_AppendEntry(set, y, 12, 1);
    }
    SelectionSet_Sort(set);
    results.push_back(Members(set));
    SelectionSet_Sort(set);
    EXPECT_EQ(Members(set), results.back()) << "a sorted set stays as it is";
  }
  EXPECT_EQ(results[0], results[1]);
  // The names alone would put x first; y leads because its code 12 is below 24.
  EXPECT_THAT(results[0], ElementsAre(y, x)) << "ties of display order go by kind code";
}

TEST_F(SelectionSetTest, DeletedElementLeavesEverySet) {
  SelectionSet* s1 = NewSet("One");
  SelectionSet* s2 = NewSet("Two");
  SelectionSet* s3 = NewSet("Three");
  Element* a = Named(kKindGroup, "a");
  Element* b = Named(kKindGroup, "b");
  SelectionSet_AddElement(s1, a);
  SelectionSet_AddElement(s1, b);
  SelectionSet_AddElement(s2, a);
  SelectionSet_AddElement(s3, b);
  // One call covers the whole list. A set that loses its last member, as "Two" does, stays on the
  // list as an empty set.
  SelectionSets_RemoveElement(a);
  EXPECT_THAT(Members(s1), ElementsAre(b));
  EXPECT_TRUE(Members(s2).empty());
  EXPECT_THAT(Members(s3), ElementsAre(b));
}

TEST_F(SelectionSetTest, SelectAppliesTheSetByMode) {
  SelectionSet* empty = NewSet("Empty");
  Element* a = Named(kKindGroup, "a");
  Element* b = Named(kKindGroup, "b");
  Element* c = Named(kKindGroup, "c");
  Selection_Add(c);
  // Throws away the messages caused by the setup, so that the codes below come from
  // SelectionSet_Select alone.
  Drain();
  // Mode 1 replaces the selection, so applying an empty set deselects everything.
  SelectionSet_Select(empty, 1);
  EXPECT_EQ(Selection_Count(), 0);
  auto messages = Drain();
  EXPECT_THAT(Codes(messages), ElementsAre(13, 2, 23, 26, 16));
  EXPECT_EQ(messages.back().object, nullptr);

  SelectionSet* set = NewSet("S");
  SelectionSet_AddElement(set, a);
  SelectionSet_AddElement(set, b);
  SelectionSet_Select(set, 1);
  EXPECT_THAT(Listed(), ElementsAre(a, b));
  Selection_Remove(b);
  Selection_Add(c);
  // The selection is a, c and the set holds a, b: a is taken out and b goes in behind c.
  SelectionSet_Select(set, 3);  // toggle
  EXPECT_THAT(Listed(), ElementsAre(c, b));
  // Only b is both selected and in the set; a is already deselected and is not brought back.
  SelectionSet_Select(set, 2);  // deselect
  EXPECT_THAT(Listed(), ElementsAre(c));

  // The sets start at item 4, so item 5 is "S", listed after "Empty". With both switches false the
  // set replaces the selection.
  SelectionSets_MenuApply(5, false, false);  // item 5: set 2
  EXPECT_THAT(Listed(), ElementsAre(a, b));
}

TEST_F(SelectionSetTest, NewSetFromSelectionIsOneUndoStepAndAnnounced) {
  Element* a = Named(kKindGroup, "a");
  Selection_Add(a);
  NewSet("Zulu");
  // With rule 2 in force the new set is sorted in by name, so "Alpha" comes before "Zulu" although
  // it was made later.
  SelectionSets_SetListRule(2);
  Drain();
  SelectionSet* set = SelectionSets_NewFromSelection(FWStr<255>("Alpha"));
  ASSERT_NE(set, nullptr);
  EXPECT_THAT(Members(set), ElementsAre(a));
  EXPECT_THAT(ListNames(), ElementsAre("Alpha", "Zulu"));
  EXPECT_EQ(undo.steps, 1);
  ASSERT_EQ(undo.Of("creation").size(), 1u);
  EXPECT_EQ(undo.Of("creation")[0].object, set);
  EXPECT_THAT(Codes(Drain()), ElementsAre(12, 47, 12, 12, 12, 12, 12, 12, 12, 12));
}

// "One" holds both doomed elements yet must be recorded once, "Two" holds one through an entry
// that is switched off, and "Three" holds neither and must not appear.
TEST_F(SelectionSetTest, UndoForDeletedElementsRecordsEachHoldingSetOnce) {
  SelectionSet* s1 = NewSet("One");
  SelectionSet* s2 = NewSet("Two");
  NewSet("Three");
  Element* a = Named(kKindGroup, "a");
  Element* b = Named(kKindGroup, "b");
  SelectionSet_AddElement(s1, a);
  SelectionSet_AddElement(s1, b);
  SelectionSet_AddElement(s2, b);
  SelectionSet_SetEntryFlagsAt(s2, 1, 0);  // entries that are not live count too
  Atlas::ValueStack doomed;
  // The stack stores plain values, so the element pointers are cast on the way in.
  doomed.Push(reinterpret_cast<Atlas::ValueStack::Value>(a));
  doomed.Push(reinterpret_cast<Atlas::ValueStack::Value>(b));
  SelectionSets_RecordUndoForElements(doomed);
  EXPECT_EQ(undo.outsideStep, 0) << "nothing is recorded while undo is off";
  undo.Undo_BeginStep();
  SelectionSets_RecordUndoForElements(doomed);
  undo.Undo_EndStep();
  auto recorded = undo.Of("subobject");
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_LT(recorded[0].object, recorded[1].object) << "in address order";
  // Either set may have the lower address, so the pair is compared without regard to order.
  std::set<const void*> sets = {recorded[0].object, recorded[1].object};
  EXPECT_EQ(sets, (std::set<const void*>{s1, s2}));
}

// Polygon counts of display meshes by address.
class PolygonOwners : public SceneOwnerServices {
 public:
  // Looking up a mesh that is not in the map adds it with a count of 0, so an unknown mesh has no
  // polygons.
  int32_t MeshGetPolygonSetSize(GroupDisplayMesh* mesh) override { return counts[mesh]; }
  std::map<GroupDisplayMesh*, int32_t> counts;
};

TEST_F(SelectionSetTest, PolygonsOfTheVisibleShownGroups) {
  // Only the addresses count; the group records hold them directly.
  alignas(8) char storage[3][64] = {};
  GroupDisplayMesh* meshes[3] = {reinterpret_cast<GroupDisplayMesh*>(storage[0]),
                                 reinterpret_cast<GroupDisplayMesh*>(storage[1]),
                                 reinterpret_cast<GroupDisplayMesh*>(storage[2])};
  PolygonOwners owners;
  owners.counts = {{meshes[0], 10}, {meshes[1], 200}, {meshes[2], 3000}};
  SceneOwners::Install(&owners);
  SelectionSet* set = NewSet("S");
  Element* groups[4];
  for (int i = 0; i < 4; ++i) {
    groups[i] = Add(kKindGroup);
    WithValue(ChannelOf(groups[i], 1000), 1);
    SelectionSet_AddElement(set, groups[i]);
  }
  Element_SetVisible(groups[1], false);         // hidden
  WithValue(ChannelOf(groups[2], 1000), 0);     // switched off
  // A light has no polygons to add, so it must leave the total alone.
  SelectionSet_AddElement(set, Add(kKindLight));
  for (int i = 0; i < 3; ++i) Group_Record(groups[i])->mesh = meshes[i];
  Group_Record(groups[3])->mesh = meshes[0];
  // Only groups 0 and 3 are both visible and switched on. They share a mesh of 10 polygons, which
  // counts once for each group, giving 20. The sizes differ by powers of ten, so a wrong total
  // shows which group slipped in: 220 would mean the hidden one.
  EXPECT_EQ(SelectionSet_CountPolygons(set), 10 + 10);
  // The mesh pointers lead into a local array that ends with this function, so they are cleared
  // while it still exists.
  for (Element* g : groups) Group_Record(g)->mesh = nullptr;
  // The installed object is a local too and must be withdrawn before it goes out of scope.
  SceneOwners::Install(nullptr);
}

TEST_F(SelectionSetTest, SetListsOfOtherRecords) {
  SelectionSet* on = NewSet("On");
  SelectionSet* off = NewSet("Off");
  Element* a = Named(kKindGroup, "a");
  SelectionSet_AddElement(off, a);
  PairVector v;
  // The result is the position of the new pair, counted from 1, or 0 when the set is already
  // there.
  EXPECT_EQ(PairVector_AddUnique(&v, on), 1);
  EXPECT_EQ(PairVector_AddUnique(&v, off), 2);
  EXPECT_EQ(PairVector_AddUnique(&v, on), 0);
  EXPECT_EQ(PairVector_Count(&v), 2);
  PairVector_SetFlagsAt(&v, 2, 0);
  EXPECT_FALSE(PairVector_AnyOnSetContains(&v, a)) << "the set that holds it is off";
  SelectionSet_AddElement(on, a);
  EXPECT_TRUE(PairVector_AnyOnSetContains(&v, a));
  // A pair that is merely off, with flags 0, is not marked and survives.
  EXPECT_FALSE(PairVector_RemoveMarked(&v));
  EXPECT_EQ(PairVector_Count(&v), 2);
  // With the top bit set the first pair counts as marked. Its removal moves the other pair from
  // position 2 to 1.
  PairVector_SetFlagsAt(&v, 1, 0x80000001u);
  EXPECT_TRUE(PairVector_RemoveMarked(&v));
  ASSERT_EQ(PairVector_Count(&v), 1);
  EXPECT_EQ(PairVector_ValueAt(&v, 1), off);
  int32_t n = 0;
  EXPECT_TRUE(PairVector_Find(&v, off, &n));
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(PairVector_RemoveAt(&v, 1));
  // The first call emptied the list, so position 1 no longer exists.
  EXPECT_FALSE(PairVector_RemoveAt(&v, 1));
  EXPECT_EQ(PairVector_Count(nullptr), 0);
}

}  // namespace
}  // namespace scene_test
