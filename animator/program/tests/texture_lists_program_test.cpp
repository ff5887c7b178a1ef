// The camera dialog's texture lists in the started program: a map added
// from a chosen picture, switched off by its row's check and both edits
// undone step by step; a file that is no picture; a declined link.
#include <gtest/gtest.h>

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
#include "animator/channels/channel_values.h"
#include "animator/elements/camera_dialog.h"
#include "animator/elements/camera_lock_set.h"
#include "animator/elements/camera_settings.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/materials/texture_ui/keyed_list_box.h"
#include "animator/program/tests/started_program.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/map_record.h"
#include "animator/scene/undo_ring.h"
#include "base/object_list.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box_item.h"
#include "framework/image_codec/png_file.h"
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
  fs::path Picture() {
    const std::vector<std::uint8_t> bgra(4 * 4 * 2, 200);
    std::string message;
    const fs::path file = scratch_ / "wall.png";
    EXPECT_TRUE(FWWritePngBGRA(file, bgra.data(), 4, 2, 16, message)) << message;
    return file;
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

}  // namespace
