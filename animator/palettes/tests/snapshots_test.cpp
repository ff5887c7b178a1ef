/*
 * Checks how snapshots get their names and which files the clean-up deletes, using real files in a
 * scratch folder registered under id 1003. A test writes files, asks for a number or a name and
 * compares it with what the folder holds. The folder registry, the project's locator and the names
 * given out so far outlive a single test, so the fixture resets them before and after each one.
 */
#include "animator/palettes/snapshots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "animator/files/project_state.h"
#include "animator/shell/tests/shell_test_support.h"
#include "base/files/fs_folders.h"
#include "base/fw_string.h"

namespace {

namespace fs = std::filesystem;

// A snapshot folder of its own in the test's scratch space, registered
// as the program's.
class Snapshots : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    folder = fs::temp_directory_path() / ("snapshots-" + std::to_string(::getpid()));
    // A file left by an earlier process with the same id would raise the numbers the tests expect.
    fs::remove_all(folder);
    fs::create_directories(folder);
    Atlas::FS_CreateFolderRegistry();
    Atlas::FS_RegisterFolder(1003, Atlas::FS_Locator((folder.string() + "/").c_str()));
    Project_State().locator = Atlas::FS_Locator();
    SnapshotForgetNames();
  }
  void TearDown() override {
    SnapshotForgetNames();
    Project_State().locator = Atlas::FS_Locator();
    Atlas::FS_ClearFolderRegistry();
    fs::remove_all(folder);
    ShellTest::TearDown();
  }
  void Make(const std::string& leaf) { std::ofstream(folder / leaf) << "image"; }
  fs::path folder;
};

TEST_F(Snapshots, TheNextNumberFollowsTheHighestOfThePrefix) {
  // For "abc" the highest number is 12, so 13 follows: other_99 and abcd_40 have other prefixes,
  // and abc_x has no number.
  for (const char* leaf : {"abc_7.tif", "abc_12.tif", "other_99.tif", "abc_x.tif", "ABC_9.png", "abcd_40.tif"})
    Make(leaf);
  EXPECT_EQ(SnapshotNextNumber(Atlas::FS_Locator((folder.string() + "/").c_str()), "abc"), 13);
  Make("abcL_20.tif");
  // Fourteen digits don't fit in 32 bits; the expected answer is a fixed 1000000000, not a wrapped
  // number.
  Make("abc_99999999999999.tif");
  EXPECT_EQ(SnapshotNextNumber(Atlas::FS_Locator((folder.string() + "/").c_str()), "abc"), 1000000000)
      << "an eye's part is passed over, an endless number stops";
  EXPECT_EQ(SnapshotNextNumber(Atlas::FS_Locator((folder.string() + "/").c_str()), "none"), 1);
}

TEST_F(Snapshots, NamesCarryTheProjectsNameOrTheSnapshotWord) {
  FWDynamicString name;
  SnapshotOfRender(name);
  EXPECT_EQ(std::string(name.CString()), "Snapshot_1");
  Make("Snapshot_1.tif");
  SnapshotOfRender(name);
  EXPECT_EQ(std::string(name.CString()), "Snapshot_2") << "without a project the numbers go on";
  Project_State().locator = Atlas::FS_Locator("/somewhere/Walk.prj");
  Make("Walk_4.tif");
  SnapshotOfRender(name);
  EXPECT_EQ(std::string(name.CString()), "Walk_5");
  Project_State().locator = Atlas::FS_Locator("/somewhere/Take^1.prj");
  // No file carries this prefix yet, so counting starts at 1; the 1 inside the project's name
  // isn't taken for a snapshot number.
  SnapshotOfRender(name);
  EXPECT_EQ(std::string(name.CString()), "Take^1_1") << "the project's name as it is";
}

// Every image of the folder went at exit, the user's own too: only what
// this run named goes.
TEST_F(Snapshots, TheEndRemovesOnlyTheFilesThisRunMade) {
  Project_State().locator = Atlas::FS_Locator("/somewhere/abc.prj");
  Make("abc_3.tif");
  FWDynamicString name;
  SnapshotOfRender(name);
  ASSERT_EQ(std::string(name.CString()), "abc_4");
  Make("abc_4.tif");
  // Shares its beginning with the name given out, so deleting by prefix would remove it too.
  Make("abc_4 copy.tif");
  SnapshotFolderClear();
  EXPECT_FALSE(fs::exists(folder / "abc_4.tif"));
  EXPECT_TRUE(fs::exists(folder / "abc_3.tif")) << "a file of an earlier run or the user's";
  EXPECT_TRUE(fs::exists(folder / "abc_4 copy.tif"));
  SnapshotFolderClear();
  EXPECT_TRUE(fs::exists(folder / "abc_3.tif")) << "a second clean-up finds nothing";
}

}  // namespace
