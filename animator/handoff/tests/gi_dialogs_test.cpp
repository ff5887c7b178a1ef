// The global illumination, GI glossy and HDRI dialogs on the headless
// window system: what their controls show of the world, the material and
// the map, what each edit stores and undoes, and the texture list with its
// drops.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/elements/records/photon_map_settings.h"
#include "animator/files/material_clipboard.h"
#include "animator/files/undo_transfers.h"
#include "animator/handoff/dialog_channel_values.h"
#include "animator/handoff/gi_dialogs.h"
#include "animator/handoff/gi_dialogs_glossy.h"
#include "animator/handoff/gi_dialogs_hdri.h"
#include "animator/materials/map_list_services.h"
#include "animator/scene/map_record.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/rigging/world_element.h"
#include "animator/scene/own_transfer_record.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/map_record.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/world_record.h"
#include "animator/shell/dialog_helpers.h"
#include "framework/application.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"
#include "framework/controls/slider.h"
#include "framework/dependable.h"
#include "framework/headless/headless_window_system.h"
#include "base/files/fs_folders.h"
#include "framework/view_manager.h"
#include "animator/handoff/map_list_provider.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/materials/surfaces/surface_links.h"
#include "animator/materials/maps/map_record_slots.h"
#include "animator/scene/materials_services.h"
#include "animator/shell/file_menu.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/menu_state_services.h"
#include "animator/shell/preferences_commands.h"
#include "animator/shell/selection_paste_services.h"
#include "animator/shell/tests/menu_test_support.h"
#include "framework/op_menu.h"
#include "framework/program_clipboard.h"
#include "writer_test_support.h"

namespace {

using namespace handoff_test;

// A map's sub-records as the undo store writes them: no bytes of their own.
class EmptyRecord : public OwnTransferRecord {
 public:
  void Transfer(Atlas::Strm_Stream&, int) override {}
};

// Makes a map with empty sub-records in both slots, so that storing it for undo has something to
// call in each. The map owns them; the caller links the map into a list or frees it.
MapRecord* NewMap(Element* owner, std::int16_t type) {
  MapRecord* m = MapRecordCreate(owner, 1, 0, type, 3, nullptr);
  m->primitive = std::make_unique<EmptyRecord>();
  m->second = std::make_unique<EmptyRecord>();
  return m;
}

// Returns the head of the list, which is the node itself when the list was empty. Callers have to
// store the result, or the first map of an element would be lost.
Atlas::ObjectNode* Append(Atlas::ObjectNode* head, Atlas::ObjectNode* node) {
  if (!head) return node;
  Atlas::ObjectNodeInsertAfter(Atlas::ObjectNodeLast(head), node);
  return head;
}

// Adds copies of the dropped maps to the element, or throws after adding
// the first when told to.
class MapListDouble : public MapListServices {
 public:
  ListBox* TextureListCreate(FWWindow*, Element* const*, const MapListSetup&, CTextureDrop*, ListBox*) override {
    return nullptr;
  }
  void TextureListCreatePlain(FWWindow*, std::int32_t, std::int32_t) override {}
  // The rows show their maps as the program's lists show them.
  void TextureListRefreshItems(Element* element, FWWindow* dialog, std::int32_t list) override {
    MapListProvider().TextureListRefreshItems(element, dialog, list);
  }
  void TextureListApplyOnChecks(Element*, FWWindow*, std::int32_t) override {}
  void TextureListApplyFlagChecks(Element*, FWWindow*, std::int32_t) override {}
  void TextureListApplyOrder(Element*, FWWindow*, std::int32_t) override {}
  bool TextureListMarkSelected(Element*, FWWindow*, std::int32_t) override { return false; }
  void MapRecordListClearMarks(Element*) override {}
  // Keeps the list's item number, from which the Edit menu test sees that Copy reached the map
  // lists.
  void TextureListCopySelected(Element*, FWWindow*, std::int32_t list) override { copied.push_back(list); }
  bool TextureListDeleteSelected(Element*, FWWindow*, std::int32_t) override { return false; }
  bool TextureListReplaceSelectedImages(Element*, FWWindow*, std::int32_t) override { return false; }
  Atlas::ObjectNode* TextureListGetSelectedMap(Element*, FWWindow*, std::int32_t) override { return nullptr; }
  Atlas::ObjectNode* MapRecordAddFromChosenFile(Element*, std::int32_t, std::int16_t, std::int32_t) override {
    return nullptr;
  }
  MapRecord* MapRecordAddFromFile(const VideoImage::Vid_FileLocator&, Element*, std::int16_t, std::int16_t,
                                  std::int16_t) override {
    return nullptr;
  }
  bool MapRecordCopyFileRef(const Atlas::ObjectNode*, VideoImage::Vid_FileLocator*) override { return false; }
  std::int16_t MapRecordGetIconID(const Atlas::ObjectNode*) override { return 0; }
  void TextureDialog_OpenForMap(Atlas::ObjectNode*) override {}
  void AddMapsToElement(Element* element, Atlas::ObjectNode* maps, Channel*, std::int16_t mapType,
                        std::int16_t, std::int32_t) override {
    for (Atlas::ObjectNode* m = maps; m; m = Atlas::ObjectNodeNext(m)) {
      MapRecord* copy = NewMap(element, mapType);
      copy->imageFile = static_cast<MapRecord*>(m)->imageFile;
      Element_SetTextureMaps(element, Append(Element_GetTextureMaps(element), copy));
      // Thrown after the copy has been linked in, so the caller is left with a half-done drop that
      // it has to take back.
      if (failAfterFirst) throw std::runtime_error("the image cannot be read");
    }
  }
  bool TextureDropCanAccept(FWDragBundle*) override { return false; }
  bool TextureDropReceive(CTextureDrop&, FWDragBundle*, ListBox*) override { return false; }
  bool TextureDropBeginDrag(CTextureDrop&, FWEvent*, ListBox*) override { return false; }
  bool failAfterFirst = false;
  std::vector<std::int32_t> copied;
};

// Removing a map from the scene ends as the program's removal does.
class MapRemoval : public SceneOwnerServices {
 public:
  void TextureMap_Remove(Atlas::ObjectNode* map, bool recordUndo) override { MapListProvider_RemoveMap(map, recordUndo); }
};

// Sets up a headless program around one world element: window system, undo ring of eight steps,
// map-list double and the global illumination dialog showing that world. Tests act on controls by
// item number through Click, Type and Slide, then read the result from the world's channels with
// Value, from its record with W(), or from its map list with Maps(). Rows() reads what the dialog
// shows, which can lag behind Maps() until the texture list is refreshed.
class GIDialogsTest : public WriterTest {
 protected:
  void SetUp() override {
    auto system = std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(1280, 800));
    // Taken before the move: the framework owns the window system from here on, and the tests keep
    // this pointer to inject keys.
    ws = system.get();
    FWSetWindowSystem(std::move(system));
    WriterTest::SetUp();
    Worlds_Install();
    Atlas::FS_RegisterFolder(Atlas::kFolderTemp, Loc(Scratch() + "temp"));
    Files_InstallUndoTransfers();
    Undo_InstallStore();
    Undo_CreateRing(8);
    app_ = new FWApp;
    MapLists::Install(&lists);
    SceneOwners::Install(&removal_);
    world = WorldRecordNew(nullptr);
    Element_AddToScene(world);
    // The bake settings are shared by the whole process, so they are reset here and again in
    // TearDown; a test that sets mode 2 would otherwise change the next one.
    PhotonBakeSettings::Current() = PhotonBakeSettings{};
    ASSERT_TRUE(CreateGlobalIlluminationDialog());
    ASSERT_NE(GlobalIlluminationDialog(), nullptr);
    ShowGlobalIlluminationDialog(world);
  }
  void TearDown() override {
    // The dialog goes first, while the world and the maps it shows still exist.
    DestroyGlobalIlluminationDialog();
    MapLists::Install(nullptr);
    SceneOwners::Install(nullptr);
    // Takes the head anew each time round, since removing a set changes it, and unlinks the set
    // before freeing it.
    while (SelectionSet* s = SelectionSet_ListHead()) {
      SelectionSet_RemoveFromList(s);
      SelectionSet_Free(s);
    }
    MapRecordListFree(Element_GetTextureMaps(world));
    // The world must not keep a pointer to the freed maps when it is freed itself.
    Element_SetTextureMaps(world, nullptr);
    ElementList_Remove(world);
    WorldRecordFree(world);
    // Views waiting for deletion are deleted while the application still exists.
    FWFlushDeferredDeletes();
    if (FWHasApp()) FWDeleteApp();
    Undo_DestroyRing();
    Worlds_Uninstall();
    PhotonBakeSettings::Current() = PhotonBakeSettings{};
    WriterTest::TearDown();
  }

  MapRemoval removal_;
  DFWDialogGlobalIllumination* D() { return GlobalIlluminationDialog(); }
  // Runs the control's action without changing its value, so tests set a check box or popup first
  // and click it afterwards.
  static void Click(FWWindow* w, std::int32_t id) { w->DoControl(w->ViewMngr().FindViewById(id)); }
  // Setting the text alone stores nothing; HandleControl then makes the dialog take the field as
  // finished, which is where range checks and storing happen.
  static void Type(FWWindow* w, std::int32_t id, const char* text) {
    FWSetEditTextString(w, id, FWStr<255>(text), nullptr);
    w->HandleControl(w->ViewMngr().FindViewById(id));
  }
  static std::string Field(FWWindow* w, std::int32_t id) {
    FWDynamicString text;
    FWFindControl<EditText>(w, id)->GetText(text);
    return text.CString();
  }
  static void Slide(FWWindow* w, std::int32_t id, float value) {
    FWFindControl<Slider>(w, id)->SetValue(value);
    Click(w, id);
  }
  // Reads the world's channel and not the control, so a test sees what was stored whatever the
  // dialog shows.
  double Value(std::int32_t id) const { return DialogChannelValue(world, id); }
  // Keys for the window in front when they are read (an alert, a modal
  // dialog), not for the one that has the focus now.
  void Keys(std::initializer_list<std::uint16_t> keys) {
    ws->SetFocus(0);
    for (std::uint16_t k : keys) {
      ws->InjectKeyDown(k);
      ws->InjectKeyUp(k);
    }
  }
  void Backspaces() {
    for (int i = 0; i < 24; ++i) Keys({FWKey::kBack});
  }
  WorldElement* W() { return World_Record(world); }
  // Links the map into the world but leaves the dialog's rows as they are; tests call
  // GIDialogRefreshTextureList before they look at the rows.
  MapRecord* AddMap(std::int16_t type, const char* file) {
    MapRecord* m = NewMap(world, type);
    m->imageFile = Loc(Scratch() + file);
    Element_SetTextureMaps(world, Append(Element_GetTextureMaps(world), m));
    return m;
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (ListNode<ListBoxItem>* n = D()->TextureList()->Items().Head(); n; n = n->next)
      out.push_back(n->item->GetText().CString());
    return out;
  }
  // A snapshot of plain pointers. Undoing a deletion makes a new record, so a pointer taken before
  // it must be fetched again.
  std::vector<Atlas::ObjectNode*> Maps() {
    std::vector<Atlas::ObjectNode*> out;
    for (Atlas::ObjectNode* m = Element_GetTextureMaps(world); m; m = Atlas::ObjectNodeNext(m)) out.push_back(m);
    return out;
  }

  FWHeadlessWindowSystem* ws = nullptr;
  FWApp* app_ = nullptr;
  MapListDouble lists;
  Element* world = nullptr;
};

// Fields laid out without their box sit in the dialog's corner, 13 pixels
// wide; a popup that is not in title mode shows a fixed title.
TEST_F(GIDialogsTest, EveryFieldStandsInItsBoxAndThePopupsShowTheirChoice) {
  DFWDialogHDRI hdri;
  ASSERT_TRUE(hdri.Build());
  DFWGIGlossyDialog glossy;
  ASSERT_TRUE(glossy.Build());
  // Item numbers are separate for each dialog: 10 is a popup in the first and a field in the other
  // two.
  const struct Layout {
    FWWindow* window;
    std::vector<std::int32_t> fields, popups, sliders;
  } layouts[] = {
      {D(), {9, 17, 12, 14, 13, 6, 8, 28, 18, 19, 20, 26, 22, 24, 23}, {10, 15, 5, 27}, {38, 39, 40}},
      {&hdri, {4, 10, 16, 13, 18}, {}, {5, 7, 14, 17}},
      {&glossy, {4, 7, 8, 10}, {12}, {5, 6, 9, 11}},
  };
  for (const Layout& l : layouts) {
    for (std::int32_t id : l.fields) {
      auto* field = FWFindControl<EditText>(l.window, id);
      ASSERT_NE(field, nullptr) << id;
      EXPECT_GT(field->GetBoxRect().left, 40) << id;
      EXPECT_GT(field->GetBoxRect().Width(), 13) << id;
    }
    for (std::int32_t id : l.popups) {
      auto* popup = FWFindControl<Popup>(l.window, id);
      ASSERT_NE(popup, nullptr) << id;
      EXPECT_TRUE(popup->IsTitleMode()) << id;
    }
    for (std::int32_t id : l.sliders) EXPECT_NE(FWFindControl<Slider>(l.window, id), nullptr) << id;
  }
}

TEST_F(GIDialogsTest, EachEditStoresItsChannelOrValueInOneStepThatUndoReverts) {
  // Each case edits through the controls and reads the value back through its own function. Check
  // boxes and popups are set and then clicked, as a click alone would store the old state.
  const struct Case {
    const char* what;
    std::function<void(FWWindow*)> edit;
    std::function<double()> value;
    double before, after;
  } cases[] = {
      {"samples", [](FWWindow* d) { Type(d, 9, "300"); }, [&] { return Value(2520); }, 200, 300},
      {"a real field", [](FWWindow* d) { Type(d, 12, "5.5"); }, [&] { return Value(2550); }, 24, 5.5},
      {"a check box", [](FWWindow* d) {
         FWSetCheckBoxValue(d, 3, false, nullptr);
         Click(d, 3);
       }, [&] { return Value(2600); }, 1, 0},
      {"the count switch", [](FWWindow* d) {
         FWSetCheckBoxValue(d, 21, true, nullptr);
         Click(d, 21);
       }, [&] { return Value(2650); }, 0, 1},
      {"a slider", [](FWWindow* d) { Slide(d, 38, 2.5f); }, [&] { return Value(2760); }, 1, 2.5},
      {"secondary rays", [](FWWindow* d) {
         FWSetPopupValue(d, 10, 3, nullptr);
         Click(d, 10);
       }, [&] { return double(W()->giLevel); }, 1, 3},
      {"the source mode", [](FWWindow* d) {
         FWSetPopupValue(d, 5, 2, nullptr);
         Click(d, 5);
       }, [&] { return double(W()->giValueB); }, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Also checks the earlier cases: a step that was not fully undone would show up here as a
    // wrong starting value.
    ASSERT_DOUBLE_EQ(c.value(), c.before);
    c.edit(D());
    EXPECT_NEAR(c.value(), c.after, 1e-6);
    ASSERT_TRUE(Undo_IsAvailable());
    Undo_PerformStep();
    EXPECT_NEAR(c.value(), c.before, 1e-6);
    // Undo changes the world and not the controls, so the dialog is filled again before the next
    // case works on it.
    GIDialogRebuild();
  }
  // The same value again stores nothing and makes no step.
  Undo_DestroyRing();
  // A new ring has no steps, which lets the check below see whether the edit made one.
  Undo_CreateRing(8);
  // The real-field case undid its 5.5, so item 12 stands at 24 again and this is the same value.
  Type(D(), 12, "24");
  EXPECT_FALSE(Undo_IsAvailable());
}

TEST_F(GIDialogsTest, TheSelectionSetPopupNamesTheSetsAndItsChoiceIsUndone) {
  for (const char* name : {"Trees", "Rocks"}) {
    FWDynamicString n(name);
    SelectionSet_AddToList(nullptr, SelectionSet_Create(&n));
  }
  // The sets were added after the dialog was shown; the popup lists them once it is rebuilt.
  GIDialogRebuild();
  Popup* popup = FWFindControl<Popup>(D(), 27);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(FWGetPopupValue(D(), 27), 0) << "no set: the first entry";
  FWSetPopupValue(D(), 27, 2, nullptr);
  Click(D(), 27);
  // The popup's value serves directly as the set's index: 0 stands for no set, so the two sets are
  // 1 and 2.
  EXPECT_EQ(W()->giSet, SelectionSet_AtIndex(2));
  Undo_PerformStep();
  EXPECT_EQ(W()->giSet, nullptr);
}

// 1 to 176 are taken as typed; outside them the range alert comes up, and
// its Cancel keeps the value before.
TEST_F(GIDialogsTest, AValueOutsideOneTo176InItem17RaisesTheRangeAlert) {
  ASSERT_DOUBLE_EQ(Value(2540), 176);
  for (const char* typed : {"200", "177", "0.5"}) {
    SCOPED_TRACE(typed);
    // The alert is modal and runs inside Type, so its Escape has to be waiting beforehand. The
    // valid 150 raises no alert and leaves the key for the value after it.
    Keys({FWKey::kEscape});
    Type(D(), 17, "150");
    Type(D(), 17, typed);
    EXPECT_DOUBLE_EQ(Value(2540), 150);
    // Cancel puts the old value back into the field as well, with three decimals.
    EXPECT_EQ(Field(D(), 17), "150.000");
  }
  // Both ends belong to the range, so they are stored without an alert.
  for (const char* typed : {"1", "176"}) {
    Type(D(), 17, typed);
    EXPECT_DOUBLE_EQ(Value(2540), std::stod(typed));
  }
  // The Escape left over from a field that raised no alert is still there.
  Keys({FWKey::kEscape});
  Type(D(), 17, "100");
  // Out of range again, so the waiting Escape cancels the alert and 100 stays.
  Type(D(), 17, "500");
  EXPECT_DOUBLE_EQ(Value(2540), 100);
}

// Channel values and GI values come from project files and may hold
// anything: the dialog shows them without failing and a typed number still
// replaces them.
TEST_F(GIDialogsTest, ValuesThatAreNotNumbersOrOutOfEveryRangeShowAndCanBeReplaced) {
  const double nan = std::nan("");
  const double huge = 1e300;
  // Written straight into the channels, past the range checks that a typed number meets.
  for (auto [id, v] : {std::pair{2520, nan}, {2760, nan}, {2770, huge}, {2750, -huge}})
    Channel_SetValue(Channel_FindById(Element_GetChannels(world), id), ValueTypeDouble, &v, 5);
  // These fields choose popup entries, and none of the three numbers is a usable choice; the
  // rebuild has to cope with them.
  W()->giLevel = -7;
  W()->giValueA = 1000000;
  W()->giValueB = -1;
  GIDialogRebuild();
  // A slider given a value that is not finite could not be drawn or moved, so both its value and
  // its maximum have to be brought back to real numbers.
  for (std::int32_t slider : {38, 40}) {
    auto* s = FWFindControl<Slider>(D(), slider);
    EXPECT_TRUE(std::isfinite(s->GetMaximum())) << slider;
    EXPECT_TRUE(std::isfinite(s->GetValue())) << slider;
  }
  // Typing replaces the stored NaN and must not be compared with it in a way that drops the edit:
  // NaN differs from everything, itself included.
  Type(D(), 9, "64");
  EXPECT_DOUBLE_EQ(Value(2520), 64);
  Type(D(), 26, "3");
  EXPECT_DOUBLE_EQ(Value(2750), 3);
  // Choosing an entry replaces the 1000000 in the record with the popup's value.
  FWSetPopupValue(D(), 15, 1, nullptr);
  Click(D(), 15);
  EXPECT_EQ(W()->giValueA, 1);
  // The glossy options of a material holding the same.
  const double mode = 1e12;
  Channel_SetValue(Channel_FindById(Element_GetChannels(world), 2580), ValueTypeDouble, &mode, 5);
  Channel_SetValue(Channel_FindById(Element_GetChannels(world), 2590), ValueTypeDouble, &nan, 5);
  DFWGIGlossyDialog glossy;
  ASSERT_TRUE(glossy.Build());
  glossy.Setup(world);
  EXPECT_TRUE(std::isfinite(FWFindControl<Slider>(&glossy, 6)->GetValue()));
}

TEST_F(GIDialogsTest, ASliderMoveBelowAHundredThousandthWritesNothingAndMakesNoStep) {
  Channel* c = Channel_FindById(Element_GetChannels(world), 2760);
  ASSERT_NE(c, nullptr);
  // Differs from the 1.0 set below by 0.000004, which is under the limit of 0.00001.
  const double close = 1.000004;
  Channel_SetValue(c, ValueTypeDouble, &close, 5);
  GIDialogRebuild();
  Slide(D(), 38, 1.0f);
  // The stored value keeps its extra digits; writing the slider's rounded 1.0 over it would lose
  // them.
  EXPECT_DOUBLE_EQ(Value(2760), close);
  EXPECT_FALSE(Undo_IsAvailable());
  // A move of about 0.5 is well over the limit, so it reaches the channel, the field beside the
  // slider and the undo ring.
  Slide(D(), 38, 1.5f);
  EXPECT_DOUBLE_EQ(Value(2760), 1.5);
  EXPECT_EQ(Field(D(), 22), "1.500");
  EXPECT_TRUE(Undo_IsAvailable());
}

TEST_F(GIDialogsTest, GIIsNotSwitchedOnWhileThePhotonsAreInMode2) {
  PhotonBakeSettings::Current().mode = 2;
  FWSetCheckBoxValue(D(), 2, true, nullptr);
  Click(D(), 2);
  // The box was set before the click, so the dialog has to clear it again as well as leave channel
  // 2510 at 0.
  EXPECT_FALSE(FWGetCheckBoxValue(D(), 2));
  EXPECT_DOUBLE_EQ(Value(2510), 0);
  ASSERT_EQ(feedback.alerts.size(), 1u);
  EXPECT_EQ(feedback.alerts[0].substr(0, 2), "2 ");
  // The same click goes through once the mode is 0, which shows that the mode alone held it back.
  PhotonBakeSettings::Current().mode = 0;
  FWSetCheckBoxValue(D(), 2, true, nullptr);
  Click(D(), 2);
  EXPECT_DOUBLE_EQ(Value(2510), 1);
  // The colour switch shows and hides its colour.
  FWSetCheckBoxValue(D(), 11, true, nullptr);
  Click(D(), 11);
  EXPECT_TRUE(D()->ViewMngr().FindViewById(16)->IsVisible());
}

// The switches go through the program's own lists.
TEST_F(GIDialogsTest, TheListShowsTheGITexturesAndItsCheckBoxesSwitchThemOff) {
  // Replaces the double that SetUp installed, so the list's checks act on real map options.
  MapListProvider_Install();
  AddMap(18, "Sky.hdr");
  // A map of type 1 belongs to the world but is no illumination map, so it gets no row.
  AddMap(1, "Wood.png");
  MapRecord* hall = AddMap(18, "Hall.hdr");
  GIDialogRefreshTextureList();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Sky.hdr", "Hall.hdr"}));
  EXPECT_TRUE(D()->ViewMngr().FindViewById(42)->IsDisabled()) << "no row selected";
  // The second row is Hall.hdr, the third map of the world, so the row's place is not the map's
  // place.
  ListNode<ListBoxItem>* second = D()->TextureList()->Items().Head()->next;
  second->item->SetChecked(false);
  second->item->SetSelected(true);
  // 1029 is the texture list itself; its click passes the rows' checks on to the maps and updates
  // the buttons that depend on a selection.
  Click(D(), 1029);
  EXPECT_TRUE(hall->options & kMapOptionOff);
  EXPECT_FALSE(D()->ViewMngr().FindViewById(42)->IsDisabled());
  EXPECT_EQ(GIDialogTextureSelection(), (std::vector<Atlas::ObjectNode*>{hall}));
}

// The program's own map lists: a deleted texture goes in one step that
// Undo takes back, a dropped one is copied in one step, and rows dragged
// into another order take the world's maps along (by their sort key).
TEST_F(GIDialogsTest, TheProgramsListsDeleteAddAndReorderTheWorldsTextures) {
  MapListProvider_Install();
  // The undo of a deletion makes the map again through the map code.
  MapRecords_Install();
  MapRender::Install(&maps);
  MapRecords::Install(&maps);
  MapRecord* sky = AddMap(18, "Sky.hdr");
  MapRecord* wood = AddMap(1, "Wood.png");
  MapRecord* hall = AddMap(18, "Hall.hdr");
  // Maps as a project file gives them: without sub-records.
  for (MapRecord* m : {sky, wood, hall}) m->primitive.reset(), m->second.reset();
  GIDialogRefreshTextureList();
  // Selects Hall, as Wood has no row; deleting by row number would remove Wood instead.
  D()->TextureList()->Items().Head()->next->item->SetSelected(true);
  const std::int32_t depth = Undo_Depth();
  Click(D(), 42);
  // Wood stays in the world's list although the dialog does not show it.
  EXPECT_EQ(Maps(), (std::vector<Atlas::ObjectNode*>{sky, wood}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Sky.hdr"}));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  GIDialogRefreshTextureList();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Sky.hdr", "Hall.hdr"}));
  ASSERT_EQ(Maps().size(), 3u);
  // The undone deletion built a new record, so the old pointer is dead and the map is taken from
  // its place in the list.
  hall = static_cast<MapRecord*>(Maps()[2]);

  // Made with type 1 and without an owner. The drop adds a copy that appears among the
  // illumination maps, so the source stays with the test and is freed below.
  MapRecord* dome = MapRecordCreate(nullptr, 1, 0, 1, 3, nullptr);
  dome->imageFile = Loc(Scratch() + "Dome.hdr");
  EXPECT_TRUE(GITextureDrop(world, dome));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Sky.hdr", "Hall.hdr", "Dome.hdr"}));
  EXPECT_EQ(Undo_Depth(), depth + 1) << "the undone step went, the drop made one";
  MapRecordFree(dome);

  // Dome, Sky, Hall in the rows: the maps of type 18 follow around Wood.
  ListBox* list = D()->TextureList();
  // Keeps the rows' ids and texts, because removing the items deletes them and the ids are what
  // ties a row to its map.
  std::vector<std::pair<std::int32_t, std::string>> rows;
  for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next)
    rows.emplace_back(n->item->GetId(), n->item->GetText().CString());
  list->RemoveAllItems();
  // From Sky, Hall, Dome the places 2, 0, 1 give Dome, Sky, Hall.
  for (int i : {2, 0, 1}) list->AddItem(FWDynamicString(rows[i].second.c_str()), rows[i].first, nullptr);
  // No row is selected yet, so the new row order must not reach the world and Wood keeps its
  // second place.
  MapListProvider().TextureListApplyOrder(world, D(), 1029);
  EXPECT_EQ(Maps()[1], wood) << "rows moved by a drag leave the dragged one selected";
  list->Items().Head()->item->SetSelected(true);
  MapListProvider().TextureListApplyOrder(world, D(), 1029);
  // The rows' maps come back in the rows' order, together where their sort
  // key puts them (before Wood, whose key is higher).
  ASSERT_EQ(Maps().size(), 4u);
  // Wood has gone from the second place to the last: Dome, Sky, Hall, Wood.
  EXPECT_EQ(Maps()[3], wood);
  GIDialogRefreshTextureList();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Dome.hdr", "Sky.hdr", "Hall.hdr"}));
  // Reordering relinks the nodes, so the backward links are checked against the forward ones too.
  for (Atlas::ObjectNode* m = Element_GetTextureMaps(world); m; m = m->next)
    if (m->next) {
      EXPECT_EQ(m->next->previous, m);
    }
  // GIDialogsTest's own TearDown withdraws just the map lists and the scene owners, so the test
  // takes back these services itself.
  Materials::Install(nullptr);
  MapPartSlot::Install(nullptr);
}

// Deleting adjacent selected maps removes each of them once: the maps
// behind a removed one are neither skipped nor visited again; the
// environment dialog's list follows the removed environment maps.
TEST_F(GIDialogsTest, TheProgramsListsDeleteAdjacentSelectedMapsInOneStep) {
  struct Refreshes : EnvironmentMapRefreshServices {
    void RefreshEnvironmentDialogMaps() override { ++count; }
    int count = 0;
  } refreshes;
  // The object is local to this test, so it is withdrawn again before the test ends.
  EnvironmentMapRefresh::Install(&refreshes);
  MapListProvider_Install();
  // This local list hides the fixture's map double of the same name.
  std::vector<MapRecord*> maps;
  for (const char* name : {"A.hdr", "B.hdr", "C.hdr", "D.hdr", "E.hdr"}) maps.push_back(AddMap(18, name));
  GIDialogRefreshTextureList();
  ListNode<ListBoxItem>* row = D()->TextureList()->Items().Head();
  // Selects rows 1 to 3, which are B, C and D. Their neighbours A and E must survive, so a walk
  // that skips or goes one too far is seen at either end.
  for (int i = 0; row; row = row->next, ++i) row->item->SetSelected(i >= 1 && i <= 3);
  const std::int32_t depth = Undo_Depth();
  EXPECT_TRUE(MapListProvider().TextureListDeleteSelected(world, D(), 1029));
  EXPECT_EQ(Maps(), (std::vector<Atlas::ObjectNode*>{maps[0], maps[4]}));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  // Three maps removed, one refresh: the environment dialog is told once per deletion and not once
  // per map.
  EXPECT_EQ(refreshes.count, 1);
  GIDialogRefreshTextureList();
  // Returns false when there is nothing to delete, and then neither the undo ring nor the
  // environment dialog hears of it.
  EXPECT_FALSE(MapListProvider().TextureListDeleteSelected(world, D(), 1029)) << "no row selected";
  EXPECT_EQ(Undo_Depth(), depth + 1) << "nothing deleted, no step";
  EXPECT_EQ(refreshes.count, 1);
  EnvironmentMapRefresh::Install(nullptr);
}

// Copies added with a fitting code are fitted to the element with that
// alignment; the code that keeps each copy's own placement leaves it.
TEST_F(GIDialogsTest, TheProgramsListsFitAddedCopiesUnlessTheyKeepTheirOwn) {
  MapListProvider_Install();
  MapRecord* source = MapRecordCreate(nullptr, 1, 1, 1, 3, nullptr);
  source->cropRect = FWRect(0, 0, 400, 200);
  // Values that a fitting would overwrite, so a copy that still has 7 and 5 was left alone.
  source->params.doubles[0] = 7;
  source->offset[2] = 5;
  for (std::int32_t fitting : {kMapFittingOwn, 3}) {
    MapListProvider().AddMapsToElement(world, source, nullptr, 0, 0, fitting);
    // Copies go to the end of the world's list, so the last map is the one just added; on the
    // second round the first copy is still in front of it.
    Atlas::ObjectNode* last = Element_GetTextureMaps(world);
    while (last && last->next) last = last->next;
    ASSERT_NE(last, nullptr);
    const MapRecord* copy = static_cast<MapRecord*>(last);
    if (fitting == kMapFittingOwn) {
      EXPECT_EQ(copy->params.doubles[0], 7.0);
      EXPECT_EQ(copy->offset[2], 5.0);
    } else {
      // The extent of 1 divided by the crop's 400 pixels, in place of the source's 7.
      EXPECT_DOUBLE_EQ(copy->params.doubles[0], 1.0 / 400) << "a world's extents are 1s";
      EXPECT_DOUBLE_EQ(copy->offset[2], 0.5);
      EXPECT_EQ(copy->rotation[1], 180.0);
    }
  }
  // The lists added copies, so the source still belongs to the test.
  MapRecordFree(source);
}

// The marks are the maps' list marks: clearing them leaves the option bit
// of the same number, which every new map has set, as it was.
TEST_F(GIDialogsTest, TheProgramsListsMarkTheSelectedMapsAndLeaveTheirOptions) {
  MapListProvider_Install();
  MapRecord* sky = AddMap(18, "Sky.hdr");
  MapRecord* hall = AddMap(18, "Hall.hdr");
  const std::uint32_t options = sky->options;
  // Without this bit set at the start, the check at the end could not tell whether clearing the
  // marks had touched the options.
  ASSERT_NE(options & (1u << 2), 0u);
  GIDialogRefreshTextureList();
  D()->TextureList()->Items().Head()->next->item->SetSelected(true);
  EXPECT_TRUE(MapListProvider().TextureListMarkSelected(world, D(), 1029));
  EXPECT_EQ(sky->listMarks, 0u);
  // Bit 2 of listMarks, and not of options: Hall has it and the unselected Sky has not.
  EXPECT_EQ(hall->listMarks, 1u << 2);
  MapListProvider().MapRecordListClearMarks(world);
  EXPECT_EQ(hall->listMarks, 0u);
  for (MapRecord* m : {sky, hall}) EXPECT_EQ(m->options, options);
}

// Copy puts the selected rows' maps on the clipboard as texture maps and
// leaves no mark behind.
TEST_F(GIDialogsTest, TheProgramsListsCopyTheSelectedMaps) {
  MapListProvider_Install();
  MapRecords_Install();
  MapRender::Install(&maps);
  MapRecords::Install(&maps);
  // The clipboard outlives a single test, so it is emptied before and after.
  ClearClipboard();
  MapRecord* sky = AddMap(18, "Sky.hdr");
  MapRecord* hall = AddMap(18, "Hall.hdr");
  GIDialogRefreshTextureList();
  MapListProvider().TextureListCopySelected(world, D(), 1029);
  // Copying with no row selected must leave the clipboard without maps rather than put an empty
  // list on it.
  EXPECT_FALSE(ClipboardHasType(kMapsClipType)) << "no row selected";
  D()->TextureList()->Items().Head()->next->item->SetSelected(true);
  MapListProvider().TextureListCopySelected(world, D(), 1029);
  // Copying marks the selected maps on the way; a mark left behind would add them to a later
  // operation that goes by marks.
  EXPECT_EQ(sky->listMarks | hall->listMarks, 0u);
  Atlas::ObjectNode* copied = nullptr;
  Channel* channels = nullptr;
  // Reads the clipboard back as a paste would. The maps and channels it hands out belong to the
  // test, which frees both.
  ASSERT_EQ(MapsPasteFromClipboard(&copied, &channels), MaterialReadResult::kRead);
  ASSERT_EQ(Atlas::ObjectNodeCount(copied), 1);
  EXPECT_EQ(std::string(static_cast<MapRecord*>(copied)->imageFile.Locator().Leaf().CString()), "Hall.hdr");
  MapRecordListFree(copied);
  ChannelList_Free(channels);
  ClearClipboard();
  Materials::Install(nullptr);
  MapPartSlot::Install(nullptr);
}

TEST_F(GIDialogsTest, ADropWhoseMapCannotBeMadeLeavesTheListAndShowsOneAlert) {
  MapRecord* sky = AddMap(18, "Sky.hdr");
  GIDialogRefreshTextureList();
  MapRecord* dropped = MapRecordCreate(nullptr, 1, 0, 1, 3, nullptr);
  dropped->imageFile = Loc(Scratch() + "Dome.hdr");
  // Two maps in one drop: Dome.hdr and one without a file.
  Atlas::ObjectNode* chain = Append(dropped, MapRecordCreate(nullptr, 1, 0, 1, 3, nullptr));

  // The double adds a copy of the first map and then throws, so the drop has to remove that copy
  // again for the world to hold Sky alone.
  lists.failAfterFirst = true;
  EXPECT_FALSE(GITextureDrop(world, chain));
  EXPECT_EQ(Maps(), (std::vector<Atlas::ObjectNode*>{sky}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Sky.hdr"}));
  // One alert for the whole drop, carrying the text of the exception.
  ASSERT_EQ(feedback.alerts.size(), 1u);
  EXPECT_NE(feedback.alerts[0].find("the image cannot be read"), std::string::npos) << feedback.alerts[0];

  lists.failAfterFirst = false;
  // dropped is the head of the chain, so both maps are added; the one without a file shows as a
  // row with empty text.
  EXPECT_TRUE(GITextureDrop(world, dropped));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Sky.hdr", "Dome.hdr", ""}));
  EXPECT_EQ(feedback.alerts.size(), 1u);
  // Frees both sources through the head; the world keeps its own copies.
  MapRecordListFree(chain);
}

TEST_F(GIDialogsTest, TheGlossyWarningFollowsTheWorldsSwitches) {
  // The first failing condition gives the warning. GI off gives 215 in either mode tried; with GI
  // on, mode 2 without the second switch gives 216; a missing refinement gives 217 in modes 1 and
  // 2. In mode 1 the second switch is not asked for, so 1, 0, 0 gives 217 and not 216.
  const struct Case {
    double gi, second, refine;
    std::int32_t mode;
    std::int16_t warning;
  } cases[] = {
      {0, 1, 1, 2, 215},  // GI off, whatever the mode
      {0, 0, 0, 0, 215},
      {1, 0, 1, 2, 216},
      {1, 0, 0, 1, 217},
      {1, 1, 0, 2, 217},
      {1, 1, 1, 2, 0},
  };
  Element* material = world;  // any element with the channels 2580 to 2670
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gi << c.second << c.refine << c.mode);
    for (auto [id, v] : {std::pair{2510, c.gi}, {2600, c.second}, {2740, c.refine}})
      Channel_SetValue(Channel_FindById(Element_GetChannels(world), id), ValueTypeDouble, &v, 5);
    DFWGIGlossyDialog glossy;
    ASSERT_TRUE(glossy.Build());
    // Setup comes after the channels are written; the click on the popup then works the warning
    // out for the chosen mode.
    glossy.Setup(material);
    FWSetPopupValue(&glossy, 12, c.mode, nullptr);
    Click(&glossy, 12);
    EXPECT_EQ(glossy.Warning(), c.warning);
    // Item 15 shows the warning, so it is hidden when the number is 0.
    EXPECT_EQ(glossy.ViewMngr().FindViewById(15)->IsVisible(), c.warning != 0);
  }
}

TEST_F(GIDialogsTest, GlossyOKStoresEveryRowInOneStepAndCancelStoresNothing) {
  Element* material = world;
  const double angle = 25;
  Channel_SetValue(Channel_FindById(Element_GetChannels(world), 2650), ValueTypeDouble, &angle, 5);
  // Cancel runs first: it must leave 25 and 1 in place, which are then the values that the OK
  // round starts from and undoes to.
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    Undo_DestroyRing();
    Undo_CreateRing(8);
    DFWGIGlossyDialog glossy;
    ASSERT_TRUE(glossy.Build());
    glossy.Setup(material);
    EXPECT_EQ(Field(&glossy, 7), "25.000");
    // The smallest angle is 10, so 25 puts the slider at 15, and moving it to 20 makes the field
    // 30.
    EXPECT_NEAR(Dialog_GetSliderValue(&glossy, 5), 15, 1e-6) << "the slider holds value - min";
    Slide(&glossy, 5, 20);
    EXPECT_EQ(Field(&glossy, 7), "30.000") << "the field holds slider + min";
    // Set without the field's own action, so OK has to read the text from the field itself.
    FWSetEditTextString(&glossy, 8, FWStr<255>("0.75"), nullptr);
    // RunModal does not return until a key closes the dialog, so the key is queued first.
    Keys({ok ? FWKey::kReturn : FWKey::kEscape});
    const std::uint8_t result = glossy.RunModal();
    EXPECT_EQ(result != 0, ok);
    // Closing with OK stores nothing by itself; the caller stores after RunModal returns non-zero.
    if (result) glossy.Store();
    EXPECT_DOUBLE_EQ(Value(2650), ok ? 30 : 25);
    EXPECT_DOUBLE_EQ(Value(2660), ok ? 0.75 : 1);
    EXPECT_EQ(Undo_IsAvailable(), ok);
    if (!ok) continue;
    // A single step takes back both rows, which shows that Store did not make one for each
    // channel.
    Undo_PerformStep();
    EXPECT_DOUBLE_EQ(Value(2650), 25);
    EXPECT_DOUBLE_EQ(Value(2660), 1);
  }
}

// Counts the calls, as the tests need to know whether and how often the owner was told.
class OwnerDouble : public HDRIDialogOwner {
 public:
  void HDRIOptionsChanged() override { ++told; }
  int told = 0;
};

TEST_F(GIDialogsTest, AWidthOfZeroOrBelowIsAHundredthInTheCurveAndItsEnd) {
  MapHDRSettings h;
  h.tone.values[0] = 2;  // scale
  h.tone.values[1] = 1;  // exponent
  for (float w : {0.0f, -3.0f, 0.01f}) {
    h.tone.values[2] = w;
    EXPECT_FLOAT_EQ(HDRICurveWidth(h), 0.01f) << w;
    // With the width held at 0.01, 0.005 lies halfway: 1 - 0.5 = 0.5, raised to exponent + 1 = 2
    // gives 0.25, and the scale 2 makes it 2 * 0.75 = 1.5. A width of 0 used as it stands would
    // divide by zero.
    EXPECT_NEAR(HDRICurveValue(h, 0.005), 2 * (1 - std::pow(0.5, 2)), 1e-5) << w;
  }
  h.tone.values[2] = 4;
  // Here 1 / 4 leaves 0.75, whose square is 0.5625, so the result is 2 * 0.4375 = 0.875; the text
  // below rounds it to 0.88.
  EXPECT_DOUBLE_EQ(HDRICurveValue(h, 1), 2 * (1 - 0.75 * 0.75));
  EXPECT_STREQ(HDRICurveEndText(h).CString(), "Y(1) = 0.88");
}

TEST_F(GIDialogsTest, HDRIShowsAGITextureWithAFixedWidthAndCancelPutsTheSettingsBack) {
  MapRecord* sky = AddMap(18, "Sky.hdr");
  MapRecord* wood = AddMap(1, "Wood.hdr");
  for (MapRecord* m : {sky, wood}) {
    MapHDRSettings& h = m->hdr;
    h.low.value = 0.5f;
    h.high.value = 3.0f;
    h.high.measured = 8.0f;  // the image's top level
    h.tone.values[2] = 0.0f;            // no width
  }
  {
    DFWDialogHDRI d;
    ASSERT_TRUE(d.Build());
    d.Setup(*sky);
    // An illumination map shows the fixed width 1 in a disabled field, although its record holds
    // 0.
    EXPECT_EQ(Field(&d, 18), "1.000");
    EXPECT_TRUE(d.ViewMngr().FindViewById(18)->IsDisabled());
    EXPECT_FALSE(d.ViewMngr().FindViewById(19)->IsVisible());
    EXPECT_TRUE(FWGetCheckBoxValue(&d, 15));
  }
  DFWDialogHDRI d;
  ASSERT_TRUE(d.Build());
  d.Setup(*wood);
  EXPECT_TRUE(d.ViewMngr().FindViewById(19)->IsVisible());
  Type(&d, 16, "2");
  Type(&d, 13, "1");
  // An edit goes into the map's record at once, which is why Cancel needs Restore.
  EXPECT_EQ(wood->hdr.tone.values[0], 2.0f);
  // Levels run from 0 to the image's top level + 1.
  Keys({FWKey::kEscape});
  // The top level is 8, so the limit is 9: 9.5 raises the alert, which the waiting Escape cancels,
  // and 9 itself is accepted.
  Type(&d, 10, "9.5");
  EXPECT_EQ(wood->hdr.high.value, 3.0f);
  Type(&d, 10, "9");
  EXPECT_EQ(wood->hdr.high.value, 9.0f);
  EXPECT_TRUE(d.LevelsChanged());
  // Puts back the settings that Setup found, the levels as well as the curve's scale.
  d.Restore();
  EXPECT_EQ(wood->hdr.high.value, 3.0f);
  EXPECT_EQ(wood->hdr.tone.values[0], 1.0f);
}

TEST_F(GIDialogsTest, HDRITellsItsOwnerOnCancelAndOfLevelsOrColoursOnOK) {
  MapRecord* wood = AddMap(1, "Wood.hdr");
  wood->hdr.high.measured = 8.0f;
  {
    OwnerDouble owner;
    // RunHDRIDialog is modal, so the key that closes it is queued before the call.
    Keys({FWKey::kReturn});
    EXPECT_TRUE(RunHDRIDialog(wood, &owner));
    EXPECT_EQ(owner.told, 0) << "nothing changed";
    Keys({FWKey::kEscape});
    EXPECT_FALSE(RunHDRIDialog(wood, &owner));
    // Cancel tells the owner even with nothing changed, whereas OK above did not.
    EXPECT_EQ(owner.told, 1);
  }
  // What counts as a change of levels: the levels and colours, not the curve.
  const struct Case {
    std::int32_t item;
    const char* typed;
    bool levels;
  } cases[] = {{4, "0.25", true}, {10, "2", true}, {13, "3", false}, {16, "2", false}, {18, "5", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    DFWDialogHDRI d;
    ASSERT_TRUE(d.Build());
    d.Setup(*wood);
    Type(&d, c.item, c.typed);
    EXPECT_EQ(d.LevelsChanged(), c.levels);
    // All cases share one map, so each has to leave the settings as it found them.
    d.Restore();
  }
  DFWDialogHDRI d;
  ASSERT_TRUE(d.Build());
  d.Setup(*wood);
  // Colour bytes start with alpha, so red is at index 1, the byte checked below.
  const std::uint8_t red[4] = {255, 255, 0, 0};
  Dialog_SetColorButtonValue(&d, 8, red);
  Click(&d, 8);
  EXPECT_TRUE(d.LevelsChanged());
  EXPECT_EQ(wood->hdr.low.colour[1], 255);
}

// The Edit menu with the dialog in front: the texture list with the focus is
// the dialog's current item (Copy copies its selected rows, Cut and Clear
// leave it); texture maps pasted go to the world's illumination maps.
class MapsReader : public TextureMapPasteServices {
 public:
  // Accepts whatever is on the clipboard, so a paste goes on to Apply, where the element and the
  // map group are recorded.
  bool SelectionPaste_Read(const ClipboardSnapshot&) override { return true; }
  void SelectionPaste_Apply(Element* element, std::int32_t group) override {
    applied.push_back({element, group});
  }
  void SelectionPaste_Done() override {}
  std::vector<std::pair<Element*, std::int32_t>> applied;
};

TEST_F(GIDialogsTest, TheEditMenuCopiesAndPastesTheTextureList) {
  shell_test::MenuStateDouble state;
  // The menus ask this object for their state while they update, so it is in place before they are
  // installed.
  MenuState::Install(&state);
  FileMenu_Install();
  ASSERT_TRUE(App_InstallMenus());
  PreferencesMenu_Install();
  MapsReader reader;
  TextureMapPaste::Install(&reader);
  ClearClipboard();
  // Updates the item before reading it, as its text depends on the focus and the clipboard; an
  // absent item gives a readable text instead of a null access.
  auto text = [](std::int16_t item) {
    FWUserOp* op = shell_test::UpdatedItem(kMenuEdit, item);
    return op ? std::string(op->Text().CString()) : "(no item)";
  };

  AddMap(18, "Hall.hdr");
  GIDialogRefreshTextureList();
  D()->Show();
  // The Edit menu goes by the front window and its focus, so both are set before an item is looked
  // at.
  D()->BringToFront();
  D()->ViewMngr().SetFocusView(D()->TextureList());
  ASSERT_TRUE(GIDialogTextureListHasFocus());
  // No row selected: nothing to copy.
  EXPECT_FALSE(shell_test::ItemEnabled(kMenuEdit, 4));
  D()->TextureList()->Items().Head()->item->SetSelected(true);
  EXPECT_EQ(text(4), "Copy Illumination Image");
  ASSERT_TRUE(shell_test::RunIfEnabled(kMenuEdit, 4));
  // The double is still installed here, so the command is recorded with the list's item number and
  // nothing reaches the clipboard.
  EXPECT_EQ(lists.copied, (std::vector<std::int32_t>{1029}));
  EXPECT_FALSE(shell_test::ItemEnabled(kMenuEdit, 3));
  EXPECT_FALSE(shell_test::ItemEnabled(kMenuEdit, 6));

  const std::uint8_t bytes[4] = {1, 2, 3, 4};
  // The type alone decides the menu text; the four bytes are arbitrary because the reader takes
  // anything.
  PutClipboardData(Atlas::MakeFourCC("TWMP"), bytes, sizeof bytes);
  EXPECT_EQ(text(5), "Paste Texture Maps");
  ASSERT_TRUE(shell_test::RunIfEnabled(kMenuEdit, 5));
  // The paste goes to the dialog's world with 18, the type of its illumination maps.
  EXPECT_EQ(reader.applied, (std::vector<std::pair<Element*, std::int32_t>>{{world, 18}}));

  ClearClipboard();
  // reader and state are locals, so both are withdrawn before they go out of scope.
  TextureMapPaste::Install(nullptr);
  MenuState::Install(nullptr);
  App_ResetMenuDispatch();
}

}  // namespace

