// A project whose model file is gone: opening it asks where the file is;
// located, the project opens with the model's new place, and Cancel in
// the question leaves no project open.
#include <gtest/gtest.h>

#include <filesystem>

#include "animator/files/object_file_import.h"
#include "animator/files/project_operations.h"
#include "animator/files/project_state.h"
#include "animator/program/tests/started_program.h"
#include "animator/program/tests/x11/group_object_file.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/model_file_element.h"
#include "framework/headless/headless_window_system.h"

namespace {

namespace fs = std::filesystem;

class MissingModelProject : public started_program::StartedProgram {};

TEST_F(MissingModelProject, TheMissingFileQuestionLocatesTheModelOrCancelsTheOpen) {
  TWApp* app = Start();
  ASSERT_TRUE(app->Started());
  files_.next = (scratch_ / "scene.prj").string();
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  group_file::WriteCubeObjectFile(scratch_ / "chair.fact", 1);
  ASSERT_NE(ImportObjectFile(kImportSilent, Atlas::FS_Locator((scratch_ / "chair.fact").c_str()), Atlas::FS_Locator()),
            nullptr);
  ASSERT_EQ(Element_CountOfKind(kKindModelFile), 1);
  ASSERT_TRUE(SaveProject(FWStr<1>("")));
  Menu(5);
  ASSERT_FALSE(Project_State().open);
  fs::create_directories(scratch_ / "elsewhere");
  fs::rename(scratch_ / "chair.fact", scratch_ / "elsewhere" / "chair.fact");

  // First the file where it was: the project opens.
  files_.next = (scratch_ / "scene.prj").string();
  fs::copy_file(scratch_ / "elsewhere" / "chair.fact", scratch_ / "chair.fact");
  Menu(2);
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_TRUE(Project_State().open);
  EXPECT_EQ(Element_CountOfKind(kKindModelFile), 1);
  Menu(5);
  fs::remove(scratch_ / "chair.fact");

  auto& ws = static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem());
  auto key = [&](std::uint16_t vk) {
    ws.SetFocus(0);
    ws.InjectKeyDown(vk);
    ws.InjectKeyUp(vk);
  };
  // Located: Return in the question, the file's new path in the open
  // dialog; the project opens with the model where it is now.
  const std::string moved = (scratch_ / "elsewhere" / "chair.fact").string();
  key(FWKey::kReturn);
  ws.SetFocus(0);
  ws.InjectText(moved);
  key(FWKey::kReturn);
  files_.next = (scratch_ / "scene.prj").string();
  Menu(2);
  ASSERT_TRUE(Project_State().open);
  Element* model = Element_FirstOfKind(kKindModelFile);
  ASSERT_NE(model, nullptr);
  Atlas::FS_Locator file;
  ModelFile_GetFileSpec(model, &file);
  EXPECT_EQ(file.PathString(), moved);
  Menu(5);

  // Cancel: no project.
  fs::rename(moved, scratch_ / "chair.fact.gone");
  key(FWKey::kEscape);
  files_.next = (scratch_ / "scene.prj").string();
  Menu(2);
  EXPECT_FALSE(Project_State().open);
  EXPECT_EQ(Element_CountOfKind(kKindModelFile), 0);
  EXPECT_TRUE(fs::exists(scratch_ / "scene.prj"));
}

}  // namespace
