// The Skin & IK and Constraints menus: the Constraints menu lists the
// engine's kinds, its items need a selection the kind applies to, a kind
// enters the target tool only once its targets were added, and each tool
// item chosen again leaves its tool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/files/project_state.h"
#include "animator/rigging/constraint_dialog_services.h"
#include "animator/rigging/constraint_kind_services.h"
#include "animator/rigging/constraint_node.h"
#include "animator/rigging/skin_bone_command_services.h"
#include "animator/rigging/skin_command_services.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/selection.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/rigging_menus.h"
#include "animator/shell/select_menu.h"
#include "animator/shell/tests/menu_test_support.h"
#include "animator/shell/tests/project_test_support.h"
#include "animator/shell/tool_modes.h"
#include "framework/menu_manager.h"
#include "framework/op_menu.h"

namespace {

// Plays an engine with three kinds, numbered from zero. Attempts to add targets and the kind made
// current are kept apart, so a test can see an attempt that failed and changed nothing else. A
// current of -1 means that no kind was set yet.
class ConstraintKindsDouble : public ConstraintKindServices {
 public:
  std::int32_t ConstraintKind_Count() override { return std::int32_t(names.size()); }
  // at() throws for a kind outside the list, so a menu that asks for a wrong number fails the test
  // instead of showing an odd text.
  std::string ConstraintKind_Name(std::int32_t kind) override { return names.at(std::size_t(kind)); }
  // The answer depends on the kind alone; the element is ignored, so a selection of several
  // elements gets the same refusal as a single one.
  bool ConstraintKind_CanApply(std::int32_t kind, Element*) override { return kind != refusedKind; }
  bool ConstraintKind_AddSelectedTargets(std::int32_t kind) override {
    // Logged before the result is given, so that an add which reports failure still leaves its
    // trace.
    added.push_back(kind);
    return addWorks;
  }
  void ConstraintKind_SetCurrent(std::int32_t kind) override { current = kind; }
  // Kind n's nodes carry the codes 100 + n and 7.
  void ConstraintKind_Describe(std::int32_t kind, std::int32_t* type, std::int32_t* second) override {
    *type = 100 + kind;
    *second = 7;
  }

  std::vector<std::string> names{"Aim", "Point", "Orient"};
  std::int32_t refusedKind = 1;
  bool addWorks = true;
  std::vector<std::int32_t> added;
  std::int32_t current = -1;
};

// All three routines log into one list with the element they were given, so a test can compare the
// calls, their order and their elements in a single expectation.
class BoneCommandsDouble : public SkinBoneCommandServices {
 public:
  void Effector_BoneOperation(Element* e) override { run.push_back({"bones", e}); }
  void IKHandles_UpdateAll() override { run.push_back({"update", nullptr}); }
  void IKHandle_ApplyPose(Element* e) override { run.push_back({"pose", e}); }
  struct Call {
    std::string what;
    Element* element;
    // The defaulted comparison is what lets EXPECT_EQ compare whole vectors of calls.
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> run;
};

class SkinCommandsDouble : public SkinCommandServices {
 public:
  void Skin_RemoveFromSelection() override { run.push_back({"remove", nullptr}); }
  void SkinDialog_Open(Element* e) override { run.push_back({"skin dialog", e}); }
  std::vector<BoneCommandsDouble::Call> run;
};

// Starts each test with an open project, no selection, no tool and three unskinned elements. No
// constraint, bone or skin service is installed here; a test installs those it needs, and TearDown
// takes all three out again.
class RiggingMenus : public shell_test::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    shell_test::ProgramMenus_Install(&state);
    RiggingMenus_Install();
    Project_State().open = true;
    // The selection and the tool state belong to the program and not to the fixture, so they are
    // reset here and again in TearDown, or one test would start with what another left.
    Selection_Reset();
    App_ResetToolState();
    for (int kind : {kKindEffector, kKindGroup, kKindEffector}) {
      Element* e = Element_Create(kind);
      Element_AddToScene(e);
      made.push_back(e);
    }
  }
  void TearDown() override {
    // The skin is a member of this fixture. The elements let go of it here, while both still
    // exist, so none is left pointing at a skin that is gone.
    for (Element* e : made) Element_SetSkin(e, nullptr);
    Selection_Reset();
    App_ResetToolState();
    // The doubles are members too, so the program must forget their addresses before the fixture
    // is destroyed.
    ConstraintKinds::Install(nullptr);
    SkinBoneCommands::Install(nullptr);
    SkinCommands::Install(nullptr);
    shell_test::ProgramMenus_Remove();
    ProjectTest::TearDown();
  }
  static bool Run(std::int16_t menu, std::int16_t item) { return shell_test::RunIfEnabled(menu, item); }
  // The texts of the Constraints menu's items in order ("-" a separator).
  static std::vector<std::string> ConstraintTexts() {
    // Item 10 of the menu bar is looked up as a submenu. If it is not found the list comes back
    // empty, and the comparison fails with a readable message instead of a crash.
    auto* menu = dynamic_cast<FWOpMenu*>(FWGetMenuRoot()->FindByCommand(MenuCommandNumber(kMenuBar, 10), nullptr));
    std::vector<std::string> out;
    for (FWUserOp* item = menu ? menu->FirstItem() : nullptr; item; item = item->next)
      out.push_back(item->flags & kOpSeparator ? "-" : item->text.CString());
    return out;
  }

  shell_test::MenuStateDouble state;
  ConstraintKindsDouble kinds;
  BoneCommandsDouble bones;
  SkinCommandsDouble skins;
  SkinData skin;
  std::vector<Element*> made;  // effector, group, effector
};

TEST_F(RiggingMenus, TheConstraintMenuListsTheEngineKindsBeforeTheDialogItem) {
  BuildConstraintMenu();
  EXPECT_EQ(ConstraintTexts(), (std::vector<std::string>{"Edit Constraints..."})) << "no engine, no kinds";
  ConstraintKinds::Install(&kinds);
  BuildConstraintMenu();
  EXPECT_EQ(ConstraintTexts(), (std::vector<std::string>{"Aim", "Point", "Orient", "-", "Edit Constraints..."}));
  // Built again, the kinds are not listed twice.
  BuildConstraintMenu();
  EXPECT_EQ(ConstraintTexts().size(), 5u);
  // Three kinds and the separator stand before the dialog item: with the first kind at item f, the
  // kinds are f to f + 2, the separator is f + 3 and the dialog item f + 4.
  EXPECT_EQ(ConstraintMenu_DialogItem(), ConstraintMenu_FirstKindItem() + 4);
}

TEST_F(RiggingMenus, KindItemsNeedASelectionTheKindAppliesTo) {
  ConstraintKinds::Install(&kinds);
  BuildConstraintMenu();
  // Kind k sits at item first + k, so the refused kind 1 is the second item, Point.
  const std::int16_t first = ConstraintMenu_FirstKindItem();
  for (std::int16_t k = 0; k < 3; ++k) EXPECT_FALSE(Run(kMenuConstraints, first + k)) << "nothing selected, kind " << k;
  Selection_Add(made[1]);
  EXPECT_TRUE(App_FindEnabledCommand(kMenuConstraints, first));
  EXPECT_FALSE(App_FindEnabledCommand(kMenuConstraints, first + 1)) << "the engine refuses kind 1";
  EXPECT_TRUE(App_FindEnabledCommand(kMenuConstraints, first + 2));
  Project_State().open = false;
  EXPECT_FALSE(App_FindEnabledCommand(kMenuConstraints, first));
  // The runs above met dimmed items and the later checks only ask, so no call to add targets may
  // have reached the engine.
  EXPECT_TRUE(kinds.added.empty());
}

TEST_F(RiggingMenus, AKindEntersTheTargetToolOnlyAfterItsTargetsWereAddedAndAgainLeavesIt) {
  ConstraintKinds::Install(&kinds);
  BuildConstraintMenu();
  const std::int16_t first = ConstraintMenu_FirstKindItem();
  Selection_Add(made[1]);
  // The item stays enabled, since the engine accepts kind 2 for the selection. Whether the add
  // works is known only once the command has run, so the failure has to be handled there and not
  // by dimming.
  kinds.addWorks = false;
  ASSERT_TRUE(Run(kMenuConstraints, first + 2));
  EXPECT_EQ(kinds.added, std::vector<std::int32_t>{2});
  EXPECT_EQ(kinds.current, -1) << "a failed add keeps the current kind";
  EXPECT_EQ(App_ToolState().current, kToolNone) << "and the tool";

  kinds.addWorks = true;
  ASSERT_TRUE(Run(kMenuConstraints, first + 2));
  EXPECT_EQ(kinds.current, 2);
  EXPECT_EQ(App_ToolState().current, kToolConstraintTarget);
  // This is another kind than the one that started the tool. The current kind moves from 2 to 0
  // and the tool is left all the same: what decides is that the target tool is current, not which
  // kind started it.
  ASSERT_TRUE(Run(kMenuConstraints, first));
  EXPECT_EQ(kinds.current, 0);
  EXPECT_EQ(App_ToolState().current, kToolNone) << "chosen while current, the target tool is left";
}

TEST_F(RiggingMenus, SkinAndIKItemsNeedTheirServiceAndTheSelectionKind) {
  struct Case {
    std::int16_t item;
    std::vector<int> selected;  // places in `made`
    bool withService, enabled;
  };
  // A row gives the item, the selected places in `made`, whether the bone service is installed and
  // whether the item should be enabled. Item 2 wants an effector, so place 0 enables it and the
  // group at place 1 does not. Item 4 takes the group but not an empty selection.
  const Case cases[] = {
      {2, {0}, false, false}, {2, {0}, true, true},  {2, {1}, true, false},
      {4, {1}, false, false}, {4, {1}, true, true},  {4, {}, true, false},
      {5, {0, 1}, true, false},  // no IK handle selected
      {10, {1}, true, false}, {12, {1}, true, false},  // nothing has a skin
      {7, {0}, false, true}, {8, {1}, false, false},     // the tools need no service
  };
  for (const Case& c : cases) {
    // Each row starts from an empty selection; otherwise an effector selected for one row would
    // enable items in the next.
    Selection_Reset();
    for (int place : c.selected) Selection_Add(made[std::size_t(place)]);
    SkinBoneCommands::Install(c.withService ? &bones : nullptr);
    EXPECT_EQ(App_FindEnabledCommand(kMenuSkinIK, c.item) != nullptr, c.enabled)
        << "item " << c.item << ", " << c.selected.size() << " selected, service " << c.withService;
  }
}

TEST_F(RiggingMenus, TheSkinItemsTakeTheSkinsOffTheWholeSelectionAtOnceAndOpenTheFirstSkinnedElementsDialog) {
  Element_SetSkin(made[1], &skin);
  for (Element* e : made) Selection_Add(e);
  // The selection already holds a skinned element, so only the absent service can dim the two
  // items.
  EXPECT_FALSE(App_FindEnabledCommand(kMenuSkinIK, 10)) << "no skin commands installed";
  EXPECT_FALSE(App_FindEnabledCommand(kMenuSkinIK, 12));
  SkinCommands::Install(&skins);
  ASSERT_TRUE(Run(kMenuSkinIK, 10));
  ASSERT_TRUE(Run(kMenuSkinIK, 12));
  // Removal arrives as one call without an element, although three are selected. The double leaves
  // the skin in place, which is why the dialog item run after it still finds the group as the
  // first skinned element.
  EXPECT_EQ(skins.run, (std::vector<BoneCommandsDouble::Call>{{"remove", nullptr}, {"skin dialog", made[1]}}));
}

TEST_F(RiggingMenus, BonesFromEffectorsRunsForEachSelectedEffectorInOneUndoStep) {
  SkinBoneCommands::Install(&bones);
  // The group is selected along with the two effectors, to show that it is passed over and does
  // not stop the command for the others.
  for (Element* e : made) Selection_Add(e);
  ASSERT_TRUE(Run(kMenuSkinIK, 2));
  EXPECT_EQ(bones.run, (std::vector<BoneCommandsDouble::Call>{{"bones", made[0]}, {"bones", made[2]}}));
  EXPECT_EQ(undo_.steps, 1);
  EXPECT_EQ(undo_.outsideStep, 0);
  // Its key without the update: without a project nothing runs.
  Project_State().open = false;
  // Calling the command directly skips the check that dims the item, so the command has to test
  // for an open project itself. The count stays at the two calls made before.
  SkinIKMenu_Command(kMenuSkinIK, 2);
  EXPECT_EQ(bones.run.size(), 2u);
}

TEST_F(RiggingMenus, EachBoneEffectorToolChosenAgainIsLeft) {
  // The tools need no service but do need an effector in the selection, so one is selected before
  // either item can run.
  Selection_Add(made[0]);
  for (auto [item, tool] : {std::pair<std::int16_t, std::int16_t>{7, kToolBoneEffector1}, {8, kToolBoneEffector2}}) {
    ASSERT_TRUE(Run(kMenuSkinIK, item));
    EXPECT_EQ(App_ToolState().current, tool);
    ASSERT_TRUE(Run(kMenuSkinIK, item));
    EXPECT_EQ(App_ToolState().current, kToolNone) << "item " << item;
  }
  // From one tool to the other directly.
  ASSERT_TRUE(Run(kMenuSkinIK, 7));
  ASSERT_TRUE(Run(kMenuSkinIK, 8));
  EXPECT_EQ(App_ToolState().current, kToolBoneEffector2);
}

// Select > By Constraint lists the engine's kinds; an item is enabled
// while an element carries a constraint of its kind and selects those
// elements, with Alt the targets of the selected ones' constraints.
TEST_F(RiggingMenus, SelectByConstraintListsTheKindsAndSelectsTheElementsOrTargetsOfEach) {
  SelectMenu_Install();
  const auto texts = [] {
    std::vector<std::string> out;
    auto* menu =
        dynamic_cast<FWOpMenu*>(FWGetMenuRoot()->FindByCommand(MenuCommandNumber(kMenuSelect, 19), nullptr));
    for (FWUserOp* item = menu ? menu->FirstItem() : nullptr; item; item = item->next)
      out.push_back(item->text.CString());
    return out;
  };
  // Without an engine the list holds one placeholder text, and that item cannot be run.
  SelectMenu_BuildConstraintList();
  EXPECT_EQ(texts(), std::vector<std::string>{"No Constraints"});
  EXPECT_FALSE(Run(kMenuSelectByConstraint, 1));
  ConstraintKinds::Install(&kinds);
  SelectMenu_BuildConstraintList();
  SelectMenu_BuildConstraintList();
  EXPECT_EQ(texts(), (std::vector<std::string>{"Aim", "Point", "Orient"})) << "built again, listed once";

  // The first effector is constrained by a Point (kind 1) aiming at the second.
  ConstraintNode node;
  // The node is matched to its kind by the pair of codes the engine describes: kind 1 gives 100 +
  // 1 and 7. Menu items count from one, so kind 1 is item 2 below.
  node.typeCode = 101;
  node.secondCode = 7;
  node.targets.push_back({made[2], 0});
  Element_SetLinkedObject(made[0], &node);
  for (std::int16_t item : {1, 3}) EXPECT_FALSE(Run(kMenuSelectByConstraint, item)) << "no such constraint: " << item;
  // The group has no part in the constraint; it is selected so that the next check can tell a
  // replaced selection from an extended one.
  Selection_Add(made[1]);
  ASSERT_TRUE(Run(kMenuSelectByConstraint, 2));
  const auto selected = [] {
    std::vector<Element*> out;
    for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next)) out.push_back(n->element);
    return out;
  };
  EXPECT_EQ(selected(), std::vector<Element*>{made[0]}) << "the selection replaced";

  // The selection is now the constrained effector, so with Alt the command moves on to its target.
  // That target has no constraint of its own, which is why the same item is dimmed straight
  // afterwards.
  ws->InjectKeyDown(FWKey::kAlt);
  ASSERT_TRUE(Run(kMenuSelectByConstraint, 2));
  EXPECT_EQ(selected(), std::vector<Element*>{made[2]}) << "with Alt, the selected element's target";
  EXPECT_FALSE(Run(kMenuSelectByConstraint, 2)) << "with Alt, no selected element is constrained";
  ws->InjectKeyUp(FWKey::kAlt);
  // The node is a local of this test, so the element must drop its pointer before the test
  // returns.
  Element_SetLinkedObject(made[0], nullptr);
}

// The enabled items of the Constraints menu and of Select by Constraint
// for each selection, with the first effector constrained by a Point (kind
// 1) at the second; Alt asks about the selected elements only.
TEST_F(RiggingMenus, TheConstraintItemsFollowTheSelection) {
  // The test only asks whether the dialog item is enabled and never chooses it, so showing the
  // dialog does nothing.
  struct NoDialog : ConstraintDialogServices {
    void ConstraintDialogShow(Element*) override {}
  } dialog;
  ConstraintDialogs::Install(&dialog);
  ConstraintKinds::Install(&kinds);
  SelectMenu_Install();
  BuildConstraintMenu();
  SelectMenu_BuildConstraintList();
  ConstraintNode node;
  node.typeCode = 101;
  node.secondCode = 7;
  node.targets.push_back({made[2], 0});
  Element_SetLinkedObject(made[0], &node);
  const std::int16_t first = ConstraintMenu_FirstKindItem();
  struct Row {
    const char* selection;
    std::vector<Element*> selected;
    // Aim, Point (the engine refuses it), Orient, the dialog item.
    bool kinds[3], dialogItem;
    // Select by Constraint (138/19) and its Point entry (146/2), without
    // and with Alt.
    bool byConstraint, byPoint, byConstraintAlt, byPointAlt;
  };
  // Without Alt the Select items look at the whole scene, so they are enabled in every row, even
  // with nothing selected. With Alt only the row with the constrained effector enables them; the
  // last row selects its target, which carries no constraint. The dialog item follows that same
  // rule, while the kind items just need a selection and the engine's consent.
  const Row rows[] = {
      {"none", {}, {false, false, false}, false, true, true, false, false},
      {"one element", {made[1]}, {true, false, true}, false, true, true, false, false},
      {"a constrained element", {made[0]}, {true, false, true}, true, true, true, true, true},
      {"two elements", {made[1], made[2]}, {true, false, true}, false, true, true, false, false},
  };
  const auto on = [](std::int16_t menu, std::int16_t item) { return App_FindEnabledCommand(menu, item) != nullptr; };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.selection);
    Selection_Clear();
    for (Element* e : r.selected) Selection_Add(e);
    for (std::int16_t k = 0; k < 3; ++k) EXPECT_EQ(on(kMenuConstraints, first + k), r.kinds[k]) << "kind " << k;
    EXPECT_EQ(on(kMenuConstraints, ConstraintMenu_DialogItem()), r.dialogItem);
    EXPECT_EQ(on(kMenuSelect, 19), r.byConstraint);
    EXPECT_EQ(on(kMenuSelectByConstraint, 2), r.byPoint);
    EXPECT_FALSE(on(kMenuSelectByConstraint, 1)) << "no Aim anywhere";
    ws->InjectKeyDown(FWKey::kAlt);
    EXPECT_EQ(on(kMenuSelect, 19), r.byConstraintAlt);
    EXPECT_EQ(on(kMenuSelectByConstraint, 2), r.byPointAlt);
    // Alt is released before the next row, whose first checks are meant for the state without it.
    ws->InjectKeyUp(FWKey::kAlt);
  }
  Project_State().open = false;
  Selection_Clear();
  // The constrained effector enabled the dialog item in the table, so here only the closed project
  // can dim it.
  Selection_Add(made[0]);
  for (std::int16_t k = 0; k < 3; ++k) EXPECT_FALSE(on(kMenuConstraints, first + k)) << "no project";
  EXPECT_FALSE(on(kMenuConstraints, ConstraintMenu_DialogItem()));
  Element_SetLinkedObject(made[0], nullptr);
  ConstraintDialogs::Install(nullptr);
}

}  // namespace
