// The constraint commands in the started program: a kind from the
// Constraints menu, its target picked with the pick tool, the element turned
// towards it, the constraint dialog from the same menu, Undo, and the
// project saved and opened again; and an Aim's option panel edited in that
// dialog, undone, and kept by the project.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "animator/channels/view_projection_services.h"
#include "animator/display/drawing/view_record.h"
#include "animator/elements/effector_tools.h"
#include "animator/files/project_state.h"
#include "animator/program/tests/started_program.h"
#include "animator/rigging/commands/constraint_dialog.h"
#include "animator/rigging/constraint_engine.h"
#include "animator/rigging/constraint_kinds.h"
#include "animator/rigging/constraint_node.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/change_messages.h"
#include "animator/shell/rigging_menus.h"
#include "animator/shell/tool_modes.h"
#include "animator/program/tests/view_clicks.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_tools.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/view_manager.h"
#include "base/math/euler_angles.h"

namespace {

constexpr std::int32_t kAim = 2;
constexpr std::int32_t kFrontView = 3;  // x across, y up

class ConstraintCommandsRoad : public started_program::StartedProgram {
 protected:
  static ConstraintNode* AimNode(Element* e) {
    auto* head = static_cast<ConstraintNode*>(Element_GetLinkedObject(e));
    return ConstraintListFindKind(head, ConstraintKindTypeCode(kAim), ConstraintKindSubCode(kAim));
  }
  static std::int32_t AimTargets(Element* e) {
    ConstraintNode* n = AimNode(e);
    return n ? std::int32_t(n->targets.size()) : 0;
  }
  static ConstraintEngineAim* Aim(Element* e) {
    ConstraintNode* n = AimNode(e);
    return n ? dynamic_cast<ConstraintEngineAim*>(n->engine) : nullptr;
  }
  // The effector of the scene that holds an Aim.
  static Element* AimingEffector() {
    Element* found = nullptr;
    for (Element* e = Element_ListHead(); e; e = Element_Next(e))
      if (e->kind == kKindEffector && Aim(e)) found = e;
    return found;
  }
  // A new project saved as `name`, with an effector made to aim at another
  // (the first selected, the kind from the menu, the target picked); the
  // pick tool is still on.
  Element* AimedEffector(const char* name, Element** target) {
    files_.next = (scratch_ / name).string();
    Menu(1);
    if (!Project_State().open) return nullptr;
    Element* constrained = EffectorCreateFor(nullptr);
    *target = EffectorCreateFor(nullptr);
    if (!constrained || !*target) return nullptr;
    Selection_Clear();
    Selection_Add(constrained);
    AnswerReturn();  // should the kind lock channels, the question is asked once
    ConstraintMenu_Command(kMenuConstraints, std::int16_t(ConstraintMenu_FirstKindItem() + kAim));
    if (App_ToolState().current != kToolConstraintTarget) return nullptr;
    ViewTools::Require("pick").Tool_OperateOnPicked(kToolConstraintTarget, nullptr, *target);
    return AimTargets(constrained) == 1 ? constrained : nullptr;
  }
};

// The scene evaluated as the idle loop does; the element's local +Y turned
// by the Euler angles the aim wrote, and the angles.
struct Turn {
  Atlas::Vector3 axis{0, 1, 0};
  double angles[3] = {};
};
Turn EvaluatedTurn(Element* e) {
  Element_UpdateAll();
  Constraints_EvaluateAll();
  Element_UpdateAll();
  Turn t;
  for (int i = 0; i < 3; ++i)
    Channel_GetCurrentValue(Channel_FindById(Element_GetChannels(e), 1120 + 10 * i), ValueTypeDouble, &t.angles[i]);
  const double d = 1.0 / kConstraintDegrees;
  Atlas::EulerAngles(t.angles[0] * d, t.angles[1] * d, t.angles[2] * d, e->rotationOrder).RotateVector(t.axis);
  return t;
}

TEST_F(ConstraintCommandsRoad, AnAimFromTheMenuTurnsTheEffectorWhichTheReopenedProjectKeeps) {
  ASSERT_TRUE(Start()->Started());
  const std::string project = (scratch_ / "turned.prj").string();
  Element* target = nullptr;
  Element* constrained = AimedEffector("turned.prj", &target);
  ASSERT_NE(constrained, nullptr);
  App_CancelToolMode(false);
  // The target moved (a current value: the project keeps keys, so it is
  // moved again once reopened).
  const double away[3] = {0, 0, 5};
  const auto moveTarget = [&](Element* t) {
    Channel_StoreCurrent(Channel_FindById(Element_GetChannels(t), 1010), ValueTypeThree, away);
  };
  moveTarget(target);
  const Turn turned = EvaluatedTurn(constrained);
  EXPECT_NEAR(turned.axis.x, 0, 1e-6);
  EXPECT_NEAR(turned.axis.y, 0, 1e-6);
  EXPECT_NEAR(turned.axis.z, 1, 1e-6);
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;

  ASSERT_TRUE(SaveCloseReopen(project));
  Element* reopened = AimingEffector();
  ASSERT_NE(reopened, nullptr);
  const ConstraintNode* aim = AimNode(reopened);
  ASSERT_EQ(aim->targets.size(), 1u);
  ASSERT_NE(aim->targets[0].element, nullptr);
  EXPECT_NE(aim->targets[0].element, reopened);
  moveTarget(aim->targets[0].element);
  const Turn again = EvaluatedTurn(reopened);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(again.angles[i], turned.angles[i], 1e-9) << i;
  EXPECT_NEAR(again.axis.z, 1, 1e-6);
  Menu(5);
}

TEST_F(ConstraintCommandsRoad, AKindFromTheMenuTakesThePickedTargetWhichUndoAndTheProjectKeep) {
  ASSERT_TRUE(Start()->Started());
  const std::string project = (scratch_ / "constraints.prj").string();
  ASSERT_GT(ConstraintMenu_FirstKindItem(), 0) << "the kinds are in the menu";
  Element* target = nullptr;
  Element* constrained = AimedEffector("constraints.prj", &target);
  ASSERT_NE(constrained, nullptr);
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

  ASSERT_TRUE(SaveCloseReopen(project));
  Element* first = Element_FirstOfKind(kKindEffector);
  ASSERT_NE(first, nullptr);
  std::int32_t constrainedCount = 0;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (e->kind == kKindEffector) constrainedCount += AimTargets(e);
  EXPECT_EQ(constrainedCount, 1);
  Menu(5);
}

TEST_F(ConstraintCommandsRoad, AnAimsPanelEditedInTheDialogIsUndoneAndKeptByTheProject) {
  ASSERT_TRUE(Start()->Started());
  const std::string project = (scratch_ / "aim panel.prj").string();
  Element* target = nullptr;
  Element* constrained = AimedEffector("aim panel.prj", &target);
  ASSERT_NE(constrained, nullptr);
  App_CancelToolMode(false);
  ASSERT_NE(Aim(constrained), nullptr);

  ConstraintMenu_Command(kMenuConstraints, ConstraintMenu_DialogItem());
  DFWDialogConstraint* dialog = ConstraintDialog();
  ASSERT_TRUE(dialog && dialog->IsVisible());
  ASSERT_EQ(dialog->ShownElement(), constrained);
  // The aim axis' Z on the first tab page, the reference's Y box.
  const std::int32_t aimZ = Aim(constrained)->fieldIds[2];
  const std::int32_t referenceY = Aim(constrained)->boxIds[4];
  ASSERT_GE(aimZ, DFWDialogConstraint::kFirstOption) << "the panel is up";
  ASSERT_NE(dialog->ViewMngr().FindViewById(aimZ), nullptr);
  FWSetEditTextString(dialog, aimZ, FWStr<255>("-1"), nullptr);
  dialog->HandleControl(dialog->ViewMngr().FindViewById(aimZ));
  EXPECT_EQ(Aim(constrained)->settings.aimAxis.z, -1.0);
  FWSetCheckBoxValue(dialog, referenceY, false, nullptr);
  dialog->DoControl(dialog->ViewMngr().FindViewById(referenceY));
  EXPECT_EQ(Aim(constrained)->options, 1u << 4);
  Undo_PerformStep();
  EXPECT_EQ(Aim(constrained)->options, 0u);
  EXPECT_EQ(Aim(constrained)->settings.aimAxis.z, -1.0) << "one step each";
  Undo_PerformStep();
  EXPECT_EQ(Aim(constrained)->settings.aimAxis.z, 0.0);
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;

  // Edited again on the panel the undo's notices built anew (the idle loop
  // hands them on), then saved and opened.
  App_ProcessAllChangeMessages();
  const std::int32_t localX = Aim(constrained)->fieldIds[3];
  ASSERT_GE(localX, DFWDialogConstraint::kFirstOption);
  ASSERT_NE(dialog->ViewMngr().FindViewById(localX), nullptr);
  FWSetEditTextString(dialog, localX, FWStr<255>("0.5"), nullptr);
  dialog->HandleControl(dialog->ViewMngr().FindViewById(localX));
  ASSERT_EQ(Aim(constrained)->settings.localUp.x, 0.5);
  ASSERT_TRUE(SaveCloseReopen(project, [&] { EXPECT_FALSE(dialog->IsVisible()); }));
  Element* reopened = AimingEffector();
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(Aim(reopened)->settings.localUp.x, 0.5);
  EXPECT_EQ(Aim(reopened)->settings.aimAxis.z, 0.0);
  Selection_Clear();
  Selection_Add(reopened);
  ConstraintMenu_Command(kMenuConstraints, ConstraintMenu_DialogItem());
  ASSERT_TRUE(dialog->IsVisible());
  EXPECT_EQ(FWFindControl<EditText>(dialog, Aim(reopened)->fieldIds[3])->GetFloat(), 0.5f) << "the panel shows it";
  Menu(5);
}

// The pick tool in a world view, on the mark of an effector's cross: a click
// within the views' point tolerance (2 pixels) of its centre takes the
// effector as the target, however small the cross is drawn; one farther off
// takes nothing.  Each click has an effector of its own; the tool stays on.
TEST_F(ConstraintCommandsRoad, AClickNearAnEffectorsMarkInAViewPicksItAsTheTarget) {
  ASSERT_TRUE(Start()->Started());
  files_.next = (scratch_ / "picked.prj").string();
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  TWWindowView* view = FindTWWindowViewByKind(kFrontView);
  ASSERT_NE(view, nullptr);
  Element* constrained = EffectorCreateFor(nullptr);
  ASSERT_NE(constrained, nullptr);
  struct Case {
    int right, down;
    bool picked;
  };
  // The view draws the unit cross about a pixel across; its pick globe is
  // smaller still.
  const Case cases[] = {{0, 0, true}, {1, 1, true}, {-1, 0, true}, {0, 1, true}, {1, -1, true}, {-1, -1, true},
                        {5, 0, false}, {0, -5, false}};
  // The effector tool's crosses, 30 pixels apart along the view's middle row.
  const FWRect area = view->GetViewArea();
  const int middleH = (area.left + area.right) / 2, middleV = (area.top + area.bottom) / 2;
  std::vector<Element*> targets;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Element* target = EffectorToolClick(view, FWPoint(std::int16_t(middleV - 40), std::int16_t(middleH + 30 * int(i) - 90)));
    ASSERT_NE(target, nullptr);
    targets.push_back(target);
  }
  Element_UpdateAll();
  Selection_Clear();
  Selection_Add(constrained);
  AnswerReturn();  // should the kind lock channels, the question is asked once
  ConstraintMenu_Command(kMenuConstraints, std::int16_t(ConstraintMenu_FirstKindItem() + kAim));
  ASSERT_EQ(App_ToolState().current, kToolConstraintTarget);
  ViewRecord record;
  view->GetView(0, &record);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(testing::Message() << c.right << ", " << c.down);
    Atlas::Matrix4 world;
    Element_GetWorldMatrix(targets[i], &world);
    const double centre[3] = {world.m[3][0], world.m[3][1], world.m[3][2]};
    double h = 0, v = 0;
    ASSERT_TRUE(ViewProjection::Get()->View_ProjectPoint(&record, centre, &h, &v));
    program_test::ClickInView(view, int(std::floor(h)) + c.right - middleH, int(std::floor(v)) + c.down - middleV);
    EXPECT_EQ(ConstraintFindTarget(AimNode(constrained), targets[i]), c.picked);
    EXPECT_EQ(App_ToolState().current, kToolConstraintTarget);
  }
  App_CancelToolMode(false);
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  Menu(5);
}

}  // namespace
