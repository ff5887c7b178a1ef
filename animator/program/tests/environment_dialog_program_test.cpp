// The environment dialog under the program: its categories of the camera's
// and the world's environment maps, the switches of a row and of a whole
// column (each change one undo step), the category buttons, the light-set
// popup, the preset buttons, and a drop that fails part way.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "rendered_scene_fixture.h"
#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/files/project_operations.h"
#include "animator/materials/ibl/environment_ui/environment_dialog.h"
#include "animator/materials/ibl/ibl_preset_load.h"
#include "animator/materials/ibl/ibl_preset_services.h"
#include "animator/materials/ibl/ibl_project_state.h"
#include "animator/materials/map_list_services.h"
#include "animator/materials/texture_ui/texture_lists.h"
#include "animator/media/vid_file_locator.h"
#include "animator/media/vid_write_png.h"
#include "animator/rigging/commands/world_dialog.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/ibl_light_set.h"
#include "animator/scene/map_record.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/element_dialog_edit.h"
#include "base/object_list.h"
#include "base/string_lists.h"
#include "framework/application.h"
#include "framework/controls/control_access.h"
#include "framework/controls/popup.h"
#include "framework/draw/image_buffer.h"
#include "framework/file_dialog_services.h"
#include "framework/headless/headless_window_system.h"
#include "framework/window_system.h"
#include "framework/view_manager.h"

namespace {

namespace fs = std::filesystem;
using Dialog = DFWDialogEnvironment;

// Answers the file choosers without showing a window. An empty chosen path counts as cancel, a set
// one is handed back as the open dialog's answer, and the save dialog is declined. SetUp installs
// it so a chooser cannot hold up a test.
class CancelledFiles : public FileDialogServices {
 public:
  bool RunOpenDialog(const std::string&, const std::vector<FWFileFilter>&, const std::string&, std::int32_t&,
                     std::string& path) override {
    ++asked;
    if (chosen.empty()) return false;
    path = chosen;
    return true;
  }
  bool RunSaveDialog(const std::string&, const std::string&, const std::vector<FWFileFilter>&,
                     std::string&) override {
    ++asked;
    return false;
  }
  std::string chosen;
  int asked = 0;
};

// The program's lists with the file chooser answered: the file given, or
// cancelled for none.
class ChosenFileLists : public TextureLists {
 public:
  // Stands in for the choice of the file alone: the record itself is still made by the inherited
  // MapRecordAddFromFile. Without a chosen path it returns null and adds nothing. Role and
  // projection arrive as 32-bit values and are narrowed to the 16 bits that call is given.
  Atlas::ObjectNode* MapRecordAddFromChosenFile(Element* element, std::int32_t role, std::int16_t mapType,
                                                std::int32_t projection) override {
    ++asked;
    if (chosen.empty()) return nullptr;
    const VideoImage::Vid_FileLocator file(Atlas::FS_Locator(chosen.c_str()));
    return MapRecordAddFromFile(file, element, std::int16_t(role), mapType, std::int16_t(projection));
  }
  std::string chosen;
  int asked = 0;
};

// Counts the calls that reach the preset palette, so a test can tell that a button got through
// without any palette being open.
class PaletteDouble : public IBLPresetBrowserServices {
 public:
  void BrowsePresetFolder(const Atlas::FS_Locator&) override { ++browsed; }
  void RefreshPresetFolder() override { ++refreshed; }
  int browsed = 0, refreshed = 0;
};

// The element's maps in list order; a null element gives an empty vector. The pointers are
// borrowed from the element, so read them again after a delete, an undo or a rolled back drop.
std::vector<MapRecord*> MapsOf(Element* e) {
  std::vector<MapRecord*> out;
  for (Atlas::ObjectNode* n = e ? Element_GetTextureMaps(e) : nullptr; n; n = Atlas::ObjectNodeNext(n))
    out.push_back(static_cast<MapRecord*>(n));
  return out;
}

// Gives each test a new project, its first camera and world, the dialog, and an image file to make
// maps from. Services and state that SetUp replaces are global, so TearDown has to put them back
// before the fixture's own members are destroyed.
class EnvironmentDialogTest : public rendered_scene::RenderedSceneTest {
 protected:
  void SetUp() override {
    RenderedSceneTest::SetUp();
    if (!FWHasApp()) {
      new FWApp;  // the lists notify the dialog through the application
      // Remembered so that TearDown deletes an application made here and leaves one that was
      // already running.
      ownApp_ = true;
    }
    Undo_CreateRing(16);
    // The whole state is copied before the next line changes it, and TearDown writes the copy
    // back, so a popup choice in one test does not reach the next.
    kept_ = IBLState();
    // With empty categories hidden, Rows lists just the categories that hold maps. A test that
    // needs an empty one turns them on through kEmptyPopup.
    IBLState().showEmptyCategories = 0;
    ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "env.prj").c_str()))) << LastAlert();
    FileDialogs::Install(&files_);
    keptLists_ = MapLists::Get();
    MapLists::Install(&lists_);
    IBLPresetBrowsers::Install(&palette_);
    // The dialog may already exist. TearDown deletes it only when it was created here.
    made_ = !EnvironmentDialog();
    if (made_) {
      ASSERT_TRUE(CreateEnvironmentDialog());
    }
    ASSERT_NE(EnvironmentDialog(), nullptr);
    camera_ = Element_FirstOfKind(kKindCamera);
    world_ = Element_FirstOfKind(kKindWorld);
    ASSERT_NE(camera_, nullptr);
    ASSERT_NE(world_, nullptr);
    image_ = folder_ / "sky.png";
    // Maps are added from a file on disk, so a real PNG is written into the test's folder.
    ImageBuffer image(FWRect{0, 0, 16, 8});
    Atlas::FS_Locator file(image_.c_str());
    ASSERT_TRUE(VideoImage::WritePNG(image, file, nullptr));
  }
  void TearDown() override {
    // The dialog is reset, and deleted if it was made here, while the camera and world it lists
    // still exist; the scene is freed further down.
    ResetEnvironmentDialog();
    if (made_) DeleteEnvironmentDialog();
    IBLPresetBrowsers::Install(nullptr);
    FileDialogs::Install(nullptr);
    MapLists::Install(keptLists_);
    // The light set is cleared before SelectionSet_FreeAll, so the state does not keep pointing at
    // a freed set.
    SetIBLLightSet(nullptr);
    FreeScene();
    SelectionSet_FreeAll();
    Undo_DestroyRing();
    IBLState() = kept_;
    if (ownApp_) FWDeleteApp();
    RenderedSceneTest::TearDown();
  }

  // Adds the test image to the owner with role 2 and projection 3. The map type decides the
  // category row it appears under: on the camera 21 goes to key -1 and 22 to -2, on the world 20
  // goes to -3 and 18 to -5.
  MapRecord* AddMap(Element* owner, std::int16_t mapType) {
    const VideoImage::Vid_FileLocator file(Atlas::FS_Locator(image_.c_str()));
    return MapLists::Get()->MapRecordAddFromFile(file, owner, 2, mapType, 3);
  }
  std::size_t AlertCount() const { return feedback_->feedback.alerts.size(); }
  Dialog* Open() {
    OpenEnvironmentDialog(world_);
    return EnvironmentDialog();
  }
  // The rows as "key:text", map rows indented by a blank.
  static std::vector<std::string> Rows(Dialog* d) {
    // Walks two levels, the categories and the maps under them. A Background category holding map
    // 7 comes out as "-1:Background" followed by " 7".
    std::vector<std::string> out;
    for (ListNode<ListBoxItem>* n = d->List()->Items().Head(); n; n = n->next) {
      auto* category = static_cast<CListBoxItem*>(n->item);
      out.push_back(std::to_string(category->GetId()) + ":" + category->GetText().CString());
      for (ListNode<ListBoxItem>* c = category->Children().Head(); c; c = c->next)
        out.push_back(" " + std::to_string(c->item->GetId()));
    }
    return out;
  }
  // One search serves both kinds of row, since categories have negative keys and map rows carry
  // their map's id. Null means no such row. Look a row up again after the list is rebuilt rather
  // than keeping the pointer.
  static CListBoxItem* RowOfKey(Dialog* d, std::int32_t key) {
    for (ListNode<ListBoxItem>* n = d->List()->Items().Head(); n; n = n->next) {
      auto* category = static_cast<CListBoxItem*>(n->item);
      if (category->GetId() == key) return category;
      for (ListNode<ListBoxItem>* c = category->Children().Head(); c; c = c->next)
        if (c->item->GetId() == key) return static_cast<CListBoxItem*>(c->item);
    }
    return nullptr;
  }
  static void Choose(Dialog* d, std::int32_t popup, std::int32_t entry) {
    auto* control = FWFindControl<Popup>(d, popup);
    ASSERT_NE(control, nullptr);
    // Selecting sets the popup's entry, and DoControl then tells the dialog, as a user's choice
    // would. Entries count from 0. A failed assertion in this helper leaves the helper, not the
    // test that called it.
    control->SelectItem(entry);
    d->DoControl(control);
  }
  static void Press(Dialog* d, std::int32_t item) {
    FWView* view = d->ViewMngr().FindViewById(item);
    ASSERT_NE(view, nullptr);
    d->DoControl(view);
  }
  static void Select(Dialog* d, CListBoxItem* row) {
    // Clearing first makes the row the sole selection. The row is marked directly rather than by a
    // click, so the buttons are brought up to date by hand before a test reads them.
    d->List()->ClearSelection();
    row->SetSelected(true);
    d->UpdateButtons();
  }
  static bool Active(Dialog* d, std::int32_t item) {
    FWView* view = d->ViewMngr().FindViewById(item);
    // An item that is not found counts as inactive, just like a disabled one.
    return view && !view->IsDisabled();
  }
  // A click on a row's check (kHitCheck) or mark (kHitMark) column, as the
  // list takes it: the switch toggles and the dialog is notified.
  static void ClickSwitch(Dialog* d, CListBoxItem* row, std::int32_t column) {
    CEnvListBox* list = d->List();
    // ClickMark takes a slot of the row cache, not a row, so the list is laid out first and the
    // cache is then searched for the slot that shows this row.
    list->Relayout();
    for (std::int32_t slot = 0; slot < list->GetCacheCapacity(); ++slot)
      if (list->CachedRow(slot).node == row) return list->ClickMark(slot, column, FWRect{}, 0);
    ADD_FAILURE() << "row not shown";
  }

  CancelledFiles files_;
  ChosenFileLists lists_;
  MapListServices* keptLists_ = nullptr;
  PaletteDouble palette_;
  IBLProjectState kept_;
  bool made_ = false;
  bool ownApp_ = false;
  Element* camera_ = nullptr;
  Element* world_ = nullptr;
  fs::path image_;
};

TEST_F(EnvironmentDialogTest, ListsTheCamerasAndTheWorldsMapsByKindAndPopupFourShowsEveryCategory) {
  MapRecord* background = AddMap(camera_, 21);
  MapRecord* reflection = AddMap(world_, 20);
  MapRecord* environment = AddMap(world_, 18);
  Dialog* d = Open();
  ASSERT_TRUE(d->IsVisible());
  EXPECT_EQ(d->Camera(), camera_);
  // The camera's map comes first and the world's follow, in the order of the category keys. Keys
  // -2, -4 and -6 are absent because those categories are empty.
  const std::vector<std::string> shown{"-1:Background", " " + std::to_string(background->id),
                                       "-3:Reflection", " " + std::to_string(reflection->id),
                                       "-5:Environment", " " + std::to_string(environment->id)};
  EXPECT_EQ(Rows(d), shown);

  // Entry 0 flips the setting from the 0 that SetUp wrote to 1, after which all six categories are
  // listed.
  Choose(d, Dialog::kEmptyPopup, 0);
  EXPECT_EQ(IBLState().showEmptyCategories, 1);
  std::vector<std::string> categories;
  // Map rows start with a blank, so this keeps the category rows alone.
  for (const std::string& row : Rows(d))
    if (row[0] != ' ') categories.push_back(row);
  EXPECT_EQ(categories, (std::vector<std::string>{"-1:Background", "-2:Foreground", "-3:Reflection",
                                                  "-4:Refraction", "-5:Environment", "-6:World reflection"}));
}

TEST_F(EnvironmentDialogTest, ACategoryRowAddsAMapOfItsTypeToItsOwnerAndOnlyAMapRowDeletes) {
  // A map on the other owner, there to show at the end that the delete touched just the camera's
  // list.
  AddMap(world_, 20);
  Dialog* d = Open();
  // Foreground has no map yet, so its row exists only once empty categories are shown.
  Choose(d, Dialog::kEmptyPopup, 0);
  Select(d, RowOfKey(d, -2));
  EXPECT_TRUE(Active(d, Dialog::kAddButton));
  EXPECT_FALSE(Active(d, Dialog::kDeleteButton));
  EXPECT_FALSE(Active(d, Dialog::kReplaceButton));

  lists_.chosen = image_.string();
  Press(d, Dialog::kAddButton);
  const std::vector<MapRecord*> maps = MapsOf(camera_);
  ASSERT_EQ(maps.size(), 1u);
  // The type follows from the selected category: key -2 gives 22, and the map lands on the camera
  // although the dialog was opened on the world.
  EXPECT_EQ(maps[0]->mapType, 22);
  EXPECT_EQ(maps[0]->role, 2);
  ASSERT_NE(RowOfKey(d, maps[0]->id), nullptr) << "the list follows the new map";

  Select(d, RowOfKey(d, maps[0]->id));
  EXPECT_TRUE(Active(d, Dialog::kDeleteButton));
  // The Edit menu copies the selected map while the dialog is in front.
  d->Show();
  // ElementDialogEdit_Front answers for the dialog in front, so this one has to be shown and
  // raised before it is asked.
  d->BringToFront();
  ElementDialogEdit* edit = ElementDialogEdit_Front();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->DialogEdit_Kind(), kEnvironmentDialogId);
  FWDynamicString label;
  EXPECT_EQ(edit->DialogEdit_CopyChoice(label), ElementDialogEdit::CopyChoice::kCopies);
  EXPECT_NE(std::string(label.CString()).find("Foreground"), std::string::npos) << label.CString();
  Press(d, Dialog::kDeleteButton);
  // Read from the camera again, since the earlier vector still holds the deleted record.
  EXPECT_TRUE(MapsOf(camera_).empty());
  EXPECT_EQ(MapsOf(world_).size(), 1u);
}

TEST_F(EnvironmentDialogTest, ARowsSwitchesWriteTheMapInOneUndoStep) {
  MapRecord* map = AddMap(world_, 18);
  Dialog* d = Open();
  const std::int32_t depth = Undo_Depth();
  ClickSwitch(d, RowOfKey(d, map->id), FWOutlineView::kHitCheck);
  // The option bit means off, so clicking the check of a map that is on sets the bit.
  EXPECT_EQ(map->options & kMapOptionOff, kMapOptionOff);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  ClickSwitch(d, RowOfKey(d, map->id), FWOutlineView::kHitMark);
  // Bit 15 of mapFlags is the link switch shown in the mark column.
  EXPECT_NE(map->mapFlags & (1u << 15), 0u);
  EXPECT_EQ(Undo_Depth(), depth + 2);
  // Each click recorded one step, so two undos are needed to take back both switches.
  Undo_PerformStep();
  Undo_PerformStep();
  // Fetched again, because the undo may have put other records in the world's list than the one
  // the old pointer names.
  map = MapsOf(world_).at(0);
  EXPECT_EQ(map->options & kMapOptionOff, 0u);
  EXPECT_EQ(map->mapFlags & (1u << 15), 0u);
}

TEST_F(EnvironmentDialogTest, AContextClickOnAColumnTurnsEveryMapInTheClickedMapsState) {
  MapRecord* a = AddMap(camera_, 21);
  MapRecord* b = AddMap(world_, 20);
  MapRecord* off = AddMap(world_, 18);
  // One map starts off, so the column is mixed: a and b on, this one off.
  off->options |= kMapOptionOff;
  Dialog* d = Open();
  CEnvListBox* list = d->List();

  // The clicked map is on, so the maps that are on go off with it, and the third is already off.
  // All three then share one state, which is why the second click turns on even the map that began
  // off.
  ASSERT_TRUE(list->ContextClickRow(RowOfKey(d, a->id), FWOutlineView::kHitCheck));
  EXPECT_EQ(a->options & kMapOptionOff, kMapOptionOff);
  EXPECT_EQ(b->options & kMapOptionOff, kMapOptionOff);
  EXPECT_FALSE(RowOfKey(d, b->id)->IsChecked());
  ASSERT_TRUE(list->ContextClickRow(RowOfKey(d, a->id), FWOutlineView::kHitCheck));
  for (MapRecord* m : {a, b, off}) EXPECT_EQ(m->options & kMapOptionOff, 0u);

  // Linking: a newly linked map takes the rotation of the first other
  // linked one.
  a->mapFlags |= 1u << 15;
  // The two ids belong to different owners: a's channel is in the camera's list and b's in the
  // world's. The rotation is therefore set through camera_ and read back through world_.
  const std::int32_t aTurn = a->placementChannels[MapChannels::kRotationY];
  const std::int32_t bTurn = b->placementChannels[MapChannels::kRotationY];
  ASSERT_NE(aTurn, 0);
  ASSERT_NE(bTurn, 0);
  SetDouble(camera_, aTurn, 30);
  // The link bit of a was written straight into the record, so the rows are rebuilt to show it
  // before the click.
  d->RebuildList();
  // The clicked map is not linked, so b and the third map become linked while a stays as it is. At
  // that point a is the one map already linked, and its 30 is what b must take over.
  ASSERT_TRUE(list->ContextClickRow(RowOfKey(d, b->id), FWOutlineView::kHitMark));
  EXPECT_NE(b->mapFlags & (1u << 15), 0u);
  EXPECT_NE(off->mapFlags & (1u << 15), 0u);
  EXPECT_NE(a->mapFlags & (1u << 15), 0u) << "a linked map is not in the clicked state";
  double turned = 0;
  Channel* bChannel = Channel_FindById(Element_GetChannels(world_), bTurn);
  ASSERT_NE(bChannel, nullptr);
  Channel_EvaluateAtZero(bChannel, ValueTypeDouble, &turned);
  EXPECT_DOUBLE_EQ(turned, 30);
  EXPECT_TRUE(RowOfKey(d, off->id)->IsMarked());

  // The expander of an open category closes every category.
  ASSERT_TRUE(list->ContextClickRow(RowOfKey(d, -1), FWOutlineView::kHitExpander));
  for (int i = 0; i < kIBLImageKindCount; ++i) EXPECT_EQ(d->ExpandedFlags()[i], 0) << i;
  // A category row does not take a context click on the check column, nor a map row one on the
  // expander; both calls report that nothing was handled.
  EXPECT_FALSE(list->ContextClickRow(RowOfKey(d, -1), FWOutlineView::kHitCheck));
  EXPECT_FALSE(list->ContextClickRow(RowOfKey(d, a->id), FWOutlineView::kHitExpander));
}

TEST_F(EnvironmentDialogTest, ChoosingTheCurrentLightSetRecordsNothingAndAnotherIsOneUndoStep) {
  const FWDynamicString first("Keys"), second("Fills");
  // Passing null starts a new list, and the second set is added to it, which gives Keys position 1
  // and Fills position 2.
  SelectionSet* keys = SelectionSet_AddToList(nullptr, SelectionSet_Create(&first));
  SelectionSet_AddToList(keys, SelectionSet_Create(&second));
  SetIBLLightSet(keys);
  Dialog* d = Open();
  auto* popup = FWFindControl<Popup>(d, Dialog::kLightSetPopup);
  ASSERT_NE(popup, nullptr);
  // Two sets give three entries, because entry 0 comes before them. An entry number is thus the
  // same as the set's position.
  EXPECT_EQ(popup->GetItemCount(), 3);
  EXPECT_EQ(popup->GetSelectedItem(), 1);

  const std::int32_t depth = Undo_Depth();
  Choose(d, Dialog::kLightSetPopup, 1);
  EXPECT_EQ(Undo_Depth(), depth);
  Choose(d, Dialog::kLightSetPopup, 2);
  EXPECT_EQ(IBLLightSetPosition(), 2);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  // Undoing the single step takes the position from 2 back to 1.
  Undo_PerformStep();
  EXPECT_EQ(IBLLightSetPosition(), 1);
}

TEST_F(EnvironmentDialogTest, PresetButtonsGiveTheirTipsAndSavingRefreshesThePalette) {
  Dialog* d = Open();
  // The preset buttons have consecutive ids, which the loop relies on and which also gives each
  // button its string.
  for (std::int32_t item = Dialog::kLoadPreset; item <= Dialog::kSavePreset; ++item) {
    FWView* button = d->ViewMngr().FindViewById(item);
    ASSERT_NE(button, nullptr);
    const FWRect frame = button->GetFrame();
    FWDynamicString tip, expected;
    // FWPoint takes the vertical coordinate first. Two units in from the top left corner lies
    // inside the button.
    ASSERT_TRUE(d->GetToolTip(FWPoint{std::int16_t(frame.top + 2), std::int16_t(frame.left + 2)}, tip));
    // The strings count from 1, so kLoadPreset itself, at offset 0, uses string 1.
    GetIndStringToFWString(expected, 25607, item - Dialog::kLoadPreset + 1);
    EXPECT_FALSE(expected.IsEmpty());
    EXPECT_EQ(std::string(tip.CString()), expected.CString());
  }
  FWDynamicString tip;
  FWView* list = d->ViewMngr().FindViewById(Dialog::kList);
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(d->GetToolTip(FWPoint{std::int16_t(list->GetFrame().top + 2), std::int16_t(list->GetFrame().left + 2)},
                             tip));

  // The new preset's folder is asked for; Escape declines it.
  auto* ws = static_cast<FWHeadlessWindowSystem*>(&FWGetWindowSystem());
  // The key is injected before the press, so the answer is already waiting when the save asks its
  // question.
  ws->SetFocus(0);
  ws->InjectKeyDown(FWKey::kEscape);
  ws->InjectKeyUp(FWKey::kEscape);
  Press(d, Dialog::kSavePreset);
  // The palette is refreshed once even though the question was declined.
  EXPECT_EQ(palette_.refreshed, 1);
  Press(d, Dialog::kPresetFolder);
  EXPECT_EQ(palette_.browsed, 1);
}

TEST_F(EnvironmentDialogTest, ADropThatFailsPartWayLeavesTheCategoryAsItWasAndShowsOneAlert) {
  MapRecord* kept = AddMap(world_, 20);
  Dialog* d = Open();
  // The selected row decides where the drop goes, here the world's reflection category.
  Select(d, RowOfKey(d, kept->id));
  const std::size_t alerts = AlertCount();
  // The first map lands, the second fails.
  SetEnvironmentMapPlacer([this](Element* owner, Atlas::ObjectNode*, Channel*, std::int16_t mapType) {
    // The map is really added before the throw, so the drop has something to take back and the
    // check for a single remaining map means something.
    AddMap(owner, mapType);
    throw std::runtime_error("disk full");
  });
  MapRecord dropped;
  EXPECT_FALSE(EnvironmentDialogDrop(&dropped, nullptr));
  // The placer captures this test, so it is removed as soon as the drop returns.
  SetEnvironmentMapPlacer(nullptr);
  const std::vector<MapRecord*> maps = MapsOf(world_);
  ASSERT_EQ(maps.size(), 1u);
  // Compared by id, since undoing a partial drop may leave a different record in place of the old
  // one.
  EXPECT_EQ(maps[0]->id, kept->id);
  EXPECT_EQ(AlertCount(), alerts + 1);
  EXPECT_NE(LastAlert().find("disk full"), std::string::npos) << LastAlert();
  EXPECT_EQ(Rows(d), (std::vector<std::string>{"-3:Reflection", " " + std::to_string(kept->id)}));
}

// The selected map drags out of the list as a texture map: released over
// the world dialog's reflection list it becomes a reflection map there;
// released back over the environment list it adds nothing.
TEST_F(EnvironmentDialogTest, TheSelectedMapDragsOutToAnotherListButNotBackOntoItsOwn) {
  MapRecord* background = AddMap(camera_, 21);
  Dialog* d = Open();
  Select(d, RowOfKey(d, background->id));
  // The world dialog is destroyed at the end only if this test created it.
  const bool madeWorld = !WorldDialog();
  if (madeWorld) ASSERT_TRUE(WorldDialogCreate());
  WorldDialogShow(world_);
  // The page is chosen by map type, 20 being reflection, the type the dropped map must end up
  // with.
  WorldDialogShowPage(20);
  auto* target = FWFindControl<ListBox>(WorldDialog(), 1036);
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(target->IsShown());
  auto& ws = static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem());
  auto releaseOver = [&](FWWindow* window, ListBox* list) {
    // Aims at the middle of the list. The frame is relative to the window, so the window's origin
    // is added before scaling to pixels: edges 10 and 110, origin 200 and scale 2 give (60 + 200)
    // * 2 = 520.
    const FWRect f = list->GetFrame();
    const float scale = GetScreenScale();
    const FWPixelPoint over{int(float((f.left + f.right) / 2 + window->GetOriginH()) * scale),
                            int(float((f.top + f.bottom) / 2 + window->GetOriginV()) * scale)};
    // The move and the release are injected before the drag starts, so StartDrag finds its end
    // already waiting.
    ws.InjectMouseMove(window->GetNativeWindow(), over);
    ws.InjectButtonUp(window->GetNativeWindow(), over);
    FWEvent event{};
    return d->List()->GetDropHandler()->StartDrag(&event, d->List());
  };

  // StartDrag returns false here although the map lands, and again for the drop on its own list.
  // The owners' map lists are what tell the two cases apart.
  EXPECT_FALSE(releaseOver(WorldDialog(), target));
  std::vector<MapRecord*> worldMaps = MapsOf(world_);
  ASSERT_EQ(worldMaps.size(), 1u) << "the dragged map landed in the world's list";
  EXPECT_EQ(worldMaps[0]->mapType, 20);
  EXPECT_STREQ(worldMaps[0]->imageFile.Locator().PathString().c_str(), image_.c_str());
  EXPECT_EQ(MapsOf(camera_).size(), 1u) << "a copy: the camera keeps its map";

  // The world dialog lies over the environment dialog: out of the way.
  WorldDialogClose();
  if (madeWorld) WorldDialogDestroy();
  // Taken after the first drop, so it measures the second alone, which must record no undo step.
  const std::int32_t depth = Undo_Depth();
  Select(d, RowOfKey(d, background->id));
  EXPECT_FALSE(releaseOver(d, d->List()));
  EXPECT_EQ(MapsOf(camera_).size(), 1u) << "dropped on the list it came from";
  EXPECT_EQ(MapsOf(world_).size(), 1u);
  EXPECT_EQ(Undo_Depth(), depth);
}

// The presets load backgrounds onto the dialog's camera also while the
// dialog is hidden (from the palette): a camera taken out of the scene
// meanwhile is no longer that camera.
TEST_F(EnvironmentDialogTest, ACameraRemovedWhileTheDialogIsHiddenIsNoLongerThePresetsCamera) {
  Element* second = Element_Create(kKindCamera);
  Element_AddToScene(second);
  Dialog* d = Open();
  // Checks that the dialog lists both cameras, so that entry 1 below is the second one.
  ASSERT_EQ(d->Cameras().size(), 2u);
  Choose(d, Dialog::kCameraPopup, 1);
  ASSERT_EQ(EnvironmentDialogCamera(), second);
  d->Hide();
  Element_RemoveFromScene(second, false);
  // After the removal second serves only as a pointer to compare with. The lookup falls back to
  // the remaining camera without the dialog being shown again.
  EXPECT_NE(EnvironmentDialogCamera(), second);
  EXPECT_EQ(EnvironmentDialogCamera(), camera_);
  EXPECT_EQ(d->Camera(), camera_);
}

}  // namespace
