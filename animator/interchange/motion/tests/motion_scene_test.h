#pragma once
// A started scene with the program's effector kind, the alerts kept, the
// program's resources open, and scratch files of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "animator/channels/channel.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/project_time.h"
#include "animator/elements/camera_motion_lens.h"
#include "animator/elements/camera_services.h"
#include "animator/elements/effector_element.h"
#include "animator/interchange/motion/motion_camera_lens.h"
#include "framework/headless/headless_window_system.h"
#include "animator/files/tests/recording_feedback.h"
#include "animator/files/undo_transfers.h"
#include "animator/interchange/motion/motion_import.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_transfer_services.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"

namespace motion_test {

inline std::string Fixture(const char* name) { return std::string(MOTION_DATA_DIR) + "/" + name; }

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class MotionSceneTest : public scene_test::SceneTest {
 protected:
  static void SetUpTestSuite() { resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath()); }
  static void TearDownTestSuite() { CloseResourceFile(resources_); }
  void SetUp() override {
    SceneTest::SetUp();
    Effectors_Install();
    // Matrices follow parents as in the program.
    ON_CALL(rigging_, NewDependencyGraph(::testing::_, ::testing::_)).WillByDefault([](auto, auto) {
      return std::make_unique<scene_test::HierarchyGraph>();
    });
    UserFeedback::Install(&feedback_);
    scratch_ = std::filesystem::temp_directory_path() / ("motion-" + std::to_string(::getpid()) + "-" +
                                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(scratch_);
  }
  void TearDown() override {
    UserFeedback::Install(nullptr);
    SceneTest::TearDown();
    Effectors_Uninstall();
    std::error_code ignored;
    std::filesystem::permissions(scratch_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(scratch_, ignored);
  }

  std::filesystem::path Scratch(const std::string& name, const std::string& text) {
    const std::filesystem::path path = scratch_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::filesystem::path ScratchPath(const std::string& name) const { return scratch_ / name; }

  // Reset, file and kind as the command sets them.
  static void Start(MotionImportState& state, const std::string& path) {
    MotionImport_Reset(state);
    const Atlas::FS_Locator file(path.c_str());
    MotionImport_SetFile(state, file, MotionImport_DetectFormat(file));
  }
  // Scan, make the elements, read: the command's road for a new scene.
  bool ImportOntoNewScene(MotionImportState& state, const std::string& path, Element** root = nullptr) {
    Start(state, path);
    Element* made = nullptr;
    const bool ok = MotionImport_Scan(&state) && MotionImport_CreateElements(state, 1.0, made) &&
                    MotionImport_Read(&state, made);
    if (root) *root = made;
    return ok;
  }

  static std::vector<Element*> SceneElements() {
    std::vector<Element*> out;
    for (Element* e = Element_ListHead(); e; e = Element_Next(e)) out.push_back(e);
    return out;
  }
  static Element* Named(const char* name) {
    for (Element* e : SceneElements())
      if (Element_NameString(e) == name) return e;
    return nullptr;
  }
  // The sample of the element's channel (component 2, 3, 4 of a vector) at
  // the frame; NaN when there is none.
  static double Sample(Element* e, std::int32_t id, int component, std::int32_t frame) {
    Channel* c = Channel_FindById(Element_GetChannels(e), id);
    double v = 0;
    if (!c || !Curve_FrameTableGet(Channel_GetCurve(c, component), frame, &v)) return std::nan("");
    return v;
  }

  RecordingFeedback feedback_;
  std::filesystem::path scratch_;
  static inline int resources_ = 0;
};

// The program's undo store and ring, its slot files in the test's own
// folder, for the test's lifetime.
class UndoRing {
 public:
  explicit UndoRing(const std::filesystem::path& folder) {
    Atlas::FS_CreateFolderRegistry();
    Atlas::FS_RegisterFolder(Atlas::kFolderTemp, Atlas::FS_Locator(folder.c_str()));
    Files_InstallUndoTransfers();
    Undo_InstallStore();
    Undo_CreateRing(8);
  }
  ~UndoRing() {
    Undo_DestroyRing();
    Undo::Install(nullptr);
    UndoTransfers::Install(nullptr);
    Undo_SetStepReplayer(nullptr);
    Atlas::FS_ClearFolderRegistry();
  }
  UndoRing(const UndoRing&) = delete;
  UndoRing& operator=(const UndoRing&) = delete;
};

// With the program's cameras and their lens, at 25 frames a second.
class CameraSceneTest : public MotionSceneTest {
 protected:
  void SetUp() override {
    // A camera's view icon needs a window system.
    FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(640, 480)));
    MotionSceneTest::SetUp();
    saved_ = gProjectTime;
    gProjectTime.framesPerSecond = 25.0;
    Cameras_Install();
    CameraMotionLens_Install();
  }
  void TearDown() override {
    MotionCameraLens::Install(nullptr);
    ElementList_DeleteAll();  // while the cameras' kind can still free them
    Cameras_Uninstall();
    gProjectTime = saved_;
    MotionSceneTest::TearDown();
    FWSetWindowSystem(nullptr);
  }
  ProjectTime saved_;
};

}  // namespace motion_test
