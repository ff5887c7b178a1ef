/*
 * Builds and takes down the surroundings of each camera test: a headless window system, a
 * temporary folder, the opened resources and the installed service doubles. Scene requests to
 * forget or remove something pass through the owners object to the cameras' own functions. The
 * teardown deletes the elements while the owners, materials and layout are still installed, and
 * only then detaches them.
 */
#include "animator/elements/tests/camera_test_support.h"

#include "animator/elements/camera_primitive.h"
#include "animator/elements/camera_services.h"
#include "animator/handoff/camera_render_services.h"
#include "animator/scene/camera_light_services.h"
#include "animator/scene/cl_set_services.h"
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "animator/elements/camera_lock_set.h"
#include "animator/elements/rotoscope_layers.h"
#include "animator/files/undo_transfers.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/map_record.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_transfer_services.h"
#include "base/files/fs_folders.h"
#include "base/object_list.h"

namespace camera_test {

// All 2048 bytes are 200, alpha included, so the grey is slightly translucent. A failed write
// fails the test, but the path is still returned.
std::string WriteGreyPng(const std::string& folder, const std::string& name) {
  const std::string path = folder + "/" + name;
  std::vector<std::uint8_t> rgba(32 * 16 * 4, 200);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = 32, png.height = 16;
  png.format = PNG_FORMAT_RGBA;
  EXPECT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr));
  return path;
}

// The leading :: picks the free function; without it the method would call itself without end.
void CameraOwners::CLSet_Forget(Atlas::ObjectNode* object, int32_t role, bool recordUndo) {
  ::CLSet_Forget(object, role, recordUndo);
}

Element* CameraOwners::RotoscopeLayer_Owner(Atlas::ObjectNode* layer, int32_t* position) {
  return CameraFindRotoscopeLayer(layer, position);
}

bool CameraOwners::RotoscopeLayer_RemoveAt(Element* camera, int32_t position) {
  return CameraRemoveRotoscopeLayerAt(camera, position);
}

CameraTest::CameraTest() = default;
CameraTest::~CameraTest() = default;

void CameraTest::SetUp() {
  auto system = std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(640, 480));
  // The raw pointer is taken before the move hands ownership to the framework, so ws_ only
  // observes.
  ws_ = system.get();
  FWSetWindowSystem(std::move(system));
  SceneTest::SetUp();
  char pattern[] = "/tmp/camera_tests_XXXXXX";
  // mkdtemp writes the folder's final name over the X's, so the pattern is a writable array and is
  // copied afterwards.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  folder_ = pattern;
  Atlas::FS_CreateFolderRegistry();
  Atlas::FS_RegisterFolder(Atlas::kFolderTemp, Atlas::FS_Locator(folder_.c_str()));
  resources_ = scene_test::OpenProgramResources();
  ASSERT_NE(resources_, 0);
  Materials::Install(&materials_);
  Layout::Install(&layout_);
  // The scene fixture's elements double gives way to the cameras' own.
  SceneOwners::Install(&owners_);
  Cameras_Install();
  Files_InstallUndoTransfers();
  Undo_InstallStore();
  Undo_CreateRing(8);
  SetDefaultImageOutputSpec(ImageOutputSpec{});
  CameraIconResetSizes();
}

// The next node is read before the delete, since the link lies in the freed record. The null
// result tells the caller that the list is empty.
void CameraTest::FreeMapsWithTheirElements() {
  ON_CALL(materials_, MapRecordListFree(::testing::_)).WillByDefault([](Atlas::ObjectNode* head) {
    while (head) {
      Atlas::ObjectNode* next = Atlas::ObjectNodeNext(head);
      delete static_cast<MapRecord*>(head);
      head = next;
    }
    return static_cast<Atlas::ObjectNode*>(nullptr);
  });
}

void CameraTest::TearDown() {
  Undo_DestroyRing();
  Undo::Install(nullptr);
  UndoTransfers::Install(nullptr);
  Undo_SetStepReplayer(nullptr);
  ElementList_DeleteAll();
  SceneOwners::Install(nullptr);
  Cameras_Uninstall();
  CameraRender::Install(nullptr);
  CameraLights::Install(nullptr);
  CLSets::Install(nullptr);
  Materials::Install(nullptr);
  Layout::Install(nullptr);
  // TearDown also runs when an assertion stopped SetUp early, and then no resource file may be
  // open.
  if (resources_) CloseResourceFile(resources_);
  SceneTest::TearDown();
  Atlas::FS_ClearFolderRegistry();
  std::filesystem::remove_all(folder_);
  FWSetWindowSystem(nullptr);
}

}  // namespace camera_test
