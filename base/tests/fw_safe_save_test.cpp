#include "base/files/fw_safe_save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file_size_limit.h"
#include "scratch_folder.h"

namespace {

void Save(const ScratchFolder& dir, const std::string& name, const std::string& contents, int backups) {
  FWSafeSave save(FWStream::kBigEndian, dir.Path(name).c_str(), backups);
  save.Stream().Write(contents.data(), std::uint32_t(contents.size()));
  save.Commit();
}

std::size_t EntryCount(const ScratchFolder& dir) {
  return std::size_t(std::distance(std::filesystem::directory_iterator(dir.Path()), {}));
}

TEST(FWSafeSave, KeepsTheGivenNumberOfBackups) {
  const struct {
    int backups;
    const char* file;
    const char* bak;   // nullptr: no such file afterwards
    const char* bak2;
  } cases[] = {
      {2, "new", "previous", "before"},
      {1, "new", "previous", nullptr},
      {0, "new", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.backups);
    ScratchFolder dir;
    dir.WriteFile("S.prj", "previous");
    dir.WriteFile("S.prj.bak", "before");
    Save(dir, "S.prj", "new", c.backups);
    EXPECT_EQ(dir.ReadFile("S.prj"), c.file);
    EXPECT_EQ(dir.Exists("S.prj.bak"), c.bak != nullptr);
    if (c.bak) EXPECT_EQ(dir.ReadFile("S.prj.bak"), c.bak);
    EXPECT_EQ(dir.Exists("S.prj.bak 2"), c.bak2 != nullptr);
    if (c.bak2) EXPECT_EQ(dir.ReadFile("S.prj.bak 2"), c.bak2);
    EXPECT_EQ(EntryCount(dir), 1u + (c.bak != nullptr) + (c.bak2 != nullptr));  // no working file left
  }
}

TEST(FWSafeSave, NewFileIsWrittenInPlaceInTheByteOrder) {
  ScratchFolder dir;
  {
    FWSafeSave save(FWStream::kLittleEndian, dir.Path("N.prj").c_str(), 2);
    save.Stream().WriteInt32(0x01020304);
    EXPECT_TRUE(dir.Exists("N.prj"));  // no working name for a new file
    EXPECT_EQ(EntryCount(dir), 1u);
    save.Commit();
  }
  EXPECT_EQ(dir.ReadFile("N.prj"), "\x04\x03\x02\x01");
  EXPECT_EQ(EntryCount(dir), 1u);

  {
    FWSafeSave dropped(FWStream::kBigEndian, dir.Path("D.prj").c_str(), 0);
    dropped.Stream().WriteInt32(1);
  }
  EXPECT_FALSE(dir.Exists("D.prj"));
}

TEST(FWSafeSave, FailedOrDroppedSaveLeavesTheFile) {
  ScratchFolder dir;
  dir.WriteFile("S.prj", "the good document");
  {
    FWSafeSave dropped(FWStream::kBigEndian, dir.Path("S.prj").c_str(), 0);
    dropped.Stream().Write("half", 4);
  }
  EXPECT_EQ(dir.ReadFile("S.prj"), "the good document");
  EXPECT_EQ(EntryCount(dir), 1u);

  const std::string big(300000, 'n');
  {
    FileSizeLimit limit(1000);
    FWSafeSave save(FWStream::kBigEndian, dir.Path("S.prj").c_str(), 0);
    EXPECT_THROW(
        {
          save.Stream().Write(big.data(), std::uint32_t(big.size()));
          save.Commit();
        },
        FWException);
    // The lost bytes are not forgotten by a second commit.
    EXPECT_THROW(save.Commit(), FWException);
  }
  EXPECT_EQ(dir.ReadFile("S.prj"), "the good document");
  EXPECT_EQ(EntryCount(dir), 1u);

  EXPECT_THROW(FWSafeSave(FWStream::kBigEndian, "/no-such-folder/S.prj", 0), FWOpenFailedException);
}

// With no backups the target was deleted before the rename and neither step
// was checked: a rename that failed counted as a save.  Now it raises.
TEST(FWSafeSave, CommitThatCannotReplaceTheTargetRaises) {
  ScratchFolder dir;
  dir.WriteFile("S.prj", "old");
  FWSafeSave save(FWStream::kBigEndian, dir.Path("S.prj").c_str(), 0);
  save.Stream().Write("new", 3);
  // Something else took the name meanwhile: a folder that a rename cannot replace.
  std::filesystem::remove(dir.Path("S.prj"));
  std::filesystem::create_directories(dir.Path("S.prj/inside"));
  EXPECT_THROW(save.Commit(), FWWriteFailedException);
  EXPECT_TRUE(std::filesystem::exists(dir.Path("S.prj/inside")));
}

}  // namespace
