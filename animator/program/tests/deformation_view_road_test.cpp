// The deformation regions in the views of the started program: a new
// region's lattice drawn for the views in the current region's colours, and
// a drag on it in the front view that changes its Bend's amount, a unit a
// point, in one undo step that Undo takes back.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "animator/channels/view_projection_services.h"
#include "animator/deformers/deform_dialog_services.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/dialog/deform_dialog.h"
#include "animator/deformers/element_deformation.h"
#include "animator/deformers/region_editing.h"
#include "animator/display/drawing/view_geometry.h"
#include "animator/display/drawing/view_record.h"
#include "animator/display/primitives/tests/pixel_view.h"
#include "animator/files/object_file_import.h"
#include "animator/files/project_state.h"
#include "animator/program/tests/deformation_road.h"
#include "animator/program/tests/started_program.h"
#include "animator/program/tests/view_clicks.h"
#include "animator/program/tests/x11/group_object_file.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/change_messages.h"
#include "animator/shell/element_editor_services.h"
#include "animator/views/tw_window_view.h"
#include "base/math/matrix.h"
#include "framework/controls/edit_text.h"
#include "framework/event.h"
#include "framework/view_manager.h"

namespace {

class DeformationViewRoad : public DeformationRoadTest {
 protected:
  // What the views draw for the dialog (the icon pass's call), in a top view
  // of a pixel a unit: the pixels of the current region's colours, the
  // lattice as built (1, 0.5, 1) and as deformed (1, 0, 1), or of another
  // region's (0, 1, 1).
  static int DrawnInTopView(Element* group, bool current = true) {
    pixel_view::Screen screen(160, 120);
    ViewRecord top = pixel_view::PixelView(160, 120);
    SetEngineCameraFromView(top, &screen.engine);
    screen.engine.BeginSceneClear();
    Atlas::Matrix4 world;
    Element_GetWorldMatrix(group, &world);
    EXPECT_TRUE(DeformDialog::Get()->DeformDialog_DrawGizmo(&top, &screen.drawer, world));
    screen.engine.EndScene();
    int n = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) {
        const std::uint8_t* p = screen.image.GetPixels() + y * screen.image.GetRowBytes() + 4 * x;
        if (current)
          n += p[0] == 255 && p[2] == 255 && (p[1] == 0 || p[1] == 127 || p[1] == 128);
        else
          n += p[1] == 255 && ((p[0] == 0 && p[2] == 255) || (p[0] == 255 && p[2] == 0));
      }
    return n;
  }
  // A new project of the leaf with an imported cube, its deformation dialog
  // opened through the editor door; the cube's group.
  Element* OpenOnCube(const char* leaf) {
    NewProjectNamed(leaf);
    EXPECT_TRUE(Project_State().open);
    group_file::WriteCubeObjectFile(scratch_ / "box.fact", 2);
    EXPECT_NE(ImportObjectFile(kImportSilent, Atlas::FS_Locator((scratch_ / "box.fact").c_str()), Atlas::FS_Locator()),
              nullptr);
    Element* group = Element_FirstOfKind(kKindGroup);
    EXPECT_TRUE(group && ElementEditors::Get()->Element_OpenEditor(group, kControlModifier | kContextModifier));
    return group;
  }
};

TEST_F(DeformationViewRoad, TheRegionIsDrawnInAViewAndADragOnItChangesTheBendsAmountInOneStepThatUndoTakesBack) {
  constexpr std::int32_t kFrontView = 3;  // x across, y up
  ASSERT_TRUE(Start()->Started());
  Element* group = OpenOnCube("amount.prj");
  ASSERT_TRUE(group && IsDeformDialogElement(group));
  App_ProcessAllChangeMessages();
  TWWindowView* view = FindTWWindowViewByKind(kFrontView);
  ASSERT_NE(view, nullptr);
  AnswerReturn();
  Press(6);
  DeformRegion* region = DeformDialogGetRegion();
  ASSERT_NE(region, nullptr);
  ASSERT_NE(DeformDialogGetInstance(), nullptr) << "the new region's Bend is current";
  App_ProcessAllChangeMessages();

  // A box larger than the handle at its origin: a point inside it lies away
  // from the handle.
  for (const std::int32_t id : {32, 33}) Type(id, "-40");
  for (const std::int32_t id : {39, 40}) Type(id, "40");
  EXPECT_GT(DrawnInTopView(group), 100) << "the current region's lattice";
  // A point inside the region's box, away from the move handle at its origin.
  const DeformRegionBox& box = region->record.settings.box;
  double inside[3];
  for (int i = 0; i < 3; ++i) inside[i] = box.minimum[i] + (box.maximum[i] - box.minimum[i]) * (i == 2 ? 0.5 : 0.9);
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(group, &world);
  Atlas::MatrixPreMultiply(world, box.toObject);
  Atlas::TransformPointInPlace(inside[0], inside[1], inside[2], world);
  ViewRecord record;
  view->GetView(0, &record);
  double h = 0, v = 0;
  ASSERT_TRUE(ViewProjection::Get()->View_ProjectPoint(&record, inside, &h, &v));
  FWPoint from, to;
  from.Set(int(std::lround(h)), int(std::lround(v)));
  to.Set(from.h + 30, from.v);

  const double amount = DeformDialogGetInstance()->record.settings.amount;
  const std::array<double, 3> plain = Corner(group);
  const std::int32_t depth = Undo_Depth();
  const DeformPoint position = region->record.settings.position;
  program_test::DragInView(view, from, to, 6);
  EXPECT_EQ(DeformDialogGetRegion()->record.settings.position, position) << "the region stays";
  ASSERT_NE(DeformDialogGetInstance(), nullptr);
  EXPECT_DOUBLE_EQ(DeformDialogGetInstance()->record.settings.amount, amount + 30) << "a unit a point";
  EXPECT_EQ(DeformDialogGetRegion(), region) << "the click kept the selection";
  EXPECT_EQ(Undo_Depth(), depth + 1);
  EXPECT_NE(Corner(group), plain) << "the group bends";

  // Without a current region the views still show the dialog's regions.
  DeformDialogSelect(nullptr, nullptr);
  ASSERT_EQ(DeformDialog::Get()->DeformDialog_ShownElement(), group);
  EXPECT_GT(DrawnInTopView(group, false), 100);
  DeformDialogSelect(region, DeformDialogGetContext()->firstRegion->firstDeformer);

  Undo_PerformStep();
  App_ProcessAllChangeMessages();
  DeformerContext* undone = Element_GetDeformerData(group);
  ASSERT_NE(undone, nullptr);
  ASSERT_NE(undone->firstRegion, nullptr);
  ASSERT_NE(undone->firstRegion->firstDeformer, nullptr);
  EXPECT_DOUBLE_EQ(undone->firstRegion->firstDeformer->record.settings.amount, amount);
  EXPECT_EQ(Corner(group), plain);
  Menu(5);
}

// A Bezier kind's knob dragged in a view moves by the mouse in one undo step.
TEST_F(DeformationViewRoad, ABezierKnobDraggedInTheFrontViewFollowsTheMouseInOneStepThatUndoTakesBack) {
  constexpr std::int32_t kFrontView = 3;
  ASSERT_TRUE(Start()->Started());
  Element* group = OpenOnCube("knob.prj");
  ASSERT_TRUE(group && IsDeformDialogElement(group));
  AnswerReturn();
  Press(6);
  for (const std::int32_t id : {32, 33}) Type(id, "-40");
  for (const std::int32_t id : {39, 40}) Type(id, "40");
  DeformRegion* region = DeformDialogGetRegion();
  DeformerNode* node = DeformDialogGetInstance();
  ASSERT_TRUE(region && node);
  ASSERT_EQ(DeformerNodeSetKind(DeformDialogGetContext(), region, node, 9), 0);
  App_ProcessAllChangeMessages();
  TWWindowView* view = FindTWWindowViewByKind(kFrontView);
  ASSERT_NE(view, nullptr);
  node = DeformDialogGetInstance();
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->record.settings.kind, 9);
  const DeformPoint p0 = node->record.settings.bezier.controls[0];
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(group, &world);
  Atlas::MatrixPreMultiply(world, region->record.settings.box.toObject);
  double at[3] = {p0[0], p0[1], p0[2]};
  Atlas::TransformPointInPlace(at[0], at[1], at[2], world);
  ViewRecord record;
  view->GetView(0, &record);
  double h = 0, v = 0;
  ASSERT_TRUE(ViewProjection::Get()->View_ProjectPoint(&record, at, &h, &v));
  FWPoint from, to;
  from.Set(int(std::lround(h)), int(std::lround(v)));
  to.Set(from.h + 20, from.v);
  const std::int32_t depth = Undo_Depth();
  program_test::DragInView(view, from, to, 5);
  const DeformPoint moved = DeformDialogGetInstance()->record.settings.bezier.controls[0];
  // The front view shows a pixel a unit here.
  EXPECT_NEAR(moved[0] - p0[0], 20, 1);
  EXPECT_NEAR(moved[1], p0[1], 1e-9);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  App_ProcessAllChangeMessages();
  DeformerContext* undone = Element_GetDeformerData(group);
  const DeformPoint back = undone->firstRegion->firstDeformer->record.settings.bezier.controls[0];
  EXPECT_EQ(back, p0);
  Menu(5);
}


}  // namespace
