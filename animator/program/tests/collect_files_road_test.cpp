// File > Collect Files in the running program: the project's model file and
// a copy of the project go into a new folder; moved to another place, with
// the original files gone, the copy opens without asking for any file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "animator/dialogs/file_collect_dialog.h"
#include "animator/dialogs/verify_file_services.h"
#include "animator/files/project_state.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/model_file_element.h"
#include "framework/file_dialogs.h"
#include "framework/headless/headless_window_system.h"
#include "framework/idle.h"
#include "framework/view.h"
#include "framework/view_manager.h"
#include "started_program.h"
#include "x11/group_object_file.h"

namespace {

namespace fs = std::filesystem;

// The user in the folder dialog: Return on the name offered, beside the
// project.
class AnswerFolder : public FWIdleTimer {
 public:
  void Fire() override {
    if (!started_program::ModalOrRetry<FD_FileDialogWindow>(this)) return;
    offered = true;
    auto& ws = static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem());
    ws.SetFocus(0);
    ws.InjectKeyDown(FWKey::kReturn);
    ws.InjectKeyUp(FWKey::kReturn);
  }
  bool offered = false;
};

// The user in the collect dialog: OK with the boxes as they are (every kind
// in its own sub-folder), then the folder.
class AnswerCollect : public FWIdleTimer {
 public:
  void Fire() override {
    auto* dialog = started_program::ModalOrRetry<DFWModalFileCollect>(this);
    if (!dialog) return;
    FWIdleTimer::StartOnce(&folder, 10);
    dialog->DoControl(dialog->ViewMngr().FindViewById(1));
  }
  AnswerFolder folder;
};

// Any missing-file question is counted and cancelled.
class CountingVerify : public VerifyFileServices {
 public:
  VerifyFileResult VerifyFile(const FWString&, const FWString&, std::int32_t, const Atlas::FS_Locator&,
                              Atlas::FS_Locator&) override {
    ++asked;
    return kVerifyCancel;
  }
  int asked = 0;
};

class CollectFilesRoad : public started_program::StartedProgram {
 protected:
  void SetUp() override {
    StartedProgram::SetUp();
    ASSERT_TRUE(Start()->Started());
    originals_ = scratch_ / "originals";
    fs::create_directories(originals_);
    files_.next = (originals_ / "a.prj").string();
    Menu(1);
    ASSERT_TRUE(Project_State().open);
  }
  void TearDown() override {
    VerifyFiles::Install(kept_);
    Menu(5);
    if (FWHasApp()) FWDeleteApp();
    StartedProgram::TearDown();
  }
  fs::path originals_;
  VerifyFileServices* kept_ = VerifyFiles::Get();
};

TEST_F(CollectFilesRoad, TheCollectedProjectOpensFromItsMovedFolderWithoutAskingForAFile) {
  group_file::WriteCubeObjectFile(originals_ / "cube.fact", 1);
  Element* model = ModelFile_Create();
  const Atlas::FS_Locator file((originals_ / "cube.fact").c_str());
  ModelFile_SetFileSpec(model, &file);
  Element_AddToScene(model);
  Menu(9);  // Save

  // The folder offered is the project's name without ".prj", beside it.
  AnswerCollect answer;
  FWIdleTimer::StartOnce(&answer, 10);
  Menu(12);
  EXPECT_TRUE(answer.folder.offered);
  ASSERT_TRUE(fs::exists(originals_ / "a" / "a.prj"));
  ASSERT_TRUE(fs::exists(originals_ / "a" / "Objects" / "cube.fact"));
  EXPECT_EQ(Project_State().locator.PathString(), (originals_ / "a.prj").string()) << "the open project stays";

  Menu(5);
  fs::rename(originals_ / "a", scratch_ / "moved");
  fs::remove_all(originals_);
  CountingVerify verify;
  VerifyFiles::Install(&verify);
  files_.next = (scratch_ / "moved" / "a.prj").string();
  Menu(2);
  ASSERT_TRUE(Project_State().open);
  EXPECT_EQ(verify.asked, 0);
  Element* opened = Element_FirstOfKind(kKindModelFile);
  ASSERT_NE(opened, nullptr);
  Atlas::FS_Locator found;
  ModelFile_GetFileSpec(opened, &found);
  EXPECT_EQ(found.PathString(), (scratch_ / "moved" / "Objects" / "cube.fact").string());
}

}  // namespace
