/*
 * Tests the recent projects list and the link file through their public calls and through the
 * bytes of their settings files. Word and Locator build those bytes by hand, WriteFile stores them
 * under the name SettingsFile looks up, and a load call then turns them into state that Leaves or
 * the pending project shows. The list, the pending project, the countdown and the opener outlive a
 * case within the process, so the fixture resets them between cases.
 */
#include "animator/shell/recent_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <string>
#include <vector>

#include "base/files/fs_actions.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "base/files/strm_file_stream.h"
#include "base/tests/resource_test_files.h"

using Atlas::FS_Locator;

namespace {

FS_Locator Project(const std::string& name) {
  FS_Locator l;
  l.SetFromPath(("/projects/" + name + ".prj").c_str());
  return l;
}

FS_Locator SettingsFile(std::int16_t item) {
  FS_Locator file;
  Atlas::FS_ResolveFolder(Atlas::kFolderPreferences, file);
  FWDynamicString name;
  name.SetFromStringList(kSettingsFileNames, item);
  file.Append(name);
  return file;
}

void WriteFile(std::int16_t item, const std::vector<std::uint8_t>& bytes) {
  Atlas::Strm_FileStream s(SettingsFile(item), Atlas::kStrmWrite);
  if (!bytes.empty()) s.Write(bytes.data(), std::uint32_t(bytes.size()));
  s.Flush();
}

void Word(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift : {24, 16, 8, 0}) out.push_back(std::uint8_t(v >> shift));
}

// Writes a locator of one component: a 0 word, the count 1, the length, then the characters. The
// leaf "a" takes 4 + 4 + 4 + 1 = 13 bytes.
void Locator(std::vector<std::uint8_t>& out, const std::string& leaf) {
  Word(out, 0);
  Word(out, 1);
  Word(out, std::uint32_t(leaf.size()));
  out.insert(out.end(), leaf.begin(), leaf.end());
}

class RecentFilesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
    // ctest runs each case as its own process, all sharing one HOME: each
    // keeps its settings files in a folder of its own.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string own = std::string(config ? config : "/tmp") + "/recent-files-" + std::to_string(::getpid());
    std::filesystem::create_directories(own);
    ::setenv("XDG_CONFIG_HOME", own.c_str(), 1);
    Atlas::FS_CreateFolderRegistry();
    Atlas::FS_RegisterStandardFolders();
  }
  static void TearDownTestSuite() { CloseResourceFile(resources_); }
  static inline int resources_ = 0;
  void SetUp() override { Clean(); }
  void TearDown() override {
    Clean();
    // A case's opener captures local variables by reference and must not stay installed after the
    // case returns.
    LinkFile_SetOpener(nullptr);
  }
  static void Clean() {
    for (std::int16_t item : {kRecentFileName, kRecentFileOldName, kLinkFileName, kLinkFileOldName})
      if (Atlas::FS_FileExists(SettingsFile(item))) Atlas::FS_DeleteFile(SettingsFile(item));
    // Loads after the files are deleted, which leaves an empty list; loading first would bring
    // back what the last case saved.
    RecentList_Load();
    LinkFile_ClearPending();
    LinkFile_ResetCountdown();
  }
  static std::vector<std::string> Leaves() {
    std::vector<std::string> out;
    FS_Locator l;
    for (std::int32_t i = 0; RecentList_Entry(i, l); ++i) out.push_back(l.Leaf().CString());
    return out;
  }
};

TEST_F(RecentFilesTest, AddingMovesAProjectToTheFrontAsTheListRules) {
  EXPECT_TRUE(RecentList_Add(Project("a")));
  EXPECT_FALSE(RecentList_Add(Project("a"))) << "already first";
  EXPECT_TRUE(RecentList_Add(Project("b")));
  EXPECT_TRUE(RecentList_Add(Project("c")));
  EXPECT_EQ(Leaves(), (std::vector<std::string>{"c.prj", "b.prj", "a.prj"}));
  EXPECT_TRUE(RecentList_Add(Project("a")));  // the third swaps with the first
  // Moving a to the front and shifting the rest down would give a, c, b instead.
  EXPECT_EQ(Leaves(), (std::vector<std::string>{"a.prj", "b.prj", "c.prj"}));
  FS_Locator upper;
  upper.SetFromPath("/projects/A.prj");
  EXPECT_TRUE(RecentList_Add(upper)) << "paths differ by case";
}

TEST_F(RecentFilesTest, AFullListDropsItsLastEntryAndTheFileKeepsTheList) {
  // The list now runs from 10 down to 1, so the eleventh project pushes out 1 and leaves 2 last.
  for (int i = 1; i <= 10; ++i) RecentList_Add(Project(std::to_string(i)));
  ASSERT_EQ(RecentList_Count(), 10);
  RecentList_Add(Project("new"));
  EXPECT_EQ(RecentList_Count(), 10);
  const std::vector<std::string> leaves = Leaves();
  EXPECT_EQ(leaves.front(), "new.prj");
  EXPECT_EQ(leaves.back(), "2.prj") << "the tenth, 1.prj, dropped out";
  RecentList_Save();
  RecentList_Load();
  EXPECT_EQ(Leaves(), leaves);
}

TEST_F(RecentFilesTest, TheStoredMaximumLimitsWhatIsShown) {
  std::vector<std::uint8_t> bytes;
  // The header words are 1, the maximum to show and the number of entries stored.
  Word(bytes, 1);
  Word(bytes, 3);
  Word(bytes, 5);
  for (const char* leaf : {"a", "b", "c", "d", "e"}) Locator(bytes, leaf);
  WriteFile(kRecentFileName, bytes);
  RecentList_Load();
  EXPECT_EQ(Leaves(), (std::vector<std::string>{"a", "b", "c"}));

  // A maximum below 1 counts as the default.
  bytes[7] = 0;
  // Byte 7 is the low byte of the maximum, so 3 has become 0. The five entries appear again, as
  // the default is at least that large.
  WriteFile(kRecentFileName, bytes);
  RecentList_Load();
  EXPECT_EQ(RecentList_Count(), 5);
}

TEST_F(RecentFilesTest, ADamagedFileReadsAsAnEmptyList) {
  std::vector<std::uint8_t> huge;
  Word(huge, 1);
  Word(huge, 10);
  Word(huge, 0x7FFFFFFF);  // a count no file of this size holds
  Locator(huge, "a");
  std::vector<std::uint8_t> longComponent;
  Word(longComponent, 1);
  Word(longComponent, 10);
  Word(longComponent, 1);
  Word(longComponent, 0);
  Word(longComponent, 1);
  Word(longComponent, 0x10000000);
  // The third file ends one byte into its second word. The Add at the end of a round leaves an
  // entry in the list, so the next count of 0 also shows that a failed load drops the old list.
  for (const auto& bytes : {huge, longComponent, std::vector<std::uint8_t>{0, 0, 0, 1, 0}}) {
    WriteFile(kRecentFileName, bytes);
    RecentList_Load();
    EXPECT_EQ(RecentList_Count(), 0);
    EXPECT_TRUE(RecentList_Add(Project("a"))) << "the list works on";
  }
}

TEST_F(RecentFilesTest, TheLinkFileAcceptsLaterVersionsAndRefusesVersion0) {
  for (std::uint8_t version : {0, 1, 2}) {
    std::vector<std::uint8_t> bytes = {'f', 'l', 'n', 'k'};
    std::vector<std::uint8_t> body = {version};
    Locator(body, "linked.prj");
    // The length covers the version byte and the locator: 1 + 12 + 10 = 23.
    Word(bytes, std::uint32_t(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    WriteFile(kLinkFileName, bytes);
    // Without this, the project accepted for version 1 would still be pending for version 2 and
    // hide a refusal.
    LinkFile_ClearPending();
    LinkFile_Load();
    EXPECT_EQ(LinkFile_HasPending(), version >= 1) << int(version);
    EXPECT_EQ(Atlas::FS_FileExists(SettingsFile(kLinkFileName)), version == 0) << "a refused file is kept";
  }
  EXPECT_EQ(std::string(LinkFile_Pending().Leaf().CString()), "linked.prj");
}

TEST_F(RecentFilesTest, ThePendingProjectOpensAtTheHundredthIdleUnlessCancelled) {
  std::vector<std::string> opened;
  LinkFile_SetOpener([&](const FS_Locator& p) {
    opened.push_back(p.Leaf().CString());
    return true;
  });
  LinkFile_SetPending(Project("later"));
  ASSERT_TRUE(Atlas::FS_FileExists(SettingsFile(kLinkFileName)));
  // Forgets the project in memory while the file stays, so the load below has to bring it back
  // from disk.
  LinkFile_ClearPending();
  LinkFile_Load();
  ASSERT_TRUE(LinkFile_HasPending());
  // These 99 calls open nothing; the hundredth, below, opens the project and returns true.
  for (int i = 1; i < 100; ++i) EXPECT_FALSE(LinkFile_OpenPending());
  EXPECT_TRUE(LinkFile_OpenPending());
  EXPECT_EQ(opened, std::vector<std::string>{"later.prj"});
  EXPECT_FALSE(LinkFile_HasPending());

  // The space bar (clearing the pending project) before the end: nothing opens.
  opened.clear();
  LinkFile_ResetCountdown();
  LinkFile_SetPending(Project("again"));
  for (int i = 1; i < 50; ++i) LinkFile_OpenPending();
  LinkFile_ClearPending();
  // With the 49 calls above this makes 149 since the reset, well past the hundredth.
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(LinkFile_OpenPending());
  EXPECT_TRUE(opened.empty());
}

}  // namespace
