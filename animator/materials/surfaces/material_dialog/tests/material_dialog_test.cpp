// The material dialog shown on groups and materials, and its edits: what
// each control shows, the slot lists and statistics, one undo step per
// edit with the range alerts, the live preview of a slider drag, the copy
// of a switch to other elements, and the links to a new material.
#include "animator/materials/surfaces/material_dialog/material_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/deformers/apply_to_others_services.h"
#include "animator/dialogs/ask_for_name_services.h"
#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "animator/materials/surfaces/material_dialog/material_dialog_drops.h"
#include "animator/materials/surfaces/material_dialog/material_dialog_tables.h"
#include "animator/materials/surfaces/material_dialog/tests/material_dialog_fixture.h"
#include "animator/materials/maps/map_record_slots.h"
#include "animator/materials/surfaces/material_element.h"
#include "animator/materials/surfaces/surface_records.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/map_record.h"
#include "animator/rigging/world_element.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/dialog_helpers.h"
#include "base/files/fs_locator.h"
#include "base/object_list.h"
#include "base/string_lists.h"
#include "framework/alerts.h"
#include "base/time_text.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/event.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"
#include "framework/controls/static_text.h"
#include "animator/materials/maps/map_record_names.h"
#include "framework/controls/material_box.h"
#include "framework/draw/image_buffer.h"
#include "framework/controls/slider.h"
#include "framework/controls/static_text.h"
#include "framework/key_characters.h"
#include "framework/view_containers.h"
#include "framework/view_manager.h"

namespace {

// A control that is not in the window reads as inactive, so a false answer means dimmed or absent.
// Tests that need the control to exist look it up and assert it first.
bool Active(FWWindow* w, std::int32_t id) {
  FWView* v = FWFindControl<FWView>(w, id);
  return v && !v->IsDisabled();
}

// Returns -1 when the window has no such branching control. No panel the tests expect has that
// number, so a missing control fails the comparison.
std::int32_t Branch(FWWindow* w, std::int32_t id) {
  auto* g = FWFindControl<FWBranchingControl>(w, id);
  return g ? g->GetCurrentBranch() : -1;
}

// Reads the record afresh from the element, not from the dialog's working copy, so a check on it
// proves that an edit was really stored.
MaterialRecord Read(Element* e) {
  MaterialRecord r;
  Surface_ReadRecord(&r, e, 0);
  return r;
}

// Writes the channel behind the dialog's back and then evaluates it again, so that a read at the
// current time gives the new value. A dialog already showing the element needs
// UpdateMaterialDialog or a reopening to follow.
void SetScalar(Element* e, std::int32_t id, double v) {
  Channel_SetValue(Channel_FindById(Element_GetChannels(e), id), ValueTypeDouble, &v, 5);
  Channel_ReevaluateForTimeMode(Channel_FindById(Element_GetChannels(e), id));
}

// A missing list counts as zero rows, the same as an empty one.
std::size_t Rows(FWWindow* w, std::int32_t list) {
  ListBox* box = FWFindControl<ListBox>(w, list);
  return box ? std::size_t(box->Items().Count()) : 0;
}

class MaterialDialogShowing : public MaterialDialogTest {};

TEST_F(MaterialDialogShowing, GroupOneTwentyNineTellsWhatTheElementIs) {
  Element* material = Add(kKindMaterial, "Chrome");
  Element* group = Add(kKindGroup, "Plain");
  Element* linked = Add(kKindGroup, "Linked");
  Group_SetLinkedMaterial(linked, material);
  // The material comes last on purpose: the camera check after the loop expects the dialog to be
  // still on the element opened last.
  const struct {
    Element* e;
    std::int32_t panel;
  } cases[] = {{group, 1}, {linked, 3}, {material, 2}};
  for (const auto& c : cases) {
    CloseMaterialDialog();  // a shown dialog follows another element by its change notice
    Open(c.e);
    EXPECT_EQ(Branch(D(), 129), c.panel) << Element_NameString(c.e).CString();
  }
  Element* camera = Add(kKindCamera);
  EXPECT_EQ(MaterialDialogOwnerPanel(camera), 0);
  Open(camera);
  EXPECT_EQ(MaterialDialogElement(), material) << "a camera has no surface: the dialog stays on its element";
}

TEST_F(MaterialDialogShowing, ALongNameIsCutToThirtyCharactersInTheTitle) {
  Element* m = Add(kKindMaterial, "A material with a forty characters name!");
  const std::string title = MaterialDialogTitleFor(m).CString();
  // The limit covers the whole title, prefix included. "Material: " takes ten characters, so
  // twenty of the name remain: "A material with a fo".
  EXPECT_EQ(title.size(), 30u);
  EXPECT_EQ(title, std::string("Material: A material with a forty characters name!").substr(0, 30));
}

TEST_F(MaterialDialogShowing, EachSlotsDeleteAndReplaceAreDimmedExactlyWithoutASelectedRow) {
  Element* m = Add(kKindMaterial);
  // Some slots get a map and others stay empty, so the loop below shows that having rows is not
  // enough: the buttons wait for a selected row.
  for (std::int16_t type : {1, 14, 5}) AddMap(m, 1, type);
  Open(m);
  for (const std::int32_t list : {1092, 1094, 1096, 1098, 1100, 1102, 1104, 1107, 1109, 1111, 1116, 1118, 1120, 1123,
                                  1125}) {
    const MaterialMapSlot* s = MaterialSlotByList(list);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(Active(D(), s->remove)) << list;
    EXPECT_FALSE(Active(D(), s->replace)) << list;
  }
  EXPECT_EQ(Rows(D(), 1123), 1u);
  // The list with the type 14 map has one row, and selecting it must wake the two buttons of that
  // slot alone.
  FWFindControl<ListBox>(D(), 1123)->SelectItem(0);
  Use(1123);
  EXPECT_TRUE(Active(D(), 257));
  EXPECT_TRUE(Active(D(), 258));
  EXPECT_FALSE(Active(D(), 176)) << "another slot keeps its own state";
}

// A slot's title names what its maps drive, as the texture dialog and the
// map menus name a map of the slot's role and type.
TEST_F(MaterialDialogShowing, EachSlotIsTitledWithTheTypeOfTheMapsItHolds) {
  Open(Add(kKindMaterial));
  const std::int32_t titles[][2] = {{1092, 131}, {1094, 133}, {1096, 135}, {1098, 138}, {1100, 140},
                                    {1102, 142}, {1104, 143}, {1107, 148}, {1109, 152}, {1111, 153},
                                    {1116, 161}, {1118, 162}, {1120, 163}, {1123, 168}, {1125, 169}};
  for (const auto& [list, title] : titles) {
    const MaterialMapSlot* slot = MaterialSlotByList(list);
    ASSERT_NE(slot, nullptr) << list;
    auto* label = FWFindControl<StaticText>(D(), title);
    ASSERT_NE(label, nullptr) << title;
    FWStr<255> name;
    // The expected title is looked up from the slot's own type and role, so the test follows the
    // string table and holds no copy of its names.
    GetIndStringToFWString(name, 25510, MapTypeNameEntry(std::int16_t(slot->mapType), std::int16_t(slot->role), 1));
    std::string expected = name.CString();
    // The dialog's titles leave out a trailing " Map": an entry "Wood Map" of eight characters
    // would be cut to "Wood". The length test comes first because compare throws when its start
    // lies past the end of a short string, and it also keeps a bare " Map" from becoming empty.
    if (expected.size() > 4 && expected.compare(expected.size() - 4, 4, " Map") == 0) expected.resize(expected.size() - 4);
    EXPECT_EQ(std::string(label->GetLabelText().CString()), expected) << "list " << list;
  }
}

TEST_F(MaterialDialogShowing, SliderTwoHundredSevenReachesAReflectionAboveOne) {
  Element* m = Add(kKindMaterial);
  SetScalar(m, 2350, 3);
  Open(m);
  EXPECT_FLOAT_EQ(FWFindControl<Slider>(D(), 207)->GetMaximum(), 3);
  // The maximum has to come down again as well as go up: with 3 stored the slider reaches 3, and
  // with 0.5 a refresh of the open dialog brings it back to 1.
  SetScalar(m, 2350, 0.5);
  UpdateMaterialDialog();
  EXPECT_FLOAT_EQ(FWFindControl<Slider>(D(), 207)->GetMaximum(), 1);
}

TEST_F(MaterialDialogShowing, StatisticsCountReflectionChoicesSkipMapsSwitchedOffAndShareAnImage) {
  Element* m = Add(kKindMaterial);
  // This map has no image file, yet it counts in the statistics by its crop rectangle, while the
  // list leaves it out because of its projection.
  MapRecord* cube = AddMap(m, 2, 11, 4);
  cube->cropRect = FWRect(0, 0, 10, 10);
  MapRecord* sphere = AddMap(m, 2, 11, 3);
  sphere->imageFile = Atlas::FS_Locator("/images/sky.png");
  sphere->cropRect = FWRect(0, 0, 20, 10);
  MapRecord* a = AddMap(m, 1, 1);
  MapRecord* b = AddMap(m, 1, 1);
  MapRecord* off = AddMap(m, 1, 1);
  // All three maps get the same image and size here. Two of them keep it, which makes the shared
  // pair whose memory may be counted once.
  for (MapRecord* map : {a, b, off}) {
    map->imageFile = Atlas::FS_Locator("/images/wood.png");
    map->cropRect = FWRect(0, 0, 16, 16);
  }
  // The switched-off map gets an image of its own. Had it kept the shared one, counting it by
  // mistake would not have changed the byte total.
  off->imageFile = Atlas::FS_Locator("/images/other.png");
  // Bit 0 of the options switches a map off. The map stays in the list without its check mark but
  // drops out of both totals.
  off->options |= 1;
  Open(m);
  EXPECT_EQ(Rows(D(), 1102), 1u) << "the projection-4 map is not listed";
  EXPECT_EQ(Rows(D(), 1092), 3u);
  EXPECT_FALSE(FWFindControl<ListBox>(D(), 1092)->GetItem(2)->IsChecked()) << "the map switched off";
  EXPECT_TRUE(FWFindControl<ListBox>(D(), 1092)->GetItem(0)->IsChecked());
  EXPECT_EQ(Text(333), "4") << "cube, sphere and the two shared maps";
  FWDynamicString bytes;
  // Four bytes a pixel: 10 by 10 gives 400, 20 by 10 gives 800 and the shared 16 by 16 gives 1024,
  // 2224 in all. Counting the shared image twice would give 3248.
  FormatByteSize(bytes, 4 * 100 + 4 * 200 + 4 * 256);
  EXPECT_EQ(Text(334), bytes.CString()) << "the shared image once, the switched-off one not at all";
}

TEST_F(MaterialDialogShowing, ReopeningTheShownElementRefillsNothingAndPostsSixteen) {
  Element* m = Add(kKindMaterial);
  AddMap(m, 1, 1);
  Open(m);
  ASSERT_EQ(Rows(D(), 1092), 1u);
  // The rows are taken out by hand so that a refill would show: the element still has its map, and
  // any refill would bring the row back.
  FWFindControl<ListBox>(D(), 1092)->RemoveAllItems();
  OpenMaterialDialogFor(m);
  EXPECT_EQ(Rows(D(), 1092), 0u) << "a visible dialog is not refilled";
  const std::vector<PostedChange> posted = Drain();
  // The notice is searched for among all those drained, since its place in the queue is not part
  // of the rule.
  EXPECT_NE(std::find(posted.begin(), posted.end(), PostedChange{16, m, 0x7ffff0ffu}), posted.end());
  CloseMaterialDialog();
  Open(m);
  EXPECT_EQ(Rows(D(), 1092), 1u) << "a hidden one is";
}

// Showing a material whose screen-reflection switch is on changes nothing
// in it: the reflection map appears only when the user asks for it.
TEST_F(MaterialDialogShowing, OpeningWithTheReflectionSwitchOnAddsNoMapAndNoUndoStep) {
  Element* m = Add(kKindMaterial);
  // Bit 2 of flgr is the screen-reflection switch. It is set on the element directly, so the
  // dialog first meets it when it opens.
  Surface_SetFlgr(m, Read(m).flgr | 4, false);
  ASSERT_TRUE(Read(m).flgr & 4);
  // Taken after the setup, so that whatever the setup recorded does not count against the opening.
  const std::int32_t depth = Undo_Depth();
  Open(m);
  EXPECT_EQ(Element_GetTextureMaps(m), nullptr);
  EXPECT_EQ(Undo_Depth(), depth);
  EXPECT_TRUE(Active(D(), 210));
  // The user's choice adds it.
  Check(35, true);
  Use(210);
  ASSERT_NE(Element_GetTextureMaps(m), nullptr);
  EXPECT_EQ(static_cast<MapRecord*>(Element_GetTextureMaps(m))->projection, 5);
}

TEST_F(MaterialDialogShowing, TheSwatchOfARedMaterialIsRedInItsCentreOnceTheIdlePassesFinishIt) {
  Element* m = Add(kKindMaterial);
  // The red component is the byte at index 1, after the leading one.
  const std::uint8_t red[4] = {255, 255, 0, 0};
  Channel_SetColorValue(Channel_FindById(Element_GetChannels(m), 2010), red, 2);
  SetScalar(m, 2210, 1);
  Open(m);
  FWMaterialBox* box = D()->MaterialBox();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->IsComplete()) << "opening restarts the swatch";
  // The cap of a hundred passes keeps a swatch that never finishes from hanging the test, and the
  // assertion after the loop then reports it.
  for (int pass = 0; pass < 100 && !box->IsComplete(); ++pass) D()->DoIdle();
  ASSERT_TRUE(box->IsComplete());
  // The swatch has 63 rows, numbered 0 to 62, so row 31 and pixel 31 are its middle. The word
  // holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
  const std::uint32_t centre = box->GetSwatchImage()->Row32(31)[31];
  // The bounds are loose because the swatch is a shaded picture: the centre must be clearly red,
  // not exactly 255.
  EXPECT_GT(centre >> 16 & 0xff, 150u);
  EXPECT_LT(centre >> 8 & 0xff, 30u);
  EXPECT_LT(centre & 0xff, 30u);
}

// A clock that moves 10 ms each time it is read.
std::uint64_t gClockNow = 0;
// The time is in nanoseconds and moves on with each call, so the number of reads decides how much
// a pass can render and the speed of the machine does not matter.
std::uint64_t SteppingClock() { return gClockNow += 10'000'000u; }

// Each idle pass of the shown dialog renders the swatch for its 90 ms and
// no longer: with a clock of 10 ms a read, nine rows a pass, so the 63 rows
// take seven passes.
TEST_F(MaterialDialogShowing, EachIdlePassRendersTheSwatchForNinetyMilliseconds) {
  Element* m = Add(kKindMaterial);
  Open(m);
  D()->Show();
  FWMaterialBox* box = D()->MaterialBox();
  ASSERT_NE(box, nullptr);
  // The clock is a setting of the class and not of this one box, so it has to be taken out again
  // after the loop or later swatches would run on it.
  FWMaterialBox::SetClock(&SteppingClock);
  int passes = 0;
  for (; passes < 100 && !box->IsComplete(); ++passes) {
    // The variable is read directly and not through the clock, since a call would itself move the
    // time on by 10 ms.
    const std::uint64_t start = gClockNow;
    D()->DoIdle();
    // Nine reads use up the 90 ms and one more may find that out: ten reads of 10 ms give the
    // 100,000,000 ns allowed.
    EXPECT_LE(gClockNow - start, 100'000'000u) << "the pass's own reads: the budget and one more";
  }
  FWMaterialBox::SetClock(nullptr);
  EXPECT_EQ(passes, 7);
  // One more pass after the end must not start the swatch over, which would keep an idle dialog
  // rendering for ever.
  D()->DoIdle();
  EXPECT_TRUE(box->IsComplete()) << "a finished swatch is left alone";
}

TEST_F(MaterialDialogShowing, TheFocusedListSelectsItsSlotForTheShellsTextureCommands) {
  Element* m = Add(kKindMaterial);
  AddMap(m, 1, 14);
  Open(m);
  // Before any list has had the focus the selected slot is 0.
  EXPECT_EQ(MaterialDialogSelectedSlotIndex(), 0);
  D()->FocusChanged(D()->ViewMngr().FindViewById(1123));
  EXPECT_EQ(D()->SelectedSlot(), 122);
  bool has = false;
  // The result tells which slot is selected and the flag tells whether it holds maps. They are
  // independent: list 1092 below gives 3 with the flag false.
  EXPECT_EQ(MaterialDialogSlotHasMaps(&has), 14);
  EXPECT_TRUE(has);
  D()->FocusChanged(D()->ViewMngr().FindViewById(1092));
  EXPECT_EQ(MaterialDialogSlotHasMaps(&has), 3);
  EXPECT_FALSE(has) << "no map of type 1";
  D()->FocusChanged(D()->ViewMngr().FindViewById(kMaterialBoxItem));
  // The swatch answers for no single slot: the flag is true here although the material's one map
  // sits in list 1123.
  EXPECT_EQ(MaterialDialogSlotHasMaps(&has), 1);
  EXPECT_TRUE(has);
}

// Popup 87 and the ray controls of the transparency follow the switch of
// box 54 and the world's GI switch: with GI off they are dimmed and 87
// shows off, while the element keeps its bit.
TEST_F(MaterialDialogShowing, TheTransparencyRayControlsAreDimmedWhileTheWorldsGIIsOff) {
  Element_RegisterKind(kKindWorld);
  // The kind is registered and its routines are installed before the world is added. No other test
  // here adds a world, so the setup is done in this one.
  Worlds_Install();
  Element* world = Add(kKindWorld);
  Element* m = Add(kKindMaterial);
  // Bit 26 of flgc is set for the whole test, so the world's value is the one thing that differs
  // between the cases.
  Surface_StoreFlgc(m, 1 << 26);
  MaterialRecord r = Read(m);
  r.flgr |= 1 << 12;
  Surface_WriteRecord(r, m, nullptr, 0);
  // The switch goes on, off and on again. The last case shows that dimming lost nothing: popup 87
  // shows 1 again, from the bit the element kept.
  const struct {
    double gi;
    bool active;
    std::int32_t shown;
  } cases[] = {{1, true, 1}, {0, false, 0}, {1, true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gi);
    SetScalar(world, 2510, c.gi);
    // The dialog is closed first because opening the element it already shows would refill
    // nothing.
    CloseMaterialDialog();
    Open(m);
    for (std::int32_t id : {87, 69, 239, 70, 71}) EXPECT_EQ(Active(D(), id), c.active) << id;
    EXPECT_EQ(FWGetPopupValue(D(), 87), c.shown);
    EXPECT_TRUE(Read(m).flgr & (1 << 12)) << "showing changes nothing";
  }
}

class MaterialDialogEditing : public MaterialDialogTest {};

TEST_F(MaterialDialogEditing, ANegativeRoughnessIsStoredAndShownAsZeroInOneStep) {
  Element* m = Add(kKindMaterial);
  SetScalar(m, 2150, 2);
  Open(m);
  const std::int32_t depth = Undo_Depth();
  Type(14, "-3");
  // The clamp belongs to the same edit: the stored -3 is never seen, and one undo goes straight
  // back to 2 without stopping at 0.
  EXPECT_EQ(Read(m).refo, 0);
  EXPECT_EQ(Number(14), 0);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_EQ(Read(m).refo, 2);
}

TEST_F(MaterialDialogEditing, OutOfRangeValuesGoThroughTheRangeAlert) {
  Element* m = Add(kKindMaterial);
  SetScalar(m, 2210, 0.5);
  Open(m);
  // The answer is queued before the edit, because the alert is modal and Type does not come back
  // until it has been closed.
  Keys({FWKey::kEscape});  // refused: the value stays
  Type(12, "1.5");
  EXPECT_DOUBLE_EQ(Read(m).refm, 0.5);
  EXPECT_FLOAT_EQ(Number(12), 0.5f);
  // The alert offers the stored value; the user types one inside 0 to 1.
  ws->SetFocus(0);
  // The alert opens with its field filled. Eight backspaces are more than "0.5" needs, so the text
  // typed next stands alone and is not added to the old number.
  for (int i = 0; i < 8; ++i) ws->InjectKeyDown(FWKey::kBack), ws->InjectKeyUp(FWKey::kBack);
  ws->InjectText("0.75");
  Keys({FWKey::kReturn});
  // Counted from here, after the refused entry, so the one step below belongs to the corrected
  // value.
  const std::int32_t depth = Undo_Depth();
  Type(12, "1.5");
  EXPECT_NEAR(Read(m).refm, 0.75, 1e-6);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  // The integer field's range is 4 to 50.
  Type(38, "20");
  // A value inside the range is stored first. It makes the refusal below visible: 3 is under the
  // minimum of 4, and the field and the element must both go back to 20.
  ASSERT_EQ(Read(m).rfbs, 20);
  Keys({FWKey::kEscape});
  Type(38, "3");
  EXPECT_EQ(Read(m).rfbs, 20);
  EXPECT_EQ(Number(38), 20);
  ws->SetFocus(0);
  for (int i = 0; i < 4; ++i) ws->InjectKeyDown(FWKey::kBack), ws->InjectKeyUp(FWKey::kBack);
  ws->InjectText("8");
  Keys({FWKey::kReturn});
  Type(38, "60");
  // 60 is over the maximum of 50, and the 8 typed into the alert is stored in its place.
  EXPECT_EQ(Read(m).rfbs, 8);
}

// The range alert names the field by its 25105 entry; Return takes the value
// it shows (the stored one for a real) and its proposal button gives the
// table's proposal.
TEST_F(MaterialDialogEditing, TheRangeAlertNamesTheFieldAndOffersTheShownValueAndTheProposal) {
  Element* m = Add(kKindMaterial);
  SetScalar(m, 2210, 0.5);
  Open(m);
  DialogClicker clicker;
  // The real field's alert opens with the stored 0.5 and the integer field's with the typed 3. The
  // proposals are 1 and 8. The first case leaves 0.5 stored, which the second relies on for what
  // it expects to be shown.
  const struct {
    std::int32_t field;
    const char* typed;
    std::int16_t nameItem;
    const char* shown;  // in the alert's field when it opens
    bool propose;       // the proposal button before Return
    double stored;
    std::int32_t steps;
  } cases[] = {
      {12, "1.5", 40, "0.5", false, 0.5, 1},  // a corrected entry is stored
      {12, "1.5", 40, "0.5", true, 1, 1},
      {38, "3", 62, "3", true, 8, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + (c.propose ? " proposed" : " as shown"));
    std::string message, shown;
    // The alert is gone by the time Type returns, so its message and the text of its field are
    // copied into the outer strings while it is still up.
    const auto look = [&](FWWindow* alert) {
      if (auto* a = dynamic_cast<FWStandardAlert*>(alert)) message = a->GetMessage().CString();
      FWDynamicString text;
      FWGetEditTextString(alert, 10, text);
      shown = text.CString();
    };
    // The steps are nested to fix their order: look, press the proposal button, and queue Return
    // after that. With Return queued from the start, the alert could close on the value it first
    // showed.
    if (c.propose) clicker.LookNext(look, [&] { clicker.ClickNext(8, [&] { Keys({FWKey::kReturn}); }); });
    else clicker.LookNext(look, [&] { Keys({FWKey::kReturn}); });
    const std::int32_t depth = Undo_Depth();
    Type(c.field, c.typed);
    FWDynamicString name;
    GetIndStringToFWString(name, 25105, c.nameItem);
    // An empty name would be found in any message and the next check would pass without proving
    // anything, so it is ruled out first.
    ASSERT_GT(name.Length(), 0);
    EXPECT_NE(message.find(name.CString()), std::string::npos) << message;
    EXPECT_EQ(shown, c.shown);
    const MaterialRecord r = Read(m);
    // Field 12 is checked through refm and the other field through rfbs, widened so that both can
    // be compared with the one expected column.
    EXPECT_NEAR(c.field == 12 ? r.refm : double(r.rfbs), c.stored, 1e-6);
    EXPECT_NEAR(Number(c.field), c.stored, 1e-6);
    EXPECT_EQ(Undo_Depth(), depth + c.steps);
  }
}

// The integer fields store with undo as every other field does.
TEST_F(MaterialDialogEditing, AnIntegerFieldIsUndoneLikeAnyOther) {
  for (std::int32_t field : {38, 70}) {
    SCOPED_TRACE(field);
    // Each field gets a new material, so neither the values nor the undo of one round reach into
    // the next.
    Element* m = Add(kKindMaterial);
    Open(m);
    const std::int32_t channel = field == 38 ? 2450 : 2830;
    // The value is copied out of the working record before the edit, since the edit changes that
    // same record.
    const std::int32_t before = *MaterialRecordInteger(D()->Working(), channel);
    Type(field, "12");
    MaterialRecord r = Read(m);
    EXPECT_EQ(*MaterialRecordInteger(r, channel), 12);
    Undo_PerformStep();
    r = Read(m);
    EXPECT_EQ(*MaterialRecordInteger(r, channel), before);
  }
}

TEST_F(MaterialDialogEditing, ColoursSetAndClearTheirSwitchesWithTheCheckBoxes) {
  Element* m = Add(kKindMaterial);
  // The shift is made on an unsigned one because bit 31 is the sign bit of the stored word.
  Surface_StoreFlgc(m, std::int32_t(1u << 31));
  Open(m);
  ASSERT_TRUE(FWGetCheckBoxValue(D(), 23));
  const std::uint8_t red[4] = {255, 255, 0, 0};
  Dialog_SetColorButtonValue(D(), 13, red);
  Use(13);
  MaterialRecord r = Read(m);
  // The two colours work in opposite senses. Choosing colour 13 sets bit 7 and goes with box 16
  // being off, while choosing colour 22 clears bit 31 and goes with box 23 being off.
  EXPECT_TRUE(r.flgc >> 7 & 1);
  EXPECT_FALSE(FWGetCheckBoxValue(D(), 16));
  EXPECT_FLOAT_EQ(r.refc.red, 1);
  Dialog_SetColorButtonValue(D(), 22, red);
  Use(22);
  r = Read(m);
  // Turned to unsigned before the shift, so that zeros come in from the left and bit 31 is left by
  // itself.
  EXPECT_FALSE(std::uint32_t(r.flgc) >> 31);
  EXPECT_FALSE(FWGetCheckBoxValue(D(), 23));
}

TEST_F(MaterialDialogEditing, DraggingASliderAwayAndBackRecordsNothing) {
  Element* m = Add(kKindMaterial);
  SetScalar(m, 2330, 0.25);
  Open(m);
  // A copy and not a reference, because the preview writes into the working record during the
  // drag.
  const MaterialRecord before = D()->Working();
  const std::int32_t depth = Undo_Depth();
  FWView* slider = D()->ViewMngr().FindViewById(187);
  std::int32_t phase = 0;
  // The tracking call takes its phase through the event pointer: 0 starts the drag, 1 comes while
  // it moves and 2 ends it. The pointer leads to the plain integer here, so no real event is
  // built.
  D()->DoControlTracking(slider, reinterpret_cast<FWEvent*>(&phase));
  phase = 1;
  Dialog_SetSliderValueFloat(D(), 187, 0.9f);
  D()->DoControlTracking(slider, reinterpret_cast<FWEvent*>(&phase));
  EXPECT_NEAR(D()->Working().refa, 0.9, 1e-6) << "the preview takes the value";
  EXPECT_NEAR(Scalar(m, 2330), 0.25, 1e-6) << "the element does not";
  Dialog_SetSliderValueFloat(D(), 187, 0.25f);
  D()->DoControlTracking(slider, reinterpret_cast<FWEvent*>(&phase));
  phase = 2;
  D()->DoControlTracking(slider, reinterpret_cast<FWEvent*>(&phase));
  // The slider's own notice still comes after the drag has ended. It must find the value equal to
  // the stored one and record nothing.
  Use(187);
  EXPECT_EQ(Undo_Depth(), depth);
  // The comparison can be strict because 0.25 has an exact single-precision form, so the trip
  // through the slider loses nothing.
  EXPECT_DOUBLE_EQ(D()->Working().refa, before.refa);
  // A real move is one step.
  Slide(187, 0.75);
  EXPECT_NEAR(Scalar(m, 2330), 0.75, 1e-6);
  EXPECT_EQ(Undo_Depth(), depth + 1);
}

// Every value field: what the dialog wrote is what the element reads back.
TEST_F(MaterialDialogEditing, TheWorkingRecordAndTheElementAgreeAfterEveryFieldEdit) {
  Element* m = Add(kKindMaterial);
  Open(m);
  // Each field is checked twice: the element against the working record, and the element against
  // the typed amount. The first check alone would pass if neither had taken the edit.
  for (const MaterialValueControl& v : MaterialValueControls()) {
    SCOPED_TRACE(v.field);
    // A ranged field gets a point three eighths of the way up, so a range of 0 to 1 gives 0.375
    // and no range alert comes up. The integer fields get 20, and the fields without a range
    // 0.625.
    const double value = v.read == FieldRead::RangedInteger ? 20
                         : v.read == FieldRead::Ranged    ? v.low + (v.high - v.low) * 0.375
                                                          : 0.625;
    Type(v.field, std::to_string(value).c_str());
    MaterialRecord r = Read(m);
    MaterialRecord& w = D()->Working();
    // These fields are read from rddo and rddl by name, the first for field 17, where the others
    // are found through their channel.
    if (v.read == FieldRead::Direct) {
      EXPECT_DOUBLE_EQ(v.field == 17 ? r.rddo : r.rddl, v.field == 17 ? w.rddo : w.rddl);
      EXPECT_NEAR(v.field == 17 ? r.rddo : r.rddl, value, 1e-6);
    } else if (v.read == FieldRead::RangedInteger) {
      EXPECT_EQ(*MaterialRecordInteger(r, v.channel), *MaterialRecordInteger(w, v.channel));
      EXPECT_EQ(*MaterialRecordInteger(r, v.channel), 20);
    } else {
      EXPECT_NEAR(*MaterialRecordReal(r, v.channel), *MaterialRecordReal(w, v.channel), 1e-6);
      EXPECT_NEAR(*MaterialRecordReal(r, v.channel), value, 1e-5);
    }
  }
}

// Keys as a user types them, through each field's own filter: a fraction
// reaches every field but the two integer ones, and the typed amount is
// what the element stores once the field's notice comes.
TEST_F(MaterialDialogEditing, EveryFieldButTheIntegerOnesTakesAFractionTypedAsKeys) {
  Element* m = Add(kKindMaterial);
  Open(m);
  // Sends each character to the field's own key handling and returns the text that got through, so
  // refused characters are simply missing from the result.
  const auto typeKeys = [&](std::int32_t field, const char* keys) {
    auto* edit = dynamic_cast<EditText*>(D()->ViewMngr().FindViewById(field));
    // The answer for a missing field matches no expected text, so the comparison fails with a
    // readable message.
    if (!edit) return std::string("no field");
    edit->SetTextC("");
    for (const char* k = keys; *k; ++k) {
      FWEvent e(kKeyDownEvent, nullptr, 0);
      e.message = std::uint8_t(*k);
      e.window = D();
      edit->DoKeyDown(&e);
    }
    return edit->TextBytes();
  };
  for (const MaterialValueControl& v : MaterialValueControls()) {
    SCOPED_TRACE(v.field);
    const bool integer = v.read == FieldRead::RangedInteger;
    // The integer fields refuse the point and keep the digits on both sides of it, which turns
    // "0.5" into "05".
    EXPECT_EQ(typeKeys(v.field, "0.5"), integer ? "05" : "0.5");
    // Typing leaves the field waiting to give its notice. It is dropped here so that moving on to
    // the next field neither stores the text nor brings up a range alert.
    D()->ForgetControl(D()->GetPendingControl());
  }
  const std::int32_t depth = Undo_Depth();
  // Refused keys would bring the modal range alert up: no notice then.
  ASSERT_EQ(typeKeys(12, "0.5"), "0.5");
  // The three typed keys are stored together when the waiting notice is given, hence one step and
  // not three.
  D()->FlushPendingControl();
  EXPECT_NEAR(Scalar(m, 2210), 0.5, 1e-6);
  EXPECT_EQ(Undo_Depth(), depth + 1);
}

// Forty-one digits typed into each field without a range: the element and
// the dialog agree on the largest single-precision number, which the field
// shows and the renderer takes; leaving the field again changes nothing.
TEST_F(MaterialDialogEditing, AHugeNumberTypedIntoAnOpenFieldIsKeptWithinSinglePrecision) {
  Element* m = Add(kKindMaterial);
  Open(m);
  // Ten to the fortieth fits a double but lies above the largest single-precision number, about
  // 3.4 times ten to the thirty-eighth.
  const std::string huge = "1" + std::string(40, '0');
  for (const MaterialValueControl& v : MaterialValueControls()) {
    // Fields with a range are left out, as the number would bring up their modal alert with nobody
    // there to answer it.
    if (v.read != FieldRead::Plain && v.read != FieldRead::Direct) continue;
    SCOPED_TRACE(v.field);
    Type(v.field, huge.c_str());
    MaterialRecord r = Read(m);
    MaterialRecord& w = D()->Working();
    const bool direct = v.read == FieldRead::Direct;
    const double stored = direct ? (v.field == 17 ? r.rddo : r.rddl) : *MaterialRecordReal(r, v.channel);
    EXPECT_DOUBLE_EQ(stored, direct ? (v.field == 17 ? w.rddo : w.rddl) : *MaterialRecordReal(w, v.channel));
    // Compared exactly: the limit itself must be stored, not a number near it that came from
    // reading rounded text.
    EXPECT_EQ(stored, double(std::numeric_limits<float>::max())) << "kept at the largest shown";
    EXPECT_FLOAT_EQ(float(Number(v.field)), std::numeric_limits<float>::max()) << "the field shows the value kept";
    const std::int32_t depth = Undo_Depth();
    // Gives the field's notice again with its text untouched. If the text shown did not read back
    // as the stored number, this would count as an edit and add a step.
    D()->HandleControl(D()->ViewMngr().FindViewById(v.field));
    EXPECT_EQ(Undo_Depth(), depth) << "the text shown is the value held";
  }
}

TEST_F(MaterialDialogEditing, TheThreeStatePopupsWriteTheirTwoBitsAndNinetyTurnsItsPanel) {
  Element* m = Add(kKindMaterial);
  Open(m);
  // The bit given is the lower of each popup's pair. State 1 sets it, state 2 sets the one above
  // and state 0 clears both, so popup 47 uses bits 8 and 9.
  const struct {
    std::int32_t popup;
    int bit;
  } popups[] = {{47, 8}, {72, 10}, {90, 13}};
  for (const auto& p : popups) {
    SCOPED_TRACE(p.popup);
    // The order makes each state after the first clear what the one before it set: 2 must take
    // away the bit of 1, and 0 the bit of 2.
    for (std::int32_t state : {1, 2, 0}) {
      FWSetPopupValue(D(), p.popup, state, nullptr);
      Use(p.popup);
      const std::uint32_t flgr = std::uint32_t(Read(m).flgr);
      EXPECT_EQ(flgr >> p.bit & 1u, state == 1 ? 1u : 0u);
      EXPECT_EQ(flgr >> (p.bit + 1) & 1u, state == 2 ? 1u : 0u);
      if (p.popup == 90) {
        EXPECT_EQ(Branch(D(), 130), state);
      }
    }
  }
}

TEST_F(MaterialDialogEditing, TheCubeChoiceReplacesTheScreenReflectionMapInOneStep) {
  Element* m = Add(kKindMaterial);
  Open(m);
  Check(35, true);
  ASSERT_NE(Element_GetTextureMaps(m), nullptr);
  ASSERT_EQ(static_cast<MapRecord*>(Element_GetTextureMaps(m))->projection, 5);
  // Taken after the screen map was made, so the one step below covers both removing that map and
  // adding the cube map.
  const std::int32_t depth = Undo_Depth();
  FWSetRadioButtonSetValue(D(), 210, 1, nullptr);
  Use(210);
  Atlas::ObjectNode* maps = Element_GetTextureMaps(m);
  ASSERT_NE(maps, nullptr);
  EXPECT_EQ(static_cast<MapRecord*>(maps)->projection, 4);
  EXPECT_EQ(maps->next, nullptr) << "the screen map went";
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Check(35, false);
  EXPECT_EQ(Element_GetTextureMaps(m), nullptr) << "switched off, the choice's maps go";
}

// Carries out the copy at once, without asking the user, on every element of the shown one's kind
// except itself. The other two ways of copying do nothing, so a click sent through either would
// leave the targets unchanged and fail the test.
class CopyToOtherMaterials : public ApplyToOthersServices {
 public:
  void ApplyToOthersSameKind(CopySettingFunction copy, std::uint32_t, Element* shown, std::int32_t item) override {
    for (Element* e = Element_FirstOfKind(shown->kind); e; e = Element_NextOfKind(e))
      if (e != shown) copy(shown, e, item);
  }
  void ApplyToOthersAnyKind(CopySettingFunction, std::uint32_t, Element*, std::int32_t) override {}
  void ApplyToOthersWithData(CopyDataFunction, std::uint32_t, Element*, void*) override {}
};

TEST_F(MaterialDialogEditing, AContextClickCopiesOnlyTheSwitchToTheOthersInOneStep) {
  Element* shown = Add(kKindMaterial);
  Element* differs = Add(kKindMaterial);
  Element* same = Add(kKindMaterial);
  // Bit 22 is set on the shown material alone. If the whole word were copied and not just the
  // switch in bit 31, it would turn up in the targets.
  Surface_StoreFlgc(shown, std::int32_t(1u << 31 | 1u << 22));
  // This one has the switch on already, so copying to it changes nothing and must not post a
  // notice for it.
  Surface_StoreFlgc(same, std::int32_t(1u << 31));
  Surface_StoreFlgc(differs, 1 << 5);
  CopyToOtherMaterials others;
  ApplyToOthers::Install(&others);
  Open(shown);
  const std::int32_t depth = Undo_Depth();
  D()->DoControlContextClick(D()->ViewMngr().FindViewById(23));
  // The services object is a local of this test, so it is taken out before the test ends.
  ApplyToOthers::Install(nullptr);
  EXPECT_EQ(Read(differs).flgc, std::int32_t(1u << 31 | 1u << 5)) << "bit 22 stays the target's";
  EXPECT_EQ(Read(same).flgc, std::int32_t(1u << 31));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  const std::vector<PostedChange> posted = Drain();
  EXPECT_EQ(std::count(posted.begin(), posted.end(), PostedChange{14, ChangeNumber(5), 0x7fffff00u}), 1)
      << "once for the one element that changed";
  EXPECT_EQ(std::count(posted.begin(), posted.end(), PostedChange{1, nullptr, 0x7fffff00u}), 1);
  Undo_PerformStep();
  EXPECT_EQ(Read(differs).flgc, 1 << 5);
}

// A slider's context click asks only its maximum; the minimum, the value
// and the element stay as they were, and no step is recorded.
TEST_F(MaterialDialogEditing, AContextClickOnASliderWidensItsMaximumOnly) {
  Element* m = Add(kKindMaterial);
  SetScalar(m, 2150, 2);
  Open(m);
  auto* slider = FWFindControl<Slider>(D(), 186);
  ASSERT_NE(slider, nullptr);
  ASSERT_FLOAT_EQ(slider->GetMaximum(), 10);
  const std::int32_t depth = Undo_Depth();
  // The cases run in order on one slider, so each expected maximum depends on those before it: 40
  // is taken, survives the cancelled 90 and the refused -5, and then gives way to 25.
  const struct {
    const char* typed;
    std::uint16_t end;
    float maximum;
  } cases[] = {
      {"40", FWKey::kReturn, 40},  // taken
      {"90", FWKey::kEscape, 40},  // cancelled: the last one stays
      {"-5", FWKey::kReturn, 40},  // below the minimum: nothing to take
      {"25", FWKey::kReturn, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // The typing is queued before the click because the question for the maximum is modal. The
    // backspaces clear what its field already holds.
    ws->SetFocus(0);
    for (int i = 0; i < 8; ++i) ws->InjectKeyDown(FWKey::kBack), ws->InjectKeyUp(FWKey::kBack);
    ws->InjectText(c.typed);
    Keys({c.end});
    D()->DoControlContextClick(D()->ViewMngr().FindViewById(186));
    EXPECT_FLOAT_EQ(slider->GetMaximum(), c.maximum);
    EXPECT_FLOAT_EQ(slider->GetMinimum(), 0);
    EXPECT_NEAR(slider->GetValue(), 2, slider->GetStep()) << "shown where it was, to the slider's step";
  }
  EXPECT_EQ(Read(m).refo, 2);
  EXPECT_EQ(Undo_Depth(), depth);
  // Refusing -5 is silent as well: the slider keeps its maximum and the user gets no alert.
  EXPECT_TRUE(user.alerts.empty());
  // A slider outside the list asks nothing (were it asked, it would take 7).
  auto* other = FWFindControl<Slider>(D(), 185);
  ASSERT_NE(other, nullptr);
  const float before = other->GetMaximum();
  ws->SetFocus(0);
  ws->InjectText("7");
  Keys({FWKey::kReturn});
  D()->DoControlContextClick(D()->ViewMngr().FindViewById(185));
  EXPECT_FLOAT_EQ(other->GetMaximum(), before);
}

// Button 266 applies the chosen material file in one step; a cancelled
// choice changes nothing.
TEST_F(MaterialDialogEditing, ButtonTwoSixtySixAppliesTheChosenMaterialFile) {
  Element* source = Add(kKindMaterial);
  SetScalar(source, 2210, 0.25);
  Open(source);
  const std::string path = temp + "/Materials/Chosen.mtr";
  // The file is written by the dialog while it shows the source, so the source must be open here.
  // If the save failed, the rest would test nothing.
  ASSERT_TRUE(SaveMaterialFileTo(D(), Atlas::FS_Locator(path.c_str())));
  Element* target = Add(kKindMaterial);
  // The target's value differs from the one in the file, so applying the file can be told from
  // leaving the material alone.
  SetScalar(target, 2210, 0.75);
  Open(target);
  const std::int32_t depth = Undo_Depth();
  Keys({FWKey::kEscape});
  Use(266);
  EXPECT_DOUBLE_EQ(Read(target).refm, 0.75);
  EXPECT_EQ(Undo_Depth(), depth);
  ws->SetFocus(0);
  ws->InjectText(path.c_str());
  Keys({FWKey::kReturn});
  Use(266);
  EXPECT_NEAR(Read(target).refm, 0.25, 1e-6);
  // The open dialog must follow too: field 12 shows the loaded value without a reopening.
  EXPECT_NEAR(Number(12), 0.25, 1e-6);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  EXPECT_TRUE(user.alerts.empty());
  Undo_PerformStep();
  EXPECT_NEAR(Read(target).refm, 0.75, 1e-6);
}

// Answers the question for a name without a dialog, and keeps the number of times it was asked and
// the length limit it was given.
class NamedAnswer : public AskForNameServices {
 public:
  bool AskForName(std::string& name, std::int32_t maximum) override {
    ++asked;
    limit = maximum;
    // A cancelled question leaves the caller's name untouched, and it still counts as asked.
    if (!ok) return false;
    name = answer;
    return true;
  }
  bool ok = true;
  std::string answer = "Linked";
  int asked = 0;
  std::int32_t limit = 0;
};

class MaterialDialogLinks : public MaterialDialogTest {
 protected:
  void SetUp() override {
    MaterialDialogTest::SetUp();
    // The services are reached through an installed pointer to this fixture's member, which is why
    // TearDown takes it out again before the base class cleans up.
    AskForNameDialogs::Install(&names);
  }
  void TearDown() override {
    AskForNameDialogs::Install(nullptr);
    MaterialDialogTest::TearDown();
  }
  // A material of reflection 0.25 and a group of 0.75 linked to it.
  std::pair<Element*, Element*> LinkedPair(std::int32_t mode) {
    Element* material = Add(kKindMaterial);
    Element* g = Add(kKindGroup);
    SetScalar(material, 2210, 0.25);
    SetScalar(g, 2210, 0.75);
    Group_SetLinkedMaterial(g, material);
    // The mode is written straight into the group's record. It decides whether the pull and push
    // buttons act: the tests see them work with mode 2 and do nothing with mode 1.
    Group_Record(g)->materialLinkMode = mode;
    return {material, g};
  }
  // Walks the elements themselves, so a material that was made and never linked is counted as
  // well.
  std::int32_t Materials() {
    std::int32_t n = 0;
    for (Element* e = Element_FirstOfKind(kKindMaterial); e; e = Element_NextOfKind(e)) ++n;
    return n;
  }
  NamedAnswer names;
};

TEST_F(MaterialDialogLinks, ANewLinkedMaterialIsNamedLinkedAndUndoneInOneStep) {
  Element* old = Add(kKindMaterial, "Old");
  Element* g = Add(kKindGroup);
  Group_SetLinkedMaterial(g, old);
  Open(g);
  // The cancelled question comes first, while the group still has its old link, and must leave no
  // half-made material behind.
  names.ok = false;
  Use(268);
  EXPECT_EQ(names.asked, 1);
  EXPECT_EQ(Materials(), 1) << "cancelled: nothing made";
  names.ok = true;
  const std::int32_t depth = Undo_Depth();
  Use(268);
  EXPECT_EQ(names.limit, 255);
  Element* made = Group_GetLinkedMaterial(g);
  ASSERT_NE(made, old);
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(Element_NameString(made).CString(), "Linked");
  EXPECT_EQ(Materials(), 2);
  // Making the material, naming it and moving the link count as one step, so the single undo below
  // brings the old link back.
  EXPECT_EQ(Undo_Depth(), depth + 1);
  EXPECT_EQ(Branch(D(), 129), 3);
  Undo_PerformStep();
  EXPECT_EQ(Group_GetLinkedMaterial(g), old);
}

// A material that cannot be made leaves the group's link as it was, and
// the user is told.
class FailingMaterials : public ElementKindRoutines {
 public:
  explicit FailingMaterials(ElementKindRoutines& real) : real_(real) {}
  // Only the making fails. Freeing and copying go to the real routines, because the material that
  // already exists still needs them.
  Element* Create(const FWString*) override { throw std::runtime_error("no memory for the material"); }
  void Free(Element* e) override { real_.Free(e); }
  void Copy(const Element* a, Element* b) override { real_.Copy(a, b); }

 private:
  ElementKindRoutines& real_;
};

TEST_F(MaterialDialogLinks, AMaterialThatCannotBeMadeKeepsTheOldLinkAndShowsOneAlert) {
  Element* old = Add(kKindMaterial, "Old");
  Element* g = Add(kKindGroup);
  Group_SetLinkedMaterial(g, old);
  Open(g);
  FailingMaterials failing(Material_KindRoutines());
  // Put in place after the old material was added, since adding one needs the real Create. The
  // real routines come back right after the button.
  Element_SetKindRoutines(kKindMaterial, &failing);
  const std::int32_t depth = Undo_Depth();
  Use(268);
  Element_SetKindRoutines(kKindMaterial, &Material_KindRoutines());
  EXPECT_EQ(Group_GetLinkedMaterial(g), old);
  EXPECT_EQ(Materials(), 1);
  ASSERT_EQ(user.alerts.size(), 1u);
  EXPECT_NE(user.alerts[0].find("material link"), std::string::npos) << user.alerts[0];
  EXPECT_EQ(Undo_Depth(), depth);
}

// Copies between a group and its material that fail once they have copied.
class HalfCopy final : public MaterialsServices {
 public:
  Atlas::ObjectNode* MapRecordCreateDefault(Element* owner) override { return real.MapRecordCreateDefault(owner); }
  void MapRecordCopy(Atlas::ObjectNode* a, Atlas::ObjectNode* b) override { real.MapRecordCopy(a, b); }
  Atlas::ObjectNode* MapRecordListFree(Atlas::ObjectNode* first) override { return real.MapRecordListFree(first); }
  void Group_RefreshInstanceFromMaster(Element* g) override { real.Group_RefreshInstanceFromMaster(g); }
  const GroupMaterialBlock* Material_GetBlock(const Element* m) override { return real.Material_GetBlock(m); }
  void Material_PushFromGroup(Element* group, bool flag) override {
    // The real copy runs before the throw, so the caller is left with changed elements that it has
    // to put back. With copies false it fails with nothing changed.
    if (copies) real.Material_PushFromGroup(group, flag);
    throw std::runtime_error("the disk filled during the copy");
  }
  void Material_PullToGroup(Element* group, bool flag) override {
    if (copies) real.Material_PullToGroup(group, flag);
    throw std::runtime_error("the disk filled during the copy");
  }
  MapMaterialsSlot real;
  bool copies = true;  // false: fails before it copies anything
};

// The push into the new material fails halfway: what was made goes with
// its step, so a later undo leaves a material made since alone.
TEST_F(MaterialDialogLinks, AFailedPushIntoTheNewMaterialTakesItAwayWithItsStep) {
  Element* old = Add(kKindMaterial, "Old");
  Element* g = Add(kKindGroup);
  Group_SetLinkedMaterial(g, old);
  // With a mode 2 link the new material receives the group's values, and that is the push that
  // fails here.
  Group_Record(g)->materialLinkMode = 2;
  SetScalar(g, 2210, 0.5);
  Open(g);
  HalfCopy half;
  Materials::Install(&half);
  const std::int32_t depth = Undo_Depth();
  Use(268);
  Materials::Install(&half.real);
  EXPECT_EQ(Group_GetLinkedMaterial(g), old);
  EXPECT_EQ(Materials(), 1);
  EXPECT_EQ(Undo_Depth(), depth) << "no step names the material that is gone";
  ASSERT_EQ(user.alerts.size(), 1u);
  // Made after the failure. A step left over from the failed attempt would be run by the next undo
  // and could take this material away.
  Element* other = Add(kKindMaterial, "Other");
  Undo_PerformStep();
  EXPECT_EQ(Materials(), 2) << "the material made since stays";
  EXPECT_EQ(Element_FirstOfKind(kKindMaterial), old);
  EXPECT_EQ(Element_NextOfKind(old), other);
  EXPECT_EQ(Group_GetLinkedMaterial(g), old);
}

// A pull or push that fails halfway leaves both surfaces as they were, no
// step, and one alert.
TEST_F(MaterialDialogLinks, AFailedPullOrPushChangesNeitherSurface) {
  const auto [material, g] = LinkedPair(2);
  Open(g);
  HalfCopy half;
  Materials::Install(&half);
  // Each button starts from the same values, since the failure before it must have restored both
  // surfaces. The alerts are cleared so that each round counts its own.
  for (const std::int32_t button : {272, 273}) {
    SCOPED_TRACE(button);
    user.alerts.clear();
    const std::int32_t depth = Undo_Depth();
    Use(button);
    // The values at the current frame, as the views evaluate them.
    for (Element* e : {material, g}) Channel_ReevaluateForTimeMode(Channel_FindById(Element_GetChannels(e), 2210));
    // The copy did take place before the failure, so these values prove that it was taken back: a
    // pull left in place would give the group 0.25, and a push would give the material 0.75.
    EXPECT_NEAR(Scalar(material, 2210), 0.25, 1e-6);
    EXPECT_NEAR(Scalar(g, 2210), 0.75, 1e-6);
    EXPECT_NEAR(Number(12), 0.75, 1e-6) << "the dialog shows the group as it is";
    EXPECT_EQ(Undo_Depth(), depth);
    EXPECT_EQ(user.alerts.size(), 1u);
  }
  // A failure before anything was copied takes back no earlier step.
  Type(12, "0.5");
  // Counted with the edit of field 12 included, so there is an earlier step that a careless
  // cleanup could undo by mistake.
  const std::int32_t depth = Undo_Depth();
  half.copies = false;
  Use(272);
  EXPECT_EQ(Undo_Depth(), depth);
  // Had the cleanup undone that edit, the group would read 0.75 again.
  EXPECT_NEAR(Scalar(g, 2210), 0.5, 1e-6);
  Materials::Install(&half.real);
}

TEST_F(MaterialDialogLinks, PullAndPushNeedAModeTwoLink) {
  const auto [material, g] = LinkedPair(1);
  GroupElement* record = Group_Record(g);
  Open(g);
  const std::int32_t depth = Undo_Depth();
  Use(272);
  Use(273);
  EXPECT_EQ(Undo_Depth(), depth) << "mode 1: nothing";
  EXPECT_DOUBLE_EQ(Scalar(g, 2210), 0.75);
  // The mode is changed in the record while the dialog stays open, so the buttons must read it
  // when they are used and not when the dialog was opened.
  record->materialLinkMode = 2;
  Use(272);
  EXPECT_NEAR(Scalar(g, 2210), 0.25, 1e-6) << "pulled from the material";
  // Both surfaces hold 0.25 after the pull, so the group needs another value for the push to show.
  SetScalar(g, 2210, 0.5);
  Use(273);
  EXPECT_NEAR(Scalar(material, 2210), 0.5, 1e-6) << "pushed into it";
  // Undone, the material shows its own value again at once.
  Undo_PerformStep();
  EXPECT_NEAR(Scalar(material, 2210), 0.25, 1e-6) << "the push undone";
}

}  // namespace
