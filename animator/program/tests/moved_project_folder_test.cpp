// A project folder moved whole, with the model file beside the project:
// the project opens at its new place without a question, the model read
// from the moved folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "animator/files/object_file_import.h"
#include "animator/files/project_state.h"
#include "animator/program/tests/started_program.h"
#include "animator/program/tests/x11/group_object_file.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/model_file_element.h"
#include "animator/files/project_operations.h"
#include "framework/headless/headless_window_system.h"

namespace {

namespace fs = std::filesystem;

// Adds nothing to the base; it gives the test its suite name.
class MovedProjectFolder : public started_program::StartedProgram {};

TEST_F(MovedProjectFolder, AProjectFolderMovedWholeOpensWithItsModelAndAsksNothing) {
  TWApp* app = Start();
  ASSERT_TRUE(app->Started());
  const fs::path before = scratch_ / "shot", after = scratch_ / "archive" / "shot";
  fs::create_directories(before);
  // The path is set before the menu command that uses it: here for the project Menu(1) creates,
  // later for the one Menu(2) opens.
  files_.next = (before / "scene.prj").string();
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  group_file::WriteCubeObjectFile(before / "chair.fact", 1);
  ASSERT_NE(ImportObjectFile(kImportSilent, Atlas::FS_Locator((before / "chair.fact").c_str()), Atlas::FS_Locator()),
            nullptr);
  ASSERT_TRUE(SaveProject(FWStr<1>("")));
  // Closed before the move, so the later open has to read the project from disk.
  Menu(5);
  ASSERT_FALSE(Project_State().open);

  // Creates "archive" only: the rename itself brings "shot" into being there, and needs its parent
  // to exist.
  fs::create_directories(after.parent_path());
  fs::rename(before, after);
  // Drops alerts from the steps so far, so those listed after Menu(2) belong to the open.
  feedback_.alerts.clear();
  // Were the missing-file question asked, Escape would cancel the open.
  auto& ws = static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem());
  ws.SetFocus(0);
  ws.InjectKeyDown(FWKey::kEscape);
  ws.InjectKeyUp(FWKey::kEscape);
  files_.next = (after / "scene.prj").string();
  Menu(2);
  // ADD_FAILURE does not stop the test, so each alert's text is reported before the assertion
  // below can end it.
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_TRUE(Project_State().open) << "no question was answered: none may be asked";
  Element* model = Element_FirstOfKind(kKindModelFile);
  ASSERT_NE(model, nullptr);
  Atlas::FS_Locator file;
  ModelFile_GetFileSpec(model, &file);
  // The old folder is gone, so the path must name the file under "archive/shot".
  EXPECT_EQ(file.PathString(), (after / "chair.fact").string());
  EXPECT_EQ(Element_CountOfKind(kKindGroup), 1) << "its group read from the moved file";
  Menu(5);
}

}  // namespace
