// The group dialog on the headless window system over a scene of real
// groups: its fields, check boxes and popups against the group's record,
// undo of its edits, the test surface, and the copy of a setting to other
// groups through the program's apply-to-others menu.
#include "animator/groups/group_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/dialogs/apply_to_others_popup.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/surface/nurbs_surface.h"
#include "animator/display/surface/nurbs_tessellators.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/tests/recording_feedback.h"
#include "animator/files/undo_transfers.h"
#include "animator/dialogs/ask_for_name_services.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/elements/records/effector_bone_maps.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/groups/group_map_entries.h"
#include "animator/groups/strength_paint.h"
#include "animator/groups/tests/substitute_radiosity.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/selection.h"
#include "animator/views/tests/light_record_routines.h"
#include "framework/controls/group.h"
#include "animator/groups/group_material_box.h"
#include "animator/groups/group_scene_slot.h"
#include "animator/materials/material_dialog_services.h"
#include "animator/materials/material_drag_data.h"
#include "animator/materials/maps/map_record_slots.h"
#include "animator/materials/material_library_services.h"
#include "animator/media/image_file_dialog_services.h"
#include "animator/media/vid_engines.h"
#include "animator/palettes/modifier_key_services.h"
#include "animator/palettes/strength_palette_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/map_record.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_transfer_services.h"
#include "base/files/resource_file.h"
#include "base/string_lists.h"
#include "framework/application.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"
#include "framework/controls/static_text.h"
#include "framework/drag_drop.h"
#include "framework/drop_areas.h"
#include "framework/headless/headless_window_system.h"
#include "framework/view.h"
#include "framework/view_manager.h"
#include "framework/window_system.h"
#include "animator/files/material_clipboard.h"
#include "animator/files/material_files.h"
#include "animator/files/surface_record.h"
#include "animator/shell/element_dialog_edit.h"
#include "animator/shell/file_menu.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/menu_state_services.h"
#include "animator/shell/preferences_commands.h"
#include "animator/shell/selection_paste_services.h"
#include "animator/shell/tests/menu_test_support.h"
#include "framework/controls/control_access.h"
#include "framework/op_menu.h"
#include "framework/program_clipboard.h"

namespace {

// Reports whatever key bits a test has put in `keys`. It starts at 0, so clicks count as
// unmodified until a test sets it; the context-click test sets 1 for Alt.
class HeldKeys : public ModifierKeyServices {
 public:
  std::uint32_t GetModifierKeyState() override { return keys; }
  std::uint32_t keys = 0;
};

// Runs the real dialog, undo ring and group records without a screen. Tests go through the small
// helpers below, which act on a control by its id and then read the group's record, the dialog's
// fields or the undo depth. The fixture owns everything a group only points at, so the order in
// TearDown matters as much as the order in SetUp.
class GroupDialogTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    // The window system is installed before anything else and taken away last in TearDown, so the
    // application and the dialog have one for their whole life.
    FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(800, 600)));
    SceneTest::SetUp();
    Element_SetKindRoutines(kKindGroup, &Group_KindRoutines());
    resources_ = scene_test::OpenProgramResources();
    ASSERT_NE(resources_, 0);
    Files_InstallUndoTransfers();
    Undo_InstallStore();
    // The folder is made before the undo ring and removed only after the ring is destroyed, so it
    // exists for as long as the ring does.
    temp_.Make();
    Undo_CreateRing(8);
    app_ = new FWApp;
    ModifierKeys::Install(&keys_);
    GroupScene_Install();
    ASSERT_TRUE(GroupDialogStartup());
    ASSERT_NE(GroupDialog(), nullptr);
  }
  void TearDown() override {
    GroupDialogShutdown();
    ApplyToOthersPopup_Remove();
    ModifierKeys::Install(nullptr);
    // Groups only borrow their meshes: `mesh_` belongs to the fixture's unique_ptr. The pointers
    // are cleared before the groups are deleted below, so that no group reaches for a mesh it does
    // not own.
    for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g)) Group_Record(g)->mesh = nullptr;
    Undo_DestroyRing();
    temp_.Remove();
    Undo::Install(nullptr);
    UndoTransfers::Install(nullptr);
    Undo_SetStepReplayer(nullptr);
    // The groups' service frees their maps with them.
    ElementList_DeleteAll();
    // Must stay after the deletion above, which still needs this service to free the maps.
    Groups::Install(nullptr);
    // Deletions put off until later are carried out while the application still exists; it is
    // deleted on the next line.
    FWFlushDeferredDeletes();
    if (FWHasApp()) FWDeleteApp();
    if (resources_) CloseResourceFile(resources_);
    SceneTest::TearDown();
    FWSetWindowSystem(nullptr);
  }
  GroupElement* NewGroup() { return Group_Record(Add(kKindGroup)); }
  // Makes a fresh group and leaves the dialog showing it with its fields filled. A test that
  // changes the record directly afterwards has to call GroupDialogRebuild itself before it looks
  // at the controls.
  GroupElement* Shown() {
    GroupElement* g = NewGroup();
    OpenGroupDialogFor(g);
    // The change notice the opening posts rebuilds a dialog already shown.
    GroupDialogRebuild();
    Drain();
    return g;
  }
  DFWDialogGroup* D() { return GroupDialog(); }
  // Acts as a user who types and leaves the field: the text is set first, then HandleControl makes
  // the dialog read it and store the value. The text passes through a 63-character string, so keep
  // it short.
  void Type(std::int32_t id, const char* text) {
    FWSetEditTextString(D(), id, FWStr<63>(text), nullptr);
    D()->HandleControl(D()->ViewMngr().FindViewById(id));
  }
  // Sets the box to the wanted state rather than toggling it, then reports the click. Calling it
  // twice with the same value is therefore a real case: the second call must find nothing to
  // change.
  void Check(std::int32_t id, bool on) {
    FWSetCheckBoxValue(D(), id, on, nullptr);
    D()->DoControl(D()->ViewMngr().FindViewById(id));
  }
  // Entries count from 0. Setting the popup's value alone stores nothing in the group; the
  // DoControl call does that, and the shading test relies on the difference.
  void Choose(std::int32_t id, std::int32_t entry) {
    FWSetPopupValue(D(), id, entry, nullptr);
    D()->DoControl(D()->ViewMngr().FindViewById(id));
  }
  // The id must belong to a control of the dialog, since the result of the lookup is used without
  // a null check.
  bool Shows(std::int32_t id) { return D()->ViewMngr().FindViewById(id)->IsVisible(); }
  std::string Text(std::int32_t id) { return FWGetStaticText(D(), id).CString(); }

  int resources_ = 0;
  FWApp* app_ = nullptr;
  HeldKeys keys_;
  // Not attached to any group at first. Tests that need a mesh lend it with `mesh_.get()`, and
  // TearDown takes it back before the groups go.
  std::unique_ptr<GroupDisplayMesh> mesh_ = std::make_unique<GroupDisplayMesh>();
  scene_test::OwnTempFolder temp_;
};

// Each pass uses a new group, so the scale of the first pass cannot leak into the second. Typing 2
// in field 10 gives a scale of (2, 2, 2) with the lock and (2, 1, 1) without it.
TEST_F(GroupDialogTest, WithTheScaleLockAScaleOfTwoInFieldTenGoesToEveryAxisAndShowsInElevenAndTwelve) {
  for (bool lock : {true, false}) {
    SCOPED_TRACE(lock);
    GroupElement* g = Shown();
    Check(13, lock);
    ASSERT_EQ(g->byteB, lock);
    const std::int32_t depth = Undo_Depth();
    Type(10, "2");
    double s[3] = {0, 0, 0};
    Element_GetScale(g, nullptr, s);
    EXPECT_DOUBLE_EQ(s[0], 2);
    EXPECT_DOUBLE_EQ(s[1], lock ? 2 : 1);
    EXPECT_DOUBLE_EQ(s[2], lock ? 2 : 1);
    EXPECT_DOUBLE_EQ(FWGetEditTextFloat(D(), 11), lock ? 2 : 1);
    EXPECT_DOUBLE_EQ(FWGetEditTextFloat(D(), 12), lock ? 2 : 1);
    // With the lock three axes change, yet a single undo must bring all of them back, so the depth
    // may grow by one only.
    EXPECT_EQ(Undo_Depth(), depth + 1) << "one undo step";
    Undo_PerformStep();
    GroupDialogRebuild();  // evaluates the restored channels
    Element_GetScale(g, nullptr, s);
    EXPECT_DOUBLE_EQ(s[0], 1);
    EXPECT_DOUBLE_EQ(s[2], 1);
  }
}

TEST_F(GroupDialogTest, TheBlurAmountShowsOnlyForBlurModeOne) {
  GroupElement* g = Shown();
  // Mode 1 comes first and last, so the field is seen both on the first choice and on its return
  // after the modes that hide it.
  for (std::int32_t mode : {1, 0, 2, 1}) {
    Choose(24, mode);
    EXPECT_EQ(g->source.method, mode);
    EXPECT_EQ(Shows(25), mode == 1) << mode;
  }
  // The loop ended on mode 1 with field 25 visible. Writing the record directly bypasses the
  // popup's handler, so only the rebuild can hide the field here.
  g->source.method = 2;
  GroupDialogRebuild();
  EXPECT_FALSE(Shows(25)) << "the rebuild hides it too";
}

// The box is the inverse of the bit: checked means bit 4 of the option word is clear. A new group
// has the bit clear and so starts with the box checked.
TEST_F(GroupDialogTest, UncheckingNineteenSetsTheFogBitAndOneUndoClearsItAgain) {
  GroupElement* g = Shown();
  ASSERT_FALSE(g->source.optionWord & 4u);
  EXPECT_TRUE(FWGetCheckBoxValue(D(), 19));
  const std::int32_t depth = Undo_Depth();
  Check(19, false);
  EXPECT_TRUE(g->source.optionWord & 4u);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  // The bit is already set, so this second click changes nothing and must not leave an empty undo
  // step behind; otherwise the single undo below would not reach the real change.
  Check(19, false);
  EXPECT_EQ(Undo_Depth(), depth + 1) << "an unchanged value records nothing";
  Undo_PerformStep();
  EXPECT_FALSE(g->source.optionWord & 4u);
  // The undo cleared the bit, so it is set once more here to give the checking on the next line
  // something to clear.
  Check(19, false);
  Check(19, true);
  EXPECT_FALSE(g->source.optionWord & 4u) << "checking clears it";
}

// The shading value is four bits wide, at bits 8 to 11 of the material's option word. The popup
// index is translated through table 1003, whose entries count from 1, so index 0 reads entry 1.
// The rebuild has to translate the other way, from the stored value to the index.
TEST_F(GroupDialogTest, TheShadingPopupStoresTheTablesEntryNotThePopupIndex) {
  GroupElement* g = Shown();
  for (std::int32_t index : {0, 2, 3}) {
    Choose(36, index);
    const std::int32_t stored = std::int32_t(g->material.optionWord >> 8 & 0xf);
    EXPECT_EQ(stored, TableResourceValue(index + 1, 1003));
    EXPECT_NE(stored, index) << "the table's entries are not 0 to 3";
    // Puts the popup on a wrong entry without telling the dialog, so that the rebuild must correct
    // it. That is why index 1 is absent from the loop: with it, the check below would pass even if
    // the rebuild did nothing.
    FWSetPopupValue(D(), 36, 1, nullptr);
    GroupDialogRebuild();
    EXPECT_EQ(FWGetPopupValue(D(), 36), index);
  }
  // Only the four shading bits may differ. With 0xf00 masked out, 0xe0002300 leaves 0xe0002000,
  // which must survive the three choices.
  EXPECT_EQ(g->material.optionWord & ~0xf00u, 0xe0002300u & ~0xf00u) << "the other bits stay";
}

// The group here has no mesh, no material link and no plug-in. Controls with nothing to act on are
// hidden, while the texts that would show figures read "n/a".
TEST_F(GroupDialogTest, WhatTheGroupLacksIsHiddenOrShownAsNotAvailable) {
  GroupElement* g = Shown();
  EXPECT_FALSE(Shows(58)) << "no material link";
  for (std::int32_t id : {88, 87, 86, 97, 93}) EXPECT_EQ(Text(id), "n/a") << id;
  EXPECT_FALSE(Shows(76));
  EXPECT_FALSE(Shows(59)) << "no plug-in";
  // Without surface data radio set 85 only stores the method.
  FWSetRadioButtonSetValue(D(), 85, 0, nullptr);
  D()->DoControl(D()->ViewMngr().FindViewById(85));
  // The radio set counts from 0 and the group's method from 1, so button 0 is stored as method 1.
  EXPECT_EQ(g->tessellationMode, 1);
}

// Live values are written straight into the fields while a drag goes on. Kinds 1, 3, 4 and 5 fill
// three fields with the three components. Kinds 11, 22 and 30 fill one field and take the first
// component whatever the axis: kind 22 puts 4 in field 9, not 6.
TEST_F(GroupDialogTest, ADraggedValueShowsInItsFieldsOfTheShownGroupOnly) {
  GroupElement* g = Shown();
  GroupElement* other = NewGroup();
  const double v[3] = {4, 5, 6};
  struct Case {
    std::int32_t kind;
    std::vector<std::int32_t> fields;
  };
  for (const Case& c : {Case{1, {3, 4, 5}}, Case{3, {7, 8, 9}}, Case{4, {10, 11, 12}}, Case{5, {14, 15, 16}},
                        Case{11, {4}}, Case{22, {9}}, Case{30, {10}}}) {
    // Refills the fields from the group between cases. Without it the last case would prove
    // nothing: kind 4 already left 4 in field 10, the very value kind 30 is expected to put there.
    GroupDialogRebuild();
    GroupDialogShowLiveValue(g, c.kind, v);
    for (std::size_t i = 0; i < c.fields.size(); ++i)
      EXPECT_DOUBLE_EQ(FWGetEditTextFloat(D(), c.fields[i]), c.fields.size() == 1 ? 4 : v[i]) << c.kind;
  }
  GroupDialogRebuild();
  // Neither of these two calls may touch a field: the first names a group the dialog does not
  // show, the second a kind without fields. Fields 3 and 10 must keep the new group's position 0
  // and scale 1.
  GroupDialogShowLiveValue(other, 1, v);
  GroupDialogShowLiveValue(g, 2, v);  // no such kind
  EXPECT_DOUBLE_EQ(FWGetEditTextFloat(D(), 3), 0);
  EXPECT_DOUBLE_EQ(FWGetEditTextFloat(D(), 10), 1);
}

// The starting state is read rather than assumed, and the box is set to its opposite, so the test
// holds for either default. The value is the channel's at time zero.
TEST_F(GroupDialogTest, TheRenderBoxSetsChannelOneThousandInOneUndoStep) {
  GroupElement* g = Shown();
  std::uint8_t on = 0;
  ASSERT_TRUE(GroupRenderChannelAtZero(g, &on));
  const std::int32_t depth = Undo_Depth();
  Check(18, !on);
  // Starts at the old value, so that a read which reports success without writing a result fails
  // the comparison below.
  std::uint8_t now = on;
  ASSERT_TRUE(GroupRenderChannelAtZero(g, &now));
  EXPECT_EQ(now, std::uint8_t(!on));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  ASSERT_TRUE(GroupRenderChannelAtZero(g, &now));
  EXPECT_EQ(now, on);
}

TEST_F(GroupDialogTest, TheFlipBoxsHelpSaysItFlipsEveryGroupSharingTheModel) {
  Shown();
  const FWRect flip = D()->ViewMngr().FindViewById(31)->GetFrame();
  FWDynamicString text;
  // FWPoint takes the vertical coordinate first, so the top and bottom of the frame make the first
  // argument. The point is the middle of the box.
  ASSERT_TRUE(D()->GetToolTip(FWPoint(std::int16_t((flip.top + flip.bottom) / 2),
                                      std::int16_t((flip.left + flip.right) / 2)), text));
  EXPECT_NE(std::string(text.CString()).find("every group that shares"), std::string::npos) << text.CString();
  // Thirty units below the box's frame there is no help text, and GetToolTip says so by returning
  // false.
  EXPECT_FALSE(D()->GetToolTip(FWPoint(std::int16_t(flip.bottom + 30), std::int16_t(flip.left + 5)), text));
}

// Box 48 gives the mesh a test surface of 9 by 9 control points, 81 in all, with point (row,
// column) at index row * 9 + column. The expected numbers fit a ring radius of 100 and a tube
// radius of 40: x = (100 + 40a)c, y = (100 + 40a)s and z = 40b. The later half frees the surface,
// undoes that and checks that the same shape is back.
TEST_F(GroupDialogTest, TheTestSurfaceIsATorusTessellatedByTheGroupsMethodAndUndoGivesBackTheFreedSurface) {
  GroupElement* g = Shown();
  g->mesh = mesh_.get();
  // One user at first; the second half raises the count to 2 to check that a shared mesh gets its
  // surface back too.
  mesh_->useCount = 1;
  GroupDialogRebuild();
  EXPECT_FALSE(FWGetCheckBoxValue(D(), 48));
  Check(48, true);
  NURBSurfaceData* surface = mesh_->overrideCopy.get();
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->patches.size(), 1u);
  ASSERT_EQ(surface->controlPoints->Count(), 81);
  EXPECT_TRUE(surface->patches[0]->IsValid(81));
  // Holds x, y, z and the weight. The coordinates are not multiplied by the weight: index 41 reads
  // x = 140 beside a weight of about 0.707.
  double p[4];
  surface->controlPoints->Get(0, p);  // row 0 (a = -1, b = 0), column 0 (c = 0, s = 1)
  EXPECT_DOUBLE_EQ(p[1], 60);
  surface->controlPoints->Get(4 * 9 + 5, p);  // row 4 (a = 1, b = 0), column 5 (c = 1, s = -1)
  EXPECT_DOUBLE_EQ(p[0], 140);
  EXPECT_DOUBLE_EQ(p[1], -140);
  EXPECT_NEAR(p[3], std::sqrt(0.5), 1e-6) << "odd column only";
  // Here a = -1, b = 1, c = -1 and s = 1, so x = (100 - 40) * -1 = -60 and z = 40 * 1 = 40. The
  // weights of an odd row and an odd column multiply.
  surface->controlPoints->Get(1 * 9 + 1, p);  // row 1 (a = -1, b = 1), column 1 (c = -1, s = 1)
  EXPECT_DOUBLE_EQ(p[0], -60);
  EXPECT_DOUBLE_EQ(p[2], 40);
  EXPECT_NEAR(p[3], 0.5, 1e-6) << "odd row and column: (sqrt 2 / 2) squared";
  auto* uniform = dynamic_cast<NURBTesselateUniform*>(surface->pendingTessellator.get());
  ASSERT_NE(uniform, nullptr) << "method 2 by default";
  EXPECT_EQ(uniform->CountU(), 20);
  GroupDialogRebuild();
  EXPECT_TRUE(FWGetCheckBoxValue(D(), 48)) << "the rebuild fills the box";
  EXPECT_TRUE(Shows(49));

  // Button 0 is method 1, which replaces the uniform tessellator with one driven by the control
  // points. The uniform method's field 49 has no use then and is hidden.
  FWSetRadioButtonSetValue(D(), 85, 0, nullptr);
  D()->DoControl(D()->ViewMngr().FindViewById(85));
  EXPECT_NE(dynamic_cast<NURBTesselateControl*>(surface->pendingTessellator.get()), nullptr);
  EXPECT_FALSE(Shows(49));

  // Freed from a mesh two groups share, the surface comes back with Undo.
  mesh_->useCount = 2;
  const std::int32_t depth = Undo_Depth();
  Check(48, false);
  EXPECT_EQ(mesh_->overrideCopy, nullptr);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  // The pointer has to be fetched again. Unchecking the box freed the surface it pointed at, and
  // undo builds a new one.
  surface = mesh_->overrideCopy.get();
  ASSERT_NE(surface, nullptr) << "the undo step holds the surface data";
  ASSERT_EQ(surface->controlPoints->Count(), 81);
  ASSERT_EQ(surface->patches.size(), 1u);
  EXPECT_TRUE(surface->patches[0]->IsValid(81));
  // The knots must come back along with the points. In the usual knot vector of a nine-point
  // circle (0, 0, 0, 1/4, 1/4, 1/2, ...) index 3 is the first inner knot.
  EXPECT_EQ(surface->patches[0]->knotsU[3], 0.25);
  surface->controlPoints->Get(1 * 9 + 1, p);
  EXPECT_DOUBLE_EQ(p[0], -60);
  EXPECT_NE(dynamic_cast<NURBTesselateControl*>(surface->pendingTessellator.get()), nullptr)
      << "tessellated again by the group's method";
}

// The two other groups are made on either side of the shown one, so the copy has to reach groups
// both before and after it in order of creation. The shown group's own change is an earlier undo
// step, which the single undo at the end must leave alone.
TEST_F(GroupDialogTest, AnAltContextClickOnNineteenCopiesToEveryGroupAndOneUndoRestoresThemAll) {
  ApplyToOthersPopup_Install();
  GroupElement* other1 = NewGroup();
  GroupElement* shown = Shown();
  GroupElement* other2 = NewGroup();
  Check(19, false);
  ASSERT_TRUE(shown->source.optionWord & 4u);
  // A target that already has the value is the delicate one: if undo simply cleared the bit on all
  // targets, this group would lose a setting it had before the copy.
  other2->source.optionWord |= 4u;  // already the same: no undo entry needed
  keys_.keys = 1;  // Alt
  const std::int32_t depth = Undo_Depth();
  D()->DoControlContextClick(D()->ViewMngr().FindViewById(19));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  EXPECT_TRUE(other1->source.optionWord & 4u);
  EXPECT_TRUE(other2->source.optionWord & 4u);
  Undo_PerformStep();
  EXPECT_FALSE(other1->source.optionWord & 4u);
  EXPECT_TRUE(other2->source.optionWord & 4u) << "it had the bit before";
  EXPECT_TRUE(shown->source.optionWord & 4u) << "the source is no target";
}

// These tests call GroupCopySetting directly, without opening the dialog on a group. The caller
// therefore supplies the undo step around the copies where undo matters.
class GroupCopyTest : public GroupDialogTest {};

TEST_F(GroupCopyTest, TheCopyChangesOnlyTargetsThatDifferAndItsUndoRestoresTheCoordinateOptions) {
  GroupElement* source = NewGroup();
  GroupElement* target = NewGroup();
  source->coordinateList = 1;
  source->coordinateOptionX = 1;
  source->coordinateOptionY = 1;
  source->coordinateNormalise = 0;
  // All four copies are recorded into this one open step, which is why a single undo below
  // restores the four settings together.
  Undo_BeginStep();
  for (std::int32_t item : {32, 33, 34, 35}) GroupCopySetting(source, target, item);
  Undo_EndStep();
  // Each of the three fields should be 1, so the sum is 3 only when all of them were copied, and 0
  // again once undo has cleared them. The normalise flag runs the other way, from its default 1 to
  // 0 and back.
  EXPECT_EQ(target->coordinateList + target->coordinateOptionX + target->coordinateOptionY, 3);
  EXPECT_EQ(target->coordinateNormalise, 0);
  Undo_PerformStep();
  EXPECT_EQ(target->coordinateList + target->coordinateOptionX + target->coordinateOptionY, 0);
  EXPECT_EQ(target->coordinateNormalise, 1);

  // Equal values: no undo record, no step with content.
  source->source.optionWord = target->source.optionWord;
  const std::int32_t depth = Undo_Depth();
  // The step is opened, but the copy finds equal values and records nothing. Closed as unchanged,
  // it must not add to the undo depth.
  Undo_BeginStep();
  GroupCopySetting(source, target, 19);
  Undo_EndStepUnchanged();
  EXPECT_EQ(Undo_Depth(), depth);
}

TEST_F(GroupCopyTest, CopiesThatTheTargetCannotTakeChangeNothing) {
  GroupElement* source = NewGroup();
  GroupElement* target = NewGroup();
  // Channel 1000 to an element without it.
  Element* light = Add(kKindLight);
  std::uint8_t before = 0;
  ASSERT_TRUE(GroupRenderChannelAtZero(source, &before));
  // Confirms the premise of the copy below: a group has the render channel and a light does not.
  ASSERT_FALSE(GroupRenderChannelAtZero(light, &before));
  GroupCopySetting(source, light, 18);
  // Control 59 between groups without plug-ins.
  GroupCopySetting(source, target, 59);
  EXPECT_EQ(target->plugIn, nullptr);
  // A setting no control copies.
  const std::uint32_t word = target->material.optionWord;
  GroupCopySetting(source, target, 77);
  EXPECT_EQ(target->material.optionWord, word);
}

// The expected modes show the rule: a source without a link makes the target use its own material,
// which is mode 2, and a source with a link passes on its mode, here 1. Copying the unlinked
// source's raw mode would have put 0 in the target.
TEST_F(GroupCopyTest, AGroupWithoutAMaterialLinkGivesItsOwnMaterialNotModeZero) {
  GroupElement* source = NewGroup();
  GroupElement* linked = NewGroup();
  Element* material = NewGroup();  // any element stands for the link here
  linked->linkedMaterial = material;
  linked->materialLinkMode = 1;
  GroupCopySetting(source, linked, 58);
  EXPECT_EQ(linked->materialLinkMode, 2);
  source->linkedMaterial = material;
  source->materialLinkMode = 1;
  GroupCopySetting(source, linked, 58);
  EXPECT_EQ(linked->materialLinkMode, 1);
}

// The Edit menu with the group dialog in front: Copy takes the shown
// group's material, Paste gives it the clipboard's material, and a focused
// text field keeps its own Cut and Copy.
constexpr std::int16_t kCut = 3, kCopy = 4, kPaste = 5;
constexpr Atlas::FourCC kMaterialType = Atlas::MakeFourCC("TWMA");

// Takes the place of the code that applies a pasted material and only notes what it was asked to
// do: how many bytes it was given, which elements it was to change, and whether an undo step was
// open at that moment.
class MaterialReader : public MaterialPasteServices {
 public:
  // The comma expression stores the length and then returns true, so whatever data arrives counts
  // as readable.
  bool SelectionPaste_Read(const ClipboardSnapshot& data) override { return read = data.length, true; }
  void SelectionPaste_Apply(Element* element, std::int32_t) override {
    applied.push_back(element);
    // Has to be sampled during the call, because the step is closed again by the time the test can
    // look.
    recording = Undo_IsRecording();
  }
  void SelectionPaste_Done() override {}
  std::uint32_t read = 0;
  std::vector<Element*> applied;
  bool recording = false;  // inside an undo step
};

// The group dialog with the program's menu bar on top, a material reader
// standing in for the clipboard's.
class GroupDialogEditMenu : public GroupDialogTest {
 protected:
  void SetUp() override {
    GroupDialogTest::SetUp();
    MenuState::Install(&state_);
    FileMenu_Install();
    ASSERT_TRUE(App_InstallMenus());
    PreferencesMenu_Install();
    MaterialPaste::Install(&reader_);
    // The clipboard outlives a single test, so it is emptied both before and after. A material
    // left on it by one test would otherwise change what Paste offers in the next.
    ClearClipboard();
  }
  void TearDown() override {
    ClearClipboard();
    MaterialPaste::Install(nullptr);
    MenuState::Install(nullptr);
    App_ResetMenuDispatch();
    GroupDialogTest::TearDown();
  }
  // The Edit menu asks for the front dialog, so being filled is not enough: the dialog must also
  // be shown and brought forward before its commands appear.
  Element* ShownInFront() {
    GroupElement* g = Shown();
    D()->Show();
    D()->BringToFront();
    return g;
  }
  // Has the item updated first, since its wording depends on the dialog in front and on the focus
  // at that moment. A missing item gives a readable text instead of a null access.
  static std::string TextOf(std::int16_t item) {
    FWUserOp* op = shell_test::UpdatedItem(kMenuEdit, item);
    return op ? std::string(op->Text().CString()) : "(no item)";
  }

  shell_test::MenuStateDouble state_;
  MaterialReader reader_;
};

TEST_F(GroupDialogEditMenu, CopyAndPasteTakeTheShownGroupsMaterial) {
  EXPECT_EQ(ElementDialogEdit_Front(), nullptr) << "the hidden dialog takes nothing";
  Element* group = ShownInFront();
  ASSERT_NE(ElementDialogEdit_Front(), nullptr);
  EXPECT_EQ(ElementDialogEdit_Front()->DialogEdit_Kind(), 402);

  EXPECT_EQ(TextOf(kCopy), "Copy Material");
  ASSERT_TRUE(shell_test::RunIfEnabled(kMenuEdit, kCopy));
  const ClipboardSnapshot copied = ClipboardData(kMaterialType);
  ASSERT_GT(copied.length, 0u);
  MaterialRecord record;
  // Filled in by the reading below. The channel list then belongs to the test, which frees it.
  Channel* channels = nullptr;
  Atlas::ObjectNode* maps = nullptr;
  EXPECT_NE(MaterialFromBytes(copied.bytes.get(), copied.length, record, &channels, &maps),
            MaterialReadResult::kFailed)
      << "the copy is a material the paste reads";
  ChannelList_Free(channels);

  // The clipboard's material goes to the shown group, in one undo step.
  EXPECT_EQ(TextOf(kPaste), "Paste Material");
  ASSERT_TRUE(shell_test::RunIfEnabled(kMenuEdit, kPaste));
  // Comparing the whole list checks two things at once: the shown group received the material, and
  // nothing else did, nor did the group receive it twice.
  EXPECT_EQ(reader_.applied, std::vector<Element*>{group});
  EXPECT_EQ(reader_.read, copied.length);
  EXPECT_TRUE(reader_.recording);
}

TEST_F(GroupDialogEditMenu, AFocusedFieldKeepsItsTextCommands) {
  ShownInFront();
  auto* field = FWFindControl<EditText>(D(), 10);
  ASSERT_NE(field, nullptr);
  // The focus alone decides here. The same dialog is in front as in the test before, but with an
  // edit field focused the commands act on text instead of the material.
  D()->ViewMngr().SetFocusView(field);
  field->SetTextC("2.5");
  // Selects all three characters of "2.5", so that the cut must leave the field empty.
  field->SetSelection(0, 3);
  EXPECT_EQ(TextOf(kCopy), "Copy Text");
  ASSERT_TRUE(shell_test::RunIfEnabled(kMenuEdit, kCut));
  FWDynamicString left;
  field->GetText(left);
  EXPECT_STREQ(left.CString(), "");
  // Were the dialog's material command to run as well, the clipboard would hold a material now.
  EXPECT_FALSE(ClipboardHasType(kMaterialType));
  EXPECT_EQ(TextOf(kPaste), "Paste Text");
}

}  // namespace

namespace {

// Notes the path of each file it is asked to load and reports success, so the drop can be tested
// without a real material file.
class Library : public MaterialLibraryServices {
 public:
  bool LoadLibraryMaterial(const Atlas::FS_Locator& file) override {
    loaded.push_back(file.PathString());
    return true;
  }
  std::vector<std::string> loaded;
};

class MaterialDialogDouble : public MaterialDialogServices {
 public:
  void OpenMaterialDialogFor(Element* element) override { opened.push_back(element); }
  std::vector<Element*> opened;
};

class GroupMaterialBoxTest : public GroupDialogTest {
 protected:
  void SetUp() override {
    GroupDialogTest::SetUp();
    MaterialLibrary::Install(&library_);
    MaterialDialogs::Install(&dialogs_);
  }
  void TearDown() override {
    MaterialLibrary::Install(nullptr);
    MaterialDialogs::Install(nullptr);
    GroupDialogTest::TearDown();
  }
  Library library_;
  MaterialDialogDouble dialogs_;
};

TEST_F(GroupMaterialBoxTest, AMaterialFileDropsOnTheShownBoxOnlyAndOtherDragsAreRefused) {
  Shown();
  GroupMaterialLibraryDrop* drop = D()->MaterialDrop();
  ASSERT_NE(drop, nullptr);
  // The vertical coordinate comes first: 40 lies halfway between 10 and 70, and 380 halfway
  // between 350 and 410, so this is the centre of the box.
  EXPECT_EQ(FWFindDropReceiver(FWPoint(40, 380), D()), drop) << "its area is the box's frame (v 10-70, h 350-410)";
  FWDragBundle material;
  auto* scrap = new MaterialScrap;
  scrap->SetLocation(Atlas::FS_Locator("/tmp/materials/brass.mat"));
  material.AddScrap(scrap);
  drop->Drop(&material);
  ASSERT_EQ(library_.loaded.size(), 1u);
  EXPECT_EQ(library_.loaded[0], "/tmp/materials/brass.mat");

  FWDragBundle empty;
  EXPECT_FALSE(drop->Accepts(&empty));
  // Drop is called here although Accepts has refused, because it must check the bundle itself. The
  // same goes for the hidden box below; the count of loaded files stays at 1 throughout.
  drop->Drop(&empty);
  D()->MaterialBox()->SetVisible(false);
  EXPECT_FALSE(drop->Accepts(&material)) << "a hidden box takes nothing";
  drop->Drop(&material);
  EXPECT_EQ(library_.loaded.size(), 1u);
}

// Three clicks, three cases: no link opens the group itself, a link with mode 2 still opens the
// group, and only a link with mode 1 opens the linked element. The list compared at the end holds
// them in that order.
TEST_F(GroupMaterialBoxTest, AClickOpensTheMaterialDialogOnTheGroupsMaterialSource) {
  GroupElement* g = Shown();
  D()->DoControl(D()->MaterialBox());
  GroupElement* material = NewGroup();  // any element stands for the material
  g->linkedMaterial = material;
  g->materialLinkMode = 2;
  D()->DoControl(D()->MaterialBox());
  g->materialLinkMode = 1;
  D()->DoControl(D()->MaterialBox());
  EXPECT_EQ(dialogs_.opened, (std::vector<Element*>{g, g, material}));
  g->linkedMaterial = nullptr;
  EXPECT_EQ(GroupMaterialBoxLight(), 0xff010101u) << "black, each component raised to 1";
}

}  // namespace

namespace {

// Answers from a queue, one entry per question. An empty string or an exhausted queue counts as a
// cancel, so a test that forgets an answer gets no map instead of waiting. The name offered is
// noted before it is replaced, which lets tests check the prefilled text.
class Names : public AskForNameServices {
 public:
  bool AskForName(std::string& name, std::int32_t) override {
    asked.push_back(name);
    if (answers.empty()) return false;
    const std::string next = answers.front();
    answers.erase(answers.begin());
    if (next.empty()) return false;  // a cancel
    name = next;
    return true;
  }
  std::vector<std::string> answers, asked;
};

// Keeps only a bare pointer to the current map and owns nothing. That makes it a good witness: if
// a map is deleted and the dialog fails to clear `current`, the tests see it.
class Palette : public StrengthPaletteServices {
 public:
  GroupMapEntry* StrengthPalette_CurrentMap() override { return current; }
  void StrengthPalette_SetCurrentMap(GroupMapEntry* map) override { current = map; }
  void StrengthPalette_Show() override { ++shown; }
  bool StrengthPalette_Active() override { return false; }
  void StrengthPalette_ToggleActive() override {}
  GroupMapEntry* current = nullptr;
  int shown = 0;
};

// Works the list of strength maps through its buttons: 78 makes a map, 84 duplicates, 79 deletes
// and 80 shows the chosen map in the palette. The fixture supplies a mesh, a visible group and
// scripted answers for the name dialog.
class GroupMapListTest : public GroupDialogTest {
 protected:
  void SetUp() override {
    GroupDialogTest::SetUp();
    AskForNameDialogs::Install(&names_);
    StrengthPalette::Install(&palette_);
    // Four vertices, which is why the tests expect four weight bytes in each new strength map.
    mesh_->vertices = std::make_unique<CVertexListVec<Fxyz>>(4);
    g_ = Shown();
    g_->mesh = mesh_.get();
    // Needed for button 78: a hidden group takes no new map.
    Element_SetVisible(g_, true);
  }
  void TearDown() override {
    AskForNameDialogs::Install(nullptr);
    StrengthPalette::Install(nullptr);
    GroupDialogTest::TearDown();
  }
  ListBox* List() { return dynamic_cast<ListBox*>(D()->ViewMngr().FindViewById(1061)); }
  void Press(std::int32_t id) { D()->DoControl(D()->ViewMngr().FindViewById(id)); }
  // Reads the list as the user sees it, until GetItem returns null. Compare with Map, which reads
  // the group's own records; tests use both to see that the two agree.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (std::int32_t i = 0; ListBoxItem* item = List()->GetItem(i); ++i) rows.push_back(item->GetText().CString());
    return rows;
  }
  // Walks the group's linked list, counting from 0, and gives null past the end. Tests use that
  // null to check that a map does not exist. The pointer is good only until that map is deleted;
  // look it up again after an undo.
  GroupMapEntry* Map(int n) {
    Atlas::ObjectNode* e = g_->strengthMaps;
    for (int i = 0; e && i < n; ++i) e = Atlas::ObjectNodeNext(e);
    return static_cast<GroupMapEntry*>(e);
  }
  // New strength maps of these names.
  void Make(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      // Replaces the whole queue, so leftovers from earlier presses cannot answer for the new map.
      names_.answers = {name};
      Press(78);
    }
  }
  Names names_;
  Palette palette_;
  GroupElement* g_ = nullptr;
};

TEST_F(GroupMapListTest, ANewStrengthMapIsNamedByTheUserAndWeighsEveryVertexFully) {
  Make({"Left"});
  EXPECT_EQ(names_.asked, std::vector<std::string>{"Strength Map"}) << "prefilled with 30004's 17th string";
  ASSERT_NE(Map(0), nullptr);
  EXPECT_EQ(Map(0)->entryKind, 1);
  EXPECT_EQ(Map(0)->data, std::vector<std::uint8_t>(4, 255));
  EXPECT_EQ(Map(0)->colour, 0xff00ff00u);
  EXPECT_EQ(Rows(), std::vector<std::string>{"Left"});
  names_.answers = {""};
  // The empty answer is a cancel, so no second entry may appear in the list.
  Press(78);
  EXPECT_EQ(Map(1), nullptr) << "a cancel makes none";
  Element_SetVisible(g_, false);
  names_.asked.clear();
  Make({"Hidden"});
  EXPECT_TRUE(names_.asked.empty()) << "a hidden group takes no new map";
  EXPECT_EQ(Map(1), nullptr);
}

TEST_F(GroupMapListTest, DuplicatingTwoMapsAsksTwiceAndACancelSkipsOnlyItsMap) {
  Make({"A", "B"});
  // A new map is full of 255, so one odd weight is needed to tell a real copy of B from a freshly
  // made map.
  Map(1)->data[2] = 7;
  List()->SelectItem(0);
  // SelectItem adds to the selection and does not replace it, so both rows are chosen now. Tests
  // that want one row call DeselectAll first.
  List()->SelectItem(1);
  names_.asked.clear();
  // The first answer cancels the copy of A, the second names the copy of B. The cancel must not
  // end the whole command, and the queue must stay in step with the rows.
  names_.answers = {"", "B2"};
  Press(84);
  EXPECT_EQ(names_.asked, (std::vector<std::string>{"A copy", "B copy"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "B", "B2"}));
  ASSERT_NE(Map(2), nullptr);
  EXPECT_EQ(Map(2)->data, Map(1)->data) << "the weights byte for byte";
  // Equal contents in separate storage: painting on the copy must not alter the original.
  EXPECT_NE(Map(2)->data.data(), Map(1)->data.data());
}

TEST_F(GroupMapListTest, DeletingTheMapThePaletteShowsLeavesThePaletteWithoutOneAndUndoBringsTheMapBack) {
  Make({"A", "B"});
  List()->SelectItem(1);
  Press(80);
  // The palette now holds the address of the very map the next press deletes, so the delete has to
  // clear it.
  ASSERT_EQ(palette_.current, Map(1));
  EXPECT_EQ(palette_.shown, 1);
  const std::int32_t depth = Undo_Depth();
  Press(79);
  EXPECT_EQ(palette_.current, nullptr);
  EXPECT_EQ(Rows(), std::vector<std::string>{"A"});
  EXPECT_EQ(Map(1), nullptr);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  ASSERT_NE(Map(1), nullptr);
  EXPECT_STREQ(Map(1)->name.CString(), "B");
  EXPECT_EQ(Map(1)->data, std::vector<std::uint8_t>(4, 255));
}

}  // namespace

namespace {

// Plays the file dialog: an empty path is a cancel, any other path is returned whether or not the
// file exists.
class ImageFiles : public ImageFileDialogServices {
 public:
  bool AskForImageFile(VideoImage::Vid_FileLocator& source) override {
    if (path.empty()) return false;
    source = VideoImage::Vid_FileLocator(Atlas::FS_Locator(path.c_str()));
    return true;
  }
  std::string path;
};

// The map's own sub-records, which an image map's undo record carries.
class EmptyPart : public OwnTransferRecord {
 public:
  void Transfer(Atlas::Strm_Stream&, int) override {}
};
// Supplies parts that read and write nothing, so an image map's undo record can be made and
// replayed without the real sub-records.
class MapParts : public MapPartServices {
 public:
  std::unique_ptr<OwnTransferRecord> NewPrimitive() override { return std::make_unique<EmptyPart>(); }
  std::unique_ptr<OwnTransferRecord> NewSecondRecord() override { return std::make_unique<EmptyPart>(); }
  std::unique_ptr<OwnTransferRecord> NewCustomData() override { return std::make_unique<EmptyPart>(); }
};

class GroupImageMapTest : public GroupMapListTest {
 protected:
  void SetUp() override {
    GroupMapListTest::SetUp();
    ImageFileDialog::Install(&files_);
    UserFeedback::Install(&feedback_);
    // The map records' own service frees and copies image maps' records.
    Materials::Install(&maps_);
    MapPartSlot::Install(&parts_);
    // mkdtemp overwrites the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/group_maps_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    ImageFileDialog::Install(nullptr);
    UserFeedback::Install(nullptr);
    std::filesystem::remove_all(folder_);
    // The base TearDown deletes the groups, and with them their image maps. The two services that
    // handle the maps' records must still be installed at that point, so they are removed only
    // afterwards.
    GroupMapListTest::TearDown();
    Materials::Install(nullptr);
    MapPartSlot::Install(nullptr);
  }
  // A one-pixel grey PNG.
  std::string WritePng(const char* leaf) {
    static const unsigned char kPng[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
        0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x68, 0x68, 0x68, 0xf8, 0x0f, 0x00, 0x05, 0x84, 0x02, 0x80,
        0x53, 0x93, 0x74, 0x36, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    const std::string path = folder_ + "/" + leaf;
    // The stream is a temporary, destroyed at the end of this statement. The file is therefore
    // closed and complete before its path is handed out.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(kPng), sizeof kPng);
    return path;
  }
  ImageFiles files_;
  RecordingFeedback feedback_;
  MapMaterialsSlot maps_;
  MapParts parts_;
  std::string folder_;
};

// The two failures are told apart: an empty path is the user's own cancel and stays silent, while
// a path that cannot be read produces exactly one note. In both cases the group is left without a
// map.
TEST_F(GroupImageMapTest, AnUnreadableImageMakesNoMapAndSaysSoAndACancelSaysNothing) {
  files_.path = "";
  Press(81);
  EXPECT_TRUE(feedback_.alerts.empty());
  files_.path = folder_ + "/missing.png";
  Press(81);
  EXPECT_EQ(g_->strengthMaps, nullptr);
  EXPECT_TRUE(Rows().empty());
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_EQ(feedback_.alertKinds[0], kAlertNote);
  EXPECT_NE(feedback_.alerts[0].find("no map was made"), std::string::npos) << feedback_.alerts[0];
}

TEST_F(GroupImageMapTest, AReadableImageMakesAnImageMapWhoseCopyHasItsOwnRecord) {
  VideoImage::Vid_RegisterEngines();
  files_.path = WritePng("grey.png");
  Press(81);
  GroupMapEntry* image = Map(0);
  // The alert's text is shown if no map was made, with a guard for the case that there was no
  // alert either.
  ASSERT_NE(image, nullptr) << (feedback_.alerts.empty() ? "" : feedback_.alerts[0]);
  EXPECT_EQ(image->entryKind, 2);
  ASSERT_NE(image->map, nullptr);
  EXPECT_EQ(image->map->role, 4);
  EXPECT_EQ(image->map->imageFile.Locator().PathString(), files_.path);
  EXPECT_EQ(Rows().size(), 1u);
  List()->SelectItem(0);
  names_.answers = {"Image copy"};
  Press(84);
  ASSERT_NE(Map(1), nullptr);
  EXPECT_EQ(Map(1)->entryKind, 2);
  ASSERT_NE(Map(1)->map, nullptr);
  // The paths are equal but the records must not be: each map frees its own record, so a shared
  // pointer would be freed twice.
  EXPECT_NE(Map(1)->map, image->map) << "a copy of the record, not its pointer";
  EXPECT_EQ(Map(1)->map->imageFile.Locator().PathString(), files_.path);
}

}  // namespace

namespace {

// Adds effectors, which refer to a group's maps by bare pointers. The tests check that these
// references appear, move and vanish together with the maps.
class GroupMapUsersTest : public GroupMapListTest {
 protected:
  void SetUp() override {
    GroupMapListTest::SetUp();
    Element_SetKindRoutines(kKindEffector, &effectors_);
  }
  Element* Effector(std::int16_t subtype) {
    Element* e = Add(kKindEffector);
    e->kindData.subtype = subtype;
    return e;
  }
  // The cast is valid only because SetUp installed routines that create effectors as
  // EffectorElement.
  static const std::vector<EffectorMapEntry>& BoneMaps(Element* e) { return static_cast<EffectorElement*>(e)->mapList; }
  // Gives the selected elements in the order of the selection list, so comparisons with it check
  // the order as well as the members.
  static std::vector<Element*> Selected() {
    std::vector<Element*> out;
    for (auto* n = Selection_Head(); n; n = static_cast<SelectionNode*>(Atlas::ObjectNodeNext(n))) out.push_back(n->element);
    return out;
  }
  // Effectors as their real records, so that bones keep their strength maps.
  RecordRoutines<EffectorElement, kKindEffector> effectors_;
};

TEST_F(GroupMapUsersTest, TheChosenMapGoesToSelectedBonesOnlyAndTheirUsersCanBeSelectedAgain) {
  Make({"A", "B"});
  Element* bone = Effector(4);
  Element* other = Effector(4);
  Element* region = Effector(1);
  List()->SelectItem(0);
  // A press on the list itself makes the dialog work out again which buttons apply. It is repeated
  // after the selection changes below, before button 82 is looked at.
  Press(1061);
  EXPECT_TRUE(D()->ViewMngr().FindViewById(82)->IsDisabled()) << "no effector selected";
  Selection_Add(bone);
  // The region is selected along with the bone, to show that the button passes over effectors of
  // another subtype instead of refusing the whole selection.
  Selection_Add(region);
  Press(1061);
  EXPECT_FALSE(D()->ViewMngr().FindViewById(82)->IsDisabled());
  Press(82);
  ASSERT_EQ(BoneMaps(bone).size(), 1u);
  EXPECT_EQ(BoneMaps(bone)[0].map, Map(0));
  EXPECT_EQ(BoneMaps(bone)[0].group, g_);
  EXPECT_TRUE(BoneMaps(region).empty()) << "only bones take maps";
  List()->DeselectAll();
  List()->SelectItem(1);
  // The bone already holds map A of this group, so B is turned down. Maps of different groups do
  // not get in each other's way: a later test binds one bone to maps of two groups.
  Press(82);
  EXPECT_EQ(BoneMaps(bone).size(), 1u) << "a bone takes one map of each group";

  Effector_BindStrengthMap(other, g_, Map(1));
  List()->SelectItem(0);  // rows 0 and 1
  // Replaces the selection with the users of the chosen rows: the bone uses A and the other bone
  // uses B. The region, selected until now, uses neither and drops out.
  Press(83);
  EXPECT_EQ(Selected(), (std::vector<Element*>{bone, other})) << "the users of either map, the rest deselected";
  List()->DeselectAll();
  List()->SelectItem(0);
  Press(83);
  EXPECT_EQ(Selected(), std::vector<Element*>{bone});

  // A deleted map leaves no bone holding it.
  Press(79);
  EXPECT_TRUE(BoneMaps(bone).empty());
  EXPECT_EQ(BoneMaps(other).size(), 1u);
  // The selection is emptied before TearDown deletes the elements it refers to.
  Selection_Clear();
}

// Deleting maps takes them off their bones; undoing the deletion gives each
// map back to the bones that had it, not to the others, wherever the list
// puts it back.
TEST_F(GroupMapUsersTest, UndoingADeletionGivesEachMapBackToTheBonesThatHadIt) {
  Make({"A", "B", "C"});
  Element* bone = Effector(4);
  Element* other = Effector(4);
  Element* third = Effector(4);
  ASSERT_TRUE(Effector_BindStrengthMap(bone, g_, Map(0)));
  ASSERT_TRUE(Effector_BindStrengthMap(other, g_, Map(1)));
  ASSERT_TRUE(Effector_BindStrengthMap(third, g_, Map(2)));
  List()->SelectItem(0);
  List()->SelectItem(1);
  Press(79);
  EXPECT_TRUE(BoneMaps(bone).empty());
  EXPECT_TRUE(BoneMaps(other).empty());
  Undo_PerformStep();
  // Looks maps up by name, because after the undo neither the old pointers nor the old places may
  // be relied on.
  auto named = [&](const char* name) -> GroupMapEntry* {
    for (int i = 0; Map(i); ++i)
      if (std::string(Map(i)->name.CString()) == name) return Map(i);
    return nullptr;
  };
  ASSERT_NE(named("A"), nullptr);
  ASSERT_NE(named("B"), nullptr);
  ASSERT_EQ(BoneMaps(bone).size(), 1u);
  EXPECT_EQ(BoneMaps(bone)[0].map, named("A"));
  EXPECT_EQ(BoneMaps(bone)[0].group, g_);
  ASSERT_EQ(BoneMaps(other).size(), 1u);
  EXPECT_EQ(BoneMaps(other)[0].map, named("B"));
  ASSERT_EQ(BoneMaps(third).size(), 1u) << "a bone of a map kept is left as it was";
  EXPECT_EQ(BoneMaps(third)[0].map, named("C"));
}

// A deleted group's maps leave its bones and the strength palette with it:
// neither keeps the address of a freed map, for the brush to paint into.
TEST_F(GroupMapUsersTest, ADeletedGroupLeavesNoBoneNorThePaletteHoldingItsMaps) {
  Make({"A"});
  GroupElement* doomed = NewGroup();
  auto* gone = NewStrengthMap(doomed, FWStr<31>("Gone"), 0, 1, 4);
  // The new map is hung on the group by hand, as the group's whole list; the dialog shows `g_` and
  // plays no part here.
  doomed->strengthMaps = gone;
  Element* bone = Effector(4);
  ASSERT_TRUE(Effector_BindStrengthMap(bone, doomed, gone));
  // A second binding to a map of another group, so the deletion can be seen to remove one entry
  // and leave the other.
  ASSERT_TRUE(Effector_BindStrengthMap(bone, g_, Map(0)));
  palette_.current = gone;
  ElementList_Remove(doomed);
  Element_Delete(doomed);
  EXPECT_EQ(palette_.current, nullptr);
  ASSERT_EQ(BoneMaps(bone).size(), 1u);
  EXPECT_EQ(BoneMaps(bone)[0].map, Map(0)) << "the maps of other groups stay";
}

TEST_F(GroupMapListTest, TheCheckMarksAreTheMapsEnabledBitsAndEachToggleIsOneUndoStep) {
  Make({"A", "B"});
  // Changes the record directly, without an undo step, so the first rebuild has one checked and
  // one unchecked row to show.
  GroupMapEntrySetEnabled(Map(1), false);
  GroupDialogRebuild();
  auto checks = [&] {
    std::vector<bool> out;
    for (std::int32_t i = 0; ListBoxItem* item = List()->GetItem(i); ++i) out.push_back(item->IsChecked());
    return out;
  };
  EXPECT_EQ(checks(), (std::vector<bool>{true, false}));
  const std::int32_t depth = Undo_Depth();
  // An empty rectangle is enough, since the test names the part that was hit itself.
  const FWRect cell;
  List()->ClickMark(0, FWOutlineView::kHitCheck, cell, 0);
  EXPECT_FALSE(GroupMapEntryIsEnabled(Map(0)));
  List()->ClickMark(1, FWOutlineView::kHitCheck, cell, 0);
  EXPECT_TRUE(GroupMapEntryIsEnabled(Map(1)));
  EXPECT_EQ(Undo_Depth(), depth + 2) << "one step per toggle";
  // Takes back only the second toggle: B is disabled again while A stays disabled. The next undo
  // enables A, which ends where the test began, with A on and B off.
  Undo_PerformStep();
  EXPECT_FALSE(GroupMapEntryIsEnabled(Map(1)));
  EXPECT_FALSE(GroupMapEntryIsEnabled(Map(0))) << "the first toggle is its own step";
  Undo_PerformStep();
  EXPECT_TRUE(GroupMapEntryIsEnabled(Map(0)));
  Drain();
  GroupDialogRebuild();
  EXPECT_EQ(checks(), (std::vector<bool>{true, false}));
}

// The weight bytes a tool or the brush recorded come back with undo.
TEST_F(GroupMapListTest, UndoGivesAMapBackTheWeightBytesRecordedBeforeAStroke) {
  Make({"A"});
  // Must come before the bytes change, as it saves them as they are now. The one undo below then
  // gives back the four bytes of 255.
  StrengthMapRecordUndo(Map(0), nullptr);
  Map(0)->data = {1, 2, 3, 4};
  Undo_PerformStep();
  EXPECT_EQ(Map(0)->data, std::vector<std::uint8_t>(4, 255));
}

// A deleted map comes back at its place, so that the undo of a stroke
// made on it before, which names it by its place, gives the bytes back to
// it and not to a neighbour.
TEST_F(GroupMapListTest, ADeletedMapComesBackAtItsPlaceAndItsStrokeIsUndoneOnIt) {
  Make({"A", "B", "C"});
  StrengthMapRecordUndo(Map(0), nullptr);
  Map(0)->data = {1, 2, 3, 4};
  List()->SelectItem(0);
  Press(79);
  // Two undos in reverse order: this one restores A, the next takes back its stroke. The stroke's
  // record says "place 0", so had A come back at the end of the list, B would have been given the
  // bytes.
  Undo_PerformStep();
  std::vector<std::string> names;
  for (int i = 0; Map(i); ++i) names.push_back(Map(i)->name.CString());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
  Undo_PerformStep();
  EXPECT_STREQ(Map(0)->name.CString(), "A");
  EXPECT_EQ(Map(0)->data, std::vector<std::uint8_t>(4, 255)) << "the stroke undone on its own map";
  EXPECT_EQ(Map(1)->data, std::vector<std::uint8_t>(4, 255));
  // Marks the last map without recording a step, so it can be recognised by its weight when the
  // deletion is undone.
  Map(2)->data[0] = 9;
  List()->DeselectAll();
  List()->SelectItem(2);
  Press(79);
  Undo_PerformStep();
  ASSERT_NE(Map(2), nullptr);
  EXPECT_EQ(Map(2)->data[0], 9) << "the last map comes back last";
}

// Counts how often it is told to close and forgets its object when that happens. An object matches
// only while one is shown, so a null argument never counts as shown.
class TextureDialogDouble : public SceneViewer {
 public:
  bool Shows(const Atlas::ObjectNode* object) override { return shown && object == shown; }
  void Close() override {
    ++closed;
    shown = nullptr;
  }
  void Refresh() override {}
  const Atlas::ObjectNode* shown = nullptr;
  int closed = 0;
};

TEST_F(GroupImageMapTest, DeletingAnImageMapClosesTheTextureDialogOnlyWhenItShowsThatMapAndUndoBringsItBack) {
  VideoImage::Vid_RegisterEngines();
  files_.path = WritePng("grey.png");
  Press(81);
  // The same file is loaded twice on purpose: the two maps have equal paths and can be told apart
  // only by their records.
  Press(81);
  ASSERT_NE(Map(1), nullptr);
  TextureDialogDouble texture;
  SceneViewer_Register(kViewerTextureDialog, &texture);
  texture.shown = Map(1)->map;
  List()->SelectItem(0);
  Press(79);
  EXPECT_EQ(texture.closed, 0) << "another map went";
  // Row 0 is now the map that was second, since the first has gone. This is the one the dialog
  // shows, so it must close exactly once.
  List()->SelectItem(0);
  Press(79);
  EXPECT_EQ(texture.closed, 1);
  EXPECT_EQ(g_->strengthMaps, nullptr);
  // The registered object is a local of this test, so it has to be unregistered before it goes out
  // of scope.
  SceneViewer_Register(kViewerTextureDialog, nullptr);
  Undo_PerformStep();
  ASSERT_NE(Map(0), nullptr) << "an image map's deletion is undone with its record";
  EXPECT_EQ(Map(0)->entryKind, 2);
  ASSERT_NE(Map(0)->map, nullptr);
  EXPECT_EQ(Map(0)->map->imageFile.Locator().PathString(), files_.path);
}

// However an image map goes, the texture dialog does not stay on its freed
// record: here its group is deleted.
TEST_F(GroupImageMapTest, ADeletedGroupClosesTheTextureDialogOnItsImageMap) {
  VideoImage::Vid_RegisterEngines();
  files_.path = WritePng("grey.png");
  GroupElement* doomed = NewGroup();
  doomed->mesh = mesh_.get();
  Element_SetVisible(doomed, true);
  // Button 81 adds its map to the group the dialog shows, so the dialog has to be opened on the
  // doomed group first.
  OpenGroupDialogFor(doomed);
  GroupDialogRebuild();
  Drain();
  Press(81);
  auto* image = static_cast<GroupMapEntry*>(doomed->strengthMaps);
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->map, nullptr);
  TextureDialogDouble texture;
  SceneViewer_Register(kViewerTextureDialog, &texture);
  texture.shown = image->map;
  // Moves the group dialog back to the other group, so that it does not show the group about to be
  // deleted.
  OpenGroupDialogFor(g_);
  Drain();
  // The mesh is only lent, as in TearDown, and is detached before the group is deleted.
  doomed->mesh = nullptr;
  ElementList_Remove(doomed);
  Element_Delete(doomed);
  EXPECT_EQ(texture.closed, 1);
  SceneViewer_Register(kViewerTextureDialog, nullptr);
}

TEST_F(GroupDialogTest, TheStatisticsCountTheRadiosityResultWhileTheExportHoldsOne) {
  GroupElement* g = Shown();
  mesh_->vertices = std::make_unique<CVertexListVec<Fxyz>>(4);
  g->mesh = mesh_.get();
  GroupDisplayMesh result;
  result.vertices = std::make_unique<CVertexListVec<Fxyz>>(7);
  SubstituteRadiosity radiosity;
  Radiosity::Install(&radiosity);
  // The service is installed but holds no result yet, so the group's own mesh with 4 vertices
  // still counts. Only when a substitute is set does the text change to 7.
  GroupDialogRebuild();
  EXPECT_EQ(Text(93), "Vertices 4");
  radiosity.substitute = &result;
  GroupDialogRebuild();
  EXPECT_EQ(Text(93), "Vertices 7");
  Radiosity::Install(nullptr);
}

TEST_F(GroupDialogTest, GroupSixtyShowsTheSecondPointOnlyForAGroupThatHasOne) {
  GroupElement* g = Shown();
  auto* group = dynamic_cast<Group*>(D()->ViewMngr().FindViewById(60));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetCurrentBranch(), 0);
  EXPECT_FALSE(D()->ViewMngr().FindViewById(14)->IsShown());
  // Replaces bits 8 to 11 of the modes with 3, leaving the rest alone. Popup 17 counts from 0, so
  // it then shows entry 2. Clearing the bits brings back branch 0.
  g->transformModes = (g->transformModes & ~0xf00u) | 3u << 8;
  GroupDialogRebuild();
  EXPECT_EQ(group->GetCurrentBranch(), 1);
  EXPECT_TRUE(D()->ViewMngr().FindViewById(14)->IsShown());
  EXPECT_EQ(FWGetPopupValue(D(), 17), 2);
  g->transformModes &= ~0xf00u;
  GroupDialogRebuild();
  EXPECT_EQ(group->GetCurrentBranch(), 0);
}

TEST_F(GroupDialogTest, FreezingThePlugInDimsWhatTheMeshLacksAtOnce) {
  GroupElement* g = Shown();
  // While the plug-in is live these controls stay enabled even though the mesh lacks the data.
  // Once box 59 freezes it, which sets bit 31 of its state flags, the bare mesh decides and they
  // are dimmed without a further rebuild.
  g->mesh = mesh_.get();  // no texture coordinates, normals or colours
  PlugInInstance plugIn;
  g->plugIn = &plugIn;
  GroupDialogRebuild();
  for (std::int32_t id : {26, 27, 32, 35}) EXPECT_FALSE(D()->ViewMngr().FindViewById(id)->IsDisabled()) << id;
  Check(59, false);
  EXPECT_TRUE(plugIn.stateFlags >> 31 & 1u);
  for (std::int32_t id : {26, 27, 32, 35}) EXPECT_TRUE(D()->ViewMngr().FindViewById(id)->IsDisabled()) << id;
  // The plug-in is a local of this test, so the group must let go of it before it is destroyed.
  g->plugIn = nullptr;
}

}  // namespace

// Fields 22 and 25 hold floats: a number a double holds but a float does
// not must leave the setting as it was, not store an infinity.
TEST_F(GroupDialogTest, ANumberPastAFloatFieldsRangeIsRefusedAndTheKeptValueShown) {
  GroupElement* g = Shown();
  // Blur mode 1 is the one that shows field 25, which is typed into below.
  Choose(24, 1);
  Type(22, "3");
  Type(25, "0.5");
  // A float ends near 3.4e38, so 1e39 is just past it in either direction, while 1e308 still fits
  // a double. The kept values 3 and 0.5 are exact in a float and can be compared with ==.
  for (const char* text : {"1e39", "-1e39", "1e308"}) {
    SCOPED_TRACE(text);
    const std::int32_t depth = Undo_Depth();
    Type(22, text);
    Type(25, text);
    EXPECT_EQ(g->material.scale, 3.0f);
    EXPECT_EQ(g->source.threshold, 0.5f);
    EXPECT_EQ(Undo_Depth(), depth) << "nothing stored, no undo step";
    EXPECT_DOUBLE_EQ(FWGetEditTextFloat(D(), 22), 3);
    EXPECT_DOUBLE_EQ(FWGetEditTextFloat(D(), 25), 0.5);
  }
}

TEST_F(GroupDialogTest, ALineWidthTypedIsOneUndoStepThatGivesBackTheWidthBefore) {
  GroupElement* g = Shown();
  // Gives the width a known value in a step of its own, so the undo below must stop at 3 and not
  // fall back to the group's default.
  Type(22, "3");
  const std::int32_t depth = Undo_Depth();
  Type(22, "5");
  EXPECT_EQ(g->material.scale, 5.0f);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_EQ(g->material.scale, 3.0f);
}

// Positions and scales are doubles: shown through a float, 100000.01 read
// 100000.007812, and the field read back (leaving it, or the scale lock's
// other fields) stored that instead.
TEST_F(GroupDialogTest, TheTransformFieldsShowTheStoredDoublesSoReadingThemBackChangesNothing) {
  GroupElement* g = Shown();
  const double p[3] = {100000.01, -2345.6789, 1e11};
  // Sets one axis per call: the bits 1, 2 and 4 stand for x, y and z.
  for (std::uint32_t bit = 1; bit <= 4; bit <<= 1) Element_SetPosition(g, p, bit, 0);
  GroupDialogRebuild();
  // Handles each field without typing, as when the user merely leaves it. The dialog parses its
  // own text back, so any digit lost in the display would show up as a changed position.
  for (std::int32_t id = 3; id <= 5; ++id) D()->HandleControl(D()->ViewMngr().FindViewById(id));
  double q[3] = {0, 0, 0};
  Element_GetPosition(g, nullptr, q);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(q[i], p[i]) << "axis " << i;
  FWStr<63> text;
  FWGetEditTextString(D(), 3, text);
  EXPECT_STREQ(text.CString(), "100000.01");

  // With the lock on, reading back field 11 or 12 stores its value on all three axes. A rounded
  // text in either would therefore spoil the scale typed in field 10 as well.
  Check(13, true);
  Type(10, "100000.01");
  double s[3] = {0, 0, 0};
  Element_GetScale(g, nullptr, s);
  for (std::int32_t id : {11, 12}) {
    FWGetEditTextString(D(), id, text);
    EXPECT_STREQ(text.CString(), "100000.01") << id;
    D()->HandleControl(D()->ViewMngr().FindViewById(id));
  }
  Element_GetScale(g, nullptr, s);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(s[i], 100000.01) << "axis " << i;
}
