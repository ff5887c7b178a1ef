// The start-up check of the icon models: the shipped models beside the
// program, a user's copy in front of them, and the alert naming a missing one.
#include "animator/display/modeled/icon_bodies.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "animator/display/modeled/modeled_icon.h"
#include "animator/shell/tests/shell_test_support.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "base/fw_string.h"
#include "base/tests/resource_test_files.h"

namespace {

namespace fs = std::filesystem;

class IconBodiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) / "icon_bodies";
    fs::remove_all(root_);
    fs::create_directories(root_ / "program" / "View Icons");
    fs::create_directories(root_ / "user");
    for (const auto& model : fs::directory_iterator(ICON_MODELS_DIR))
      fs::copy_file(model.path(), root_ / "program" / "View Icons" / model.path().filename());
    Atlas::FS_CreateFolderRegistry();
    Atlas::FS_RegisterFolder(Atlas::kFolderProgram, Atlas::FS_Locator((root_ / "program").c_str()));
    Atlas::FS_RegisterFolder(kIconModelFolder, Atlas::FS_Locator((root_ / "user").c_str()));
    resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
    ASSERT_NE(resources_, 0);
    UserFeedback::Install(&alerts_);
  }
  void TearDown() override {
    UserFeedback::Install(nullptr);
    CloseResourceFile(resources_);
    Atlas::FS_ClearFolderRegistry();
    fs::remove_all(root_);
  }
  fs::path root_;
  int resources_ = 0;
  shell_test::RecordingAlerts alerts_;
};

TEST_F(IconBodiesTest, TheShippedModelsLoad) {
  EXPECT_TRUE(App_LoadIconBodies());
  EXPECT_TRUE(alerts_.alerts.empty());
  for (const char* name : {"IconBody_Camera", "IconBody_InfiniteLight", "IconBody_RadialLight", "IconBody_SpotLight"}) {
    DisplayPModeled model(name, 2, true);
    EXPECT_FALSE(model.groups.empty()) << name;
    for (const auto& group : model.groups) EXPECT_GT(group->polygons->PolygonCount(), 0) << name;
  }
}

TEST_F(IconBodiesTest, AUsersCopyComesFirstAndAMissingModelStopsTheStartUp) {
  // The user's spot light is the one-group radial model.
  fs::copy_file(root_ / "program" / "View Icons" / "IconBody_RadialLight", root_ / "user" / "IconBody_SpotLight");
  fs::remove(root_ / "program" / "View Icons" / "IconBody_SpotLight");
  EXPECT_TRUE(App_LoadIconBodies());
  EXPECT_EQ(DisplayPModeled("IconBody_SpotLight", 2, true).groups.size(), 1u);

  fs::remove(root_ / "user" / "IconBody_SpotLight");
  EXPECT_FALSE(App_LoadIconBodies());
  ASSERT_EQ(alerts_.alerts.size(), 1u) << "the three others loaded without an alert";
  const std::string& text = alerts_.alerts[0].second;
  EXPECT_NE(text.find("\"IconBody_SpotLight\""), std::string::npos) << text;
}

// A folder that is missing, or a folder where a model file should be, stops
// the start-up with the alert naming the model; a folder in the user's place
// is no copy of a model, so the shipped one serves.
TEST_F(IconBodiesTest, FoldersWhereModelsShouldBe) {
  const fs::path shipped = root_ / "program" / "View Icons";
  fs::create_directory(root_ / "user" / "IconBody_Camera");
  EXPECT_TRUE(App_LoadIconBodies());
  EXPECT_TRUE(alerts_.alerts.empty());

  fs::remove(shipped / "IconBody_RadialLight");
  fs::create_directory(shipped / "IconBody_RadialLight");
  EXPECT_FALSE(App_LoadIconBodies());
  ASSERT_EQ(alerts_.alerts.size(), 1u);
  EXPECT_NE(alerts_.alerts[0].second.find("\"IconBody_RadialLight\""), std::string::npos) << alerts_.alerts[0].second;

  fs::remove_all(shipped);
  alerts_.alerts.clear();
  EXPECT_FALSE(App_LoadIconBodies());
  ASSERT_EQ(alerts_.alerts.size(), 1u);
  EXPECT_NE(alerts_.alerts[0].second.find("\"IconBody_Camera\""), std::string::npos) << "the first model named";
}

}  // namespace
