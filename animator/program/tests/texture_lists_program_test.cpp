// The camera dialog's texture lists in the started program: a map added
// from a chosen picture, switched off by its row's check and both edits
// undone step by step; a file that is no picture; a declined link.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "animator/elements/camera_dialog.h"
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

class TextureListsProgram : public StartedProgram {
 protected:
  // A new project's camera in the camera dialog.
  Element* CameraInDialog() {
    if (!Start()->Started()) return nullptr;
    files_.next = (scratch_ / "maps.prj").string();
    Menu(1);
    Element* camera = Element_FirstOfKind(kKindCamera);
    if (camera) OpenCameraDialogFor(camera);
    return camera;
  }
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
};

TEST_F(TextureListsProgram, AnAddedMapSwitchedOffIsUndoneOneStepAtATime) {
  Element* camera = CameraInDialog();
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(dynamic_cast<ListBoxPKey*>(List(1100)), nullptr) << "the dialog's lists are the keyed ones";
  ASSERT_TRUE(Maps(camera).empty());
  const std::int32_t depth = Undo_Depth();

  files_.next = Picture().string();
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
  files_.next = text.string();
  const std::int32_t depth = Undo_Depth();
  Click(97);
  EXPECT_TRUE(Maps(camera).empty());
  EXPECT_EQ(Undo_Depth(), depth);
  FWDynamicString said;
  GetIndStringToFWString(said, 25102, 143);
  ASSERT_FALSE(feedback_.alerts.empty());
  EXPECT_EQ(feedback_.alerts.back().second, said.CString());
}

// Declines every question and counts them.
class Declining : public project_test::RecordingFeedback {
 public:
  bool AskYesNo(const FWString&) override { return ++asked, false; }
  int asked = 0;
};

TEST_F(TextureListsProgram, ADeclinedLinkPutsTheRowsSecondCheckBack) {
  Element* camera = CameraInDialog();
  ASSERT_NE(camera, nullptr);
  Declining declining;
  UserFeedback::Install(&declining);
  files_.next = Picture().string();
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

}  // namespace
