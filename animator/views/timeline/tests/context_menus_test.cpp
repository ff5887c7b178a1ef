// The layout window's and the views' contextual menus: which menu a click
// opens, what the preparation puts in it and what the chosen items do.
#include "animator/views/timeline/context_menus.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "animator/groups/group_editors.h"
#include "animator/rigging/rigging_editors.h"
#include "animator/scene/dependency_graph_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/selection.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/tests/cycle_graph.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/element_editor_services.h"
#include "animator/views/timeline/layout_tool_strip.h"
#include "animator/views/timeline/tests/timeline_test_support.h"
#include "framework/menu_resources.h"
#include "framework/op_menu.h"
#include "framework/popup_menu.h"

namespace timeline_test {
namespace {

// One item of a prepared menu: its command, text and flags; submenus list
// their items after them.
struct Shown {
  std::int32_t command;
  std::string text;
  std::uint32_t flags;
};

// Builds the menu from its resource, prepares it as the pop-up would and
// answers the next scripted command.
struct Chooser {
  // These are static because the chooser is installed as a plain function, which has no object to
  // keep its records in.
  static inline std::vector<std::int32_t> menus;
  static inline std::vector<Shown> shown;
  static inline std::deque<std::int32_t> answers;
  static std::int32_t Choose(std::int32_t menuId, std::int32_t, FWPoint, FWMenuPopupPrep* prep) {
    menus.push_back(menuId);
    // Only the latest menu's items are kept, while menus gathers the id of each menu asked for.
    shown.clear();
    FWMenuResourceTable table;
    std::int32_t count = 0;
    const OpItemRecord* records = FWReadMenuResource(menuId, table, count, nullptr, nullptr, true);
    if (!records) return 0;
    FWPopupMenu popup(new FWOpMenu(menuId, records, count), true);
    // Preparing fills the submenus and sets the flags, so the items are recorded after it and
    // before the chosen command runs. A test therefore sees the state from before its own command.
    if (prep) prep->Prepare(&popup);
    for (FWUserOp* item = popup.GetMenu()->FirstItem(); item; item = item->next) {
      shown.push_back({item->command, item->Text().CString(), item->flags});
      // Two leading spaces mark an item of a submenu; Submenu and Item tell the levels apart by
      // them. Only one level of nesting is recorded.
      if (item->flags & kOpSubMenu)
        for (FWUserOp* sub = item->FirstItem(); sub; sub = sub->next)
          shown.push_back({sub->command, std::string("  ") + sub->Text().CString(), sub->flags});
    }
    // With no scripted answer the result is 0, as if nothing had been chosen. Each answer serves
    // one menu.
    if (answers.empty()) return 0;
    const std::int32_t answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

struct EditorDouble final : ElementEditorServices {
  bool Element_OpenEditor(Element* e, std::uint32_t) override {
    opened.push_back(e);
    return true;
  }
  std::vector<Element*> opened;
};

// The menu id fills the high 16 bits and the item number the low ones: Command(403, 1) is 403 *
// 65536 + 1 = 26411009.
constexpr std::int32_t Command(std::int32_t menu, std::int32_t item) { return menu << 16 | item; }

class ContextMenusTest : public TimelineTest {
 protected:
  void SetUp() override {
    TimelineTest::SetUp();
    LayoutPopup_SetChooser(Chooser::Choose);
    // The records are static and outlive a test, so each test starts by emptying them.
    Chooser::menus.clear();
    Chooser::shown.clear();
    Chooser::answers.clear();
    ElementEditors::Install(&editors);
  }
  void TearDown() override {
    // The service must not keep a pointer to the fixture's member once the fixture is gone. The
    // sets are freed before the base's own clean-up runs.
    ElementEditors::Install(nullptr);
    SelectionSet_FreeAll();
    TimelineTest::TearDown();
  }
  static SelectionSet* NewSet(const char* name, std::initializer_list<Element*> members = {}) {
    const FWDynamicString text(name);
    // Each new set goes after the last one, so sets are numbered from 1 in the order a test makes
    // them. The item numbers in the commands rely on that.
    SelectionSet* set = SelectionSet_AddToList(SelectionSet_AtIndex(SelectionSet_ListCount()), SelectionSet_Create(&text));
    for (Element* e : members) SelectionSet_AddElement(set, e);
    return set;
  }
  // The items of the submenu whose entry has that text, in order.
  static std::vector<Shown> Submenu(const std::string& title) {
    std::vector<Shown> out;
    bool in = false;
    for (const Shown& s : Chooser::shown) {
      const bool nested = s.text.rfind("  ", 0) == 0;
      // An entry of the top level switches collecting on or off by its text, and the nested items
      // after it follow that choice. An unknown title gives an empty list.
      if (!nested) in = s.text == title;
      if (in && nested) out.push_back({s.command, s.text.substr(2), s.flags});
    }
    return out;
  }
  // Nested items are passed over, so a submenu's command is never found here. The result is null
  // when the menu lacks the item, or when another menu was shown since.
  static const Shown* Item(std::int32_t command) {
    for (const Shown& s : Chooser::shown)
      if (s.command == command && s.text.rfind("  ", 0) != 0) return &s;
    return nullptr;
  }
  EditorDouble editors;
};

TEST_F(ContextMenusTest, EachKindOpensItsOwnMenuAndAKindWithoutOneOpensNothing) {
  struct Case {
    int kind;
    std::int32_t layout, view;
  };
  // A view value of 0 means that the kind has a menu in the layout only, as sounds and materials
  // do.
  for (const Case& c : {Case{kKindCamera, 403, 451}, Case{kKindLight, 404, 452}, Case{kKindGroup, 406, 454},
                        Case{kKindSound, 402, 0}, Case{kKindMaterial, 412, 0}, Case{kKindForce, 413, 459}}) {
    Element* e = Add(c.kind);
    EXPECT_EQ(LayoutContextMenu_Id(e), c.layout) << c.kind;
    EXPECT_EQ(WorldViewContextMenu_Id(e), c.view) << c.kind;
  }
  Element* sound = Add(kKindSound);
  Chooser::menus.clear();
  EXPECT_FALSE(WorldViewContextMenu_Show(sound, FWPoint{10, 10}));
  EXPECT_TRUE(Chooser::menus.empty()) << "no menu for a sound in a view";
  // The refusal has to come before the view adds the element to the selection, or the count would
  // be 1.
  EXPECT_EQ(Selection_Count(), 0) << "and no selection";
}

TEST_F(ContextMenusTest, TheLayoutSelectsOnlyIntoAnEmptySelectionAndAViewAlwaysAdds) {
  Element* a = Add(kKindCamera);
  Element* b = Add(kKindLight);
  LayoutContextMenu_Show(a, FWPoint{5, 5});
  EXPECT_TRUE(Element_IsSelected(a)) << "nothing was selected";
  // The camera is selected by now, so the light's menu opens without the light joining it.
  LayoutContextMenu_Show(b, FWPoint{5, 5});
  EXPECT_FALSE(Element_IsSelected(b)) << "the layout leaves a selection alone";
  WorldViewContextMenu_Show(b, FWPoint{5, 5});
  EXPECT_TRUE(Element_IsSelected(b) && Element_IsSelected(a)) << "a view adds";
  // The menus opened all three times, whether or not the selection changed: the light has 404 in
  // the layout and 452 in a view.
  ASSERT_EQ(Chooser::menus, (std::vector<std::int32_t>{403, 404, 452}));
  FWDynamicString name;
  Element_GetName(b, name);
  ASSERT_NE(Item(Command(452, 1)), nullptr);
  EXPECT_EQ(Item(Command(452, 1))->text, std::string(name.CString()) + " Info...");
}

TEST_F(ContextMenusTest, TheRemoveSubmenuOfAViewListsOnlyTheSetsHoldingTheElement) {
  Element* e = Add(kKindCamera);
  Element* other = Add(kKindCamera);
  NewSet("First", {other});
  NewSet("Second");
  SelectionSet* third = NewSet("Third", {e, other});
  // The item number is the set's place in the whole list, not in the submenu. The third set is
  // item 3 although it is the only row shown.
  Chooser::answers = {Command(704, 3)};
  WorldViewContextMenu_Show(e, FWPoint{1, 1});
  const std::vector<Shown> remove = Submenu("Remove from Selection Set");
  ASSERT_EQ(remove.size(), 1u);
  EXPECT_EQ(remove[0].text, "Third");
  EXPECT_EQ(remove[0].command, Command(704, 3));
  // An index of 0 means that the element is not in the set; members count from 1.
  EXPECT_EQ(SelectionSet_IndexOf(third, e), 0) << "removed from the third";
  EXPECT_GT(SelectionSet_IndexOf(third, other), 0);
  EXPECT_GT(SelectionSet_IndexOf(SelectionSet_AtIndex(1), other), 0);

  // The add submenu lists every set after its fixed items, checking the
  // ones that hold the element; choosing one adds the selection.
  const std::vector<Shown> add = Submenu("Add to Selection Set");
  // Three fixed items and three sets make six, so set n is item n + 3: the first is item 4 at
  // index 3, the third item 6 at index 5.
  ASSERT_EQ(add.size(), 6u);
  EXPECT_EQ(add[3].command, Command(703, 4));
  EXPECT_TRUE(add[5].flags & kOpChecked) << "the third held it while the menu was made";
  EXPECT_FALSE(add[3].flags & kOpChecked);
  const std::int32_t depth = Undo_Depth();
  // Item 5 less the three fixed ones is set 2, which was made empty. The camera is still selected
  // from the first menu, so it is what gets added, in one undo step.
  Chooser::answers = {Command(703, 5)};
  WorldViewContextMenu_Show(e, FWPoint{1, 1});
  EXPECT_GT(SelectionSet_IndexOf(SelectionSet_AtIndex(2), e), 0);
  EXPECT_EQ(Undo_Depth(), depth + 1);
}

TEST_F(ContextMenusTest, WithoutAMaterialTheMasterMaterialSubmenuHoldsOneDisabledNone) {
  Element* group = Add(kKindGroup);
  LayoutContextMenu_Show(group, FWPoint{1, 1});
  std::vector<Shown> materials = Submenu("Set Master Material");
  ASSERT_EQ(materials.size(), 1u);
  EXPECT_EQ(materials[0].text, "None");
  EXPECT_TRUE(materials[0].flags & kOpDisabled);
  Add(kKindMaterial);
  Add(kKindMaterial);
  LayoutContextMenu_Show(group, FWPoint{1, 1});
  materials = Submenu("Set Master Material");
  // Two rows for two materials: the disabled "None" is gone, and item n now stands for the n-th
  // material.
  ASSERT_EQ(materials.size(), 2u);
  EXPECT_EQ(materials[1].command, Command(499, 2));
}

// Sub-menu 499 of a group's menu links the selected groups to the n-th
// material in one step; in the general menu it selects the groups linked
// to that material, in either link mode, and only those.
TEST_F(ContextMenusTest, TheMaterialsSubmenuLinksTheSelectedGroupsOrSelectsTheLinkedOnes) {
  // Groups with their records, which the links live in, and the graph the
  // links' dependency check builds.
  Element_SetKindRoutines(kKindGroup, &Group_KindRoutines());
  // The graph services below are a local object, so the ones installed before are kept and put
  // back at the end of the test.
  DependencyGraphServices* keptGraphs = DependencyGraphs::Get();
  scene_test::CycleGraphs graphs;
  DependencyGraphs::Install(&graphs);
  Add(kKindMaterial);
  Element* second = Add(kKindMaterial);
  Element* a = Add(kKindGroup);
  Element* b = Add(kKindGroup);
  Element* other = Add(kKindGroup);
  // Two of the three groups are selected. The menu opens on the first and leaves that selection
  // alone, so the command must reach both and skip the third.
  Selection_Add(a);
  Selection_Add(b);
  const std::int32_t depth = Undo_Depth();
  Chooser::answers = {Command(499, 2)};
  LayoutContextMenu_Show(a, FWPoint{1, 1});
  const std::vector<Shown> materials = Submenu("Set Master Material");
  ASSERT_EQ(materials.size(), 2u);
  EXPECT_FALSE(materials[1].flags & kOpDisabled);
  EXPECT_EQ(Group_GetLinkedMaterial(a), second);
  EXPECT_EQ(Group_GetLinkedMaterial(b), second);
  EXPECT_EQ(Group_GetLinkedMaterial(other), nullptr);
  EXPECT_EQ(Undo_Depth(), depth + 1);

  Group_SetMaterialLinkMode(b, 2);  // its own surface, still linked
  Selection_Clear();
  // Starting with the unlinked group selected shows that the command replaces the selection
  // instead of adding to it.
  Selection_Add(other);
  Chooser::answers = {Command(499, 2)};
  LayoutGeneralMenu_Show(FWPoint{1, 1});
  EXPECT_TRUE(Element_IsSelected(a));
  EXPECT_TRUE(Element_IsSelected(b));
  EXPECT_FALSE(Element_IsSelected(other));
  EXPECT_FALSE(Element_IsSelected(second));
  DependencyGraphs::Install(keptGraphs);
}

TEST_F(ContextMenusTest, ItemsWithoutACommandAreDimmedAndTheRestRun) {
  Element* camera = Add(kKindCamera);
  Chooser::answers = {Command(403, 1)};
  LayoutContextMenu_Show(camera, FWPoint{1, 1});
  EXPECT_EQ(editors.opened, std::vector<Element*>{camera});
  EXPECT_FALSE(Item(Command(403, 1))->flags & kOpDisabled);
  EXPECT_FALSE(Item(Command(403, 13))->flags & kOpDisabled) << "Delete";
  // No link editor is installed at this point, which is what dims item 10. The same item is
  // enabled further down while the double is installed.
  EXPECT_TRUE(Item(Command(403, 10))->flags & kOpDisabled) << "no link dialog in the program";
  EXPECT_TRUE(Item(Command(403, 15))->flags & kOpDisabled) << "not linked into a model";
  // The link dialog's item lights once its dialog is there.
  struct LinkDouble final : ElementEditor<LinkEditorTag> {
    bool OpenEditorFor(Element* e) override { return opened.push_back(e), true; }
    std::vector<Element*> opened;
  } links;
  LinkEditor::Install(&links);
  Chooser::answers = {Command(403, 10)};
  LayoutContextMenu_Show(camera, FWPoint{1, 1});
  // The double is local to this test, so it is taken out as soon as the menu has run.
  LinkEditor::Install(nullptr);
  EXPECT_FALSE(Item(Command(403, 10))->flags & kOpDisabled);
  EXPECT_EQ(links.opened, std::vector<Element*>{camera});
  // A dimmed item chosen anyway does nothing.
  ElementEditors::Install(nullptr);
  // The scripted chooser does not look at the flags, so it can hand back a dimmed item. The count
  // of opened editors staying at 1 shows that the command itself refuses.
  Chooser::answers = {Command(403, 1)};
  LayoutContextMenu_Show(camera, FWPoint{1, 1});
  EXPECT_TRUE(Item(Command(403, 1))->flags & kOpDisabled);
  EXPECT_EQ(editors.opened.size(), 1u);
}

// The menu was made before a set went: its items name positions that no
// longer hold a set, and choosing them changes nothing; right clicks again
// on the selected element leave the selection as it was.
// "Reveal in Model" of an element read from a model file opens the model
// dialog on that model; without a model the item is dimmed and does nothing.
TEST_F(ContextMenusTest, RevealInModelOpensTheModelDialogOnTheElementsModel) {
  struct ModelDouble final : ElementEditor<ModelEditorTag> {
    bool OpenEditorFor(Element* e) override { return opened.push_back(e), true; }
    std::vector<Element*> opened;
  } models;
  ModelEditor::Install(&models);
  Element* model = Add(kKindModelFile);
  Element* camera = Add(kKindCamera);
  Element* loose = Add(kKindCamera);
  // Only the first camera is tied to the model; the other stays without one for the second half of
  // the test.
  Element_AssignLinkValues(camera, &model, nullptr, nullptr, nullptr);
  Chooser::answers = {Command(403, 15)};
  LayoutContextMenu_Show(camera, FWPoint{1, 1});
  EXPECT_FALSE(Item(Command(403, 15))->flags & kOpDisabled);
  EXPECT_EQ(models.opened, std::vector<Element*>{model});
  // With the camera still selected, the layout would leave the selection alone and the second
  // element would not become the selected one.
  Selection_Clear();
  Chooser::answers = {Command(403, 15)};
  LayoutContextMenu_Show(loose, FWPoint{1, 1});
  EXPECT_TRUE(Item(Command(403, 15))->flags & kOpDisabled);
  EXPECT_EQ(models.opened.size(), 1u);
  ModelEditor::Install(nullptr);
}

TEST_F(ContextMenusTest, CommandsForSetsThatAreGoneDoNothing) {
  Element* e = Add(kKindCamera);
  SelectionSet* only = NewSet("Only");
  // This first click selects the element, so the counts taken after it stay valid for the clicks
  // in the loop.
  WorldViewContextMenu_Show(e, FWPoint{1, 1});
  const std::int32_t selected = Selection_Count();
  const std::int32_t depth = Undo_Depth();
  // Only one set exists, and each command names a place beyond it: 703 item 5 is set 2 after three
  // fixed items, 704 item 2 is set 2, 145 item 3 is set 3, and 497 item 4 is set 2 after two fixed
  // items.
  for (std::int32_t command : {Command(703, 5), Command(704, 2), Command(145, 3), Command(497, 4)}) {
    Chooser::answers = {command};
    // Menus 703 and 704 hang under an element's menu, 145 and 497 under the general one, so the
    // menu id decides which of the two is opened.
    if ((command >> 16) >= 700)
      WorldViewContextMenu_Show(e, FWPoint{1, 1});
    else
      WorldViewGeneralMenu_Show(FWPoint{1, 1});
  }
  EXPECT_EQ(SelectionSet_Count(only), 0);
  EXPECT_EQ(Undo_Depth(), depth);
  EXPECT_TRUE(Element_IsVisible(e));
  EXPECT_EQ(Selection_Count(), selected);
}

TEST_F(ContextMenusTest, TheLabelItemsGiveTheirLabelToTheSelection) {
  Element* a = Add(kKindCamera);
  Element* b = Add(kKindCamera);
  Selection_Add(a);
  Selection_Add(b);
  // Item 4 gives label 3, one less than its number, and both selected cameras get it although the
  // menu opened on one.
  Chooser::answers = {Command(702, 4)};
  LayoutContextMenu_Show(a, FWPoint{1, 1});
  EXPECT_EQ(Element_GetLabel(a), 3);
  EXPECT_EQ(Element_GetLabel(b), 3);
  EXPECT_EQ(Submenu("Label").size(), 20u);
}

TEST_F(ContextMenusTest, TheGeneralMenusFillTheirSubmenusAndActOnSets) {
  Element* a = Add(kKindCamera);
  Element* b = Add(kKindLight);
  NewSet("Ones", {a});
  NewSet("Twos", {b});
  Chooser::answers = {Command(145, 2)};
  LayoutGeneralMenu_Show(FWPoint{1, 1});
  EXPECT_EQ(Chooser::menus.back(), 400);
  const std::vector<Shown> models = Submenu("Select by Model");
  // The scene has no model, so the submenu holds a single disabled entry.
  ASSERT_EQ(models.size(), 1u);
  EXPECT_TRUE(models[0].flags & kOpDisabled);
  const std::vector<Shown> sets = Submenu("Select Set");
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[1].command, Command(145, 2));
  EXPECT_TRUE(Element_IsSelected(b) && !Element_IsSelected(a)) << "set 2 replaces the selection";
  EXPECT_EQ(Submenu("Check/Uncheck Set").size(), 2u);

  // The view's Show/Hide keeps its two items: the first acts on the
  // selection, the sets follow at 3.
  ASSERT_TRUE(Element_IsVisible(a));
  Chooser::answers = {Command(497, 3)};
  WorldViewGeneralMenu_Show(FWPoint{1, 1});
  const std::vector<Shown> shown = Submenu("Show/Hide Set");
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[2].command, Command(497, 3));
  EXPECT_FALSE(Element_IsVisible(a)) << "set 1's member hidden";
  EXPECT_TRUE(Element_IsVisible(b));
  // The light is still selected from the set chosen at the start, so item 1 hides it, while the
  // camera was hidden through its set.
  Chooser::answers = {Command(497, 1)};
  WorldViewGeneralMenu_Show(FWPoint{1, 1});
  EXPECT_FALSE(Element_IsVisible(b)) << "the selection hidden";
}

}  // namespace
}  // namespace timeline_test
