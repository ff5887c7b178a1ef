// The force in the started program: New Force from the Element menu and a
// click in a view, its dialog from the Element menu's editors item, a
// strength typed and the region turned on and undone there, the reference
// picked from a cube, and the project saved and opened again with the
// force's settings.
#include <gtest/gtest.h>

#include <string>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/timing.h"
#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/files/object_file_import.h"
#include "animator/files/project_state.h"
#include "animator/program/force_reference_pick.h"
#include "animator/program/tests/x11/group_object_file.h"
#include "animator/program/tests/started_program.h"
#include "animator/program/tests/view_clicks.h"
#include "animator/rigging/commands/force_dialog.h"
#include "animator/rigging/force_element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/element_menu.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_tools.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/headless/headless_window_system.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int16_t kItemOpenEditors = 22;
constexpr std::int16_t kItemNewForce = 24;

class ForceDialogRoad : public started_program::StartedProgram {
 protected:
  // A function that returns a value cannot use ASSERT, so a failed import is only recorded here
  // and the caller checks the pointer. The result is the scene's first group, which is the cube
  // only while no other group stands before it.
  Element* ImportCube(float side) {
    const std::filesystem::path file = scratch_ / "cube.fact";
    group_file::WriteCubeObjectFile(file, side);
    EXPECT_NE(ImportObjectFile(kImportSilent, Atlas::FS_Locator(file.c_str()), Atlas::FS_Locator()), nullptr);
    return Element_FirstOfKind(kKindGroup);
  }
  // The curve at time 0 (a reopened project's current values wait for the
  // scene's evaluation).
  static double Strength(Element* e) {
    ChannelTiming t;
    t.mode = 2;
    // Starts at 0, not at the strength the test expects, so an evaluation that wrote nothing could
    // not pass for 7.5.
    double v = 0;
    Channel_Evaluate(Channel_FindById(Element_GetChannels(e), 2010), &t, ValueTypeDouble, &v);
    return v;
  }
};

TEST_F(ForceDialogRoad, ANewForceIsEditedInItsDialogUndoneAndKeptByTheProject) {
  ASSERT_TRUE(Start()->Started());
  const std::string project = (scratch_ / "force.prj").string();
  // The path has to be in place before the menu command, which must come back with the project
  // open.
  files_.next = project;
  Menu(1);
  ASSERT_TRUE(Project_State().open);

  ElementMenu_Command(kMenuElement, kItemNewForce);
  // The menu item only chooses the tool; the force is made by the click in the view below.
  ASSERT_EQ(App_ToolState().current, 290);
  TWWindowView* view = FindTWWindowViewByKind(1);
  ASSERT_NE(view, nullptr);
  program_test::ClickInViewMiddle(view);
  // Each alert is recorded as a failure without ending the test, so its text stands beside a
  // missing force.
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  Element* force = Element_FirstOfKind(kKindForce);
  ASSERT_NE(force, nullptr) << "the click made a force";
  // The editors item is meant to open on the new force, so it is made the whole selection first.
  Selection_Clear();
  Selection_Add(force);

  ElementMenu_Command(kMenuElement, kItemOpenEditors);
  DFWDialogForce* dialog = ForceDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->IsVisible());
  ASSERT_EQ(dialog->ShownElement(), force);

  // Setting the text fills the control; handing the control to the dialog afterwards is what
  // enters the value, as a user's typing would. The check box below takes the same two steps.
  FWSetEditTextString(dialog, DFWDialogForce::kStrength, FWStr<255>("7.5"), nullptr);
  dialog->HandleControl(dialog->ViewMngr().FindViewById(DFWDialogForce::kStrength));
  EXPECT_EQ(Strength(force), 7.5);
  FWSetCheckBoxValue(dialog, DFWDialogForce::kUseRegion, true, nullptr);
  dialog->DoControl(dialog->ViewMngr().FindViewById(DFWDialogForce::kUseRegion));
  EXPECT_TRUE(ForceUsesRegion(force));
  // Two edits stand by now, the strength and then the region. A single undo must take back the
  // later one alone, so each edit has to be its own step.
  Undo_PerformStep();
  EXPECT_FALSE(ForceUsesRegion(force));
  EXPECT_EQ(Strength(force), 7.5) << "one step undone";
  // The reference pick: a static cube is refused, a dynamic one of side 2
  // gives its mass and its largest silhouette, one face.
  Element* cube = ImportCube(2);
  ASSERT_NE(cube, nullptr);
  dialog->DoControl(dialog->ViewMngr().FindViewById(DFWDialogForce::kPickReference));
  ASSERT_EQ(App_ToolState().current, 280);
  RigidBodyPropertiesOf(cube)->kind = kRigidBodyStatic;
  // The cube is handed straight to the tool, so the pick does not depend on where the view draws
  // it.
  ViewTools::Get()->Tool_OperateOnPicked(280, view, cube);
  EXPECT_EQ(App_ToolState().current, 280) << "the tool waits for a rigid body";
  EXPECT_EQ(Force_Record(force)->referenceMass, 0.0f);
  RigidBodyPropertiesOf(cube)->kind = kRigidBodyDynamic;
  RigidBodyPropertiesOf(cube)->density = 0.5;
  // The button is not pressed again: the refused pick left the tool on, and this second pick uses
  // it and ends it.
  ViewTools::Get()->Tool_OperateOnPicked(280, view, cube);
  EXPECT_NE(App_ToolState().current, 280);
  // Side 2 gives a volume of 8, and at density 0.5 a mass of 4, allowed one percent off. The area
  // is one face, 2 x 2 = 4, held much closer.
  EXPECT_NEAR(Force_Record(force)->referenceMass, 4.0, 0.04);
  EXPECT_NEAR(Force_Record(force)->referenceArea, 4.0, 1e-4);
  EXPECT_TRUE(Force_Record(force)->useReferenceMass);
  // The pick has to reach the open dialog as well as the record, so the box is read from the
  // control itself.
  EXPECT_TRUE(FWGetCheckBoxValue(dialog, DFWDialogForce::kUseReferenceMass));
  ASSERT_TRUE(dialog->IsVisible());

  FWSetEditTextString(dialog, DFWDialogForce::kSerial, FWStr<255>("12"), nullptr);
  dialog->HandleControl(dialog->ViewMngr().FindViewById(DFWDialogForce::kSerial));

  // Reopening makes the elements anew, so the old force and cube pointers are not used past this
  // point and the force is looked up again.
  ASSERT_TRUE(SaveCloseReopen(project, [&] { EXPECT_FALSE(dialog->IsVisible()); }));
  Element* reopened = Element_FirstOfKind(kKindForce);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(Strength(reopened), 7.5);
  EXPECT_EQ(Force_Record(reopened)->serial, 12);
  // The region was turned on and undone before the save, so the file must carry the undone state.
  EXPECT_FALSE(ForceUsesRegion(reopened));
  EXPECT_TRUE(Force_Record(reopened)->useReferenceMass);
  EXPECT_NEAR(Force_Record(reopened)->referenceArea, 4.0, 1e-4);
  Menu(5);
}

}  // namespace
