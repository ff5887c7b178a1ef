// The constraint commands in the started program: a kind from the
// Constraints menu, its target picked with the pick tool, the constraint
// dialog from the same menu, Undo, and the project saved and opened again.
#include <gtest/gtest.h>

#include <string>

#include "animator/elements/effector_tools.h"
#include "animator/files/project_state.h"
#include "animator/program/tests/started_program.h"
#include "animator/rigging/commands/constraint_dialog.h"
#include "animator/rigging/constraint_engine.h"
#include "animator/rigging/constraint_node.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/rigging_menus.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/view_tools.h"
#include "framework/controls/list_box.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int32_t kAim = 2;

class ConstraintCommandsRoad : public started_program::StartedProgram {
 protected:
  static std::int32_t AimTargets(Element* e) {
    auto* head = static_cast<ConstraintNode*>(Element_GetLinkedObject(e));
    ConstraintNode* n = ConstraintListFindKind(head, ConstraintKindTypeCode(kAim), ConstraintKindSubCode(kAim));
    return n ? std::int32_t(n->targets.size()) : 0;
  }
};

TEST_F(ConstraintCommandsRoad, AKindFromTheMenuTakesThePickedTargetWhichUndoAndTheProjectKeep) {
  ASSERT_TRUE(Start()->Started());
  const std::string project = (scratch_ / "constraints.prj").string();
  files_.next = project;
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  Element* constrained = EffectorCreateFor(nullptr);
  Element* target = EffectorCreateFor(nullptr);
  ASSERT_TRUE(constrained && target);
  Selection_Clear();
  Selection_Add(constrained);

  const std::int16_t aimItem = std::int16_t(ConstraintMenu_FirstKindItem() + kAim);
  ASSERT_GT(ConstraintMenu_FirstKindItem(), 0) << "the kinds are in the menu";
  AnswerReturn();  // should the kind lock channels, the question is asked once
  ConstraintMenu_Command(kMenuConstraints, aimItem);
  ASSERT_EQ(App_ToolState().current, kToolConstraintTarget);
  ViewTools::Require("pick").Tool_OperateOnPicked(kToolConstraintTarget, nullptr, target);
  EXPECT_EQ(AimTargets(constrained), 1);
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;

  Undo_PerformStep();
  EXPECT_EQ(AimTargets(constrained), 0);
  ViewTools::Require("pick").Tool_OperateOnPicked(kToolConstraintTarget, nullptr, target);
  ASSERT_EQ(AimTargets(constrained), 1);
  App_CancelToolMode(false);

  // The editor item opens the constraint dialog on the element; its remove
  // button takes the target, Undo brings it back.
  ConstraintMenu_Command(kMenuConstraints, ConstraintMenu_DialogItem());
  DFWDialogConstraint* dialog = ConstraintDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->IsVisible());
  ASSERT_EQ(dialog->ShownElement(), constrained);
  ASSERT_NE(dialog->Targets()->Items().Head(), nullptr);
  dialog->Targets()->Items().Head()->item->SetSelected(true);
  dialog->DoControl(dialog->ViewMngr().FindViewById(DFWDialogConstraint::kTargets));
  dialog->DoControl(dialog->ViewMngr().FindViewById(DFWDialogConstraint::kRemove));
  EXPECT_EQ(AimTargets(constrained), 0);
  EXPECT_EQ(dialog->Targets()->Items().Head(), nullptr);
  Undo_PerformStep();
  ASSERT_EQ(AimTargets(constrained), 1);

  Menu(9);  // Save
  Menu(5);  // Close
  files_.next = project;
  Menu(2);  // Open
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_TRUE(Project_State().open);
  Element* first = Element_FirstOfKind(kKindEffector);
  ASSERT_NE(first, nullptr);
  std::int32_t constrainedCount = 0;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (e->kind == kKindEffector) constrainedCount += AimTargets(e);
  EXPECT_EQ(constrainedCount, 1);
  Menu(5);
}

}  // namespace
