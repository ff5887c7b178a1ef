// The camera dialog's texture lists in the started program: a map added
// from a chosen picture, switched off by its row's check and both edits
// undone step by step; a file that is no picture; a declined link; maps
// dragged between the lists and shaders dropped on them; a new image; a
// map deleted from its row's menu, saved and reopened.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/headless/headless_window_system.h"
#include "framework/tests/native_test_window.h"
#include "animator/dialogs/open_file_dialogs.h"
#include "animator/channels/channel.h"
#include "animator/channels/channel_reads.h"
#include "animator/channels/channel_values.h"
#include "animator/elements/camera_dialog.h"
#include "animator/elements/camera_lock_set.h"
#include "animator/elements/camera_settings.h"
#include "animator/elements/records/camera_record.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/files/project_operations.h"
#include "animator/handoff/gi_dialogs.h"
#include "animator/handoff/map_list_provider.h"
#include "animator/files/project_state.h"
#include "animator/materials/texture_ui/keyed_list_box.h"
#include "animator/materials/map_list_services.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/texture_ui/texture_dialog.h"
#include "animator/materials/texture_ui/texture_scrap.h"
#include "animator/plugin_host/shader_scrap.h"
#include "animator/program/tests/started_program.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/map_record.h"
#include "animator/scene/undo_ring.h"
#include "base/object_list.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box_item.h"
#include "base/string_lists.h"
#include "framework/drag_drop.h"
#include "framework/dialogs.h"
#include "framework/draw_context.h"
#include "framework/image_codec/png_file.h"
#include "framework/dependable.h"
#include "framework/view_manager.h"

namespace {

using started_program::StartedProgram;
namespace fs = std::filesystem;

// A window under the dialogs that, painted while a modal dialog runs,
// types the armed answer into it and presses Return.
class Answerer : public NativeTestWindow {
 public:
  Answerer() : NativeTestWindow({0, 0, 10, 10}) {}
  void Arm(std::string text) {
    text_ = std::move(text);
    armed_ = true;
    FWGetWindowSystem().Invalidate(GetNativeWindow());
  }
  void Draw(FWEvent*, FWDrawContext*) override {
    if (!armed_) return;
    FWWindow* front = FWGetFrontWindow();
    if (!OpenFileDialogs_Running() || !front || front == this || front == CameraDialog()) {
      FWGetWindowSystem().Invalidate(GetNativeWindow());  // not asked yet: look again
      return;
    }
    armed_ = false;
    auto& ws = static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem());
    ws.SetFocus(0);
    ws.InjectText(text_);
    ws.SetFocus(0);
    ws.InjectKeyDown(FWKey::kReturn);
    ws.InjectKeyUp(FWKey::kReturn);
  }

 private:
  std::string text_;
  bool armed_ = false;
};

class TextureListsProgram : public StartedProgram {
 protected:
  // A new project's camera in the camera dialog.
  Element* CameraInDialog() {
    if (!Start()->Started()) return nullptr;
    files_.next = (scratch_ / "maps.prj").string();
    Menu(1);
    Element* camera = Element_FirstOfKind(kKindCamera);
    if (camera) OpenCameraDialogFor(camera);
    answerer_ = std::make_unique<Answerer>();
    return camera;
  }
  void TearDown() override {
    answerer_.reset();
    if (CameraDialog()) CloseCameraDialog();
    StartedProgram::TearDown();
  }
  // The camera in the dialog with one projected map added from a picture;
  // null when either fails.
  Element* CameraWithAMap() {
    Element* camera = CameraInDialog();
    if (!camera) return nullptr;
    Choose(Picture());
    Click(97);
    return Maps(camera).size() == 1 ? camera : nullptr;
  }
  // The next open dialog (the texture question, which shows a preview of
  // its own) is answered with the file.
  void Choose(const fs::path& file) { answerer_->Arm(file.string()); }
  static void Click(std::int32_t id) { CameraDialog()->DoControl(CameraDialog()->ViewMngr().FindViewById(id)); }
  static ListBox* List(std::int32_t id) { return FWFindControl<ListBox>(CameraDialog(), id); }
  static std::vector<MapRecord*> Maps(Element* camera) {
    std::vector<MapRecord*> out;
    for (Atlas::ObjectNode* m = Element_GetTextureMaps(camera); m; m = Atlas::ObjectNodeNext(m))
      out.push_back(static_cast<MapRecord*>(m));
    return out;
  }
  fs::path Picture(const char* name = "wall.png", int width = 4, int height = 2) {
    const std::vector<std::uint8_t> bgra(std::size_t(4 * width * height), 200);
    std::string message;
    const fs::path file = scratch_ / name;
    EXPECT_TRUE(FWWritePngBGRA(file, bgra.data(), width, height, 4 * width, message)) << message;
    return file;
  }
  static MapRecord* RowMap(Element* camera, std::int32_t list, std::int32_t row) {
    return static_cast<MapRecord*>(
        Atlas::ObjectNodeFindID(Element_GetTextureMaps(camera), List(list)->GetItem(row)->GetId()));
  }
  // The map, with its owner's channels, as a texture drag carries it.
  static void AddTextureScrap(FWDragBundle& bundle, MapRecord* map) {
    auto* scrap = new TextureScrap;
    scrap->AddMap(*map, Element_GetChannels(map->owner));
    bundle.AddScrap(scrap);
  }
  static Channel* RotationY(const MapRecord* m) {
    return Channel_FindById(Element_GetChannels(m->owner), m->placementChannels[MapChannels::kRotationY]);
  }
  // The sub-folders of the camera's maps folder: one per map.
  static std::int32_t MapFolders(Element* camera) {
    const Channel* maps = Channel_FindById(Element_GetChannels(camera), 1000000);
    std::int32_t count = 0;
    for (const Channel* c = Element_GetChannels(camera); c; c = Channel_Next(c))
      if (maps && c->parent == maps) ++count;
    return count;
  }
  std::unique_ptr<Answerer> answerer_;
};

TEST_F(TextureListsProgram, AnAddedMapSwitchedOffIsUndoneOneStepAtATime) {
  Element* camera = CameraInDialog();
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(dynamic_cast<ListBoxPKey*>(List(1100)), nullptr) << "the dialog's lists are the keyed ones";
  ASSERT_TRUE(Maps(camera).empty());
  const std::int32_t depth = Undo_Depth();

  Choose(Picture());
  Click(97);  // the projected maps' Add
  ASSERT_EQ(Maps(camera).size(), 1u);
  MapRecord* map = Maps(camera)[0];
  EXPECT_EQ(map->imageRect, FWRect(0, 0, 4, 2));
  EXPECT_NE(map->channelFolder, 0) << "made with its channels";
  EXPECT_EQ(Undo_Depth(), depth + 1);
  ListBox* list = List(1100);
  ASSERT_EQ(list->Items().Count(), 1);
  ListBoxItem* row = list->GetItem(0);
  EXPECT_EQ(row->GetId(), Atlas::ObjectNodeID(map));
  EXPECT_TRUE(row->IsChecked());

  list->ClickMark(0, FWOutlineView::kHitCheck, FWRect(), 0);
  EXPECT_TRUE(map->options & kMapOptionOff);
  EXPECT_EQ(Undo_Depth(), depth + 2);

  Undo_PerformStep();
  ASSERT_EQ(Maps(camera).size(), 1u);
  EXPECT_FALSE(Maps(camera)[0]->options & kMapOptionOff);
  Undo_PerformStep();
  EXPECT_TRUE(Maps(camera).empty());
}

// A press on a row goes to the list, in each list the dialog shows: a list
// that came after its placeholder left every press to the placeholder.
TEST_F(TextureListsProgram, APressOnARowReachesItsList) {
  Element* camera = CameraWithAMap();
  ASSERT_NE(camera, nullptr);
  FWWindow* dialog = CameraDialog();
  int shown = 0;
  PreorderTraversal<FWView> walk(dialog->ViewMngr().GetViewTree());
  for (FWView* v = walk.First(); v; v = walk.Next()) {
    auto* list = dynamic_cast<ListBoxPKey*>(v);
    if (!list || !list->IsVisible() || !list->IsShown()) continue;
    ++shown;
    const FWRect f = list->GetFrame();
    EXPECT_EQ(dialog->ViewMngr().FindViewAt(FWPoint(f.top + 6, f.left + f.Width() / 2), false), list)
        << "list " << list->GetItemId();
  }
  EXPECT_GT(shown, 0);
}

TEST_F(TextureListsProgram, AFileThatIsNoPictureAddsNothingAndSaysSo) {
  Element* camera = CameraInDialog();
  ASSERT_NE(camera, nullptr);
  const fs::path text = scratch_ / "notes.png";
  std::ofstream(text) << "not a picture";
  Choose(text);
  const std::int32_t depth = Undo_Depth();
  Click(97);
  EXPECT_TRUE(Maps(camera).empty());
  EXPECT_EQ(Undo_Depth(), depth);
  FWDynamicString said;
  GetIndStringToFWString(said, 25102, 143);
  ASSERT_FALSE(feedback_.alerts.empty());
  EXPECT_EQ(feedback_.alerts.back().second, said.CString());
}

// Answers every question the same way and counts them.
class Answering : public project_test::RecordingFeedback {
 public:
  explicit Answering(bool yes) : yes_(yes) {}
  bool AskYesNo(const FWString&) override { return ++asked, yes_; }
  int asked = 0;

 private:
  bool yes_;
};

TEST_F(TextureListsProgram, ADeclinedLinkPutsTheRowsSecondCheckBack) {
  Element* camera = CameraInDialog();
  ASSERT_NE(camera, nullptr);
  Answering declining(false);
  UserFeedback::Install(&declining);
  Choose(Picture());
  Click(97);
  ASSERT_EQ(Maps(camera).size(), 1u);
  MapRecord* map = Maps(camera)[0];
  const std::int32_t depth = Undo_Depth();
  List(1100)->ClickMark(0, FWOutlineView::kHitMark, FWRect(), 0);
  EXPECT_EQ(declining.asked, 1);
  EXPECT_FALSE(List(1100)->GetItem(0)->IsMarked());
  EXPECT_FALSE(map->mapFlags & (1u << 23));
  EXPECT_EQ(Undo_Depth(), depth) << "nothing changed, no step";
  UserFeedback::Install(&feedback_);
}

// The link set changes in the step that sets the flag: Undo takes back
// both the flag and the camera's links to the groups it reaches.
TEST_F(TextureListsProgram, UndoingASwitchedOnLinkTakesBackTheFlagAndTheLinks) {
  Element* camera = CameraInDialog();
  ASSERT_NE(camera, nullptr);
  Choose(Picture());
  Click(97);
  ASSERT_EQ(Maps(camera).size(), 1u);
  MapRecord* map = Maps(camera)[0];
  Element* group = Element_Create(kKindGroup);
  Element_AddToScene(group);
  CameraSetMapTarget(camera, 1, nullptr);  // the maps reach every object
  Answering agreeing(true);
  UserFeedback::Install(&agreeing);
  CLSet& links = GetGlobalCLSet();
  const std::int32_t depth = Undo_Depth(), before = links.Count();

  List(1100)->ClickMark(0, FWOutlineView::kHitMark, FWRect(), 0);
  EXPECT_EQ(agreeing.asked, 1);
  EXPECT_TRUE(map->mapFlags & (1u << 23));
  EXPECT_EQ(links.Count(), before + 1);
  ASSERT_NE(links.FindFirst(camera, group, map), nullptr);
  EXPECT_EQ(Undo_Depth(), depth + 1);

  Undo_PerformStep();
  map = Maps(camera)[0];
  EXPECT_FALSE(map->mapFlags & (1u << 23));
  EXPECT_EQ(links.Count(), before);
  EXPECT_EQ(links.FindFirst(camera, nullptr, map), nullptr);
  UserFeedback::Install(&feedback_);
}

// Switching on the link of an environment map (a background plate of type
// 21) gives it the rotation curve of the linked one; Undo takes it back.
TEST_F(TextureListsProgram, ALinkedEnvironmentMapTakesTheRotationOfTheOtherLinkedOne) {
  Element* camera = CameraInDialog();
  ASSERT_NE(camera, nullptr);
  for (int i = 0; i < 2; ++i) {
    Choose(Picture());
    Click(59);  // the plates' Add
  }
  ASSERT_EQ(Maps(camera).size(), 2u);
  ASSERT_EQ(List(1062)->Items().Count(), 2);
  MapRecord* first = static_cast<MapRecord*>(Atlas::ObjectNodeFindID(Element_GetTextureMaps(camera),
                                                                    List(1062)->GetItem(0)->GetId()));
  MapRecord* second = static_cast<MapRecord*>(Atlas::ObjectNodeFindID(Element_GetTextureMaps(camera),
                                                                     List(1062)->GetItem(1)->GetId()));
  ASSERT_TRUE(first && second);
  const auto rotationY = [camera](const MapRecord* m) {
    return Channel_FindById(Element_GetChannels(camera), m->placementChannels[MapChannels::kRotationY]);
  };
  ASSERT_NE(rotationY(first), nullptr);
  ASSERT_NE(rotationY(second), nullptr);
  List(1062)->ClickMark(0, FWOutlineView::kHitMark, FWRect(), 0);
  ASSERT_TRUE(first->mapFlags & (1u << 15));
  const double keys[2] = {10, 80};
  Channel_InsertKey(rotationY(first), 0, ValueTypeDouble, &keys[0]);
  Channel_InsertKey(rotationY(first), 10, ValueTypeDouble, &keys[1]);
  ASSERT_EQ(Channel_MainKeyCount(rotationY(first)), 2);
  const std::int32_t keysBefore = Channel_MainKeyCount(rotationY(second));
  const std::int32_t depth = Undo_Depth();

  List(1062)->ClickMark(1, FWOutlineView::kHitMark, FWRect(), 0);
  EXPECT_TRUE(second->mapFlags & (1u << 15));
  EXPECT_EQ(Channel_MainKeyCount(rotationY(second)), 2);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  second = static_cast<MapRecord*>(Atlas::ObjectNodeFindID(Element_GetTextureMaps(camera),
                                                           List(1062)->GetItem(1)->GetId()));
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->mapFlags & (1u << 15));
  EXPECT_EQ(Channel_MainKeyCount(rotationY(second)), keysBefore);
}

// A plate dragged out of its list onto the projected maps' list comes in
// as a projected map with its rotation curve, in one undo step; dropped on
// the list it came from, nothing happens.
TEST_F(TextureListsProgram, AMapDraggedToAnotherListKeepsItsAnimationAndNotItsOwnList) {
  Element* camera = CameraInDialog();
  ASSERT_NE(camera, nullptr);
  Choose(Picture());
  Click(59);  // the plates' Add
  ASSERT_EQ(Maps(camera).size(), 1u);
  MapRecord* plate = Maps(camera)[0];
  const double keys[2] = {10, 80};
  Channel_InsertKey(RotationY(plate), 0, ValueTypeDouble, &keys[0]);
  Channel_InsertKey(RotationY(plate), 10, ValueTypeDouble, &keys[1]);
  auto* drop = dynamic_cast<CTextureDrop*>(List(1062)->GetDropHandler());
  ASSERT_NE(drop, nullptr) << "the lists take drops";
  ASSERT_EQ(List(1100)->GetDropHandler(), drop) << "one drop target for the dialog";

  FWDragBundle bundle;
  AddTextureScrap(bundle, plate);
  EXPECT_TRUE(drop->CanAccept(&bundle));
  const std::int32_t depth = Undo_Depth();
  ASSERT_TRUE(List(1100)->IsShown());
  drop->SetSourceList(List(1100));
  drop->Drop(&bundle, List(1100));
  EXPECT_EQ(Maps(camera).size(), 1u) << "dropped on the list it came from";
  EXPECT_EQ(Undo_Depth(), depth);

  drop->SetSourceList(List(1062));
  drop->Drop(&bundle, List(1100));
  drop->SetSourceList(nullptr);
  ASSERT_EQ(Maps(camera).size(), 2u);
  ASSERT_EQ(List(1100)->Items().Count(), 1);
  MapRecord* copy = RowMap(camera, 1100, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->mapType, 9) << "the projected maps' type";
  ASSERT_NE(RotationY(copy), nullptr);
  EXPECT_EQ(Channel_MainKeyCount(RotationY(copy)), 2) << "the curve came along";
  EXPECT_EQ(MapFolders(camera), 2);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_EQ(Maps(camera).size(), 1u);
}

// The selected row drags out through the program's drag run: released over
// another list of the dialog, its map lands there.
TEST_F(TextureListsProgram, TheSelectedRowDragsOutOfItsList) {
  Element* camera = CameraInDialog();
  ASSERT_NE(camera, nullptr);
  Choose(Picture());
  Click(97);  // a projected map
  ASSERT_EQ(Maps(camera).size(), 1u);
  // The plates' lists and the projected maps' list lie on different panels:
  // the first list shown besides 1100 takes the drop.
  ListBox* target = nullptr;
  for (std::int32_t id : {1062, 1068})
    if (List(id)->IsShown()) target = List(id);
  ListBox* source = List(1100);
  if (!target || !source->IsShown()) GTEST_SKIP() << "the dialog shows one list at a time";
  source->GetItem(0)->SetSelected(true);
  auto& ws = static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem());
  FWWindow* dialog = CameraDialog();
  const FWRect f = target->GetFrame();
  const float scale = GetScreenScale();
  const FWPixelPoint over{int(float((f.left + f.right) / 2 + dialog->GetOriginH()) * scale),
                          int(float((f.top + f.bottom) / 2 + dialog->GetOriginV()) * scale)};
  ws.InjectMouseMove(dialog->GetNativeWindow(), over);
  ws.InjectButtonUp(dialog->GetNativeWindow(), over);
  FWEvent event{};
  EXPECT_FALSE(source->GetDropHandler()->StartDrag(&event, source));
  EXPECT_EQ(Maps(camera).size(), 2u);
  EXPECT_EQ(target->Items().Count(), 1);
}

// Of a shader drag with a shader plug-in and a picture only the shader
// becomes a map, without a word; a single file that is no shader says so.
TEST_F(TextureListsProgram, ADroppedShaderBecomesAShaderMapAndAnythingElseIsPassedOver) {
  Element* camera = CameraInDialog();
  ASSERT_NE(camera, nullptr);
  for (const char* file : {"probe_dialog_64.so", "probe_dialog_64.rsc"})
    fs::copy_file(fs::path(TEST_SHADER_DIR) / file, scratch_ / file);
  const Atlas::FS_Locator shader((scratch_ / "probe_dialog_64.so").c_str());
  const Atlas::FS_Locator picture(Picture().c_str());
  auto* drop = dynamic_cast<CTextureDrop*>(List(1100)->GetDropHandler());
  ASSERT_NE(drop, nullptr);
  const std::size_t alerts = feedback_.alerts.size();
  {
    FWDragBundle bundle;
    auto* scrap = new ShaderScrap(false);
    scrap->AddShader(shader);
    scrap->AddShader(picture);
    bundle.AddScrap(scrap);
    EXPECT_TRUE(drop->CanAccept(&bundle));
    drop->Drop(&bundle, List(1100));
  }
  ASSERT_EQ(Maps(camera).size(), 1u);
  EXPECT_EQ(Maps(camera)[0]->projection, kProjectionShaderMap);
  EXPECT_EQ(Maps(camera)[0]->imageFile.Locator().PathString(), shader.PathString());
  EXPECT_EQ(feedback_.alerts.size(), alerts);
  {
    FWDragBundle bundle;
    auto* scrap = new ShaderScrap(false);
    scrap->AddShader(picture);
    bundle.AddScrap(scrap);
    drop->Drop(&bundle, List(1100));
  }
  EXPECT_EQ(Maps(camera).size(), 1u);
  FWDynamicString said;
  GetIndStringToFWString(said, 25102, 143);
  ASSERT_EQ(feedback_.alerts.size(), alerts + 1);
  EXPECT_EQ(feedback_.alerts.back().second, said.CString());

  // A shader map takes no image: Replace says so and leaves it.
  ASSERT_EQ(List(1100)->Items().Count(), 1);
  List(1100)->GetItem(0)->SetSelected(true);
  const std::int32_t depth = Undo_Depth();
  Click(101);
  GetIndStringToFWString(said, 25103, 18);
  ASSERT_EQ(feedback_.alerts.size(), alerts + 2);
  EXPECT_EQ(feedback_.alerts.back().second, said.CString());
  EXPECT_EQ(Maps(camera)[0]->imageFile.Locator().PathString(), shader.PathString());
  EXPECT_EQ(Undo_Depth(), depth);
}

// Rows dragged into another order take their maps along, and the maps'
// channel folders follow them in the layout window.
TEST_F(TextureListsProgram, ReorderedRowsMoveTheirMapsAndChannelFolders) {
  Element* camera = CameraInDialog();
  ASSERT_NE(camera, nullptr);
  for (const char* name : {"wall.png", "brick.png", "tile.png"}) {
    Choose(Picture(name));
    Click(97);
  }
  const std::vector<MapRecord*> added = Maps(camera);
  ASSERT_EQ(added.size(), 3u);
  // The user drags tile to the top: the rows read tile, wall, brick with
  // tile selected.
  ListBox* list = List(1100);
  list->RemoveAllItems();
  for (int i : {2, 0, 1}) list->AddItem(FWDynamicString(), Atlas::ObjectNodeID(added[std::size_t(i)]), nullptr);
  list->GetItem(0)->SetSelected(true);
  MapLists::Get()->TextureListApplyOrder(camera, CameraDialog(), 1100);
  EXPECT_EQ(Maps(camera), (std::vector<MapRecord*>{added[2], added[0], added[1]}));
  std::vector<std::int32_t> folders;
  const Channel* maps = Channel_FindById(Element_GetChannels(camera), 1000000);
  for (const Channel* c = Element_GetChannels(camera); c; c = Channel_Next(c))
    if (maps && c->parent == maps) folders.push_back(c->id);
  EXPECT_EQ(folders, (std::vector<std::int32_t>{added[2]->channelFolder, added[0]->channelFolder,
                                                added[1]->channelFolder}));
}

// A new image for a map: a crop of the whole old image takes the whole new
// one, the channel folder is titled for the new file, one undo step.
TEST_F(TextureListsProgram, ANewImageTakesTheCropRuleAndRetitlesTheFolder) {
  Element* camera = CameraInDialog();
  ASSERT_NE(camera, nullptr);
  Choose(Picture("wall.png", 4, 2));
  Click(97);
  ASSERT_EQ(Maps(camera).size(), 1u);
  MapRecord* map = Maps(camera)[0];
  ASSERT_EQ(map->cropRect, FWRect(0, 0, 4, 2));
  List(1100)->GetItem(0)->SetSelected(true);
  const std::int32_t depth = Undo_Depth();
  Choose(Picture("brick.png", 8, 6));
  Click(101);  // Replace
  map = Maps(camera)[0];
  EXPECT_EQ(map->imageRect, FWRect(0, 0, 8, 6));
  EXPECT_EQ(map->cropRect, FWRect(0, 0, 8, 6)) << "the whole image follows";
  EXPECT_EQ(Undo_Depth(), depth + 1);
  const Channel* folder = Channel_FindById(Element_GetChannels(camera), map->channelFolder);
  ASSERT_NE(folder, nullptr);
  FWDynamicString title;
  ChannelNameTable().Get(folder->nameIndex, title);
  EXPECT_NE(std::string(title.CString()).find("brick.png"), std::string::npos) << title.CString();

  // A crop of part of the image keeps what of it the new image holds.
  map->cropRect = FWRect(2, 1, 7, 5);
  List(1100)->GetItem(0)->SetSelected(true);
  Choose(Picture("tile.png", 4, 4));
  Click(101);
  map = Maps(camera)[0];
  EXPECT_EQ(map->cropRect, FWRect(2, 1, 4, 4));

  // Undo gives the folder the title it had before.
  Undo_PerformStep();
  map = Maps(camera)[0];
  folder = Channel_FindById(Element_GetChannels(camera), map->channelFolder);
  ASSERT_NE(folder, nullptr);
  ChannelNameTable().Get(folder->nameIndex, title);
  EXPECT_NE(std::string(title.CString()).find("brick.png"), std::string::npos) << title.CString();
}

// The texture dialog showing a map that takes a new image shows the new
// image's size.
TEST_F(TextureListsProgram, TheTextureDialogShowingAMapShowsItsNewImage) {
  Element* camera = CameraInDialog();
  ASSERT_NE(camera, nullptr);
  Choose(Picture("wall.png", 4, 2));
  Click(97);
  ASSERT_EQ(Maps(camera).size(), 1u);
  TextureDialog_OpenForMap(Maps(camera)[0]);
  ASSERT_NE(TextureDialog(), nullptr);
  ASSERT_TRUE(TextureDialog_IsCurrentMap(Maps(camera)[0]));
  EXPECT_EQ(TextureDialog()->ImageInfo().width, 4);
  List(1100)->GetItem(0)->SetSelected(true);
  Choose(Picture("brick.png", 8, 6));
  Click(101);
  ASSERT_EQ(Maps(camera)[0]->imageRect, FWRect(0, 0, 8, 6));
  EXPECT_EQ(TextureDialog()->ImageInfo().width, 8);
  EXPECT_EQ(TextureDialog()->ImageInfo().height, 6);
  TextureDialog_Hide();
}

// A map deleted through its row's menu in the camera dialog, the project
// saved and opened again: the other map is kept and the camera's maps
// folder holds one map's folder.
TEST_F(TextureListsProgram, AMapDeletedFromItsRowsMenuIsGoneFromTheReopenedProject) {
  Element* camera = CameraInDialog();
  ASSERT_NE(camera, nullptr);
  Choose(Picture("wall.png"));
  Click(97);
  Choose(Picture("brick.png"));
  Click(97);
  ASSERT_EQ(Maps(camera).size(), 2u);
  ASSERT_EQ(MapFolders(camera), 2);
  auto* list = dynamic_cast<ListBoxPKey*>(List(1100));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Items().Count(), 2);
  const std::int32_t kept = list->GetItem(0)->GetId();
  // The user picks Delete (item 4) in the second row's menu.
  std::int32_t shown = 0;
  const MapMenuShower before = SetMapMenuShower([&](std::int32_t menu, FWPoint, FWMenuPopupPrep*) {
    shown = menu;
    return (menu << 16) | 4;
  });
  FWRect cell;
  std::int32_t slot = 1;
  FWViewableNode* node = nullptr;
  // A point on the second row's text, laid out by drawing the list.
  {
    FWDrawContext context(CameraDialog());
    list->Draw(&context);
  }
  const FWRect frame = list->GetFrame();
  FWEvent click{};
  for (std::int16_t v = std::int16_t(frame.top); v < frame.bottom && !node; ++v) {
    for (std::int16_t h = std::int16_t(frame.left); h < frame.right && !node; h += 4) {
      const FWPoint at(v, h);
      if (list->HitTest(at, slot, cell, node) != FWOutlineView::kHitText || slot != 1) node = nullptr;
      else click.where = list->LocalToWindow(at);
    }
  }
  ASSERT_NE(node, nullptr) << "the second row's text";
  CameraDialog()->LocalToGlobal(click.globalWhere = click.where);
  EXPECT_TRUE(list->DoContextClick(&click));
  SetMapMenuShower(before);
  EXPECT_EQ(shown, kMapMenu);
  ASSERT_EQ(Maps(camera).size(), 1u);
  EXPECT_EQ(Atlas::ObjectNodeID(Maps(camera)[0]), kept);
  EXPECT_EQ(MapFolders(camera), 1);

  ASSERT_TRUE(SaveProject(FWStr<1>("")));
  CloseCameraDialog();
  Menu(5);
  ASSERT_FALSE(Project_State().open);
  files_.next = (scratch_ / "maps.prj").string();
  Menu(2);
  ASSERT_TRUE(Project_State().open);
  camera = Element_FirstOfKind(kKindCamera);
  ASSERT_NE(camera, nullptr);
  ASSERT_EQ(Maps(camera).size(), 1u);
  EXPECT_EQ(fs::path(Maps(camera)[0]->imageFile.Locator().PathString()).filename(), "wall.png");
  EXPECT_EQ(MapFolders(camera), 1);
}

// Turning a linked environment map turns the other linked ones: a camera
// plate through its rotation channel, a world map without channels by its
// stored angle, which Undo gives back; an unlinked map turns nothing.
TEST_F(TextureListsProgram, TurningALinkedEnvironmentMapTurnsTheOthersWithOrWithoutChannels) {
  Element* camera = CameraInDialog();
  ASSERT_NE(camera, nullptr);
  for (int i = 0; i < 2; ++i) {
    Choose(Picture());
    Click(59);  // the plates' Add
  }
  ASSERT_EQ(Maps(camera).size(), 2u);
  MapRecord* turned = Maps(camera)[0];
  MapRecord* plate = Maps(camera)[1];
  Element* world = Element_FirstOfKind(kKindWorld);
  ASSERT_NE(world, nullptr);
  MapRecord* sky = MapRecordCreate(world, 1, 1, 18, 3, nullptr);
  Element_SetTextureMaps(world, Atlas::ListAppend(Element_GetTextureMaps(world), sky));
  ASSERT_EQ(sky->placementChannels[MapChannels::kRotationY], 0) << "a map without channels";
  const double before = ChannelList_DoubleAt(Element_GetChannels(camera),
                                             plate->placementChannels[MapChannels::kRotationY], 0);

  LinkedEnvironmentMapsSetRotation(turned, 1, 45);
  EXPECT_EQ(sky->rotation[1], 0) << "the map itself is not linked";

  for (MapRecord* m : {turned, plate, sky}) m->mapFlags |= 1u << 15;
  const std::int32_t depth = Undo_Depth();
  Undo_BeginStep();
  LinkedEnvironmentMapsSetRotation(turned, 1, 45);
  Undo_EndStep();
  EXPECT_DOUBLE_EQ(ChannelList_DoubleAt(Element_GetChannels(camera), plate->placementChannels[MapChannels::kRotationY],
                                        0),
                   45);
  EXPECT_EQ(sky->rotation[1], 45);
  EXPECT_EQ(sky->rotation[0], 0) << "only the axis given";
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  sky = static_cast<MapRecord*>(Element_GetTextureMaps(world));
  EXPECT_EQ(sky->rotation[1], 0);
  EXPECT_DOUBLE_EQ(ChannelList_DoubleAt(Element_GetChannels(camera), plate->placementChannels[MapChannels::kRotationY],
                                        0),
                   before);
}

// Switching a map off redraws the views only when they show the camera's
// textures.
TEST_F(TextureListsProgram, ASwitchedMapRedrawsTheViewsOnlyWhenTheyShowIt) {
  Element* camera = CameraInDialog();
  ASSERT_NE(camera, nullptr);
  Choose(Picture());
  Click(97);
  ASSERT_EQ(Maps(camera).size(), 1u);
  const auto redraws = [] {
    int count = 0;
    for (ChangeMessage m; ChangeQueue_TakeNext(&m);) count += m.code == kChangeRedrawViews;
    return count;
  };
  constexpr std::uint32_t kShowsTextures = 1u << 5;
  for (bool shown : {true, false}) {
    if (shown) Camera_Record(camera)->cameraFlags |= kShowsTextures;
    else Camera_Record(camera)->cameraFlags &= ~kShowsTextures;
    redraws();
    List(1100)->ClickMark(0, FWOutlineView::kHitCheck, FWRect(), 0);
    EXPECT_EQ(redraws() > 0, shown) << (shown ? "shown" : "not shown");
  }
}

// A camera's map dropped on the global illumination dialog's list becomes an
// environment image of the world, with its channels.
TEST_F(TextureListsProgram, AMapDroppedOnTheGIListBecomesTheWorldsEnvironmentImage) {
  Element* camera = CameraInDialog();
  ASSERT_NE(camera, nullptr);
  Choose(Picture());
  Click(97);
  ASSERT_EQ(Maps(camera).size(), 1u);
  Element* world = Element_FirstOfKind(kKindWorld);
  ASSERT_NE(world, nullptr);
  ShowGlobalIlluminationDialog(world);
  ASSERT_NE(GlobalIlluminationDialog(), nullptr);
  ListBox* list = GlobalIlluminationDialog()->TextureList();
  ASSERT_NE(list->GetDropHandler(), nullptr);
  const std::size_t before = Maps(world).size();
  FWDragBundle bundle;
  AddTextureScrap(bundle, Maps(camera)[0]);
  ASSERT_TRUE(list->GetDropHandler()->CanAccept(&bundle));
  list->GetDropHandler()->Drop(&bundle, list);
  ASSERT_EQ(Maps(world).size(), before + 1);
  const MapRecord* sky = Maps(world).back();
  EXPECT_EQ(sky->mapType, 18);
  EXPECT_NE(sky->channelFolder, 0);
  EXPECT_EQ(list->Items().Count(), 1);
}

// The top-level chunks of bytes (big-endian sizes, no padding): each one's
// id and, for a FORM, its type and the ids of the chunks in it.
struct Chunk {
  std::string id, type;
  std::vector<std::string> inside;
};
std::string FourCC(const std::uint8_t* p) { return std::string(reinterpret_cast<const char*>(p), 4); }
std::uint32_t Big32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
std::vector<Chunk> TopChunks(const std::uint8_t* bytes, std::uint32_t size) {
  std::vector<Chunk> out;
  for (std::uint32_t at = 0; at + 8 <= size;) {
    const std::uint32_t length = Big32(bytes + at + 4);
    Chunk c{FourCC(bytes + at), "", {}};
    if (c.id == "FORM" && length >= 4) {
      c.type = FourCC(bytes + at + 8);
      for (std::uint32_t in = at + 12; in + 8 <= at + 8 + length;) {
        c.inside.push_back(FourCC(bytes + in));
        in += 8 + Big32(bytes + in + 4);
      }
    }
    out.push_back(c);
    at += 8 + length;
  }
  return out;
}

// A texture scrap holds one FORM 'MAPP' per map in the order they were
// added (a role without a record gives its version alone) and reads back
// the maps in that order with their channels; bytes cut short answer false.
TEST_F(TextureListsProgram, ATextureScrapCarriesEachMapInTheOrderAdded) {
  Element* camera = CameraInDialog();
  ASSERT_NE(camera, nullptr);
  for (const char* name : {"wall.png", "brick.png", "tile.png"}) {
    Choose(Picture(name));
    Click(97);
  }
  ASSERT_EQ(Maps(camera).size(), 3u);
  const std::vector<MapRecord*> maps = Maps(camera);
  const double key = 30;
  Channel_InsertKey(RotationY(maps[1]), 5, ValueTypeDouble, &key);
  MapRecord* unstored = MapRecordCreate(camera, 4, 1, 1, 3, nullptr);
  TextureScrap scrap;
  for (MapRecord* m : {maps[1], maps[0], unstored, maps[2]})
    EXPECT_EQ(scrap.AddMap(*m, Element_GetChannels(camera)), m != unstored) << "a role without a record stays out";
  MapRecordFree(unstored);
  EXPECT_EQ(scrap.GetType(), Atlas::MakeFourCC("TEX%"));
  const void* data = nullptr;
  std::uint32_t size = 0;
  scrap.GetData(&data, &size);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  const std::vector<Chunk> chunks = TopChunks(bytes, size);
  ASSERT_EQ(chunks.size(), 3u);
  for (const Chunk& c : chunks) EXPECT_EQ(c.type, "MAPP");
  EXPECT_EQ(chunks[0].inside.at(1), "FORM");

  Atlas::ObjectNode* read = nullptr;
  Channel* channels = nullptr;
  ASSERT_TRUE(TextureScrapReader(bytes, size).Read(&read, &channels));
  std::vector<std::string> files;
  for (Atlas::ObjectNode* n = read; n; n = n->next)
    files.push_back(fs::path(static_cast<MapRecord*>(n)->imageFile.Locator().PathString()).filename());
  EXPECT_EQ(files, (std::vector<std::string>{"brick.png", "wall.png", "tile.png"}));
  const MapRecord* brick = static_cast<MapRecord*>(read);
  const Channel* rotation = Channel_FindById(channels, brick->placementChannels[MapChannels::kRotationY]);
  ASSERT_NE(rotation, nullptr) << "the channels came along";
  EXPECT_EQ(Channel_MainKeyCount(const_cast<Channel*>(rotation)), Channel_MainKeyCount(RotationY(maps[1])));
  MapRecordListFree(read);
  ChannelList_Free(channels);

  read = nullptr;
  channels = nullptr;
  EXPECT_FALSE(TextureScrapReader(bytes, size - 6).Read(&read, &channels));
  std::int32_t kept = 0;
  for (Atlas::ObjectNode* n = read; n; n = n->next) ++kept;
  EXPECT_EQ(kept, 2) << "the maps before the cut stay";
  MapRecordListFree(read);
  ChannelList_Free(channels);
  EXPECT_FALSE(TextureScrapReader(nullptr, 0).Read(&read, &channels));
}

// What the material dialog builds: fifteen slot lists made one after the
// other in one dialog, each a keyed list with its own descriptor and the
// dialog's one drop target, which learns the list each drop landed on.
TEST_F(TextureListsProgram, FifteenSlotListsShareTheDialogsDropAndKnowTheirOwnIds) {
  Element* camera = CameraInDialog();
  ASSERT_NE(camera, nullptr);
  Choose(Picture());
  Click(97);
  ASSERT_EQ(Maps(camera).size(), 1u);
  auto* dialog = new FWModalDialog;
  ASSERT_TRUE(dialog->CreateInRect(nullptr, FWRect(0, 0, 800, 600)));
  dialog->Show();
  auto* panel = new FWView;
  dialog->ViewMngr().GetViewTree()->AddLastChild(panel);
  constexpr std::int32_t kSlots = 15;
  for (std::int32_t i = 0; i < kSlots; ++i) {
    auto* placeholder = new FWView;
    placeholder->SetItemId(200 + i);
    placeholder->SetFrame(FWRect(10 + 50 * (i % 5), 10 + 150 * (i / 5), 55 + 50 * (i % 5), 150 + 150 * (i / 5)));
    panel->AddLastChild(placeholder);
  }
  struct SlotDrop : CTextureDrop {
    using CTextureDrop::CTextureDrop;
    void AddMaps(Atlas::ObjectNode* maps, Channel*, std::int32_t list) override {
      for (Atlas::ObjectNode* m = maps; m; m = m->next) landed.push_back(list);
    }
    std::vector<std::int32_t> landed;
  };
  Element* shown = camera;
  SlotDrop drop(dialog, &shown);
  MapListServices* lists = MapLists::Get();
  ASSERT_NE(lists, nullptr);
  for (std::int32_t i = 0; i < kSlots; ++i)
    lists->TextureListCreate(dialog, &shown, MapListSetup{300 + i, 200 + i, 400 + i, 500 + i, 600 + i}, &drop);
  for (std::int32_t i = 0; i < kSlots; ++i) {
    auto* list = dynamic_cast<ListBoxPKey*>(dialog->ViewMngr().FindViewById(300 + i));
    ASSERT_NE(list, nullptr) << "slot " << i;
    EXPECT_EQ(list->Descriptor().replaceButton, 500 + i);
    EXPECT_EQ(list->Descriptor().deleteButton, 600 + i);
    EXPECT_EQ(list->GetFrame(), dialog->ViewMngr().FindViewById(200 + i)->GetFrame());
    EXPECT_EQ(list->GetDropHandler(), &drop);
  }
  EXPECT_EQ(lists->TextureListCreate(dialog, &shown, MapListSetup{300, 201, 0, 0, 0}, &drop), nullptr);
  // A list the dialog made itself is installed in place of a new one.
  const MapListSetup ownSetup{399, 214, 0, 0, 0};
  auto* own = new ListBoxPKey(&shown, ownSetup);
  EXPECT_EQ(lists->TextureListCreate(dialog, &shown, ownSetup, &drop, own), own);
  EXPECT_EQ(dialog->ViewMngr().FindViewById(399), own);
  EXPECT_EQ(own->GetDropHandler(), &drop);
  EXPECT_EQ(own->GetFrame(), dialog->ViewMngr().FindViewById(214)->GetFrame());
  std::int32_t withFirstId = 0;
  PreorderTraversal<FWView> walk(dialog->ViewMngr().GetViewTree());
  for (FWView* v = walk.First(); v; v = walk.Next()) withFirstId += v->GetItemId() == 300;
  EXPECT_EQ(withFirstId, 1) << "a list id is made once";

  FWDragBundle bundle;
  AddTextureScrap(bundle, Maps(camera)[0]);
  for (std::int32_t id : {307, 314})
    drop.Drop(&bundle, FWFindControl<ListBox>(dialog, id));
  EXPECT_EQ(drop.landed, (std::vector<std::int32_t>{307, 314}));
  delete dialog;
}

// Dragged data of the type as given, whatever it holds.
class RawScrap final : public FWDragScrap {
 public:
  RawScrap(Atlas::FourCC type, std::vector<std::uint8_t> bytes) : type_(type), bytes_(std::move(bytes)) {}
  Atlas::FourCC GetType() const override { return type_; }
  void GetData(const void** bytes, std::uint32_t* length) const override {
    *bytes = bytes_.data();
    *length = std::uint32_t(bytes_.size());
  }

 private:
  Atlas::FourCC type_;
  std::vector<std::uint8_t> bytes_;
};

// The maps and channels a reading left, counted and freed.
std::int32_t FreeRead(Atlas::ObjectNode* maps, Channel* channels) {
  std::int32_t count = 0;
  for (Atlas::ObjectNode* n = maps; n; n = n->next) count += Atlas::ObjectNodeKind(n) == kObjectTextureMap;
  MapRecordListFree(maps);
  ChannelList_Free(channels);
  return count;
}

// Texture drags come from outside the list that reads them: bytes cut at
// any point, and every length or count word made huge or negative, read
// without harm, give at most the maps written and answer true only for
// whole FORMs.  A damaged drag dropped on a list adds nothing and opens no
// undo step.
TEST_F(TextureListsProgram, DamagedTextureDragsReadSafelyAndAddNothing) {
  Element* camera = CameraInDialog();
  ASSERT_NE(camera, nullptr);
  for (const char* name : {"wall.png", "brick.png"}) {
    Choose(Picture(name));
    Click(97);
  }
  ASSERT_EQ(Maps(camera).size(), 2u);
  const double keys[2] = {10, 80};
  Channel_InsertKey(RotationY(Maps(camera)[0]), 0, ValueTypeDouble, &keys[0]);
  Channel_InsertKey(RotationY(Maps(camera)[0]), 10, ValueTypeDouble, &keys[1]);
  TextureScrap scrap;
  for (MapRecord* m : Maps(camera)) scrap.AddMap(*m, Element_GetChannels(camera));
  const void* data = nullptr;
  std::uint32_t size = 0;
  scrap.GetData(&data, &size);
  const std::vector<std::uint8_t> whole(static_cast<const std::uint8_t*>(data),
                                        static_cast<const std::uint8_t*>(data) + size);
  const std::uint32_t firstEnd = 8 + Big32(whole.data() + 4);
  ASSERT_LT(firstEnd, size);

  for (std::uint32_t cut = 1; cut < size; ++cut) {
    Atlas::ObjectNode* maps = nullptr;
    Channel* channels = nullptr;
    const bool read = TextureScrapReader(whole.data(), cut).Read(&maps, &channels);
    const std::int32_t count = FreeRead(maps, channels);
    ASSERT_EQ(read, cut == firstEnd) << "cut at " << cut;
    ASSERT_EQ(count, cut >= firstEnd ? 1 : 0) << "cut at " << cut;
  }
  for (std::uint32_t at = 0; at + 4 <= size; at += 2) {
    for (std::uint32_t word : {0x7FFFFFF0u, 0xFFFFFFFFu}) {
      std::vector<std::uint8_t> bytes = whole;
      for (int i = 0; i < 4; ++i) bytes[at + std::uint32_t(i)] = std::uint8_t(word >> (24 - 8 * i));
      Atlas::ObjectNode* maps = nullptr;
      Channel* channels = nullptr;
      TextureScrapReader(bytes.data(), size).Read(&maps, &channels);
      ASSERT_LE(FreeRead(maps, channels), 2) << "word " << word << " at " << at;
    }
  }

  auto* drop = dynamic_cast<CTextureDrop*>(List(1100)->GetDropHandler());
  ASSERT_NE(drop, nullptr);
  FWDragBundle bundle;
  bundle.AddScrap(new RawScrap(TextureScrap::kType, {whole.begin(), whole.begin() + firstEnd + 20}));
  const std::int32_t depth = Undo_Depth();
  drop->Drop(&bundle, List(1062));
  EXPECT_EQ(Maps(camera).size(), 2u);
  EXPECT_EQ(Undo_Depth(), depth);
}

// Shader drags from outside: cut anywhere they add nothing; among
// thousands of entries naming a folder, a pipe, a missing file and a
// picture, the one shader becomes the one map, without a word and without
// waiting on the pipe.
TEST_F(TextureListsProgram, ShaderDragsOfStrangeEntriesAddOnlyTheirShaders) {
  Element* camera = CameraInDialog();
  ASSERT_NE(camera, nullptr);
  for (const char* file : {"probe_dialog_64.so", "probe_dialog_64.rsc"})
    fs::copy_file(fs::path(TEST_SHADER_DIR) / file, scratch_ / file);
  const fs::path pipe = scratch_ / "pipe.so";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  fs::create_directories(scratch_ / "folder.so");
  const std::string picture = Picture().string();
  auto* drop = dynamic_cast<CTextureDrop*>(List(1100)->GetDropHandler());
  ASSERT_NE(drop, nullptr);
  const std::size_t alerts = feedback_.alerts.size();

  auto* many = new ShaderScrap(false);
  for (int i = 0; i < 3000; ++i) {
    static const char* const kOthers[] = {"folder.so", "pipe.so", "missing.so"};
    many->AddShader(Atlas::FS_Locator(i % 4 == 3 ? picture.c_str() : (scratch_ / kOthers[i % 4]).c_str()));
  }
  many->AddShader(Atlas::FS_Locator((scratch_ / "probe_dialog_64.so").c_str()));
  const void* data = nullptr;
  std::uint32_t size = 0;
  many->GetData(&data, &size);
  const std::vector<std::uint8_t> whole(static_cast<const std::uint8_t*>(data),
                                        static_cast<const std::uint8_t*>(data) + size);
  FWDragBundle bundle;
  bundle.AddScrap(many);
  drop->Drop(&bundle, List(1100));
  ASSERT_EQ(Maps(camera).size(), 1u);
  EXPECT_EQ(Maps(camera)[0]->projection, kProjectionShaderMap);
  EXPECT_EQ(feedback_.alerts.size(), alerts);

  // The count of the first entries' scrap made larger than its bytes hold,
  // then the bytes cut short: nothing is made.
  const std::int32_t depth = Undo_Depth();
  std::vector<std::uint8_t> counted = whole;
  for (int i = 4; i < 8; ++i) counted[std::size_t(i)] = i == 4 ? 0x7F : 0xFF;
  std::vector<std::vector<std::uint8_t>> damaged{counted};
  for (std::uint32_t cut : {1u, 7u, 9u, size / 2, size - 1}) damaged.emplace_back(whole.begin(), whole.begin() + cut);
  for (std::vector<std::uint8_t>& bytes : damaged) {
    FWDragBundle cut;
    cut.AddScrap(new RawScrap(ShaderScrap::kType, std::move(bytes)));
    drop->Drop(&cut, List(1100));
  }
  EXPECT_EQ(Maps(camera).size(), 1u);
  EXPECT_EQ(Undo_Depth(), depth);
}

// Texture maps whose images are missing, a folder or a pipe come in as
// maps (their images to be found again) without the list waiting on the
// pipe, and their rows show them.
TEST_F(TextureListsProgram, DraggedMapsWithoutReadableImagesArriveWithoutWaiting) {
  Element* camera = CameraWithAMap();
  ASSERT_NE(camera, nullptr);
  MapRecord* map = Maps(camera)[0];
  const fs::path pipe = scratch_ / "pipe.png";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  fs::create_directories(scratch_ / "folder.png");
  FWDragBundle bundle;
  auto* scrap = new TextureScrap;
  const VideoImage::Vid_FileLocator kept = map->imageFile;
  for (const char* name : {"pipe.png", "folder.png", "missing.png"}) {
    map->imageFile = VideoImage::Vid_FileLocator(Atlas::FS_Locator((scratch_ / name).c_str()));
    scrap->AddMap(*map, Element_GetChannels(camera));
  }
  map->imageFile = kept;
  bundle.AddScrap(scrap);
  auto* drop = dynamic_cast<CTextureDrop*>(List(1062)->GetDropHandler());
  ASSERT_NE(drop, nullptr);
  drop->Drop(&bundle, List(1062));
  ASSERT_EQ(Maps(camera).size(), 4u);
  ASSERT_EQ(List(1062)->Items().Count(), 3);
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < 3; ++i) names.push_back(List(1062)->GetItem(i)->GetText().CString());
  EXPECT_EQ(names, (std::vector<std::string>{"pipe.png", "folder.png", "missing.png"}));
}

// A new image that is no picture is refused with the "not a picture"
// note: the map keeps its image and no undo step is left.  (The open
// dialog itself takes no pipe.)
TEST_F(TextureListsProgram, ANewImageThatIsNoPictureIsRefusedAndSaysSo) {
  Element* camera = CameraInDialog();
  ASSERT_NE(camera, nullptr);
  Choose(Picture("wall.png", 4, 2));
  Click(97);
  ASSERT_EQ(Maps(camera).size(), 1u);
  const std::string before = Maps(camera)[0]->imageFile.Locator().PathString();
  const fs::path text = scratch_ / "notes.png";
  std::ofstream(text) << "not a picture";
  List(1100)->GetItem(0)->SetSelected(true);
  const std::size_t alerts = feedback_.alerts.size();
  const std::int32_t depth = Undo_Depth();
  Choose(text);
  Click(101);  // Replace
  ASSERT_EQ(Maps(camera).size(), 1u);
  EXPECT_EQ(Maps(camera)[0]->imageFile.Locator().PathString(), before);
  EXPECT_EQ(Maps(camera)[0]->imageRect, FWRect(0, 0, 4, 2));
  EXPECT_EQ(Undo_Depth(), depth);
  FWDynamicString said;
  GetIndStringToFWString(said, 25102, 143);
  ASSERT_EQ(feedback_.alerts.size(), alerts + 1);
  EXPECT_EQ(feedback_.alerts.back().second, said.CString());
}

// Every row deleted is one step: the maps and their folders go, and Undo
// brings all of them back in their order with their folders.
TEST_F(TextureListsProgram, DeletingEveryRowIsUndoneInOneStep) {
  Element* camera = CameraInDialog();
  ASSERT_NE(camera, nullptr);
  for (const char* name : {"wall.png", "brick.png", "tile.png"}) {
    Choose(Picture(name));
    Click(97);
  }
  std::vector<std::int32_t> ids;
  for (MapRecord* m : Maps(camera)) ids.push_back(Atlas::ObjectNodeID(m));
  ASSERT_EQ(ids.size(), 3u);
  ASSERT_EQ(List(1100)->Items().Count(), 3);
  for (std::int32_t i = 0; i < 3; ++i) List(1100)->GetItem(i)->SetSelected(true);
  const std::int32_t depth = Undo_Depth();
  Click(98);  // Delete
  EXPECT_TRUE(Maps(camera).empty());
  EXPECT_EQ(MapFolders(camera), 0);
  EXPECT_EQ(List(1100)->Items().Count(), 0);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Click(98);  // nothing selected, nothing to do
  EXPECT_EQ(Undo_Depth(), depth + 1);

  Undo_PerformStep();
  std::vector<std::int32_t> back;
  for (MapRecord* m : Maps(camera)) back.push_back(Atlas::ObjectNodeID(m));
  EXPECT_EQ(back, ids);
  EXPECT_EQ(MapFolders(camera), 3);
  for (MapRecord* m : Maps(camera)) EXPECT_EQ(m->listMarks & kMapListMark, 0u) << "no mark survives";
  Undo_PerformStep();
  EXPECT_EQ(Maps(camera).size(), 2u) << "the step before: the third map's adding";
}

// A mark left on a plate by an operation that ended early never brings
// the plate into what the projected maps' list deletes or reorders.
TEST_F(TextureListsProgram, AMarkLeftOnAnotherListsMapIsNotActedOn) {
  Element* camera = CameraInDialog();
  ASSERT_NE(camera, nullptr);
  Choose(Picture("plate.png"));
  Click(59);  // the plates' Add
  for (const char* name : {"wall.png", "brick.png"}) {
    Choose(Picture(name));
    Click(97);
  }
  ASSERT_EQ(Maps(camera).size(), 3u);
  ASSERT_EQ(List(1100)->Items().Count(), 2);
  MapRecord* plate = RowMap(camera, 1062, 0);
  ASSERT_NE(plate, nullptr);
  plate->listMarks |= kMapListMark;
  MapRecord* wall = RowMap(camera, 1100, 0);
  MapRecord* brick = RowMap(camera, 1100, 1);
  ListBox* list = List(1100);
  list->RemoveAllItems();
  for (MapRecord* m : {brick, wall}) list->AddItem(FWDynamicString(), Atlas::ObjectNodeID(m), nullptr);
  list->GetItem(0)->SetSelected(true);
  MapLists::Get()->TextureListApplyOrder(camera, CameraDialog(), 1100);
  std::vector<MapRecord*> maps = Maps(camera);
  ASSERT_EQ(maps.size(), 3u) << "the plate stays in the camera's list";
  EXPECT_NE(std::find(maps.begin(), maps.end(), plate), maps.end());
  EXPECT_EQ(MapFolders(camera), 3);

  plate->listMarks |= kMapListMark;
  Click(98);  // Delete of the selected row
  maps = Maps(camera);
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_NE(std::find(maps.begin(), maps.end(), plate), maps.end()) << "only the selected row's map went";
}

// Maps of kinds no list knows (a projection and a type of a later
// version, a role that stores no record) dropped on a list: the known
// roles come in as maps with no icon that can be deleted again; the
// others are passed over.
TEST_F(TextureListsProgram, DroppedMapsOfUnknownKindsComeInAndGoAgain) {
  Element* camera = CameraWithAMap();
  ASSERT_NE(camera, nullptr);
  MapRecord* map = Maps(camera)[0];
  FWDragBundle bundle;
  auto* scrap = new TextureScrap;
  const std::int16_t projection = map->projection, role = map->role;
  map->projection = 4242;
  scrap->AddMap(*map, Element_GetChannels(camera));
  map->role = 9;
  scrap->AddMap(*map, Element_GetChannels(camera));
  map->projection = projection;
  map->role = role;
  bundle.AddScrap(scrap);
  auto* drop = dynamic_cast<CTextureDrop*>(List(1062)->GetDropHandler());
  ASSERT_NE(drop, nullptr);
  drop->Drop(&bundle, List(1062));
  ASSERT_EQ(Maps(camera).size(), 2u);
  ASSERT_EQ(List(1062)->Items().Count(), 1);
  MapRecord* strange = RowMap(camera, 1062, 0);
  ASSERT_NE(strange, nullptr);
  EXPECT_EQ(strange->projection, 4242);
  EXPECT_EQ(MapLists::Get()->MapRecordGetIconID(strange), 0);
  List(1062)->GetItem(0)->SetSelected(true);
  Click(60);  // the plates' Delete
  EXPECT_EQ(Maps(camera).size(), 1u);
  EXPECT_EQ(MapFolders(camera), 1);
}

}  // namespace
