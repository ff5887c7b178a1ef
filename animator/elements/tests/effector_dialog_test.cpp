// The effector dialog on the headless window system: the sign rule and the
// scale lock of its fields, the subtype popup, the falloff that a radius
// switches on, the bone length carrying the children, the bone colours'
// undo and the context clicks' targets.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "animator/deformers/apply_to_others_services.h"
#include "animator/elements/effector_dialog.h"
#include "animator/scene/selection_set_popup.h"
#include "animator/elements/element_editors.h"
#include "animator/elements/light_dialog_parts.h"
#include "animator/elements/tests/camera_dialog_test_support.h"
#include "animator/elements/tests/effector_test_support.h"
#include "animator/elements/tests/light_dialog_test_support.h"
#include "animator/elements/records/effector_links.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/selection_set.h"
#include "base/object_list.h"
#include "framework/controls/list_box.h"
#include "framework/controls/radio_button_set.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/linking.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_ring.h"
#include "framework/application.h"
#include "framework/controls/check_box.h"
#include "framework/controls/color_button.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/dependable.h"
#include "framework/view_manager.h"

namespace {

// Drives the effector dialog through its own controls and checks the element record, what the
// controls show and the undo depth after each edit. Shown makes an effector, opens the dialog on
// it and drains pending work; the input helpers then put a value into a control and call the
// dialog's handler themselves. Undo_Depth is read just before an edit, so a later comparison
// proves how many steps it recorded. Tests that change the record directly call
// EffectorDialogRebuild before they look at the controls again. SetUp installs the service doubles
// before it creates the dialog, and TearDown destroys the dialog before it removes them.
class EffectorDialogTest : public effector_test::EffectorTest {
 protected:
  void SetUp() override {
    EffectorTest::SetUp();
    app_ = new FWApp;
    ApplyToOthers::Install(&others_);
    SelectionSetAddDialog::Install(&sets_);
    ASSERT_TRUE(CreateEffectorDialog());
    ASSERT_NE(EffectorDialog(), nullptr);
  }
  void TearDown() override {
    DestroyEffectorDialog();
    // Clears the group's list head before deleting the entry, so that no group still points at
    // freed memory when EffectorTest::TearDown runs. A group with two entries just has its head
    // cleared twice.
    for (auto [g, m] : maps_) {
      g->strengthMaps = nullptr;
      delete m;
    }
    SelectionSetAddDialog::Install(nullptr);
    ApplyToOthers::Install(nullptr);
    // Runs the put-off deletes while the application still exists. The application made in SetUp
    // is then freed through FWDeleteApp, not through app_.
    FWFlushDeferredDeletes();
    if (FWHasApp()) FWDeleteApp();
    EffectorTest::TearDown();
  }
  EffectorElement* Shown(std::int16_t subtype) {
    EffectorElement* e = NewEffector(subtype);
    OpenEffectorDialogFor(e);
    Drain();
    return e;
  }
  FWView* View(std::int32_t id) { return EffectorDialog()->ViewMngr().FindViewById(id); }
  // Sets the text straight in the control, then hands the view to HandleControl so the dialog
  // reads it back and stores it. The id must name an existing edit field.
  void Type(std::int32_t id, const char* text) {
    FWSetEditTextString(EffectorDialog(), id, FWStr<63>(text), nullptr);
    EffectorDialog()->HandleControl(View(id));
  }
  // The control must already hold its new value: the pop-up, colour and radio tests set it first
  // and click afterwards.
  void Click(std::int32_t id) { EffectorDialog()->DoControl(View(id)); }
  void Check(std::int32_t id, bool on) {
    FWSetCheckBoxValue(EffectorDialog(), id, on, nullptr);
    Click(id);
  }
  double Field(std::int32_t id) { return FWGetEditTextFloat(EffectorDialog(), id); }
  // False for an id with no view as well as for a hidden one, so a true result also proves that
  // the control exists. Dimmed treats a missing view the same way.
  bool Shows(std::int32_t id) { return View(id) && View(id)->IsVisible(); }
  bool Dimmed(std::int32_t id) { return View(id) && View(id)->IsDisabled(); }
  // A map entry of the group, in its list of strength maps.
  GroupMapEntry* MapIn(Element* group) {
    // The entry is noted in maps_ with its group, and TearDown detaches and deletes it, so a test
    // must not free it itself.
    GroupMapEntry* m = NewGroupMapEntry(group);
    GroupElement* g = Group_Record(group);
    g->strengthMaps = Atlas::ListAppend(g->strengthMaps, m);
    maps_.push_back({g, m});
    return m;
  }
  // Only the row of the id selected.
  void SelectRow(std::int32_t list, std::int32_t id) {
    auto* box = FWFindControl<ListBox>(EffectorDialog(), list);
    ASSERT_NE(box, nullptr);
    // Writes the state of every row, so an earlier selection is dropped and an id without a row
    // leaves none selected. It does not tell the dialog; a test that needs the buttons updated
    // clicks the list afterwards.
    for (ListNode<ListBoxItem>* n = box->Items().Head(); n; n = n->next) n->item->SetSelected(n->item->GetId() == id);
  }

  FWApp* app_ = nullptr;
  camera_test::AllOthers others_;
  light_test::AddingSets sets_;
  std::vector<std::pair<GroupElement*, GroupMapEntry*>> maps_;
};

TEST_F(EffectorDialogTest, ANegativeBoxSizeIsStoredAndShownAsZeroInOneStep) {
  EffectorElement* e = Shown(kEffectorSubtypeRegion);
  const std::int32_t depth = Undo_Depth();
  // Field 33 is the y size. The -5 becomes 0 both in the record and in the field, and the
  // correction adds no undo step of its own.
  Type(33, "-5");
  EXPECT_EQ(e->kindData.boxSize[1], 0);
  EXPECT_EQ(Field(33), 0);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  // The corner takes any sign.
  Type(36, "-5");
  EXPECT_EQ(e->kindData.boxCorner[0], -5);
  // Two edits take two undos: the first brings the corner back to -50, the second the size back to
  // 100.
  Undo_PerformStep();
  Undo_PerformStep();
  EXPECT_EQ(e->kindData.boxSize[1], 100);
  EXPECT_EQ(e->kindData.boxCorner[0], -50);
}

TEST_F(EffectorDialogTest, TheScaleLockSetsAllThreeComponentsInOneStep) {
  EffectorElement* e = Shown(kEffectorSubtypeRegion);
  Check(20, true);
  EXPECT_EQ(e->uniformScale, 1);
  // Read after the lock is switched on, so that whatever the lock itself records is not counted.
  const std::int32_t depth = Undo_Depth();
  // Fields 17, 18 and 19 are x, y and z. With the lock on, 2 typed into x gives 2, 2, 2 as one
  // step.
  Type(17, "2");
  double s[3] = {};
  Element_GetScale(e, nullptr, s);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s[i], 2) << i;
    EXPECT_EQ(Field(17 + i), 2) << i;
  }
  EXPECT_EQ(Undo_Depth(), depth + 1);
  // Without the lock, or from y, one component.
  Type(18, "3");
  // The lock is still on, so this is the y case: 3 goes to y alone and x keeps its 2.
  Element_GetScale(e, nullptr, s);
  EXPECT_EQ(s[0], 2);
  EXPECT_EQ(s[1], 3);
  // The first undo takes back the 3 in y, the second the locked edit, which returns all three
  // components from 2 to 1. The lock's own change is not undone.
  Undo_PerformStep();
  Undo_PerformStep();
  EffectorDialogRebuild();  // evaluates the element at the current frame
  Element_GetScale(e, nullptr, s);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s[i], 1) << i;
    EXPECT_EQ(Field(17 + i), 1) << i;
  }
}

TEST_F(EffectorDialogTest, ChoosingTheShownSubtypeRecordsNothingAndAnotherConvertsWithUndo) {
  EffectorElement* e = Shown(kEffectorSubtypeRegion);
  EXPECT_TRUE(Shows(4));
  const std::int32_t depth = Undo_Depth();
  // The pop-up's value is the subtype less one, here and when the dialog shows a subtype.
  FWSetPopupValue(EffectorDialog(), 3, kEffectorSubtypeRegion - 1, nullptr);
  Click(3);
  // Handling the choice that is already in force must leave the depth alone, or an undo would
  // appear to do nothing.
  EXPECT_EQ(Undo_Depth(), depth);
  FWSetPopupValue(EffectorDialog(), 3, kEffectorSubtypeBone - 1, nullptr);
  Click(3);
  EXPECT_EQ(Element_GetSubtype(e), kEffectorSubtypeBone);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  EXPECT_FALSE(Shows(4));  // the region switch is not a bone's
  Undo_PerformStep();
  EXPECT_EQ(Element_GetSubtype(e), kEffectorSubtypeRegion);
}

TEST_F(EffectorDialogTest, ARadiusSwitchesTheFalloffOnAndUndoSwitchesItOff) {
  EffectorElement* e = Shown(kEffectorSubtypeBone);
  // The bit is cleared by hand, outside undo, so only the radius edit can be what sets it. Undo
  // must come back to this cleared state.
  e->kindData.optionWord &= ~kBoneFalloffOn;
  const std::int32_t depth = Undo_Depth();
  Type(50, "3");
  EXPECT_TRUE(e->kindData.optionWord & kBoneFalloffOn);
  // One entry in field 50 reaches three places: the falloff bit, channel 2040 and the cached inner
  // radius. All of it must count as a single step.
  EXPECT_EQ(LightChannel(e, 2040), 3);
  EXPECT_EQ(e->innerRadiusCache, 3);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  EffectorDialogRebuild();
  EXPECT_TRUE(FWGetCheckBoxValue(EffectorDialog(), 49));
  Undo_PerformStep();
  EXPECT_FALSE(e->kindData.optionWord & kBoneFalloffOn);
}

TEST_F(EffectorDialogTest, ANewBoneLengthCarriesTheChildrenInTheSameStep) {
  EffectorElement* bone = Shown(kEffectorSubtypeBone);
  // The length is fixed at 10 before the child is attached, so the pivot measured below belongs to
  // a bone of length 10.
  LightSetChannel(bone, 2010, 10);
  EffectorElement* child = NewEffector(kEffectorSubtypeBone);
  Element_AttachToParent(child, bone, false);
  Drain();
  // Fetches the child's base frame anew on each call, because the length edit and its undo both
  // rewrite it. The z offset is where the child's shift shows.
  auto pivotZ = [&] {
    HierarchyLink link;
    Element_GetBaseFrame(child, &link);
    double v[3] = {};
    LinkGetPivotOffset(&link, v);
    return v[2];
  };
  const double before = pivotZ();
  const std::int32_t depth = Undo_Depth();
  Type(47, "12");
  EXPECT_EQ(LightChannel(bone, 2010), 12);
  // The length grows from 10 to 12, so the child moves by 12 - 10 = 2 along z.
  EXPECT_NEAR(pivotZ() - before, 2, 1e-9);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  // A single undo must restore the parent's length and the child's pivot together; if they were
  // separate steps, one of the two would stay changed.
  Undo_PerformStep();
  EffectorDialogRebuild();
  EXPECT_EQ(LightChannel(bone, 2010), 10);
  EXPECT_EQ(Field(47), 10);
  EXPECT_NEAR(pivotZ(), before, 1e-9);
}

// The weight-map rows' removal and the bone colours are recorded like
// every other edit: Undo after them brings them back.
TEST_F(EffectorDialogTest, RemovedMapRowsAndBoneColoursAreUndone) {
  struct Case {
    std::int32_t item;
    const char* what;
  };
  for (const Case c : {Case{72, "map rows"}, Case{75, "bone colour"}, Case{77, "selected colour"}}) {
    SCOPED_TRACE(c.what);
    // Each case gets a bone and two map entries of its own, so the edits of one case cannot show
    // up in the next.
    EffectorElement* e = Shown(kEffectorSubtypeBone);
    GroupMapEntry* first = MapIn(Add(kKindGroup));
    GroupMapEntry* second = MapIn(Add(kKindGroup));
    ASSERT_TRUE(EffectorMapListAdd(e, first));
    ASSERT_TRUE(EffectorMapListAdd(e, second));
    // The maps were added behind the dialog's back, so the list needs a rebuild before SelectRow
    // can find their rows.
    EffectorDialogRebuild();
    const Atlas::ColorARGB normal = e->boneColor, selected = e->boneSelectedColor;
    const std::int32_t depth = Undo_Depth();
    if (c.item == 72) {
      // Row ids count from 1 while map indexes count from 0: removing row 1 drops index 0, and the
      // second map moves down into its place.
      SelectRow(1073, 1);
      Click(72);
      ASSERT_EQ(EffectorMapCount(e), 1);
      EXPECT_EQ(EffectorMapAt(e, 0), second);
    } else {
      // The packed colour reads alpha ff, red 10, green 20, blue 30 in hex, which gives the red
      // and blue expected below.
      FWSetColorButtonColor(EffectorDialog(), c.item, 0xff102030u, nullptr);
      Click(c.item);
      const Atlas::ColorARGB& edited = c.item == 75 ? e->boneColor : e->boneSelectedColor;
      EXPECT_EQ(edited.red, 0x10);
      EXPECT_EQ(edited.blue, 0x30);
    }
    EXPECT_EQ(Undo_Depth(), depth + 1);
    Undo_PerformStep();
    // Both maps, their order and both colours are compared whichever control was used, so an edit
    // that touched the wrong part is caught too.
    ASSERT_EQ(EffectorMapCount(e), 2);
    EXPECT_EQ(EffectorMapAt(e, 0), first);
    EXPECT_EQ(EffectorMapAt(e, 1), second);
    EXPECT_EQ(std::memcmp(&e->boneColor, &normal, sizeof normal), 0);
    EXPECT_EQ(std::memcmp(&e->boneSelectedColor, &selected, sizeof selected), 0);
  }
}

TEST_F(EffectorDialogTest, MapRowsShowTheirGroupAndRemovingWithNoneSelectedDoesNothing) {
  EffectorElement* e = Shown(kEffectorSubtypeBone);
  Element* arm = Add(kKindGroup);
  Element_SetName(arm, FWStr<63>("Arm"));
  GroupMapEntry* map = MapIn(arm);
  map->name = FWStr<255>("Elbow");
  ASSERT_TRUE(EffectorMapListAdd(e, map));
  // Bit 0 set means off, so the row must appear unchecked.
  EffectorMapSetFlagsAt(e, 0, 1u);  // switched off for this bone
  EffectorDialogRebuild();
  auto* list = FWFindControl<ListBox>(EffectorDialog(), 1073);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->Items().Head(), nullptr);
  ListBoxItem* row = list->Items().Head()->item;
  EXPECT_STREQ(row->GetText().CString(), "Elbow (Arm)");
  EXPECT_FALSE(row->IsChecked());
  const std::int32_t depth = Undo_Depth();
  // No row is selected, so the removal must keep the map and record no step.
  Click(72);
  EXPECT_EQ(EffectorMapCount(e), 1);
  EXPECT_EQ(Undo_Depth(), depth);
  // Checking the row switches the map on for the bone, with undo.
  row->SetChecked(true);
  // SetChecked only changes the row; this click makes the dialog carry it into the bone, where
  // checked means bit 0 clear.
  Click(1073);
  EXPECT_EQ(EffectorMapFlagsAt(e, 0) & 1u, 0u);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_EQ(EffectorMapFlagsAt(e, 0) & 1u, 1u);
}

TEST_F(EffectorDialogTest, SetsAreAddedRemovedAndSwitchedWithUndo) {
  EffectorElement* e = Shown(kEffectorSubtypeBone);
  SelectionSet* legs = SelectionSet_Create(nullptr);
  // Legs goes in first and arms is then placed behind it, so the list order is legs, arms.
  SelectionSet_AddToList(nullptr, legs);
  SelectionSet* arms = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(legs, arms);
  sets_.toAdd = {legs, arms};
  const std::int32_t depth = Undo_Depth();
  // The double supplies both sets for one click, and adding two sets still counts as one step.
  Click(64);
  ASSERT_EQ(EffectorSetCount(e), 2);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  // Nothing new to add: no step.
  sets_.toAdd = {legs};
  // Legs is already in the effector's list, so it is not added twice and no step is recorded.
  Click(64);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  EXPECT_TRUE(Dimmed(65));  // no row selected
  SelectRow(1067, 1);
  // Selecting the row is not enough: the click lets the dialog look at the selection again and
  // enable the remove button.
  Click(1067);
  EXPECT_FALSE(Dimmed(65));
  Click(65);
  ASSERT_EQ(EffectorSetCount(e), 1);
  // Set indexes count from 1, unlike map indexes. With legs removed, arms moves from 2 to 1.
  EXPECT_EQ(EffectorSetAt(e, 1), arms);
  Undo_PerformStep();
  ASSERT_EQ(EffectorSetCount(e), 2);
  EXPECT_EQ(EffectorSetAt(e, 1), legs);
  // The rule: a radio choice in one step.
  FWSetRadioButtonSetValue(EffectorDialog(), 66, 0, nullptr);
  Click(66);
  EXPECT_EQ(EffectorGetSetMode(e), 0);
  Undo_PerformStep();
  EXPECT_EQ(EffectorGetSetMode(e), 1);
  // The effector's entries are dropped before the sets are freed, so the element does not keep
  // pointers to freed sets.
  e->sets.entries.clear();
  SelectionSet_FreeAll();
}

TEST_F(EffectorDialogTest, ContextClicksCopyToBonesOnlyAndTheSwitchToEveryKind) {
  EffectorElement* e = Shown(kEffectorSubtypeBone);
  EffectorElement* otherBone = NewEffector(kEffectorSubtypeBone);
  EffectorElement* region = NewEffector(kEffectorSubtypeRegion);
  // The bit is on in the shown bone and off in the other two, so finding it on later proves that
  // it was copied.
  e->kindData.optionWord |= kBoneDrawnAsVolume;
  otherBone->kindData.optionWord &= ~kBoneDrawnAsVolume;
  region->kindData.optionWord &= ~kBoneDrawnAsVolume;
  // Control 60 copies among bones: the other bone gets the bit, the region does not, and the
  // any-kind count stays at 0.
  EffectorDialog()->DoControlContextClick(View(60));
  EXPECT_EQ(others_.calls, 1);
  EXPECT_EQ(others_.anyKindCalls, 0);
  EXPECT_TRUE(otherBone->kindData.optionWord & kBoneDrawnAsVolume);
  EXPECT_FALSE(region->kindData.optionWord & kBoneDrawnAsVolume);
  // Control 27 takes the any-kind path, which the double counts separately.
  EffectorDialog()->DoControlContextClick(View(27));
  EXPECT_EQ(others_.anyKindCalls, 1);
}

TEST_F(EffectorDialogTest, TheFoldButtonShowsOnlyWhileTheOffsetComesFromTheAngles) {
  EffectorElement* e = Shown(kEffectorSubtypeBone);
  // The bit is changed directly in the record, so each half of the test rebuilds the dialog before
  // it looks at the button.
  e->kindData.optionWord &= ~kBoneOffsetFromVector;
  EffectorDialogRebuild();
  EXPECT_TRUE(Shows(80));
  e->kindData.optionWord |= kBoneOffsetFromVector;
  EffectorDialogRebuild();
  EXPECT_FALSE(Shows(80));
}

TEST_F(EffectorDialogTest, TheEditorDoorOpensItAndRemovingItsEffectorClosesIt) {
  EffectorElement* e = NewEffector(kEffectorSubtypeJoint);
  EXPECT_TRUE(OpenInEditorSlot<EffectorEditorTag>(e));
  EXPECT_TRUE(IsEffectorDialogElement(e));
  EXPECT_TRUE(EffectorDialog()->IsVisible());
  EXPECT_EQ(FWGetPopupValue(EffectorDialog(), 3), kEffectorSubtypeJoint - 1);
  // Not an effector: the slot does not open it.
  EXPECT_FALSE(OpenInEditorSlot<EffectorEditorTag>(NewCamera()));
  EXPECT_TRUE(IsEffectorDialogElement(e));
  // Removal empties the dialog's element and hides the window, but the dialog object lives on and
  // can still be asked.
  Element_RemoveFromScene(e, false);
  EXPECT_EQ(EffectorDialogElement(), nullptr);
  EXPECT_FALSE(EffectorDialog()->IsVisible());
}

// The selection-set pop-up builder on this dialog's set pop-up.
TEST_F(EffectorDialogTest, ASelectionSetPopupOffersNoneAndTheSetsInListOrder) {
  auto* popup = FWFindControl<Popup>(EffectorDialog(), 52);
  ASSERT_NE(popup, nullptr);
  // With no sets in the list the pop-up has a single item, the none choice, at value 0.
  SelectionSetPopupFill(popup, nullptr);
  EXPECT_EQ(popup->GetItemCount(), 1);
  EXPECT_EQ(FWGetPopupValue(EffectorDialog(), 52), 0);
  SelectionSet* legs = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(nullptr, legs);
  SelectionSet* arms = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(legs, arms);
  // None, legs and arms make three items at values 0, 1 and 2, so preselecting arms gives 2.
  SelectionSetPopupFill(popup, arms);
  EXPECT_EQ(popup->GetItemCount(), 3);
  EXPECT_EQ(FWGetPopupValue(EffectorDialog(), 52), 2);
  SelectionSetPopupFill(popup, nullptr);
  EXPECT_EQ(FWGetPopupValue(EffectorDialog(), 52), 0);
  SelectionSet_FreeAll();
}

}  // namespace
