// The export run: the output name rule, which elements go out and as what,
// the name list beside the file, and runs that stop (cancelled, or failing
// to write) leaving an earlier file and name list as they were.
#include "animator/interchange/shockwave/shockwave_export.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/files/tests/recording_feedback.h"
#include "animator/interchange/shockwave/tests/shockwave_test_support.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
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
  // A first export, whose file and name list the runs after it must leave.
  void ExportEarlier(const ShockWaveSettings& settings, std::string* file, std::string* list) {
    ShockWaveExport(nullptr, settings, Output());
    *file = Text("scene.w3d"), *list = Text("scene.txt");
    EXPECT_FALSE(file->empty());
    EXPECT_FALSE(list->empty());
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
  std::string file, list;
  ExportEarlier(settings, &file, &list);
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

// Patterns without wildcard give every node and every motion one name: each
// element still has its own node (its children below it), its own track in
// the shared motion with its keys, plays the motion on its own node, and
// its name-list line shows its node's name in the file.
TEST_F(ShockWaveExportTest, APatternWithoutWildcardKeepsEachElementsNodeTrackAndNameListLine) {
  Group("A");
  Element* b = Group("B");
  Group("Kid", b);
  const struct Restore {
    ProjectTime time;
    ~Restore() { gProjectTime = time; }
  } restore{AnimateFramesOneToThree(0)};
  for (const bool animated : {false, true}) {
    SCOPED_TRACE(animated ? "animated" : "static");
    ShockWaveSettings settings;
    settings.useCustomNames = true;
    settings.exportAnimation = animated;
    settings.patterns[kShockWaveNodePattern] = "N";
    settings.patterns[kShockWaveMotionPattern] = "M";
    ShockWaveExport(nullptr, settings, Output());
    EXPECT_TRUE(feedback_.alerts.empty());
    const u3d_reference::File f = File();
    ASSERT_NE(f.Node("N_2"), nullptr);
    EXPECT_EQ(f.Node("N_2")->parent, "N_1") << "Kid hangs below B";
    EXPECT_EQ(Text("scene.txt"), "A..............................N\n"
                                 "B..............................N_1\n"
                                 "Kid............................N_2\n");
    if (!animated) continue;
    const u3d_reference::MotionRecord& m = f.motions.at("M");
    ASSERT_EQ(m.tracks.size(), 3u);
    for (std::size_t t = 0; t < 3; ++t) {
      EXPECT_EQ(m.tracks[t].name, t == 0 ? "N" : "N_" + std::to_string(t));
      EXPECT_EQ(m.tracks[t].keys.size(), 3u) << t;
    }
    std::vector<std::string> playing;
    for (const u3d_reference::ModifierRecord& r : f.modifiers)
      if (r.type == 0xFFFFFF43 && r.names == std::vector<std::string>{"M"}) playing.push_back(r.chain);
    EXPECT_EQ(playing, (std::vector<std::string>{"N", "N_1", "N_2"}));
  }
}

// An element whose node is named like the scene root gets a node of its
// own, and its child hangs below that node, not below the root.
TEST_F(ShockWaveExportTest, AnElementNamedLikeTheSceneRootKeepsItsOwnNode) {
  Group("kid", Group("sw3d_root"));
  ShockWaveSettings settings;
  settings.useCustomNames = true;
  settings.patterns[kShockWaveNodePattern] = "*";
  ShockWaveExport(nullptr, settings, Output());
  const u3d_reference::File f = File();
  ASSERT_NE(f.Node("kid"), nullptr);
  EXPECT_EQ(f.Node("kid")->parent, "sw3d_root_1");
  EXPECT_EQ(f.Node("sw3d_root_1")->parent, "sw3d_root");
  EXPECT_EQ(Text("scene.txt"), "sw3d_root......................sw3d_root_1\n"
                               "kid............................kid\n");
}

// The disk fills while the file is written (here the file size limit): one
// alert, the earlier file and name list as they were, no temporary file.
TEST_F(ShockWaveExportTest, ADiskThatFillsLeavesTheEarlierFileAndNameList) {
  Group("Cube");
  ShockWaveSettings settings;
  std::string file, list;
  ExportEarlier(settings, &file, &list);
  for (int e = 0; e < 20; ++e) Group(("More" + std::to_string(e)).c_str());
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = file.size() + 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  ShockWaveExport(nullptr, settings, Output());
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, handler);
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_EQ(feedback_.alerts[0].rfind("The Shockwave 3D export stopped: ", 0), 0u) << feedback_.alerts[0];
  EXPECT_EQ(Text("scene.w3d"), file);
  EXPECT_EQ(Text("scene.txt"), list);
  EXPECT_EQ(FilesInFolder(), 2u);
}

// The cancel key counts its polls and is pressed at one of them.
class CancelAtPoll final : public BusyCursorServices {
 public:
  void User_PushCursorAnimated(std::int16_t, std::int32_t) override {}
  void AnimateBusyCursor() override {}
  void User_PopCursor() override {}
  void User_CheckCancel() override {
    if (++polls == at) throw User_KeyCancelX();
  }
  int polls = 0, at = 0;
};

// The cancel key at every point the export looks for it (each element,
// the compile, each motion, each sampled frame, each motion's parameter),
// static and animated: nothing is shown, the earlier file and name list
// stay byte for byte, no temporary file, every progress phase is popped
// and no element keeps the export's mark.
TEST_F(ShockWaveExportTest, TheCancelKeyAtEveryPollLeavesTheEarlierFilesAsTheyWere) {
  Group("Cube");
  Element* quad = Group("Quad");
  const auto mesh = UnitQuad();
  Group_SetModel(quad, mesh.get());
  const struct Restore {
    Element* quad;
    ShockWaveCancelKey* key;
    ProjectTime time;
    ~Restore() {
      Group_SetModel(quad, nullptr);
      BusyCursor::Install(key);
      gProjectTime = time;
    }
  } restore{quad, &cancel_, AnimateFramesOneToThree(0)};
  for (const bool animated : {false, true}) {
    SCOPED_TRACE(animated ? "animated" : "static");
    ShockWaveSettings settings;
    settings.exportAnimation = animated;
    CancelAtPoll counting;
    BusyCursor::Install(&counting);
    std::string file, list;
    ExportEarlier(settings, &file, &list);
    ASSERT_TRUE(feedback_.alerts.empty());
    ASSERT_GT(counting.polls, animated ? 10 : 3);
    for (int at = 1; at <= counting.polls; ++at) {
      CancelAtPoll cancel;
      cancel.at = at;
      BusyCursor::Install(&cancel);
      const std::size_t pushed = feedback_.phases.size();
      const int popped = feedback_.pops;
      ShockWaveExport(nullptr, settings, Output());
      EXPECT_TRUE(feedback_.alerts.empty()) << at;
      EXPECT_EQ(Text("scene.w3d"), file) << at;
      EXPECT_EQ(Text("scene.txt"), list) << at;
      EXPECT_EQ(FilesInFolder(), 2u) << at;
      EXPECT_EQ(std::size_t(feedback_.pops - popped), feedback_.phases.size() - pushed) << at;
      for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e)) EXPECT_FALSE(Element_FlagBit16(e)) << at;
    }
  }
}

}  // namespace
