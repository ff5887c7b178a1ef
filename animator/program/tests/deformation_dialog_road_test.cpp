// The deformation dialog in the started program: opened on an imported group
// through the editor door (Control with F1), a new region made under the
// name the name dialog offers, its Bend given an amount, so the group is
// deformed; saved, closed and opened again through the File menu, the group
// deforms its points the same way; the new region moved with the move
// handle dragged in a view, one undo step; a region copied to another group.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>
#include <string>

#include "animator/channels/view_projection_services.h"
#include "animator/deformers/deform_evaluation.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_stream_writer.h"
#include "animator/deformers/deformer_handle_messages.h"
#include "animator/deformers/deformer_table.h"
#include "animator/deformers/region_editing.h"
#include "animator/display/drawing/view_record.h"
#include "animator/deformers/dialog/deform_dialog.h"
#include "animator/deformers/element_deformation.h"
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
#include "animator/shell/edit_commands.h"
#include "animator/views/tw_window_view.h"
#include "base/math/matrix.h"
#include "animator/shell/element_editor_services.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/event.h"
#include "framework/headless/headless_window_system.h"
#include "framework/view_manager.h"
#include "renderer/DeformMgr/source/DeformStreamFormat.h"
#include "renderer/DeformMgr/source/DeformationWalk.h"

namespace {

class DeformationDialogRoad : public DeformationRoadTest {};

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

// Two regions made in the dialog, the second with a Bezier II whose knot is
// dragged and a Twist; that region copied through the Edit menu to a second
// group, which then deforms as the first; saved and opened again, both
// still do, and their streams walk in the renderer's deformer as they do.
TEST_F(DeformationDialogRoad, ARegionCopiedToAnotherGroupDeformsItAlikeAndOpensAgainSo) {
  ASSERT_TRUE(Start()->Started());
  const std::string project = NewProjectNamed("copied.prj");
  ASSERT_TRUE(Project_State().open);
  for (const char* leaf : {"a.fact", "b.fact"}) {
    group_file::WriteCubeObjectFile(scratch_ / leaf, 2);
    ASSERT_NE(ImportObjectFile(kImportSilent, Atlas::FS_Locator((scratch_ / leaf).c_str()), Atlas::FS_Locator()),
              nullptr);
  }
  Element* first = Element_FirstOfKind(kKindGroup);
  Element* second = Element_NextOfKind(first);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(ElementEditors::Get()->Element_OpenEditor(first, kControlModifier | kContextModifier));
  for (int i = 0; i < 2; ++i) {
    AnswerReturn();
    Press(6);
  }
  DeformerContext* context = DeformDialogGetContext();
  ASSERT_EQ(context->regionCount, 2);
  DeformRegion* region = DeformDialogGetRegion();
  ASSERT_EQ(region, context->firstRegion->next);
  // The Bend becomes a Bezier II, then a Twist is added after it.
  FWSetPopupValue(DeformDialogWindow(), 12, 10, nullptr);
  Press(12);
  ASSERT_EQ(region->firstDeformer->record.settings.kind, 10);
  Type(14, "100");
  Press(8);
  FWSetPopupValue(DeformDialogWindow(), 12, 2, nullptr);
  Press(12);
  ASSERT_EQ(region->deformerCount, 2);
  ASSERT_EQ(region->firstDeformer->next->record.settings.kind, 2);
  Type(14, "30");
  // K2 dragged sideways, as a view's handle drag sends it.
  DeformerNode* bezier = region->firstDeformer;
  DeformPoint position{}, offset{0.5, 0, 0};
  DeformerTrackBlock track;
  track.deformer = &bezier->record;
  track.region = &region->record;
  track.handle = 9;
  track.position = position.data();
  track.offset = offset.data();
  for (Atlas::FourCC phase : {DeformMessage::kTrackStart, DeformMessage::kTrackStep, DeformMessage::kTrackEnd}) {
    track.phase = phase;
    ASSERT_EQ(DeformerSend(10, context, DeformMessage::kTrackHandle, track), 0);
  }
  DeformersChanged(context);
  const std::array<double, 3> plain = {1, 2, 1}, deformed = Corner(first);
  double moved = 0;
  for (int i = 0; i < 3; ++i) moved += std::fabs(deformed[std::size_t(i)] - plain[std::size_t(i)]);
  EXPECT_GT(moved, 1e-3) << "the group deforms";

  // Copy the current region from its list; paste it into the other group.
  DeformDialogWindow()->ViewMngr().SetFocusView(DeformDialogWindow()->ViewMngr().FindViewById(5));
  ASSERT_TRUE(EditCommands_Run(kEditItemCopy));
  ASSERT_TRUE(ElementEditors::Get()->Element_OpenEditor(second, kControlModifier | kContextModifier));
  ASSERT_TRUE(IsDeformDialogElement(second));
  DeformDialogWindow()->ViewMngr().SetFocusView(DeformDialogWindow()->ViewMngr().FindViewById(5));
  ASSERT_TRUE(EditCommands_Run(kEditItemPaste));
  App_ProcessAllChangeMessages();
  DeformerContext* pasted = Element_GetDeformerData(second);
  ASSERT_NE(pasted, nullptr);
  ASSERT_EQ(pasted->regionCount, 1);
  EXPECT_EQ(pasted->firstRegion->record.name, "Region 2 copy");
  const std::array<double, 3> copied = Corner(second);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(copied[std::size_t(i)], deformed[std::size_t(i)], 1e-9) << i;

  Menu(9);  // Save
  Menu(5);  // Close
  files_.next = project;
  Menu(2);  // Open
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_TRUE(Project_State().open);
  Element* a = Element_FirstOfKind(kKindGroup);
  Element* b = a ? Element_NextOfKind(a) : nullptr;
  ASSERT_NE(b, nullptr);
  const std::array<double, 3> again = Corner(a), copiedAgain = Corner(b);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(again[std::size_t(i)], deformed[std::size_t(i)], 1e-9) << i;
    EXPECT_NEAR(copiedAgain[std::size_t(i)], deformed[std::size_t(i)], 1e-9) << i;
  }
  // The stream each group hands the renderer walks its points as the
  // program deforms them.
  for (Element* group : {a, b}) {
    DeformerContext* c = Element_GetDeformerData(group);
    ASSERT_NE(c, nullptr);
    GeometryBuffer stream;
    DeformerObjectPass(stream, *c, nullptr);
    std::vector<std::uint8_t> bytes = stream.Take();
    for (const DeformPoint& start : {DeformPoint{1, 2, 1}, DeformPoint{-1, 1, 0.5}, DeformPoint{0.25, 0, -1}}) {
      double direct[3] = {start[0], start[1], start[2]}, walked[3] = {start[0], start[1], start[2]};
      DeformPointDirect(c, 0, direct, nullptr, nullptr);
      ASSERT_EQ(ParseDeformationData(bytes.data(), bytes.size(), 0, walked, nullptr, nullptr), 0);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(walked[k], direct[k]) << k;
    }
  }
  Menu(5);
}

}  // namespace
