// A project whose model file was moved into a search folder: opening it
// finds the file there by name, without asking.
#include <gtest/gtest.h>

#include <filesystem>

#include "animator/files/project_operations.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/model_file_element.h"
#include "animator/shell/search_paths.h"
#include "rendered_scene_fixture.h"

namespace {

namespace fs = std::filesystem;

// Fixture for tests that change the program-wide search paths: it keeps a copy and puts it back,
// so a test may replace entries without the next one seeing them.
class MovedFilesProjectTest : public rendered_scene::RenderedSceneTest {
 protected:
  void SetUp() override {
    RenderedSceneTest::SetUp();
    kept_ = SearchPaths_Global();
  }
  void TearDown() override {
    // Restored before the base fixture tears down, the reverse of the order in SetUp.
    SearchPaths_Global() = kept_;
    RenderedSceneTest::TearDown();
  }
  SearchPaths kept_;
};

TEST_F(MovedFilesProjectTest, AModelFileMovedIntoASearchFolderIsFoundWhenTheProjectOpens) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "moved.prj").c_str()))) << LastAlert();
  ASSERT_NE(Import("chair.fact", [](const fs::path& file) { group_file::WriteCubeObjectFile(file, 1); }), nullptr);
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  // With the scene freed, the model looked up after OpenProject can only come from the saved
  // project.
  FreeScene();

  fs::create_directories(folder_ / "models");
  // The rename leaves nothing at the path the model was imported from, so a match there cannot
  // make the test pass.
  fs::rename(folder_ / "chair.fact", folder_ / "models" / "chair.fact");
  SearchPathEntry entry;
  entry.folder = Atlas::FS_Locator((folder_ / "models").c_str());
  // Replaces the whole object list, so "models" is the one folder listed for objects.
  SearchPaths_Global().Entries(kSearchObjects) = {entry};
  ASSERT_TRUE(OpenProject()) << LastAlert();

  Element* model = Element_FirstOfKind(kKindModelFile);
  ASSERT_NE(model, nullptr);
  Atlas::FS_Locator file;
  ModelFile_GetFileSpec(model, &file);
  EXPECT_EQ(file.PathString(), (folder_ / "models" / "chair.fact").string());
  FWDynamicString name;
  Element_GetName(model, name);
  EXPECT_STREQ(name.CString(), "chair.fact");
  EXPECT_EQ(Element_CountOfKind(kKindGroup), 1) << "its group read from the file found";
}

}  // namespace
