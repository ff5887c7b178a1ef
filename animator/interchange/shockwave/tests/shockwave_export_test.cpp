// The export run: the output name rule, which elements go out and as what,
// the name list beside the file, and runs that stop (cancelled, or failing
// to write) leaving an earlier file and name list as they were.
#include "animator/interchange/shockwave/shockwave_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "animator/feedback/busy_cursor_services.h"
#include "animator/files/tests/recording_feedback.h"
#include "animator/interchange/shockwave/tests/shockwave_test_support.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/env_exception.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"
#include "base/files/fs_file_types.h"
#include "base/fourcc.h"
#include "base/object_list.h"

namespace {

TEST(ShockWaveOutputName, TheExtensionIsFixedByTheNamesLengthAndDots) {
  const struct {
    const char* chosen;
    const char* fixed;
  } cases[] = {{"abcd", "abcd.w3d"},
               {"abcd.txt", "abcd.w3d"},
               {"scene", "scene.w3d"},
               {"my.scene.final", "my.w3d"},
               {"abc.def", "abc.w3d"},
               {"a.b", "a.b.w3d"},
               {"abcdefghijklmnopqrstuvwxyz12", "abcdefghijklmnopqrstuvwxyz12"},
               {"abcdefghijklmnopqrstuvwx.w3d", "abcdefghijklmnopqrstuvwx.w3d"}};
  for (const auto& c : cases) EXPECT_EQ(ShockWaveOutputName(c.chosen, "w3d"), c.fixed) << c.chosen;
}

class ShockWaveExportTest : public ShockWaveSceneTest {
 protected:
  void SetUp() override {
    ShockWaveSceneTest::SetUp();
    folder_ = std::filesystem::temp_directory_path() / ("shockwave_export_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    Atlas::FS_CreateFileTypeRegistry();
    Atlas::FS_RegisterFileType(Atlas::MakeFourCC("TEXT"), "txt", 0);
    UserFeedback::Install(&feedback_);
    BusyCursor::Install(&cancel_);
    resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
    ASSERT_NE(resources_, 0);
  }
  void TearDown() override {
    CloseResourceFile(resources_);
    UserFeedback::Install(nullptr);
    BusyCursor::Install(nullptr);
    Atlas::FS_ClearFileTypes();
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(folder_);
    ShockWaveSceneTest::TearDown();
  }
  Atlas::FS_Locator Output() const { return Atlas::FS_Locator((folder_ / "scene.w3d").c_str()); }
  std::string Text(const char* leaf) const {
    std::ifstream in(folder_ / leaf, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  u3d_reference::File File() const {
    const std::string bytes = Text("scene.w3d");
    return Checked(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  }
  std::size_t FilesInFolder() const {
    return std::size_t(std::distance(std::filesystem::directory_iterator(folder_), {}));
  }
  std::filesystem::path folder_;
  RecordingFeedback feedback_;
  ShockWaveCancelKey cancel_;
  int resources_ = 0;
};

TEST_F(ShockWaveExportTest, VisibleElementsAndTheirAncestorsGoOutWithANameListBeside) {
  Element* hidden = Group("Hidden", nullptr, false);
  Group("Child", hidden);
  Group("Alone", nullptr, false);  // hidden without a visible descendant
  Group("Cube");
  Group("Cube");
  ShockWaveSettings settings;
  ShockWaveExport(nullptr, settings, Output());
  EXPECT_TRUE(feedback_.alerts.empty());
  const u3d_reference::File f = File();
  ASSERT_NE(f.Node("Hidden_node"), nullptr);
  EXPECT_EQ(f.Node("Hidden_node")->visibility, 0u);
  EXPECT_EQ(f.Node("Child_node")->parent, "Hidden_node");
  EXPECT_EQ(f.Node("Alone_node"), nullptr);
  EXPECT_NE(f.Node("Cube_1_node"), nullptr);
  EXPECT_EQ(Text("scene.txt"), "Hidden.........................Hidden_node\n"
                               "Child..........................Child_node\n"
                               "Cube...........................Cube_node\n"
                               "Cube...........................Cube_1_node\n");
  // The marks are cleared again.
  for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e)) EXPECT_FALSE(Element_FlagBit16(e));
}

TEST_F(ShockWaveExportTest, WithNoVisibleElementTheFileHoldsTheRootAlone) {
  Group("Gone", nullptr, false);
  ShockWaveSettings settings;
  settings.writeNameList = false;
  ShockWaveExport(nullptr, settings, Output());
  const u3d_reference::File f = File();
  ASSERT_EQ(f.nodes.size(), 1u);
  EXPECT_EQ(f.nodes[0].name, "sw3d_root");
  EXPECT_EQ(FilesInFolder(), 1u) << "no name list";
}

// A cancelled run leaves an earlier file and name list byte for byte and
// shows nothing; a file that cannot be put in place (a folder holds its
// name, which stops root too) shows one alert, writes no name list and
// leaves no temporary file.
TEST_F(ShockWaveExportTest, AStoppedRunLeavesTheEarlierFileAndNameList) {
  Group("Cube");
  ShockWaveSettings settings;
  ShockWaveExport(nullptr, settings, Output());
  const std::string file = Text("scene.w3d"), list = Text("scene.txt");
  ASSERT_FALSE(file.empty());
  ASSERT_FALSE(list.empty());
  Group("Second");
  cancel_.pressed = true;
  ShockWaveExport(nullptr, settings, Output());
  EXPECT_TRUE(feedback_.alerts.empty()) << "a cancel shows nothing";
  EXPECT_EQ(Text("scene.w3d"), file);
  EXPECT_EQ(Text("scene.txt"), list);
  EXPECT_EQ(FilesInFolder(), 2u);
  cancel_.pressed = false;

  const Atlas::FS_Locator blocked((folder_ / "blocked.w3d").c_str());
  std::filesystem::create_directories(folder_ / "blocked.w3d" / "inside");
  ShockWaveExport(nullptr, settings, blocked);
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_EQ(feedback_.alerts[0].rfind("The Shockwave 3D export stopped: ", 0), 0u) << feedback_.alerts[0];
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "blocked.w3d" / "inside"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "blocked.txt")) << "no list for a file not written";
  EXPECT_EQ(FilesInFolder(), 3u) << "no temporary file stays";
  for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e)) EXPECT_FALSE(Element_FlagBit16(e));
}

// A name list that cannot be put in place: the file is written, one alert
// tells of the list, and what held the list's name is unchanged.
TEST_F(ShockWaveExportTest, ANameListThatCannotBeWrittenIsReportedAndTheFileStays) {
  Group("Cube");
  std::filesystem::create_directories(folder_ / "scene.txt" / "inside");
  ShockWaveSettings settings;
  ShockWaveExport(nullptr, settings, Output());
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_NE(File().Node("Cube_node"), nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "scene.txt" / "inside"));
  EXPECT_EQ(FilesInFolder(), 2u);
}

}  // namespace
