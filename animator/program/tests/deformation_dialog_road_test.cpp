// The deformation dialog in the started program: opened on an imported group
// through the editor door (Control with F1), a new region made under the
// name the name dialog offers, its Bend given an amount, so the group is
// deformed; saved, closed and opened again through the File menu, the group
// deforms its points the same way; the new region moved with the move
// handle dragged in a view, one undo step.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>
#include <string>

#include "animator/channels/view_projection_services.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/display/drawing/view_record.h"
#include "animator/deformers/dialog/deform_dialog.h"
#include "animator/deformers/element_deformation.h"
#include "animator/files/object_file_import.h"
#include "animator/files/project_state.h"
#include "animator/program/tests/started_program.h"
#include "animator/program/tests/view_clicks.h"
#include "animator/program/tests/x11/group_object_file.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/change_messages.h"
#include "animator/views/tw_window_view.h"
#include "base/math/matrix.h"
#include "animator/shell/element_editor_services.h"
#include "framework/controls/edit_text.h"
#include "framework/event.h"
#include "framework/headless/headless_window_system.h"
#include "framework/view_manager.h"

namespace {

class DeformationDialogRoad : public started_program::StartedProgram {
 protected:
  static void Press(std::int32_t id) {
    DeformDialogWindow()->DoControl(DeformDialogWindow()->ViewMngr().FindViewById(id));
  }
  static void Type(std::int32_t id, const char* text) {
    FWSetEditTextString(DeformDialogWindow(), id, FWStr<63>(text), nullptr);
    DeformDialogWindow()->HandleControl(DeformDialogWindow()->ViewMngr().FindViewById(id));
  }
  // Where the group's deformation takes the top corner of the cube.
  static std::array<double, 3> Corner(Element* group) {
    std::array<double, 3> p = {1, 2, 1};
    DeformPlacement(group, p.data(), nullptr);
    return p;
  }
};

TEST_F(DeformationDialogRoad, ANewRegionsBendDeformsTheGroupAndIsSavedAndOpenedAgain) {
  ASSERT_TRUE(Start()->Started());
  const std::string project = (scratch_ / "deformed.prj").string();
  files_.next = project;
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  group_file::WriteCubeObjectFile(scratch_ / "box.fact", 2);
  ASSERT_NE(ImportObjectFile(kImportSilent, Atlas::FS_Locator((scratch_ / "box.fact").c_str()), Atlas::FS_Locator()),
            nullptr);
  Element* group = Element_FirstOfKind(kKindGroup);
  ASSERT_NE(group, nullptr);
  ASSERT_NE(DeformDialogWindow(), nullptr) << "made at start-up";
  ASSERT_TRUE(ElementEditors::Get()->Element_OpenEditor(group, kControlModifier | kContextModifier));
  ASSERT_TRUE(IsDeformDialogElement(group));
  ASSERT_TRUE(DeformDialogIsActive()) << "the group has a deformer context";
  const std::array<double, 3> plain = Corner(group);

  AnswerReturn();
  Press(6);
  DeformerContext* context = DeformDialogGetContext();
  ASSERT_EQ(context->regionCount, 1) << "the name dialog answered";
  EXPECT_EQ(context->firstRegion->record.name, "Region 1");
  ASSERT_NE(DeformDialogGetInstance(), nullptr);
  Type(14, "60");
  EXPECT_DOUBLE_EQ(DeformDialogGetInstance()->record.settings.amount, 60);
  const std::array<double, 3> bent = Corner(group);
  EXPECT_NE(bent, plain) << "the Bend moves the top corner";

  Menu(9);  // Save
  Menu(5);  // Close
  ASSERT_FALSE(Project_State().open);
  EXPECT_FALSE(IsDeformDialogElement(group));
  files_.next = project;
  Menu(2);  // Open
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_TRUE(Project_State().open);
  Element* reopened = Element_FirstOfKind(kKindGroup);
  ASSERT_NE(reopened, nullptr);
  DeformerContext* read = Element_GetDeformerData(reopened);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->regionCount, 1);
  EXPECT_EQ(read->firstRegion->record.name, "Region 1");
  const std::array<double, 3> again = Corner(reopened);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(again[std::size_t(i)], bent[std::size_t(i)], 1e-9) << i;
  Menu(5);
}

TEST_F(DeformationDialogRoad, TheMoveHandleDraggedInAViewMovesTheCurrentRegionInOneStep) {
  constexpr std::int32_t kFrontView = 3;  // x across, y up
  ASSERT_TRUE(Start()->Started());
  NewProjectNamed("moved.prj");
  ASSERT_TRUE(Project_State().open);
  group_file::WriteCubeObjectFile(scratch_ / "box.fact", 2);
  ASSERT_NE(ImportObjectFile(kImportSilent, Atlas::FS_Locator((scratch_ / "box.fact").c_str()), Atlas::FS_Locator()),
            nullptr);
  Element* group = Element_FirstOfKind(kKindGroup);
  ASSERT_TRUE(ElementEditors::Get()->Element_OpenEditor(group, kControlModifier | kContextModifier));
  AnswerReturn();
  Press(6);
  DeformRegion* region = DeformDialogGetRegion();
  ASSERT_NE(region, nullptr);
  App_ProcessAllChangeMessages();
  TWWindowView* view = FindTWWindowViewByKind(kFrontView);
  ASSERT_NE(view, nullptr);

  // The handle sits at the region's origin in the world.
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(group, &world);
  Atlas::MatrixPreMultiply(world, region->record.settings.box.toObject);
  const double origin[3] = {world.m[3][0], world.m[3][1], world.m[3][2]};
  ViewRecord record;
  view->GetView(0, &record);
  double h = 0, v = 0;
  ASSERT_TRUE(ViewProjection::Get()->View_ProjectPoint(&record, origin, &h, &v));
  const double far[3] = {origin[0] + 1000, origin[1], origin[2]};
  double farH = 0, farV = 0;
  ASSERT_TRUE(ViewProjection::Get()->View_ProjectPoint(&record, far, &farH, &farV));
  const double unitsPerPixel = 1000 / (farH - h);
  FWPoint from, to;
  from.Set(int(std::lround(h)), int(std::lround(v)));
  to.Set(from.h + 40, from.v);

  const DeformPoint start = region->record.settings.position;
  const std::int32_t depth = Undo_Depth();
  program_test::DragInView(view, from, to, 8);

  const DeformPoint moved = DeformDialogGetRegion()->record.settings.position;
  EXPECT_NEAR(moved[0] - start[0], 40 * unitsPerPixel, 2 * unitsPerPixel) << "x follows the mouse";
  EXPECT_NEAR(moved[1], start[1], 2 * unitsPerPixel);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Menu(5);
}

}  // namespace
