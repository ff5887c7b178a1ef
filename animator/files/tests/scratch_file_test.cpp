// The scratch file of copy and paste: its folder, its rules while it exists,
// and what a failed write leaves.
#include "animator/files/scratch_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/files/fs_actions.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "base/tests/file_size_limit.h"
#include "base/tests/resource_test_files.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Gives each test an empty folder of its own and registers it as the place where the scratch
// file's folder is made.
class ScratchFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath()); }
  static void TearDownTestSuite() { CloseResourceFile(resources_); }
  static inline int resources_ = 0;

  void SetUp() override {
    // The process number and test name keep test programs running side by side out of each other's
    // folders.
    temp_ = fs::temp_directory_path() / ("scratch-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was broken off may have left a folder of this name, and a scratch file in it
    // would make the first write refuse.
    fs::remove_all(temp_);
    fs::create_directories(temp_);
    Atlas::FS_CreateFolderRegistry();
    // Folder 1004 is the one the scratch file is looked up under; this entry keeps the tests away
    // from the user's real folder.
    Atlas::FS_RegisterFolder(1004, Atlas::FS_Locator(temp_.c_str()));
  }
  void TearDown() override {
    Atlas::FS_ClearFolderRegistry();
    fs::remove_all(temp_);
  }
  static fs::path Path(const Atlas::FS_Locator& l) { return fs::path(l.PathString()); }
  static Bytes Load(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  fs::path temp_;
};

TEST_F(ScratchFileTest, ItLivesInAPrivateFolderUnderANameOfThisProcess) {
  Atlas::FS_Locator file;
  ASSERT_TRUE(EnsureScratchFile(&file));
  // The process number in the name keeps two running programs from sharing one file.
  EXPECT_EQ(Path(file), temp_ / "Scratch Files" / ("Clipboard Scratch " + std::to_string(::getpid())));
  EXPECT_EQ(file.Kind(), Atlas::MakeFourCC("????"));
  struct stat st;
  ASSERT_EQ(::stat((temp_ / "Scratch Files").c_str(), &st), 0);
  // The mask leaves the nine permission bits; 0700 is access for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const auto bytes = ReadScratchFile();
  ASSERT_TRUE(bytes.has_value());
  EXPECT_TRUE(bytes->empty()) << "an empty file reads as 0 bytes";

  // A folder others may open is made private again.
  ::chmod((temp_ / "Scratch Files").c_str(), 0777);
  // The folder exists by now, so its mode has to be set on every call and not just when it is
  // made.
  ASSERT_TRUE(EnsureScratchFile(&file));
  ASSERT_EQ(::stat((temp_ / "Scratch Files").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(ScratchFileTest, WritingWhileItExistsWritesNothingAndDeletingTwiceDoesNothing) {
  Atlas::FS_Locator file;
  ASSERT_TRUE(WriteScratchFile({1, 2, 3}, &file));
  EXPECT_EQ(Load(Path(file)), (Bytes{1, 2, 3}));
  // An existing file is an ordinary refusal, reported by false; the tests below show that a write
  // that breaks raises instead.
  EXPECT_FALSE(WriteScratchFile({9, 9}, &file));
  EXPECT_EQ(*ReadScratchFile(), (Bytes{1, 2, 3})) << "the file there is left as it was";
  DeleteScratchFile();
  EXPECT_FALSE(fs::exists(Path(file)));
  EXPECT_NO_THROW(DeleteScratchFile());
  EXPECT_FALSE(ReadScratchFile().has_value()) << "no file reads as nothing";
  // An empty payload still makes a file, so it reads as 0 bytes and not as nothing.
  ASSERT_TRUE(WriteScratchFile({}, &file));
  EXPECT_TRUE(ReadScratchFile()->empty());
}

TEST_F(ScratchFileTest, AFolderThatIsALinkIsRefused) {
  fs::create_directories(temp_ / "elsewhere");
  fs::create_directory_symlink(temp_ / "elsewhere", temp_ / "Scratch Files");
  Atlas::FS_Locator file;
  EXPECT_FALSE(EnsureScratchFile(&file));
  // The same refusal shows in three ways: Ensure answers false, writing raises, and reading gives
  // no value. Following the link would put the data in a folder whose mode is not looked after.
  EXPECT_THROW(WriteScratchFile({1}, &file), Atlas::FS_Exception);
  EXPECT_FALSE(ReadScratchFile().has_value());
  EXPECT_TRUE(fs::is_empty(temp_ / "elsewhere"));
}

TEST_F(ScratchFileTest, AFailedWriteRaisesAndLeavesNoCutFileBehind) {
  Atlas::FS_Locator file;
  GetScratchFileLocator(&file);
  bool raised = false;
  try {
    // Makes the system stop the write after a few bytes of the 100000. It is declared inside the
    // try block so that it ends before the last write of the test.
    FileSizeLimit limit(16);
    WriteScratchFile(Bytes(100000, 7), &file);
  } catch (const Atlas::FS_Exception&) {
    raised = true;
  }
  EXPECT_TRUE(raised);
  EXPECT_FALSE(fs::exists(Path(file))) << "a cut payload would refuse every later paste";
  // Writing refuses while a file is there, so success proves that the cut one is gone.
  ASSERT_TRUE(WriteScratchFile({5}, &file));
}

TEST_F(ScratchFileTest, AStaleFileOfThisProcessNameGoesAtStart) {
  Atlas::FS_Locator file;
  ASSERT_TRUE(WriteScratchFile({4, 4}, &file));
  // The system gives out process numbers again, so a file of this name can stem from an earlier
  // program that never deleted it. Left there, it would block every write of the new one.
  ScratchFile_RemoveStale();
  EXPECT_FALSE(fs::exists(Path(file)));
  EXPECT_TRUE(WriteScratchFile({1}, &file));
}

}  // namespace
