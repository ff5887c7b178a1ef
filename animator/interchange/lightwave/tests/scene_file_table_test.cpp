/*
 * Checks the path of a model's name from the scene text to a file on disk: splitting a name
 * written on another machine, numbering it in the table, and finding it under two folders. The
 * expected texts are built with kSceneFileSeparator, so they follow the separator the code uses.
 * The disk tests share a fixture that builds a small folder tree and reports a found file relative
 * to its root.
 */
#include "animator/interchange/lightwave/scene_file_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Atlas::FS_Locator;

// Comparing with the first part's pointer keeps the separator after an empty first part: "" and
// "a" give a separator and then "a".
std::string Sep(std::initializer_list<const char*> parts) {
  std::string out;
  for (const char* p : parts) {
    if (!out.empty() || p != *parts.begin()) out += kSceneFileSeparator;
    out += p;
  }
  return out;
}

// A drive is dropped when a path follows it, and a later colon splits as a slash does, so "d:\a:b"
// gives "a" and "b". "C:\" has nothing after the drive: its letter stays and both marks become
// separators.
TEST(SceneFileTable, NamesAreSplitAsTheSceneWroteThemOnAnotherMachine) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"C:\\Models\\ship.lwo", Sep({"Models", "ship.lwo"})},
      {"ship.lwo", "ship.lwo"},
      {"C:\\", "C" + std::string(1, kSceneFileSeparator) + std::string(1, kSceneFileSeparator)},
      {"Objects/Ship/hull.lwo", Sep({"Objects", "Ship", "hull.lwo"})},
      {"d:\\a:b", Sep({"a", "b"})},
  };
  for (const Case& c : cases) EXPECT_EQ(SceneFile_LocatorText(c.name), c.text) << c.name;
  EXPECT_EQ(SceneFile_LeafName("C:\\Models\\ship.lwo"), "ship.lwo");
}

TEST(SceneFileTable, EntriesAreNumberedFromOneAndNamesCompareWithTheirCase) {
  SceneFileTable table;
  // Zero is also what IndexOf answers for a name that is not in the table.
  EXPECT_EQ(table.FindOrAdd(""), 0);
  EXPECT_EQ(table.FindOrAdd("ship.lwo"), 1);
  EXPECT_EQ(table.FindOrAdd("Ship.lwo"), 2);
  EXPECT_EQ(table.FindOrAdd("ship.lwo"), 1);
  EXPECT_EQ(table.IndexOf("Ship.lwo"), 2);
  EXPECT_EQ(table.IndexOf("boat.lwo"), 0);
  EXPECT_EQ(table.Size(), 2u);
  // A name is kept to 255 bytes, and found again by its long form.
  const std::string longName(300, 'x');
  const std::int32_t n = table.FindOrAdd(longName);
  EXPECT_EQ(table.At(n).name.size(), 255u);
  EXPECT_EQ(table.FindOrAdd(longName), n);
  // Erasing renumbers the entries after it, and their names find the new numbers.
  table.Erase(1);
  // "Ship.lwo" moves from 2 to 1 and the long name from 3 to 2, so "ship.lwo", added again, takes
  // 3.
  EXPECT_EQ(table.IndexOf("ship.lwo"), 0);
  EXPECT_EQ(table.IndexOf("Ship.lwo"), 1);
  EXPECT_EQ(table.IndexOf(longName), 2);
  EXPECT_EQ(table.FindOrAdd("ship.lwo"), 3);
  table.Clear();
  EXPECT_EQ(table.IndexOf("Ship.lwo"), 0);
}

TEST(SceneFileTable, LocatorFromTextKeepsInnerEmptyPiecesButNothingAfterATrailingSeparator) {
  FS_Locator l;
  LocatorFromText("a" + std::string(1, kSceneFileSeparator) + std::string(1, kSceneFileSeparator) + "b" +
                      std::string(1, kSceneFileSeparator),
                  l);
  ASSERT_EQ(l.Count(), 3u);
  EXPECT_STREQ(l.At(0).CString(), "a");
  EXPECT_STREQ(l.At(1).CString(), "");
  EXPECT_STREQ(l.At(2).CString(), "b");
}

class Locate : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs at the same time out of each other's tree.
    root_ = fs::temp_directory_path() / ("lw_locate_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "first" / "Models");
    fs::create_directories(root_ / "second" / "Models");
  }
  void TearDown() override { fs::remove_all(root_); }
  void Touch(const fs::path& p) { std::ofstream(root_ / p) << "x"; }
  FS_Locator Folder(const char* name) { return FS_Locator((root_ / name).string().c_str()); }
  std::string Found(const char* name) {
    FS_Locator result;
    if (!LocateReferencedFile(SceneFile_LocatorText(name), Folder("first"), Folder("second"), result)) return "-";
    // Links in both paths are resolved before they are compared, so a temporary folder that is
    // itself reached through a link still gives "first/ship.lwo".
    return fs::relative(result.PathString(), root_).string();
  }
  fs::path root_;
};

// Each file is added where it outranks those already there, so each new answer proves one step of
// the order. Created the other way round, the second folder's file would win from the start.
TEST_F(Locate, TheSecondFolderComesFirstThenTheFirstWithThePathThenTheFirstWithTheNameAlone) {
  EXPECT_EQ(Found("C:\\Models\\ship.lwo"), "-");
  Touch("first/ship.lwo");
  EXPECT_EQ(Found("C:\\Models\\ship.lwo"), "first/ship.lwo");
  Touch("first/Models/ship.lwo");
  EXPECT_EQ(Found("C:\\Models\\ship.lwo"), "first/Models/ship.lwo");
  Touch("second/Models/ship.lwo");
  EXPECT_EQ(Found("C:\\Models\\ship.lwo"), "second/Models/ship.lwo");
  // A bare name is looked for in the two folders only.
  EXPECT_EQ(Found("boat.lwo"), "-");
  Touch("first/boat.lwo");
  EXPECT_EQ(Found("boat.lwo"), "first/boat.lwo");
  Touch("second/boat.lwo");
  EXPECT_EQ(Found("boat.lwo"), "second/boat.lwo");
}

TEST_F(Locate, AComponentNotFoundAsWrittenIsMatchedWhateverItsCase) {
  Touch("first/Models/Hull.LWO");
  EXPECT_EQ(Found("c:\\MODELS\\hull.lwo"), "first/Models/Hull.LWO");
  // A folder of that name is no file.
  EXPECT_EQ(Found("Models"), "-");
  // Components that climb out of the folders are refused.
  Touch("outside.lwo");
  // The file does exist one level above both folders, so "-" here means the climb was refused.
  EXPECT_EQ(Found("..\\outside.lwo"), "-");
}

TEST_F(Locate, APipeOrADeviceOfTheNameIsNoFileToRead) {
  // Reading either would wait for ever or never end.
  ASSERT_EQ(mkfifo((root_ / "first" / "ship.lwo").c_str(), 0600), 0);
  EXPECT_EQ(Found("ship.lwo"), "-");
  fs::create_symlink("/dev/zero", root_ / "first" / "zero.lwo");
  EXPECT_EQ(Found("zero.lwo"), "-");
  // A link to a plain file is that file (the locator answers its target).
  fs::create_directories(root_ / "elsewhere");
  Touch("elsewhere/real.lwo");
  fs::create_symlink(root_ / "elsewhere" / "real.lwo", root_ / "first" / "link.lwo");
  EXPECT_EQ(Found("link.lwo"), "elsewhere/real.lwo");
}

}  // namespace
