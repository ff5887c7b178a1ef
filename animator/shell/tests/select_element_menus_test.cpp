// The Select and Element menus as the user runs them: select all (locked
// elements with Alt), none, inverted, by kind (Shift adds), by state; lock,
// hide and their undo step; one editor per kind of the selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "animator/files/project_state.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_find.h"
#include "animator/scene/element_pick.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/labels.h"
#include "animator/scene/selection.h"
#include "animator/scene/selection_services.h"
#include "animator/scene/selection_set.h"
#include "animator/shell/element_editor_services.h"
#include "animator/shell/element_menu.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/select_dialog_services.h"
#include "animator/shell/select_menu.h"
#include "animator/shell/tests/menu_test_support.h"
#include "animator/shell/tests/project_test_support.h"
#include "animator/shell/tool_modes.h"
#include "framework/menu_manager.h"
#include "framework/op_menu.h"
#include "framework/window_system.h"

namespace {

// Notes the elements whose editors are asked for, in the order of the calls, and reports success
// without opening anything.
class EditorsDouble : public ElementEditorServices {
 public:
  bool Element_OpenEditor(Element* e, std::uint32_t) override {
    opened.push_back(e);
    return true;
  }
  std::vector<Element*> opened;
};

// Answers the find question with the text and options set, counting asks.
class SelectQuestionsDouble : public SelectDialogServices {
 public:
  // The text comes in as the one offered to the user and goes out as the answer. Both the count
  // and the offered text are taken before the cancel check, so a cancelled question counts as
  // asked and leaves text and options untouched.
  bool AskForFindObject(FWString& text, std::uint32_t& options, char&) override {
    ++asked;
    shownText = text.CString();
    if (!answer) return false;
    text = FWDynamicString(typed.c_str());
    options = typedOptions;
    return true;
  }
  bool AskForLabelNames() override {
    ++labelAsks;
    return true;
  }
  bool answer = true;
  std::string typed;
  std::uint32_t typedOptions = 0;
  std::string shownText;
  int asked = 0, labelAsks = 0;
};

// Each test starts with an open project and five new elements, and drives the menus by menu and
// item number. The menu state and the editors double are members of the fixture while the program
// keeps pointers to them, so TearDown has to take them out before the fixture goes.
class SelectElementMenus : public shell_test::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    shell_test::ProgramMenus_Install(&state);
    SelectMenu_Install();
    ElementMenu_Install();
    ElementEditors::Install(&editors);
    ElementFind_Init();
    Project_State().open = true;
    Selection_Reset();
    // The tests address these elements by their index in made, so a further kind belongs at the
    // end; one put in the middle would shift the numbers.
    for (int kind : {kKindCamera, kKindLight, kKindGroup, kKindGroup, kKindWorld}) {
      Element* e = Element_Create(kind);
      Element_AddToScene(e);
      made.push_back(e);
    }
  }
  // Selection, sets, pick filter and tool state belong to the program and outlive the fixture, so
  // what one test leaves would reach the next. The questions double is a local of a test body and
  // is already gone here: nothing may ask a question before its pointer is cleared.
  void TearDown() override {
    Selection_Reset();
    SelectionSet_FreeAll();
    PickKinds_Reset();
    App_ResetToolState();
    Selection::Install(nullptr);
    SelectDialogs::Install(nullptr);
    ElementEditors::Install(nullptr);
    shell_test::ProgramMenus_Remove();
    ProjectTest::TearDown();
  }
  // Runs the item when its update leaves it enabled; false when disabled.
  static bool Run(std::int16_t menu, std::int16_t item) { return shell_test::RunIfEnabled(menu, item); }
  // The list runs in the order of selection, so the tests can compare order as well as contents.
  // The nodes link through their base type, hence the cast.
  static std::vector<Element*> Selected() {
    std::vector<Element*> out;
    for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next)) out.push_back(n->element);
    return out;
  }
  // The scene's elements in list order, but those given.
  static std::vector<Element*> SceneWithout(const std::vector<Element*>& left) {
    std::vector<Element*> out;
    for (Element* e = Element_ListHead(); e; e = Element_Next(e))
      if (std::find(left.begin(), left.end(), e) == left.end()) out.push_back(e);
    return out;
  }
  void Type(std::uint16_t key) {
    ws->InjectKeyDown(key);
    ws->InjectKeyUp(key);
  }
  // The update has to run first: it sets the flags from the present state, and without it the
  // check mark would be that of an earlier update. The item must exist in the menu.
  static bool Checked(std::int16_t menu, std::int16_t item) {
    FWUserOp* op = FWGetMenuRoot()->FindByCommand(MenuCommandNumber(menu, item), nullptr);
    App_MenuUpdate(op);
    return (op->flags & kOpChecked) != 0;
  }
  // Gives null when the item is missing or is no submenu, so callers assert on the result.
  static FWOpMenu* Submenu(std::int16_t item) {
    return dynamic_cast<FWOpMenu*>(FWGetMenuRoot()->FindByCommand(MenuCommandNumber(kMenuSelect, item), nullptr));
  }
  // Updates the item before reading it, since some titles depend on the Alt key, the selection or
  // the label names.
  static std::string Text(std::int16_t menu, std::int16_t item) {
    FWUserOp* op = FWGetMenuRoot()->FindByCommand(MenuCommandNumber(menu, item), nullptr);
    App_MenuUpdate(op);
    return op->text.CString();
  }

  shell_test::MenuStateDouble state;
  EditorsDouble editors;
  std::vector<Element*> made;  // camera, light, two groups, the world
};

TEST_F(SelectElementMenus, SelectAllLeavesLockedElementsUnlessAltIsHeld) {
  Element_SetLocked(made[1], true);
  EXPECT_EQ(Text(kMenuSelect, 6), "Select All");
  ASSERT_TRUE(Run(kMenuSelect, 6));
  EXPECT_EQ(Selected(), SceneWithout({made[1]})) << "the locked light stays out";

  // Alt stays down over both the title check and the command, because the update and the command
  // each look at it.
  ws->InjectKeyDown(FWKey::kAlt);
  EXPECT_EQ(Text(kMenuSelect, 6), "Select All, Locked Too");
  ASSERT_TRUE(Run(kMenuSelect, 6));
  ws->InjectKeyUp(FWKey::kAlt);
  EXPECT_EQ(Selected(), SceneWithout({})) << "in scene order";

  ASSERT_TRUE(Run(kMenuSelect, 8));
  EXPECT_TRUE(Selected().empty()) << "inverting everything selects nothing";
  EXPECT_FALSE(Run(kMenuSelect, 7)) << "nothing to deselect";
  // Inverting needs a selection to start from: with none the item is disabled and doesn't select
  // the whole scene.
  EXPECT_FALSE(Run(kMenuSelect, 8));
}

TEST_F(SelectElementMenus, ByKindReplacesTheSelectionAndWithShiftAddsToIt) {
  // The camera is selected beforehand so that its absence below proves the selection was replaced.
  Selection_Add(made[0]);
  ASSERT_TRUE(Run(kMenuSelectByKind, 3));
  EXPECT_EQ(Selected(), (std::vector<Element*>{made[2], made[3]}));
  ws->InjectKeyDown(FWKey::kShift);
  // Item 2 is the lights. The light joins at the end, behind the groups, although it comes before
  // them in the scene.
  ASSERT_TRUE(Run(kMenuSelectByKind, 2));
  ws->InjectKeyUp(FWKey::kShift);
  EXPECT_EQ(Selected(), (std::vector<Element*>{made[2], made[3], made[1]}));

  ASSERT_TRUE(Run(kMenuSelect, 8));
  EXPECT_EQ(Selected(), SceneWithout({made[1], made[2], made[3]}));

  Element_SetVisible(made[2], false);
  ASSERT_TRUE(Run(kMenuSelectByState, 1));
  EXPECT_EQ(Selected(), (std::vector<Element*>{made[0], made[1], made[3]})) << "no hidden group, no world";
  EXPECT_FALSE(Run(kMenuSelectByState, 3)) << "flagged elements are not offered yet";

  Project_State().open = false;
  EXPECT_FALSE(Run(kMenuSelectByKind, 3));
  // Calls the command directly, past the update that would have disabled it. The command must
  // check for the project itself, and the selection stays as it was.
  SelectMenu_Command(kMenuSelectByKind, 1);
  EXPECT_EQ(Selected(), (std::vector<Element*>{made[0], made[1], made[3]})) << "a key without a project";
}

TEST_F(SelectElementMenus, LockAndHideChangeEverySelectedElementInOneUndoStep) {
  EXPECT_FALSE(Run(kMenuElement, 16)) << "nothing selected";
  Selection_Add(made[0]);
  Selection_Add(made[2]);
  ASSERT_TRUE(Run(kMenuElement, 16));
  EXPECT_TRUE(Element_IsLocked(made[0]));
  EXPECT_TRUE(Element_IsLocked(made[2]));
  // The same kind as made[2] but not selected, so it must stay unlocked.
  EXPECT_FALSE(Element_IsLocked(made[3]));
  // Two elements were changed, yet one step is counted; hiding them below brings the count to 2,
  // not 4.
  EXPECT_EQ(undo_.steps, 1);
  EXPECT_EQ(undo_.outsideStep, 0);
  ASSERT_TRUE(Run(kMenuElement, 19));
  EXPECT_FALSE(Element_IsVisible(made[0]));
  EXPECT_FALSE(Element_IsVisible(made[2]));
  EXPECT_EQ(undo_.steps, 2);
  // Hiding leaves the elements selected, so items 20 and 17 can show and unlock the same two
  // again.
  ASSERT_TRUE(Run(kMenuElement, 20));
  ASSERT_TRUE(Run(kMenuElement, 17));
  EXPECT_TRUE(Element_IsVisible(made[2]));
  EXPECT_FALSE(Element_IsLocked(made[2]));
}

TEST_F(SelectElementMenus, OpenEditorsOpensOneEditorPerKindAndNamesTheKinds) {
  EXPECT_EQ(Text(kMenuElement, 22), "Open Editors");
  EXPECT_FALSE(Run(kMenuElement, 22));
  // The second group is selected before the first, so made[3] is the one whose editor opens. The
  // title names a kind once, however many of its elements are selected, and its order isn't the
  // order in which the editors open: made[3], made[0], made[4].
  for (int i : {3, 2, 0, 4}) Selection_Add(made[std::size_t(i)]);
  EXPECT_EQ(Text(kMenuElement, 22), "Open World, Camera, Group Editors");
  ASSERT_TRUE(Run(kMenuElement, 22));
  EXPECT_EQ(editors.opened, (std::vector<Element*>{made[3], made[0], made[4]}))
      << "the first selected group only";
}

// Select > By Label: item n + 3 selects label n and carries its name.
TEST_F(SelectElementMenus, ByLabelSelectsTheLabelsElementsUnderTheLabelsName) {
  Element_SetLabel(made[1], 3);
  Element_SetLabel(made[3], 3);
  Element_SetLabel(made[2], 4);
  // The label's name is kept and put back right after the title check. Nothing between can end the
  // test early, so later tests find the old name.
  FWDynamicString kept;
  Label_GetName(3, kept);
  Label_SetName(3, FWDynamicString("Props"));
  EXPECT_EQ(Text(kMenuSelectByLabel, 6), "Props");
  Label_SetName(3, kept);
  Selection_Add(made[0]);
  ASSERT_TRUE(Run(kMenuSelectByLabel, 6));
  EXPECT_EQ(Selected(), (std::vector<Element*>{made[1], made[3]}));
  ws->InjectKeyDown(FWKey::kShift);
  // Label 4 is item 7, by n + 3.
  ASSERT_TRUE(Run(kMenuSelectByLabel, 7));
  ws->InjectKeyUp(FWKey::kShift);
  EXPECT_EQ(Selected(), (std::vector<Element*>{made[1], made[3], made[2]}));
  EXPECT_FALSE(Run(kMenuSelectByLabel, 2)) << "the name line does nothing";
}

// Select > Selection Sets lists the sets after its two items; a set's item
// selects its members, with Alt deselects them.
TEST_F(SelectElementMenus, TheSetsAreListedAndTheirItemsSelectTheMembers) {
  Selection_Add(made[0]);
  Selection_Add(made[2]);
  ASSERT_NE(SelectionSets_NewFromSelection(FWDynamicString("Rig")), nullptr);
  // The submenu is filled from the sets when it is rebuilt, so a set made after the last rebuild
  // isn't listed until this call.
  App_RebuildDynamicMenu(kMenuSelectionSets);
  FWOpMenu* sets =
      dynamic_cast<FWOpMenu*>(FWGetMenuRoot()->FindByCommand(MenuCommandNumber(kMenuSelect, 18), nullptr));
  ASSERT_NE(sets, nullptr);
  // Two fixed items, a separator and one set make 4, so set n is item n + 3 and item 5 would be a
  // second set.
  ASSERT_EQ(sets->CountItems(), 4);
  EXPECT_EQ(Text(kMenuSelectionSets, 4), "Rig");

  Selection_Reset();
  Selection_Add(made[3]);
  ASSERT_TRUE(Run(kMenuSelectionSets, 4));
  EXPECT_EQ(Selected(), (std::vector<Element*>{made[0], made[2]}));
  // The selection is now made[0], made[2], made[3]. Taking out the members of the set leaves
  // made[3], which a plain clearing would have lost too.
  Selection_Add(made[3]);
  ws->InjectKeyDown(FWKey::kAlt);
  ASSERT_TRUE(Run(kMenuSelectionSets, 4));
  ws->InjectKeyUp(FWKey::kAlt);
  EXPECT_EQ(Selected(), (std::vector<Element*>{made[3]})) << "Alt deselects the members only";
  EXPECT_FALSE(Run(kMenuSelectionSets, 5)) << "no second set";

  SelectionSet_FreeAll();
  App_RebuildDynamicMenu(kMenuSelectionSets);
  // The pointer from before the rebuild is still used: the rebuild refills the submenu in place.
  EXPECT_EQ(sets->CountItems(), 2) << "no sets: no separator";
}

// New Set asks the name, offering the default one; an empty name keeps the
// question open, Escape makes no set.
TEST_F(SelectElementMenus, NewSetAsksTheNameAndMakesTheSetOfTheSelectionInOneStep) {
  EXPECT_FALSE(Run(kMenuSelectionSets, 2)) << "nothing selected";
  Selection_Add(made[1]);
  Selection_Add(made[3]);
  const int steps = undo_.steps;
  // All keys are injected before the command runs, because Run returns only after the question is
  // closed. The first Return meets an empty field and leaves the question open, so the typed name
  // and the second Return go to the same question.
  ws->SetFocus(0);
  Type(FWKey::kBack);    // the offered name was selected: the field is empty now
  Type(FWKey::kReturn);  // refused
  ws->InjectText("Key lights");
  Type(FWKey::kReturn);
  ASSERT_TRUE(Run(kMenuSelectionSets, 2));
  ASSERT_EQ(SelectionSet_ListCount(), 1);
  // Sets and their members are both counted from 1, unlike the vectors of this test.
  SelectionSet* set = SelectionSet_AtIndex(1);
  FWDynamicString name;
  NamedEntry_GetName(set, name);
  EXPECT_EQ(std::string(name.CString()), "Key lights");
  ASSERT_EQ(SelectionSet_Count(set), 2);
  EXPECT_EQ(SelectionSet_At(set, 1), made[1]);
  EXPECT_EQ(SelectionSet_At(set, 2), made[3]);
  EXPECT_EQ(undo_.steps, steps + 1);

  ws->SetFocus(0);
  Type(FWKey::kReturn);  // the offered name as it is
  ASSERT_TRUE(Run(kMenuSelectionSets, 2));
  ASSERT_EQ(SelectionSet_ListCount(), 2);
  // Looks through both sets, so that the test doesn't depend on where in the list a new set is
  // placed.
  bool offered = false;
  for (std::int32_t n = 1; n <= 2; ++n) {
    NamedEntry_GetName(SelectionSet_AtIndex(n), name);
    offered = offered || std::string(name.CString()) == "Selection Set";
  }
  EXPECT_TRUE(offered);

  ws->SetFocus(0);
  Type(FWKey::kEscape);
  // Run is true here as well, since it tells only that the item was enabled. The unchanged count
  // is what shows the cancel.
  ASSERT_TRUE(Run(kMenuSelectionSets, 2));
  EXPECT_EQ(SelectionSet_ListCount(), 2) << "cancelled";
}

// Items 1 to 4 show and switch the pick filter's kinds, with or without a
// project; Select All takes only the kinds the filter lets be picked.
TEST_F(SelectElementMenus, PickItemsSwitchTheFilterAndSelectAllFollowsIt) {
  for (std::int16_t item = 1; item <= 4; ++item) EXPECT_FALSE(Checked(kMenuSelect, item)) << item;
  // Item 1 switches the groups. As soon as one kind is chosen, the kinds not chosen can no longer
  // be picked.
  ASSERT_TRUE(Run(kMenuSelect, 1));
  EXPECT_TRUE(Checked(kMenuSelect, 1));
  EXPECT_TRUE(PickKinds_Test(kKindGroup));
  EXPECT_FALSE(PickKinds_Allows(kKindCamera));
  ASSERT_TRUE(Run(kMenuSelect, 6));
  EXPECT_EQ(Selected(), (std::vector<Element*>{made[2], made[3]})) << "no camera, light or world";

  // Item 3 adds the lights to the filter, so the groups stay allowed and the light comes first in
  // scene order.
  ASSERT_TRUE(Run(kMenuSelect, 3));
  EXPECT_TRUE(Checked(kMenuSelect, 3));
  ASSERT_TRUE(Run(kMenuSelect, 6));
  EXPECT_EQ(Selected(), (std::vector<Element*>{made[1], made[2], made[3]}));

  Project_State().open = false;
  // The items toggle: running 1 and 3 again takes both kinds out and leaves the filter empty.
  ASSERT_TRUE(Run(kMenuSelect, 1)) << "the filter is the program's";
  ASSERT_TRUE(Run(kMenuSelect, 3));
  EXPECT_FALSE(Checked(kMenuSelect, 1));
  EXPECT_TRUE(PickKinds_Allows(kKindWorld)) << "no kind chosen lets every kind be picked";
}

// Find selects the first match and Find Next the following ones; a find
// that matches nothing beeps and keeps the selection; Find All selects
// every match.  The question offers the last text.
TEST_F(SelectElementMenus, FindSelectsMatchesInTurnAndBeepsWhenNoneIsLeft) {
  // Finding works through the installed selection service; TearDown takes it out again.
  Selection::Install(&Selection_Service());
  Element_SetName(made[1], FWDynamicString("Key light"));
  Element_SetName(made[3], FWDynamicString("Light box"));
  Element_SetName(made[4], FWDynamicString("Sky"));
  EXPECT_FALSE(Run(kMenuSelect, 10)) << "no question installed";
  SelectQuestionsDouble questions;
  SelectDialogs::Install(&questions);
  EXPECT_FALSE(Run(kMenuSelect, 11)) << "nothing found yet";

  questions.typed = "LIGHT";  // contained, case ignored
  ASSERT_TRUE(Run(kMenuSelect, 10));
  EXPECT_EQ(Selected(), (std::vector<Element*>{made[1]}));
  ASSERT_TRUE(Run(kMenuSelect, 11));
  EXPECT_EQ(Selected(), (std::vector<Element*>{made[3]}));
  const int beeps = ws->BeepCount();
  // The item is still enabled because the last search had a match. Running it finds nothing
  // further, which beeps, and from then on the item is disabled.
  ASSERT_TRUE(Run(kMenuSelect, 11));
  EXPECT_EQ(ws->BeepCount(), beeps + 1);
  EXPECT_EQ(Selected(), (std::vector<Element*>{made[3]})) << "kept";
  EXPECT_FALSE(Run(kMenuSelect, 11)) << "the search came to the end";

  questions.typed = "Sky";
  questions.typedOptions = kFindWholeName | kFindCaseSensitive;
  ASSERT_TRUE(Run(kMenuSelect, 10));
  // The first question's text is offered again; Find Next in between asked nothing.
  EXPECT_EQ(questions.shownText, "LIGHT");
  EXPECT_EQ(Selected(), (std::vector<Element*>{made[4]}));

  // The pattern is in lower case and still matches "Light box", as case counts only with its own
  // option.
  questions.typed = "*ligh*";
  questions.typedOptions = kFindWildcard;
  ASSERT_TRUE(Run(kMenuSelect, 12));
  EXPECT_EQ(Selected(), (std::vector<Element*>{made[1], made[3]}));
  questions.typed = "Nothing";
  // Find All sets the selection to its matches, so without a match it ends up empty, where a
  // failed Find Next kept it.
  ASSERT_TRUE(Run(kMenuSelect, 12));
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(ws->BeepCount(), beeps + 2);

  questions.answer = false;
  Selection_Add(made[0]);
  ASSERT_TRUE(Run(kMenuSelect, 12));
  EXPECT_EQ(Selected(), (std::vector<Element*>{made[0]})) << "cancelled";
  Project_State().open = false;
  EXPECT_FALSE(Run(kMenuSelect, 10));
  // Two runs of item 10 and three of item 12 asked, the cancelled one included. Find Next and the
  // disabled runs didn't.
  EXPECT_EQ(questions.asked, 5);
}

// By Model lists the model files; an item selects the full elements that
// follow that model file, nothing while a tool is active.
TEST_F(SelectElementMenus, ByModelListsTheModelFilesAndSelectsWhatFollowsThem) {
  FWOpMenu* models = Submenu(16);
  ASSERT_NE(models, nullptr);
  // With no model file the list holds one disabled line, so the submenu is never empty.
  App_RebuildDynamicMenu(kMenuSelectByModel);
  ASSERT_EQ(models->CountItems(), 1);
  EXPECT_EQ(Text(kMenuSelectByModel, 1), "None");
  EXPECT_FALSE(Run(kMenuSelectByModel, 1));

  Element* first = Element_Create(kKindModelFile);
  Element* second = Element_Create(kKindModelFile);
  Element_SetName(first, FWDynamicString("Chair.obj"));
  Element_SetName(second, FWDynamicString("Table.obj"));
  Element_AddToScene(first);
  Element_AddToScene(second);
  // The item selects full elements only, so this has to hold for the group before the links mean
  // anything.
  ASSERT_TRUE(Element_IsFull(made[2]));
  // Linked crosswise: the first group follows the second file and the second group the first, so a
  // mix-up of item and element numbers would show.
  Element_AssignLinkValues(made[2], &second, nullptr, nullptr, nullptr);
  Element_AssignLinkValues(made[3], &first, nullptr, nullptr, nullptr);
  App_RebuildDynamicMenu(kMenuSelectByModel);
  ASSERT_EQ(models->CountItems(), 2);
  EXPECT_EQ(Text(kMenuSelectByModel, 1), "Chair.obj");
  EXPECT_EQ(Text(kMenuSelectByModel, 2), "Table.obj");

  Selection_Add(made[0]);
  ASSERT_TRUE(Run(kMenuSelectByModel, 2));
  EXPECT_EQ(Selected(), (std::vector<Element*>{made[2]}));
  ws->InjectKeyDown(FWKey::kShift);
  ASSERT_TRUE(Run(kMenuSelectByModel, 1));
  ws->InjectKeyUp(FWKey::kShift);
  EXPECT_EQ(Selected(), (std::vector<Element*>{made[2], made[3]}));

  App_ToolState().current = kToolPickFull;
  // The item stays enabled but its command does nothing. Without the tool it would have cut the
  // selection down to made[2].
  ASSERT_TRUE(Run(kMenuSelectByModel, 2));
  EXPECT_EQ(Selected(), (std::vector<Element*>{made[2], made[3]})) << "a tool is active";
  // Disabled because there is no third model file, not because of the tool.
  EXPECT_FALSE(Run(kMenuSelectByModel, 3));
}

TEST_F(SelectElementMenus, EditLabelNamesAsksWhileAProjectIsOpen) {
  // The project is open, but no question is installed yet, so the item is disabled.
  EXPECT_FALSE(Run(kMenuSelectByLabel, 1));
  SelectQuestionsDouble questions;
  SelectDialogs::Install(&questions);
  ASSERT_TRUE(Run(kMenuSelectByLabel, 1));
  EXPECT_EQ(questions.labelAsks, 1);
  Project_State().open = false;
  EXPECT_FALSE(Run(kMenuSelectByLabel, 1));
}

// Item 19 (By Constraint): some element has a constraint; with Alt held a
// selected one.
TEST_F(SelectElementMenus, ByConstraintIsOfferedWhileAnElementOrWithAltASelectedOneHasAConstraint) {
  // Only looks whether the item is enabled and doesn't run it.
  const auto offered = [] { return App_FindEnabledCommand(kMenuSelect, 19) != nullptr; };
  EXPECT_FALSE(offered()) << "no constraint";
  // A bare node is enough, since the test needs only that a constraint is there. It lives on the
  // stack, so the link must be cleared at the end of the test, before the group outlives it.
  Atlas::ObjectNode constraint;
  Element_SetLinkedObject(made[2], &constraint);
  EXPECT_TRUE(offered());
  Selection_Add(made[1]);
  ws->InjectKeyDown(FWKey::kAlt);
  EXPECT_FALSE(offered()) << "the selected light has none";
  // One selected element with a constraint is enough; the light selected beside it still has none.
  Selection_Add(made[2]);
  EXPECT_TRUE(offered());
  ws->InjectKeyUp(FWKey::kAlt);
  Project_State().open = false;
  EXPECT_FALSE(offered());
  Element_SetLinkedObject(made[2], nullptr);
}

}  // namespace
