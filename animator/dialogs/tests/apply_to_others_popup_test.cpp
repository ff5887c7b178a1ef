// The scope of an apply-to-others copy: the keys that choose it without a
// menu, the commands of menu 700, and the elements each scope reaches.
#include "animator/dialogs/apply_to_others_popup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/labels.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/files/resource_file.h"
#include "base/object_list.h"
#include "base/tests/resource_test_files.h"
#include "framework/menu_resources.h"
#include "framework/op_menu.h"
#include "framework/popup_menu.h"

namespace {

using scene_test::SceneTest;

// The callbacks below append to both lists, one entry per call and in call order. Several tests
// clear only gCalls between steps, so gItems may still hold items from earlier steps.
std::vector<std::pair<Element*, Element*>> gCalls;
std::vector<std::int32_t> gItems;

void Record(Element* source, Element* target, std::int32_t item) {
  gCalls.emplace_back(source, target);
  gItems.push_back(item);
}

// The data form passes a pointer where the other forms pass a number; the tests point it at an
// int32, which is read here and kept like an item.
void RecordData(Element* source, Element* target, void* data, void* second) {
  gCalls.emplace_back(source, target);
  EXPECT_EQ(second, nullptr);
  gItems.push_back(*static_cast<std::int32_t*>(data));
}

// Alt alone gives scope 1, and adding Control, Control with Shift, or Shift gives 2, 3 or 4.
TEST(ApplyScopeChoice, AltChoosesTheScopeWithoutAMenuAndLabelEntriesCountFromLabelZero) {
  struct Case {
    std::uint32_t keys;
    std::int32_t scope;
  };
  // Bit 0 Alt, 1 Shift, 2 Control.
  for (const Case& c : {Case{1, 1}, Case{1 | 4, 2}, Case{1 | 4 | 2, 3}, Case{1 | 2, 4}})
    EXPECT_EQ(ContextualPopupChooseScope(c.keys), c.scope) << c.keys;
  EXPECT_EQ(ScopeOfMenuCommand(0), 0) << "a dismissed menu";
  EXPECT_EQ(ScopeOfMenuCommand(5), 5);
  EXPECT_EQ(ScopeOfMenuCommand((702 << 16) + 1), kScopeLabel) << "the first label entry is label 0";
  // Label entries count from 1 in the low half of the command, while labels count from 0. Entry 4
  // is therefore label 3, which moves to the high half of the scope.
  EXPECT_EQ(ScopeOfMenuCommand((702 << 16) + 4), (3 << 16) + kScopeLabel);
  // A set's command already has the set number in its high half, and the number is kept as it is.
  EXPECT_EQ(ScopeOfMenuCommand((2 << 16) + 8), (2 << 16) + kScopeSelectionSet);
}

class ApplyToOthersTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    gCalls.clear();
    gItems.clear();
  }
  // The sets go before the elements their entries were made from, and both go before the base
  // fixture is taken down.
  void TearDown() override {
    SelectionSet_FreeAll();
    ElementList_DeleteAll();
    SceneTest::TearDown();
  }
  std::vector<Element*> Targets() {
    std::vector<Element*> out;
    for (auto& [source, target] : gCalls) out.push_back(target);
    return out;
  }
  // Renumbers after each new parent, so the hierarchy is up to date before a scope walks it.
  static void Link(Element* child, Element* parent) {
    Atlas::ObjectNodeSetParent(child, parent);
    Element_RenumberHierarchy();
  }
};

// The tree is g1 with children g2 and light, g3 below g2, and g4 on its own. The light is also a
// child, selected and labelled 3, so a scope that forgot to compare kinds would report it and
// fail.
TEST_F(ApplyToOthersTest, EachScopeReachesItsElementsOfTheSourcesKindOnceAndNeverTheSource) {
  Element* g1 = Add(kKindGroup);
  Element* light = Add(kKindLight);
  Element* g2 = Add(kKindGroup);
  Element* g3 = Add(kKindGroup);
  Element* g4 = Add(kKindGroup);
  Link(g2, g1);
  Link(light, g1);
  Link(g3, g2);  // a grandchild of g1
  Element_SetSelected(g3, true);
  Element_SetSelected(light, true);
  Element_SetLabel(g4, 3);
  Element_SetLabel(light, 3);
  // Only g2 is hidden among the groups. g3 still counts as shown although its parent is hidden.
  for (Element* e : {g1, g2, g3, g4}) Element_SetVisible(e, e != g2);

  struct Case {
    std::int32_t scope;
    Element* source;
    std::vector<Element*> targets;
  };
  // The first case starts from g2, in the middle of the list, so elements on both sides must be
  // reached. The last two, no scope and an unknown scope number, must make no call.
  const Case cases[] = {
      {kScopeAllOfKind, g2, {g1, g3, g4}},
      {kScopeAfterInList, g2, {g3, g4}},
      {kScopeAfterInList, g4, {}},  // the last of its list
      {kScopeChildren, g1, {g2}},
      {kScopeDescendants, g1, {g2, g3}},
      {kScopeSelected, g1, {g3}},
      {kScopeShown, g1, {g3, g4}},
      {(3 << 16) + kScopeLabel, g1, {g4}},
      {kScopeNone, g1, {}},
      {9, g1, {}},
  };
  for (const Case& c : cases) {
    gCalls.clear();
    ApplyToScopeSameKind(c.scope, Record, c.source, 36);
    std::vector<Element*> got = Targets();
    // The order among descendants is not part of the check, so both sides are sorted by address.
    // The other scopes are compared in call order.
    if (c.scope == kScopeDescendants) std::sort(got.begin(), got.end());
    std::vector<Element*> want = c.targets;
    if (c.scope == kScopeDescendants) std::sort(want.begin(), want.end());
    // Comparing whole lists also catches a target reached twice, or the source among the targets.
    EXPECT_EQ(got, want) << "scope " << c.scope;
    for (auto& [source, target] : gCalls) EXPECT_EQ(source, c.source);
  }
  // The loop does not clear gItems, so its first entry comes from the first case and shows that
  // the caller's item number arrives.
  EXPECT_EQ(std::vector<std::int32_t>(gItems.begin(), gItems.begin() + 1), std::vector<std::int32_t>{36});
}

// Here the chain crosses kinds: g1 holds the light, and the light holds g2.
TEST_F(ApplyToOthersTest, AnyKindAndDataFormsTakeOtherKindsAndTheirOwnHierarchyRules) {
  Element* g1 = Add(kKindGroup);
  Element* light = Add(kKindLight);
  Element* g2 = Add(kKindGroup);
  Link(light, g1);
  Link(g2, light);
  Element_SetLabel(light, 2);

  ApplyToScopeAnyKind(kScopeAllOfKind, Record, g1, 18);
  EXPECT_EQ(Targets(), (std::vector<Element*>{light, g2}));
  gCalls.clear();
  ApplyToScopeAnyKind(kScopeAfterInList, Record, g1, 18);
  // The global list keeps the kinds in their registered order.
  std::vector<Element*> after;
  bool past = false;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) {
    // Added before the flag is updated, so the source itself is left out of the expected list.
    if (past) after.push_back(e);
    past = past || e == g1;
  }
  EXPECT_EQ(Targets(), after) << "after the source in the global list";
  gCalls.clear();
  // The light carries label 2 and is of another kind than the source, so only the form for any
  // kind can reach it.
  ApplyToScopeAnyKind((2 << 16) + kScopeLabel, Record, g1, 18);
  EXPECT_EQ(Targets(), std::vector<Element*>{light});

  std::int32_t data = 77;
  gCalls.clear();
  ApplyToScopeWithData(kScopeChildren, RecordData, g1, &data);
  EXPECT_EQ(Targets(), std::vector<Element*>{light}) << "one level only";
  gCalls.clear();
  // The data form stays in the source's kind list for this scope, so the light is not reached. For
  // children and descendants it takes other kinds.
  ApplyToScopeWithData(kScopeAfterInList, RecordData, g1, &data);
  EXPECT_EQ(Targets(), std::vector<Element*>{g2}) << "after the source in its kind list";
  gCalls.clear();
  ApplyToScopeWithData(kScopeDescendants, RecordData, g1, &data);
  EXPECT_EQ(Targets().size(), 2u);
  // The last item is checked because the earlier ones, with number 18, are still in the list.
  EXPECT_EQ(gItems.back(), 77);
}

TEST_F(ApplyToOthersTest, ASelectionSetScopeReadsItsMembersAfterEachCallAndAMissingSetCallsNothing) {
  Element* g1 = Add(kKindGroup);
  Element* g2 = Add(kKindGroup);
  Element* g3 = Add(kKindGroup);
  Element* light = Add(kKindLight);
  SelectionSet* first = SelectionSet_Create(nullptr);
  SelectionSet* second = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(nullptr, first);
  SelectionSet_AddToList(first, second);
  // The set holds the source and a light besides g2. The form for the same kind must pass over
  // both, and the form for any kind only over the source.
  for (Element* e : {g1, light, g2}) SelectionSet_AppendEntry(second, e, Atlas::ObjectNodeKind(e), 0);

  // Static locals can be used by a lambda without capturing them, and a lambda without captures
  // converts to a plain function pointer.
  static SelectionSet* grown;
  static Element* extra;
  grown = second;
  extra = g3;
  // The callback adds a member: it is reached too.
  auto grow = [](Element* source, Element* target, std::int32_t item) {
    Record(source, target, item);
    // The call for g2 adds g3, and the call for g3 adds nothing more, so the walk comes to an end.
    if (target != extra) SelectionSet_AddElementOnce(grown, extra, kKindGroup, 0);
  };
  ApplyToScopeSameKind((2 << 16) + kScopeSelectionSet, grow, g1, 2);
  EXPECT_EQ(Targets(), (std::vector<Element*>{g2, g3}));
  gCalls.clear();
  ApplyToScopeAnyKind((2 << 16) + kScopeSelectionSet, Record, g1, 2);
  // g3 stayed in the set from the first pass, so Record sees it without any growth during this
  // one.
  EXPECT_EQ(Targets(), (std::vector<Element*>{light, g2, g3}));
  gCalls.clear();
  // Set numbers count from 1 and only two sets exist, so 3 names none. The three calls share the
  // check at the end.
  ApplyToScopeSameKind((3 << 16) + kScopeSelectionSet, Record, g1, 2);
  ApplyToScopeSameKind((1 << 16) + kScopeSelectionSet, Record, g1, 2);  // an empty set
  ApplyToScopeSameKind(kScopeSelectionSet, Record, g1, 2);              // set 0
  EXPECT_TRUE(gCalls.empty());
}

// Menu 700 as the program's resource file holds it, prepared for a click.
class ApplyMenuTest : public ApplyToOthersTest {
 protected:
  // The resource file is opened once for all tests of the suite and closed after the last.
  static void SetUpTestSuite() { resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath()); }
  static void TearDownTestSuite() { CloseResourceFile(resources_); }
  std::unique_ptr<FWPopupMenu> Prepared() {
    FWMenuResourceTable table;
    std::int32_t count = 0;
    const OpItemRecord* records = FWReadMenuResource(kApplyToOthersMenu, table, count, nullptr, nullptr, true);
    // The ASSERT macros work only in functions that return void, so this one records the failure
    // and returns null; the tests then stop on their own ASSERT_TRUE.
    EXPECT_NE(records, nullptr);
    if (!records) return nullptr;
    auto popup = std::make_unique<FWPopupMenu>(new FWOpMenu(kApplyToOthersMenu, records, count), true);
    ContextualPopupModify prep;
    prep.Prepare(popup.get());
    return popup;
  }
  static inline int resources_ = 0;
};

TEST_F(ApplyMenuTest, TheSetEntryListsEverySetByNameOrIsDisabledAndTheLabelEntryShowsTheLabelNames) {
  {
    std::unique_ptr<FWPopupMenu> popup = Prepared();
    ASSERT_TRUE(popup);
    FWOpMenu* menu = popup->GetMenu();
    // Item positions count from 0 and scopes from 1, so the first five entries carry the command
    // one above their position.
    for (std::int32_t scope = 1; scope <= 5; ++scope) EXPECT_EQ(menu->GetItem(scope - 1)->command, scope);
    EXPECT_EQ(menu->GetItem(7)->command, kScopeShown);
    EXPECT_TRUE(menu->GetItem(6)->flags & kOpDisabled) << "no selection set exists";
    // The label entry is itself a menu, with its label names as items.
    auto* labels = dynamic_cast<FWOpMenu*>(menu->GetItem(5));
    ASSERT_NE(labels, nullptr);
    FWDynamicString name;
    Label_GetName(4, name);
    EXPECT_EQ(std::string(labels->GetItem(4)->Text().CString()), std::string(name.CString()));
    EXPECT_EQ(ScopeOfMenuCommand(labels->GetItem(0)->command), kScopeLabel);
    // The entry at position 4 is label 4, after ScopeOfMenuCommand has taken off the one by which
    // label commands are shifted.
    EXPECT_EQ(ScopeOfMenuCommand(labels->GetItem(4)->command), (4 << 16) + kScopeLabel);
  }
  FWDynamicString a("Hands"), b("Feet");
  SelectionSet* first = SelectionSet_Create(&a);
  SelectionSet_AddToList(nullptr, first);
  // The list order decides the numbers: Hands is set 1 and Feet is set 2.
  SelectionSet_AddToList(first, SelectionSet_Create(&b));
  // The menu is read and prepared afresh, because the set entries are filled in during
  // preparation.
  std::unique_ptr<FWPopupMenu> popup = Prepared();
  ASSERT_TRUE(popup);
  FWOpMenu* menu = popup->GetMenu();
  EXPECT_FALSE(menu->GetItem(6)->flags & kOpDisabled);
  auto* sets = dynamic_cast<FWOpMenu*>(menu->GetItem(6));
  ASSERT_NE(sets, nullptr);
  ASSERT_EQ(sets->CountItems(), 2) << "the placeholder entry went";
  EXPECT_STREQ(sets->GetItem(0)->Text().CString(), "Hands");
  EXPECT_STREQ(sets->GetItem(1)->Text().CString(), "Feet");
  // The entry at position 1 is set 2: sets count from 1, unlike labels.
  EXPECT_EQ(ScopeOfMenuCommand(sets->GetItem(1)->command), (2 << 16) + kScopeSelectionSet);
}

TEST_F(ApplyToOthersTest, TheInstalledSlotCopiesToEveryOtherElementOfTheKindOnAltAndCarriesTheDataForm) {
  Element* g1 = Add(kKindGroup);
  Element* g2 = Add(kKindGroup);
  Add(kKindLight);
  ApplyToOthersPopup_Install();
  ASSERT_NE(ApplyToOthers::Get(), nullptr);
  // Keys 1 is Alt alone, which picks all elements of the kind without a menu. The light must not
  // be reached.
  ApplyToOthers::Get()->ApplyToOthersSameKind(Record, 1, g1, 19);
  EXPECT_EQ(Targets(), std::vector<Element*>{g2});
  // The data form through the slot: Alt and Control, after the source in
  // its kind list, with the caller's data.
  gCalls.clear();
  gItems.clear();
  std::int32_t data = 41;
  ApplyToOthers::Get()->ApplyToOthersWithData(RecordData, 1 | 4, g1, &data);
  EXPECT_EQ(Targets(), std::vector<Element*>{g2});
  EXPECT_EQ(gItems, std::vector<std::int32_t>{41});
  ApplyToOthersPopup_Remove();
  // Removing leaves the slot null, so the install above does not carry over into other tests.
  EXPECT_EQ(ApplyToOthers::Get(), nullptr);
}

}  // namespace
