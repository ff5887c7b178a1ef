// The material dialog's slot lists as the texture lists make them: maps and
// shaders dropped through the lists' drop target, drags out of a slot, and
// the dialog as the Edit menu's target.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "animator/dialogs/ask_for_name_services.h"
#include "animator/palettes/materials_palette.h"
#include "animator/palettes/tw_palette.h"
#include "animator/shell/dialog_helpers.h"
#include "base/files/fs_file_types.h"
#include "framework/color_picker_services.h"
#include "framework/event.h"
#include "framework/menu_item_drawing.h"
#include "framework/op_menu.h"
#include "framework/popup_menu_levels.h"
#include "framework/tests/later_action.h"
#include "framework/view_manager.h"
#include "animator/files/surface_record.h"
#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/layout_channel_services.h"
#include "animator/handoff/map_list_provider.h"
#include "animator/materials/material_drag_data.h"
#include "animator/handoff/material_paste.h"
#include "animator/materials/map_list_services.h"
#include "animator/materials/surfaces/material_dialog/material_dialog.h"
#include "animator/materials/surfaces/material_dialog/material_dialog_drops.h"
#include "animator/materials/surfaces/material_dialog/tests/material_dialog_fixture.h"
#include "animator/materials/surfaces/material_element.h"
#include "animator/materials/surfaces/surface_records.h"
#include "animator/materials/texture_ui/texture_lists.h"
#include "animator/materials/texture_ui/texture_scrap.h"
#include "animator/plugin_host/shader_scrap.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/map_record.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/element_dialog_edit.h"
#include "base/files/fs_locator.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/drag_drop.h"
#include "framework/controls/material_box.h"
#include "framework/headless/headless_window_system.h"
#include "framework/image_codec/png_file.h"
#include "framework/program_clipboard.h"
#include "framework/window.h"

namespace {

// A snapshot in list order. It does not follow later changes, so the tests call it again after
// each step.
std::vector<MapRecord*> MapsOf(Element* e) {
  std::vector<MapRecord*> out;
  for (Atlas::ObjectNode* n = Element_GetTextureMaps(e); n; n = n->next) out.push_back(static_cast<MapRecord*>(n));
  return out;
}

// Reads the surface back from the element, not from the dialog's working record, so a check sees
// what was really stored.
MaterialRecord Read(Element* e) {
  MaterialRecord r;
  MaterialInit(&r);
  Surface_ReadRecord(&r, e, 0);
  return r;
}

// Fetches the expected wording from the string list, so the tests compare against the resource and
// not against a copied text.
std::string Listed(std::int16_t list, std::int16_t item) {
  FWDynamicString s;
  GetIndStringToFWString(s, list, item);
  return s.CString();
}

// The dialog remade over the program's texture lists, whose keyed lists
// take drops through the dialog's own target.
class MaterialDialogSlotDrops : public MaterialDialogOverTextureLists {
 protected:
  ListBox* List(std::int32_t id) { return FWFindControl<ListBox>(D(), id); }
  // Null when the list has some other drop handler. The tests use the result directly, so it must
  // be called for slot lists only.
  CTextureDrop* DropOf(std::int32_t id) { return dynamic_cast<CTextureDrop*>(List(id)->GetDropHandler()); }
  // The channels come from the map's owner, so the map has to belong to an element already.
  static void AddTextureScrap(FWDragBundle& bundle, MapRecord* map) {
    auto* scrap = new TextureScrap;
    scrap->AddMap(*map, Element_GetChannels(map->owner));
    bundle.AddScrap(scrap);
  }
  // A drag of the selected rows of `source` released over the middle of
  // `over`, run the way the lists run it.
  void DragRows(std::int32_t source, std::int32_t over) {
    auto& headless = static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem());
    const FWRect f = List(over)->GetFrame();
    const float scale = GetScreenScale();
    // The frame's middle plus the window origin, times the screen scale, gives pixels. A frame
    // from 10 to 110 in a window at 5 with scale 2 gives (60 + 5) * 2 = 130.
    const FWPixelPoint at{int(float((f.left + f.right) / 2 + D()->GetOriginH()) * scale),
                          int(float((f.top + f.bottom) / 2 + D()->GetOriginV()) * scale)};
    // Move and release are queued before the drag starts, because StartDrag runs the drag to its
    // end before it returns. Queued later, they would come too late to finish it.
    headless.InjectMouseMove(D()->GetNativeWindow(), at);
    headless.InjectButtonUp(D()->GetNativeWindow(), at);
    FWEvent event{};
    List(source)->GetDropHandler()->StartDrag(&event, List(source));
  }
};

TEST_F(MaterialDialogSlotDrops, EverySlotListTakesDropsThroughTheDialogsTextureTarget) {
  for (std::int32_t id : {1092, 1094, 1096, 1098, 1100, 1102, 1104, 1107, 1109, 1111, 1116, 1118, 1120, 1123, 1125}) {
    // An assertion here, since the next line would dereference a missing list.
    ASSERT_NE(List(id), nullptr) << id;
    EXPECT_EQ(List(id)->GetDropHandler(), D()->SlotDrop()) << id;
  }
}

// A map from the bump slot dragged onto the colour slot becomes a colour
// map in one undo step; released over its own list it stays alone.
TEST_F(MaterialDialogSlotDrops, MapsDraggedFromSlotToSlotTakeTheTargetsRoleAndTypeAndNotTheirOwnList) {
  Element* m = Add(kKindMaterial);
  MapRecord* bump = AddMap(m, 1, 1);
  Open(m);
  ASSERT_EQ(List(1092)->Items().Count(), 1);
  // The drag aims at positions on screen, so both lists must be showing for the release to reach
  // them.
  if (!List(1092)->IsShown() || !List(1096)->IsShown()) GTEST_SKIP() << "the slots lie on other panels";
  // The selected rows are what the drag carries.
  List(1092)->GetItem(0)->SetSelected(true);
  const std::int32_t depth = Undo_Depth();
  DragRows(1092, 1092);
  EXPECT_EQ(MapsOf(m), std::vector<MapRecord*>{bump}) << "nothing lands on the list the drag came from";
  EXPECT_EQ(Undo_Depth(), depth);

  DragRows(1092, 1096);
  const std::vector<MapRecord*> maps = MapsOf(m);
  ASSERT_EQ(maps.size(), 2u);
  // The copy's place in the sorted list is not assumed; it is whichever of the two maps is not the
  // original.
  MapRecord* copy = maps[0] == bump ? maps[1] : maps[0];
  EXPECT_EQ(copy->role, 1);
  EXPECT_EQ(copy->mapType, 5);
  EXPECT_EQ(bump->mapType, 1) << "the dragged map stays where it was";
  EXPECT_EQ(List(1096)->Items().Count(), 1);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  // A single undo must remove the copy and leave the dragged map.
  Undo_PerformStep();
  EXPECT_EQ(MapsOf(m), std::vector<MapRecord*>{bump});
}

// Maps carried from another element join with the slot's role and type;
// those for the reflection slots switch reflection maps on.
TEST_F(MaterialDialogSlotDrops, DroppedMapsTakeTheSlotAndTheReflectionSlotsSwitchReflectionsOn) {
  struct Case {
    std::int32_t list;
    std::int16_t role, type;
    bool reflects;
  };
  // 1096 is the counter-example that must leave the switch alone. 1102 and 1104 stand for map
  // types 11 and 12, the two that turn reflections on. The source map has role 1 and type 1, so
  // each expected type can only have come from the slot.
  for (const Case& c : {Case{1096, 1, 5, false}, Case{1102, 2, 11, true}, Case{1104, 1, 12, true}}) {
    SCOPED_TRACE(c.list);
    Element* from = Add(kKindMaterial);
    AddMap(from, 1, 1);
    Element* m = Add(kKindMaterial);
    CloseMaterialDialog();  // so that opening reads the new element
    Open(m);
    // Bit value 2 is the flag shown by check box 33. It has to start clear in both places, or the
    // later checks would prove nothing.
    ASSERT_FALSE(Read(m).flgr & 2);
    ASSERT_FALSE(FWGetCheckBoxValue(D(), 33));
    FWDragBundle bundle;
    AddTextureScrap(bundle, MapsOf(from)[0]);
    ASSERT_TRUE(DropOf(c.list)->CanAccept(&bundle));
    DropOf(c.list)->Drop(&bundle, List(c.list));
    ASSERT_EQ(MapsOf(m).size(), 1u);
    EXPECT_EQ(MapsOf(m)[0]->role, c.role);
    EXPECT_EQ(MapsOf(m)[0]->mapType, c.type);
    // The stored flag and the check box are tested separately, because the drop sets each with a
    // call of its own.
    EXPECT_EQ(bool(Read(m).flgr & 2), c.reflects);
    EXPECT_EQ(FWGetCheckBoxValue(D(), 33), c.reflects);
    EXPECT_EQ(List(c.list)->Items().Count(), 1);
  }
}

#ifdef TEST_SHADER_DIR
// Built only when a shader folder is configured. A drop that yields at least one shader passes
// over the bad entry in silence; an alert comes only when nothing in the drop could be used.
TEST_F(MaterialDialogSlotDrops, OfThreeShaderEntriesTheTwoShadersAreAddedAndTheOtherAloneIsRefusedAloud) {
  const Atlas::FS_Locator shader(TEST_SHADER_DIR "/probe_dialog_64.so");
  const std::string notes = temp + "/notes.txt";
  // The stream is a temporary, so the file is closed and complete by the end of this statement.
  std::ofstream(notes) << "no plug-in";
  const Atlas::FS_Locator other(notes.c_str());
  // Builds a new bundle for each drop, so no entry is carried over from the drop before.
  auto drop = [&](std::int32_t list, std::vector<Atlas::FS_Locator> files) {
    FWDragBundle bundle;
    auto* scrap = new ShaderScrap(false);
    for (const Atlas::FS_Locator& f : files) scrap->AddShader(f);
    bundle.AddScrap(scrap);
    DropOf(list)->Drop(&bundle, List(list));
  };
  Element* m = Add(kKindMaterial);
  Open(m);
  // The unusable file sits between two good ones, so the test also shows that it does not stop the
  // entry after it.
  drop(1096, {shader, other, shader});
  ASSERT_EQ(MapsOf(m).size(), 2u);
  for (MapRecord* map : MapsOf(m)) {
    EXPECT_EQ(map->projection, 1000);
    EXPECT_EQ(map->role, 1);
    EXPECT_EQ(map->mapType, 5);
  }
  EXPECT_TRUE(user.alerts.empty());
  EXPECT_EQ(List(1096)->Items().Count(), 2);
  drop(1096, {other});
  EXPECT_EQ(MapsOf(m).size(), 2u);
  ASSERT_EQ(user.alerts.size(), 1u);
  EXPECT_EQ(user.alerts[0], Listed(25102, 143));

  // The same shader on a reflection slot must also turn on the switch, as a dropped map does.
  drop(1102, {shader});
  ASSERT_EQ(MapsOf(m).size(), 3u);
  EXPECT_TRUE(Read(m).flgr & 2);
  EXPECT_TRUE(FWGetCheckBoxValue(D(), 33));
}
#endif

// Paste mode 1 joins the element's maps; 2 and 3 first take away those
// without the keep mark.
TEST_F(MaterialDialogSlotDrops, PasteModesTwoAndThreeKeepOnlyTheMarkedMaps) {
  for (std::int32_t mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    Element* source = Add(kKindMaterial);
    AddMap(source, 1, 7);
    Element* target = Add(kKindMaterial);
    MapRecord* kept = AddMap(target, 1, 2);
    // The keep mark, bit 7. It protects a map of the target from removal, while `plain` goes
    // without it.
    kept->mapFlags |= 1u << 7;
    MapRecord* plain = AddMap(target, 1, 5);
    Open(target);
    AddPastedMaps(mode, D(), target, Element_GetTextureMaps(source), Element_GetChannels(source));
    const std::vector<MapRecord*> maps = MapsOf(target);
    EXPECT_NE(std::find(maps.begin(), maps.end(), kept), maps.end());
    EXPECT_EQ(std::find(maps.begin(), maps.end(), plain) != maps.end(), mode == 1);
    // Mode 1 leaves kept, plain and pasted, which makes 3. Modes 2 and 3 lose the plain one, which
    // makes 2.
    EXPECT_EQ(maps.size(), mode == 1 ? 3u : 2u);
    EXPECT_EQ(List(1098)->Items().Count(), 1) << "the pasted specular map is listed";
  }
}

class MaterialDialogEditMenu : public MaterialDialogSlotDrops {
 protected:
  // The dialog is shown and brought forward first because the edit target is looked up through the
  // front dialog. Null means the front one offers no target.
  ElementDialogEdit* Target() {
    D()->Show();
    D()->BringToFront();
    return ElementDialogEdit_Front();
  }
  // A material of `count` colour maps shown, all of slot 1096's rows copied
  // from the Edit menu: its target.
  ElementDialogEdit* CopyColourMaps(std::int32_t count) {
    // Null when no target was found or the copy left no maps on the clipboard, so callers must
    // assert the result before using it.
    Element* m = Add(kKindMaterial);
    for (std::int32_t i = 0; i < count; ++i) AddMap(m, 1, 5);
    Open(m);
    ElementDialogEdit* edit = Target();
    if (!edit) return nullptr;
    D()->SelectSlotForControl(1096);
    for (std::int32_t i = 0; i < count; ++i) List(1096)->GetItem(i)->SetSelected(true);
    edit->DialogEdit_Copy();
    return ClipboardHasType(Atlas::MakeFourCC("TWMP")) ? edit : nullptr;
  }
};

TEST_F(MaterialDialogEditMenu, TheBoxCopiesTheMaterialAndPasteGivesItBackToTheShownElement) {
  Element* m = Add(kKindMaterial);
  // Sets one surface bit that the second element will lack, so the paste can be recognised by it.
  Surface_StoreFlgc(m, std::int32_t(1u << 31));
  AddMap(m, 1, 5);
  Open(m);
  ElementDialogEdit* edit = Target();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit, &MaterialDialogEditTarget());
  EXPECT_EQ(edit->DialogEdit_Kind(), 410);
  FWDynamicString label;
  // Three answers are told apart in these tests: no choice when nothing is selected, nothing to
  // copy for an empty slot, and copies when there is something to take.
  EXPECT_EQ(edit->DialogEdit_CopyChoice(label), ElementDialogEdit::CopyChoice::kNoChoice) << "no slot selected";
  EXPECT_EQ(edit->DialogEdit_CurrentItem(), 0);

  D()->SelectSlotForControl(kMaterialBoxItem);
  EXPECT_EQ(edit->DialogEdit_CurrentItem(), 1);
  ASSERT_EQ(edit->DialogEdit_CopyChoice(label), ElementDialogEdit::CopyChoice::kCopies);
  EXPECT_EQ(std::string(label.CString()), Listed(25202, 16));
  edit->DialogEdit_Copy();
  ASSERT_TRUE(ClipboardHasType(Atlas::MakeFourCC("TWMA")));

  Element* other = Add(kKindMaterial);
  Open(other);
  // Confirms that the second element starts without the bit, so finding it later can only be due
  // to the paste.
  ASSERT_EQ(Read(other).flgc & std::int32_t(1u << 31), 0);
  const std::int32_t depth = Undo_Depth();
  edit->DialogEdit_Paste(ClipboardData(Atlas::MakeFourCC("TWMA")));
  EXPECT_EQ(Read(other).flgc, Read(m).flgc);
  ASSERT_EQ(MapsOf(other).size(), 1u);
  EXPECT_EQ(MapsOf(other)[0]->mapType, 5);
  EXPECT_EQ(List(1096)->Items().Count(), 1) << "the dialog shows the pasted maps";
  EXPECT_EQ(D()->Working().flgc, Read(other).flgc) << "and the pasted surface";
  // Surface and map arrive together, yet the undo depth may grow by one only.
  EXPECT_EQ(Undo_Depth(), depth + 1);
}

TEST_F(MaterialDialogEditMenu, ASlotCopiesItsSelectedMapsUnderItsNameAndTakesPastedMaps) {
  Element* m = Add(kKindMaterial);
  Open(m);
  ElementDialogEdit* edit = Target();
  ASSERT_NE(edit, nullptr);
  D()->SelectSlotForControl(1096);
  FWDynamicString label;
  EXPECT_EQ(edit->DialogEdit_CopyChoice(label), ElementDialogEdit::CopyChoice::kNothingToCopy)
      << "an empty slot has nothing to copy";

  AddMap(m, 1, 5);
  // The map was added straight to the element, so the dialog has to be refreshed before its list
  // has a row to select.
  D()->UpdateControls();
  ASSERT_EQ(edit->DialogEdit_CopyChoice(label), ElementDialogEdit::CopyChoice::kCopies);
  EXPECT_NE(std::string(label.CString()).find("Colour Map"), std::string::npos) << label.CString();
  List(1096)->GetItem(0)->SetSelected(true);
  edit->DialogEdit_Copy();
  ASSERT_TRUE(ClipboardHasType(Atlas::MakeFourCC("TWMP")));

  Element* other = Add(kKindMaterial);
  Open(other);
  // The slot selection is not repeated after opening the second element; the checks below expect
  // the map in the colour list.
  edit->DialogEdit_Paste(ClipboardData(Atlas::MakeFourCC("TWMP")));
  ASSERT_EQ(MapsOf(other).size(), 1u);
  EXPECT_EQ(MapsOf(other)[0]->mapType, 5);
  EXPECT_EQ(List(1096)->Items().Count(), 1);
}

// Texture maps pasted from the Edit menu take the role and map type of the
// selected slot, in one step; with the box selected they keep their own.
TEST_F(MaterialDialogEditMenu, PastedMapsTakeTheSelectedSlotsRoleAndType) {
  // The clipboard now holds one map of role 1 and type 5, which both cases below paste.
  ElementDialogEdit* edit = CopyColourMaps(1);
  ASSERT_NE(edit, nullptr);

  struct Case {
    std::int32_t selected;
    std::int16_t role, mapType;
    std::int32_t list;
  };
  // With slot 1098 selected the type 5 map must turn into type 7. With the box selected it must
  // stay type 5 and appear in list 1096.
  for (const Case c : {Case{1098, 1, 7, 1098}, Case{kMaterialBoxItem, 1, 5, 1096}}) {
    SCOPED_TRACE(c.selected);
    Element* other = Add(kKindMaterial);
    Open(other);
    D()->SelectSlotForControl(c.selected);
    const std::int32_t depth = Undo_Depth();
    edit->DialogEdit_Paste(ClipboardData(Atlas::MakeFourCC("TWMP")));
    ASSERT_EQ(MapsOf(other).size(), 1u);
    EXPECT_EQ(MapsOf(other)[0]->role, c.role);
    EXPECT_EQ(MapsOf(other)[0]->mapType, c.mapType);
    EXPECT_EQ(List(c.list)->Items().Count(), 1) << "the slot shows the pasted map";
    EXPECT_EQ(Undo_Depth(), depth + 1);
    // Undoing the single step must leave the element without maps, as it was when opened.
    Undo_PerformStep();
    EXPECT_TRUE(MapsOf(other).empty());
  }
  EXPECT_TRUE(user.alerts.empty());
}

// The layout's row update fails after the maps were added: the paste is
// taken back whole and said once.
class FailingLayoutRows final : public LayoutChannelServices {
 public:
  // Throwing from here stands in for a failure late in the paste, when there is already something
  // to take back.
  void Layout_UpdateElementChannel(Element*, std::int32_t) override { throw std::runtime_error("no memory"); }
  std::int32_t Layout_TimeDisplayMode() override { return 2; }
};

TEST_F(MaterialDialogEditMenu, APasteThatFailsHalfwayLeavesTheElementsMapsAndNoStepAndIsSaid) {
  ElementDialogEdit* edit = CopyColourMaps(2);
  ASSERT_NE(edit, nullptr);
  Element* other = Add(kKindMaterial);
  // A map of another type that was there before the paste. It must survive the rollback, and its
  // type 7 tells it from the two pasted type 5 maps.
  AddMap(other, 1, 7);
  Open(other);
  D()->SelectSlotForControl(1096);
  LayoutChannelServices* kept = LayoutChannels::Get();
  FailingLayoutRows failing;
  LayoutChannels::Install(&failing);
  const std::int32_t depth = Undo_Depth();
  edit->DialogEdit_Paste(ClipboardData(Atlas::MakeFourCC("TWMP")));
  // Restored right after the paste and before any assertion. A failed assertion leaves the test
  // early, and the installed pointer would then refer to a local object that no longer exists.
  LayoutChannels::Install(kept);
  ASSERT_EQ(MapsOf(other).size(), 1u) << "no pasted map stays";
  EXPECT_EQ(MapsOf(other)[0]->mapType, 7);
  // The rolled-back step must not remain in the undo ring as an empty entry.
  EXPECT_EQ(Undo_Depth(), depth);
  EXPECT_EQ(user.alerts.size(), 1u);
  // The slot list is refilled after the rollback, so it must not show rows for maps that are gone.
  EXPECT_EQ(List(1096)->Items().Count(), 0);
}

// A material file from the library, dragged as the materials palette drags
// it and released over the material box: the framework's drag loop hands it
// to the box, which gives the shown group the file's surface and maps.
class MaterialDialogLibraryDrop : public MaterialDialogTest {
 protected:
  // Writes a real picture of 8 by 8 pixels at four bytes each, 256 bytes of one value, so that a
  // map's image file exists when the material is read back.
  std::string Picture(const char* name) {
    const std::string path = temp + "/" + name;
    std::vector<std::uint8_t> bgra(8 * 8 * 4, 0x80);
    std::string message;
    EXPECT_TRUE(FWWritePngBGRA(path, bgra.data(), 8, 8, 32, message)) << message;
    return path;
  }
  // The channel must already exist on the element, as the lookup result is used without a check.
  static void SetScalar(Element* e, std::int32_t id, double v) {
    Channel* c = Channel_FindById(Element_GetChannels(e), id);
    Channel_SetValue(c, ValueTypeDouble, &v, 5);
    Channel_ReevaluateForTimeMode(c);
  }
};

TEST_F(MaterialDialogLibraryDrop, AFileDroppedOnTheBoxGivesTheSameSurfaceFieldForFieldAndTheSameMaps) {
  Element* source = Add(kKindGroup);
  // Channel 2210 is read back below as `refm`, so 0.5 marks the surface that came from the file.
  SetScalar(source, 2210, 0.5);
  SetScalar(source, 2090, 42);
  AddMap(source, 1, 1)->imageFile = Atlas::FS_Locator(Picture("wood.png").c_str());
  AddMap(source, 1, 5)->imageFile = Atlas::FS_Locator(Picture("bump.png").c_str());
  Open(source);
  const Atlas::FS_Locator file((temp + "/Materials/Wood.mtr").c_str());
  // Saving writes what the dialog shows, so the source element has to be open at this point.
  ASSERT_TRUE(SaveMaterialFileTo(D(), file));

  Element* target = Add(kKindGroup);
  // Closed first so that opening reads the target afresh instead of keeping the source's values.
  CloseMaterialDialog();
  Open(target);
  D()->Show();
  FWDragBundle bundle;
  auto* scrap = new MaterialScrap;
  scrap->SetLocation(file);
  bundle.AddScrap(scrap);
  const FWRect f = D()->MaterialBox()->GetFrame();
  const float scale = GetScreenScale();
  const FWPixelPoint at{int(float((f.left + f.right) / 2 + D()->GetOriginH()) * scale),
                        int(float((f.top + f.bottom) / 2 + D()->GetOriginV()) * scale)};
  ws->InjectMouseMove(D()->GetNativeWindow(), at);
  ws->InjectButtonUp(D()->GetNativeWindow(), at);
  // Taken after the setup, so only the drop itself counts towards the one expected step.
  const std::int32_t depth = Undo_Depth();
  FWEvent event{};
  // Runs the framework's drag loop in full: the events queued above give it a pointer over the box
  // and a release, and the box's own handler takes the bundle.
  FWDoDragDrop(&event, D(), &bundle);

  MaterialRecord a = Read(source), b = Read(target);
  ExpectSameSurfaceFields(a, b);
  EXPECT_NEAR(b.refm, 0.5, 1e-6) << "the file's surface, not the group's own";
  EXPECT_EQ(a.flgc, b.flgc);
  EXPECT_EQ(a.flgr, b.flgr);
  ExpectSameMaps(source, target);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  EXPECT_TRUE(user.alerts.empty());
}


// The material box: its context menu and its drag into the library.
class PickedColour : public ColorPickerServices {
 public:
  // Answers in place of the colour picker, counting the calls and keeping the prompt. With `ok`
  // false it returns before touching the colour, as a cancelled picker would.
  bool FWRunColorPicker(FWPickerColor& colour, const FWString* prompt, bool) override {
    ++asked;
    this->prompt = prompt ? prompt->CString() : "";
    if (!ok) return false;
    colour = ColorBytesToFloat(answer);
    return true;
  }
  bool ok = true;
  std::uint32_t answer = 0xffff00ffu;
  int asked = 0;
  std::string prompt;
};

class GivenName : public AskForNameServices {
 public:
  // Accepts at once with a fixed name, so a stored file's name is known in advance, and counts how
  // often it was asked.
  bool AskForName(std::string& name, std::int32_t) override {
    ++asked;
    name = answer;
    return true;
  }
  std::string answer = "Oak";
  int asked = 0;
};

class MaterialDialogBox : public MaterialDialogTest {
 protected:
  void SetUp() override {
    MaterialDialogTest::SetUp();
    ColorPicker::Install(&picker);
    AskForNameDialogs::Install(&names);
  }
  void TearDown() override {
    // Pending actions go first because they hold `this`. The two services are uninstalled before
    // the fixture's picker and name objects are destroyed, so no pointer to them is left behind.
    later.Clear();
    PalettesDestroyAll();
    AskForNameDialogs::Install(nullptr);
    ColorPicker::Install(nullptr);
    MaterialDialogTest::TearDown();
  }
  // Turns a window position into screen pixels: 30 in a window at origin 10 with scale 2 gives 80.
  FWPixelPoint Pixels(FWWindow* w, std::int32_t h, std::int32_t v) {
    const float scale = GetScreenScale();
    return {int(float(h + w->GetOriginH()) * scale), int(float(v + w->GetOriginV()) * scale)};
  }
  // Releases the mouse on entry `entry` (1-based) of the box's menu once it
  // tracks: entries of one height, the separator (entry 4) of its own.
  void ChooseLater(int entry) {
    FWPoint at;
    Dialog_GetControlOrigin(D(), kMaterialBoxItem, at);
    const FWMenuLook look = FWGetMenuLook();
    const int height = PopupItemHeight(look, FWOpItem("x", 0, 0));
    const int separator = PopupItemHeight(look, FWOpItem("-", 0, kOpSeparator));
    // With entries 20 high and a separator of 8, entry 5 is hit at 4 * 20 + (8 - 20) + 10 = 78.
    // That is three entries (60), the separator (8) and half an entry.
    const int v = at.v + (entry - 1) * height + (entry > 4 ? separator - height : 0) + height / 2;
    const float scale = GetScreenScale();
    const FWPixelPoint p{int(float(at.h + 20) * scale), int(float(v) * scale)};
    // Delayed because the menu tracks inside HitBox, which does not return until a choice is made.
    // The release has to arrive while that call is running.
    later.At(600, [this, p] {
      ws->InjectMouseMove(ws->MainWindow(), p);
      ws->InjectButtonUp(ws->MainWindow(), p);
    });
  }
  // Sends the press through the dialog's control handling, the way a real click on the box would
  // arrive.
  void HitBox(std::uint16_t modifiers) {
    FWEvent click(kMouseDownEvent, D(), modifiers);
    D()->HandleControlHit(D()->ViewMngr().FindViewById(kMaterialBoxItem), &click);
  }
  PickedColour picker;
  GivenName names;
  LaterActions later;
};

TEST_F(MaterialDialogBox, ItsContextMenuSetsTheDisplayOptionAndItemFiveAsksTheBackgroundFirst) {
  Element* m = Add(kKindMaterial);
  Open(m);
  D()->Show();
  FWMaterialBox* box = D()->MaterialBox();
  ASSERT_NE(box, nullptr);
  const std::uint32_t background = box->Background();
  // The picker's answer must differ from the starting background, or a change could not be seen.
  ASSERT_NE(background, picker.answer);
  // The rows run in order on one box and build on each other. The cancelled second row expects
  // option 3 because the first row set it, and the last keeps the background picked in the third.
  const struct {
    int entry;
    bool picked;
    std::int32_t option;
    std::uint32_t background;
    int asked;
  } cases[] = {
      {3, true, 3, background, 0},
      {5, false, 3, background, 1},  // the colour cancelled: nothing changes
      {5, true, 5, 0xffff00ffu, 1},
      {2, true, 2, 0xffff00ffu, 0},  // other entries keep the background
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    picker.ok = c.picked;
    // Reset for each row, so `asked` counts the picker calls of that row alone.
    picker.asked = 0;
    ChooseLater(c.entry);
    HitBox(kContextModifier);
    EXPECT_EQ(box->DisplayOption(), c.option);
    EXPECT_EQ(box->Background(), c.background);
    EXPECT_EQ(picker.asked, c.asked);
  }
  EXPECT_EQ(picker.prompt, Listed(25106, 34));
  EXPECT_TRUE(Element_GetTextureMaps(m) == nullptr && user.alerts.empty());
}

// A press on the box held while the pointer leaves it drags the material
// as a library file: released on a folder of the materials palette it is
// stored there under the name given, and the drag file goes.
TEST_F(MaterialDialogBox, ItsDragOntoAPaletteFolderStoresTheMaterialThere) {
  // Registers the extension for the material type, because the copy a drop target makes is named
  // by it.
  Atlas::FS_RegisterFileType(Atlas::MakeFourCC("AMML"), "mtr", 0);
  // The subfolder has to exist before the palette reads its folder. It is the only entry there,
  // which is why the count below must be 1 and item 0 is the drop target.
  std::filesystem::create_directory(temp + "/Materials/Woods");
  TWPaletteMaterials* palette = MaterialsPaletteCreate();
  ASSERT_NE(palette, nullptr);
  palette->SetFolder(Atlas::FS_Locator((temp + "/Materials").c_str()));
  palette->Show();
  palette->DoIdle();
  ASSERT_EQ(palette->ItemCount(), 1);
  FWRect cell;
  ASSERT_TRUE(palette->Viewer()->ItemRect(0, cell));

  Element* m = Add(kKindMaterial);
  MaterialRecord r;
  Surface_ReadRecord(&r, m, 0);
  Channel* c = Channel_FindById(Element_GetChannels(m), 2210);
  // A value that can be recognised once the material has been dragged, stored and read back.
  const double refm = 0.375;
  Channel_SetValue(c, ValueTypeDouble, &refm, 5);
  Channel_ReevaluateForTimeMode(c);
  Open(m);
  D()->Show();
  const FWPixelPoint at = Pixels(palette, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  // Pressed on the box and held while the pointer leaves it for the folder.
  FWView* box = D()->ViewMngr().FindViewById(kMaterialBoxItem);
  const FWRect f = box->GetFrame();
  const FWPoint inside = box->LocalToWindow(FWPoint{(f.left + f.right) / 2, (f.top + f.bottom) / 2});
  const FWPixelPoint pressed = Pixels(D(), inside.h, inside.v);
  // Scripts where the button is held: first on the box, then over the palette folder. Leaving the
  // box with the button down is what makes the press a drag.
  ws->ScriptPointer({{ws->MapPoint(D()->GetNativeWindow(), 0, pressed), true},
                     {ws->MapPoint(palette->GetNativeWindow(), 0, at), true}});
  // The release over the folder is queued before the press is handled, since HandleControlHit runs
  // the whole drag before returning.
  ws->InjectMouseMove(palette->GetNativeWindow(), at);
  ws->InjectButtonUp(palette->GetNativeWindow(), at);
  FWEvent click(kMouseDownEvent, D(), 0);
  click.where = inside;
  D()->HandleControlHit(box, &click);
  // Clears the script so that nothing after this still sees a held button.
  ws->ScriptPointer({});

  EXPECT_EQ(names.asked, 1);
  const std::string stored = temp + "/Materials/Woods/Oak.mtr";
  // On failure the message lists every path below the test folder, which shows where the file went
  // instead.
  ASSERT_TRUE(std::filesystem::exists(stored)) << [&] {
    std::string tree;
    for (const auto& e : std::filesystem::recursive_directory_iterator(temp)) tree += e.path().string() + "\n";
    return tree;
  }();
  EXPECT_TRUE(IsMaterialFile(Atlas::FS_Locator(stored.c_str())));
  Element* other = Add(kKindMaterial);
  CloseMaterialDialog();
  Open(other);
  // The material has no maps, so a resolver that accepts everything is enough and no image is
  // looked for.
  ApplyMaterialFile(Atlas::FS_Locator(stored.c_str()), D(), nullptr,
                    [](Atlas::ObjectNode*&, const Atlas::FS_Locator&) { return true; });
  MaterialRecord got;
  Surface_ReadRecord(&got, other, 0);
  EXPECT_NEAR(got.refm, refm, 1e-6);
  // Looks at the top level of the test folder only; the stored copy lies deeper and has a
  // different name.
  for (const auto& entry : std::filesystem::directory_iterator(temp))
    EXPECT_EQ(entry.path().filename().string().rfind("Dragged material ", 0), std::string::npos)
        << "the drag file is gone: " << entry.path();
  EXPECT_TRUE(user.alerts.empty());
}

// A press released on the box without leaving it is a click: no drag, no
// drag file, nothing stored.
TEST_F(MaterialDialogBox, AClickThatStaysOnTheBoxStartsNoDrag) {
  Element* m = Add(kKindMaterial);
  Open(m);
  D()->Show();
  FWView* box = D()->ViewMngr().FindViewById(kMaterialBoxItem);
  ASSERT_NE(box, nullptr);
  const FWRect f = box->GetFrame();
  const FWPoint inside = box->LocalToWindow(FWPoint{(f.left + f.right) / 2, (f.top + f.bottom) / 2});
  // Released 2 across and 1 down from the press, so the pointer moves a little but stays inside
  // the box.
  const FWPixelPoint at = Pixels(D(), inside.h + 2, inside.v + 1);
  ws->InjectMouseMove(D()->GetNativeWindow(), at);
  ws->InjectButtonUp(D()->GetNativeWindow(), at);
  FWEvent click(kMouseDownEvent, D(), 0);
  click.where = inside;
  D()->HandleControlHit(box, &click);
  // Searches subfolders as well, so a stray drag file is found wherever it was written.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(temp))
    EXPECT_EQ(entry.path().filename().string().rfind("Dragged material ", 0), std::string::npos)
        << "a drag file was written: " << entry.path();
  // No name may be asked for, since that happens only when a material is being stored in the
  // library.
  EXPECT_EQ(names.asked, 0);
  EXPECT_TRUE(user.alerts.empty());
}

}  // namespace
