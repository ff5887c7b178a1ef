#include "base/files/fs_safe_save.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/files/atlas_modules.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_temp_names.h"
#include "base/files/fs_folders.h"
#include "file_size_limit.h"
#include "scratch_folder.h"

namespace {

using namespace Atlas;

void Save(const ScratchFolder& dir, const std::string& name, const std::string& contents, int backups) {
  FS_SafeSave save(dir.Locator(name), kStrmWrite, backups);
  save.Stream().Write(contents.data(), std::uint32_t(contents.size()));
  save.Commit();
}

std::size_t EntryCount(const ScratchFolder& dir) {
  return std::size_t(std::distance(std::filesystem::directory_iterator(dir.Path()), {}));
}

TEST(SafeSave, KeepsNumberedBackups) {
  ScratchFolder dir;
  dir.WriteFile("S.prj", "previous");
  dir.WriteFile("S.prj.bak", "before");
  Save(dir, "S.prj", "new", 2);
  EXPECT_EQ(dir.ReadFile("S.prj"), "new");
  EXPECT_EQ(dir.ReadFile("S.prj.bak"), "previous");
  EXPECT_EQ(dir.ReadFile("S.prj.bak 2"), "before");
  EXPECT_EQ(EntryCount(dir), 3u);  // no temporary file left behind

  Save(dir, "S.prj", "newer", 2);
  EXPECT_EQ(dir.ReadFile("S.prj.bak"), "new");
  EXPECT_EQ(dir.ReadFile("S.prj.bak 2"), "previous");
  EXPECT_EQ(EntryCount(dir), 3u);
}

TEST(SafeSave, NoBackupsReplacesTheDocumentAndDropsOldBackups) {
  ScratchFolder dir;
  dir.WriteFile("S.prj", "old");
  dir.WriteFile("S.prj.bak", "older");
  Save(dir, "S.prj", "new", 0);
  EXPECT_EQ(dir.ReadFile("S.prj"), "new");
  EXPECT_FALSE(dir.Exists("S.prj.bak"));
  EXPECT_EQ(EntryCount(dir), 1u);
}

TEST(SafeSave, KeepsTheDocumentsPermissions) {
  ScratchFolder dir;
  dir.WriteFile("S.prj", "old");
  std::filesystem::permissions(dir.Path("S.prj"), std::filesystem::perms(0640));
  Save(dir, "S.prj", "new", 1);
  EXPECT_EQ(std::filesystem::status(dir.Path("S.prj")).permissions(), std::filesystem::perms(0640));
}

TEST(SafeSave, NewFileIsWrittenInPlaceAndDroppedWithoutCommit) {
  ScratchFolder dir;
  {
    FS_SafeSave save(dir.Locator("fresh.prj"), kStrmWrite, 1);
    save.Stream().Write("x", 1);
    EXPECT_TRUE(dir.Exists("fresh.prj"));
  }
  EXPECT_FALSE(dir.Exists("fresh.prj"));
  EXPECT_EQ(EntryCount(dir), 0u);
}

// A file another program picks up by name never shows under it half written.
TEST(SafeSave, NewFileBesideAppearsOnlyWhenCommitted) {
  ScratchFolder dir;
  {
    FS_SafeSave save(dir.Locator("job.ccn"), kStrmWrite, 0, FS_NewFilePlacement::kBeside);
    save.Stream().Write("half", 4);
    save.Stream().Flush();
    EXPECT_FALSE(dir.Exists("job.ccn"));
    EXPECT_EQ(EntryCount(dir), 1u);
  }
  EXPECT_EQ(EntryCount(dir), 0u);
  {
    FS_SafeSave save(dir.Locator("job.ccn"), kStrmWrite, 0, FS_NewFilePlacement::kBeside);
    save.Stream().Write("whole", 5);
    EXPECT_FALSE(dir.Exists("job.ccn"));
    save.Commit();
  }
  EXPECT_EQ(dir.ReadFile("job.ccn"), "whole");
  EXPECT_EQ(EntryCount(dir), 1u);
}

TEST(SafeSave, UncommittedSaveLeavesTheDocument) {
  ScratchFolder dir;
  dir.WriteFile("S.prj", "old");
  {
    FS_SafeSave save(dir.Locator("S.prj"), kStrmWrite, 2);
    save.Stream().Write("half", 4);
  }
  EXPECT_EQ(dir.ReadFile("S.prj"), "old");
  EXPECT_EQ(EntryCount(dir), 1u);
}

TEST(SafeSave, WriteFailurePartWayRaisesAndLeavesTheDocument) {
  ScratchFolder dir;
  dir.WriteFile("S.prj", "the good document");
  dir.WriteFile("S.prj.bak", "its backup");
  const std::string big(300000, 'n');
  struct {
    std::uint32_t piece;  // buffered and direct writes
    int backups;
  } runs[] = {{1000, 2}, {100000, 2}, {1000, 0}};
  for (const auto& run : runs) {
    const std::uint32_t piece = run.piece;
    FileSizeLimit limit(150000);
    EXPECT_THROW(
        {
          FS_SafeSave save(dir.Locator("S.prj"), kStrmWrite, run.backups);
          for (std::uint32_t done = 0; done < big.size(); done += piece) save.Stream().Write(big.data(), piece);
          save.Commit();
        },
        FS_WriteErrorX);
  }
  EXPECT_EQ(dir.ReadFile("S.prj"), "the good document");
  EXPECT_EQ(dir.ReadFile("S.prj.bak"), "its backup");
  EXPECT_EQ(EntryCount(dir), 2u);
}

// A failed write is never forgotten: after the first flush failed, no later
// commit can put the shortened file in place of the document.
TEST(SafeSave, StreamThatFailedCannotBeCommitted) {
  ScratchFolder dir;
  const std::string document(1000, 'd');
  dir.WriteFile("S.prj", document);
  {
    FileSizeLimit limit(500);
    FS_SafeSave save(dir.Locator("S.prj"), kStrmWrite, 1);
    save.Stream().Write(std::string(1000, 'n').data(), 1000);  // buffered: the commit's flush fails
    EXPECT_THROW(save.Commit(), FS_WriteErrorX);
    EXPECT_THROW(save.Commit(), FS_WriteErrorX);
    EXPECT_THROW(save.Stream().Flush(), FS_WriteErrorX);
    EXPECT_THROW(save.Commit(), FS_WriteErrorX);
  }
  EXPECT_EQ(dir.ReadFile("S.prj"), document);
  EXPECT_EQ(EntryCount(dir), 1u);
}

// A chunk whose size cannot be patched leaves the stream failed: the next
// header cannot overwrite the size field and the save cannot be committed.
TEST(SafeSave, ChunkSizePatchThatFailsKeepsTheSaveFromCommitting) {
  ScratchFolder dir;
  dir.WriteFile("S.prj", "the good document");
  FileSizeLimit limit(70000);
  FS_SafeSave save(dir.Locator("S.prj"), kStrmWrite);
  Strm_FileStream& s = save.Stream();
  const std::string piece(1024, 'b');
  {
    FormScope form(s, MakeFourCC("DOCU"));
    {
      ChunkScope big(s, MakeFourCC("BIG "));
      // The first 64 KB reach the file; the rest wait in the buffer until the
      // size patch moves back to the start, where their flush fails.
      for (int i = 0; i < 100; ++i) s.Write(piece.data(), std::uint32_t(piece.size()));
      big.Complete();
    }
    EXPECT_EQ(s.GetPosition(), 12u + 8u + 102400u);  // back at the end, not at the size field
    EXPECT_THROW(ChunkWriteHeader(s, MakeFourCC("NEXT"), 0), FS_WriteErrorX);
  }
  EXPECT_THROW(save.Commit(), FS_WriteErrorX);
  EXPECT_THROW(save.Commit(), FS_WriteErrorX);
  EXPECT_EQ(dir.ReadFile("S.prj"), "the good document");
}

TEST(SafeSave, FailedCommitKeepsTheDocumentInPlace) {
  ScratchFolder dir;
  dir.WriteFile("S.prj", "old");
  dir.WriteFile("S.prj.bak", "older");
  // A folder where the second backup goes: the backup shift cannot finish.
  std::filesystem::create_directories(dir.Path("S.prj.bak 2/blocked"));
  EXPECT_THROW(Save(dir, "S.prj", "new", 2), FS_Exception);
  EXPECT_EQ(dir.ReadFile("S.prj"), "old");

  // Trying the same commit again raises instead of touching a closed file.
  FS_SafeSave save(dir.Locator("S.prj"), kStrmWrite, 2);
  save.Stream().Write("new", 3);
  EXPECT_THROW(save.Commit(), FS_Exception);
  EXPECT_THROW(save.Commit(), FS_FileNotOpenX);
  EXPECT_EQ(dir.ReadFile("S.prj"), "old");
}

// A document that is a symbolic link (to a file elsewhere, through a second
// link, relative or absolute, or to a file not made yet) stays a link: the
// file it leads to takes the new contents, with its backup beside it.
TEST(SafeSave, ADocumentThatIsALinkStaysALinkAndItsTargetIsSaved) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // link, what it names
    bool targetThere;
  };
  const Case cases[] = {
      {"relative", {{"S.prj", "shared/S.prj"}}, true},
      {"through a second link", {{"S.prj", "hop.prj"}, {"hop.prj", "shared/S.prj"}}, true},
      {"missing target", {{"S.prj", "shared/S.prj"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    fs::create_directories(dir.Path("shared"));
    if (c.targetThere) dir.WriteFile("shared/S.prj", "old");
    for (const auto& [link, target] : c.links) fs::create_symlink(target, dir.Path(link));
    Save(dir, "S.prj", "new", 1);
    for (const auto& [link, target] : c.links) {
      ASSERT_TRUE(fs::is_symlink(dir.Path(link))) << link;
      EXPECT_EQ(fs::read_symlink(dir.Path(link)).string(), target) << link;
    }
    EXPECT_EQ(dir.ReadFile("shared/S.prj"), "new");
    EXPECT_EQ(dir.ReadFile("S.prj"), "new");
    EXPECT_EQ(dir.Exists("shared/S.prj.bak"), c.targetThere);
    EXPECT_EQ(EntryCount(dir), 1 + c.links.size()) << "nothing beside the links";
  }
  // An absolute link.
  ScratchFolder dir;
  dir.WriteFile("real.prj", "old");
  fs::create_symlink(dir.Path("real.prj"), dir.Path("S.prj"));
  Save(dir, "S.prj", "new", 0);
  EXPECT_TRUE(fs::is_symlink(dir.Path("S.prj")));
  EXPECT_EQ(dir.ReadFile("real.prj"), "new");
  // Links that lead round to each other lead to no file: the save fails
  // and both stay links.
  fs::create_symlink("b.prj", dir.Path("a.prj"));
  fs::create_symlink("a.prj", dir.Path("b.prj"));
  EXPECT_THROW(Save(dir, "a.prj", "new", 0), FS_Exception);
  EXPECT_TRUE(fs::is_symlink(dir.Path("a.prj")));
  EXPECT_TRUE(fs::is_symlink(dir.Path("b.prj")));
  EXPECT_EQ(EntryCount(dir), 4u);
}

TEST(SafeSave, BackupNamesFitThirtyOneCharacters) {
  FS_Locator out;
  std::string leaf(30, 'L');
  FS_SafeSave::BackupLocator(FS_Locator(("/d/" + leaf).c_str()), 1, out);
  EXPECT_EQ(out.PathString(), "/d/" + std::string(27, 'L') + ".bak");
  FS_SafeSave::BackupLocator(FS_Locator(("/d/" + leaf).c_str()), 12, out);
  EXPECT_EQ(out.PathString(), "/d/" + std::string(24, 'L') + ".bak 12");
  FS_SafeSave::BackupLocator(FS_Locator("/d/S.prj"), 2, out);
  EXPECT_EQ(out.PathString(), "/d/S.prj.bak 2");
  FS_SafeSave::BackupLocator(FS_Locator("/d/S.prj"), 0, out);
  EXPECT_EQ(out.PathString(), "/d/S.prj");
  // A cut never splits a character: 26 'x' and a two-byte letter need 28 bytes.
  FS_SafeSave::BackupLocator(FS_Locator(("/d/" + std::string(26, 'x') + "\xC3\xA9.prj").c_str()), 1, out);
  EXPECT_EQ(out.PathString(), "/d/" + std::string(26, 'x') + ".bak");
}

TEST(UniqueNames, NumberedFilesAndFolders) {
  ScratchFolder dir;
  dir.WriteFile("Report.txt", "");
  dir.WriteFile("Report 2.txt", "");
  FS_Locator report = dir.Locator("Report.txt");
  report.MakeUniqueFileName();
  EXPECT_EQ(report.PathString(), dir.Path("Report 3.txt"));

  dir.WriteFile("Readme", "");
  dir.WriteFile("Readme 2", "");
  FS_Locator readme = dir.Locator("Readme");
  readme.MakeUniqueFileName();
  EXPECT_EQ(readme.PathString(), dir.Path("Readme 3"));

  dir.WriteFile("a.b.txt", "");
  FS_Locator dotted = dir.Locator("a.b.txt");
  dotted.MakeUniqueFileName();
  EXPECT_EQ(dotted.PathString(), dir.Path("a_b 2.txt"));

  FS_Locator free = dir.Locator("x.y.z");
  free.MakeUniqueFileName();  // no clash: untouched, dots and all
  EXPECT_EQ(free.PathString(), dir.Path("x.y.z"));

  std::filesystem::create_directories(dir.Path("Data"));
  FS_Locator data = dir.Locator("Data");
  data.MakeUniqueFolderName();
  EXPECT_EQ(data.PathString(), dir.Path("Data 2"));

  std::string longName(255, 'n');
  dir.WriteFile(longName, "");
  FS_Locator longOne = dir.Locator(longName);
  longOne.MakeUniqueFileName();
  EXPECT_EQ(longOne.Leaf().Length(), 255u);
  EXPECT_FALSE(FS_FileExists(longOne));
}

TEST(TempNames, UniqueInTheirFolder) {
  ScratchFolder dir;
  FS_Locator first, second;
  FS_UniqueTempLocator(dir.Locator(), first);
  FS_CreateFile(first);
  FS_UniqueTempLocator(dir.Locator(), second);
  EXPECT_FALSE(first.Equals(second));
  EXPECT_EQ(std::string(second.Leaf().Data(), 5), "__tmp");
  FS_Locator same = dir.Locator();
  FS_UniqueTempLocator(same, same);
  EXPECT_EQ(same.Count(), dir.Locator().Count() + 1);
  EXPECT_THROW(FS_UniqueTempLocator(dir.Locator("missing"), first), FS_DirectoryNotFoundX);
}

// The farm's render threads take temporary folders at the same moment: two
// threads must never be given one name.
TEST(TempNames, ThreadsNeverShareAName) {
  constexpr int kThreads = 8, kEach = 20000;
  std::vector<std::vector<std::string>> names(kThreads);
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&names, t] {
        for (int i = 0; i < kEach; ++i) {
          FWStr<31> name;
          FS_NextTempName(name);
          names[std::size_t(t)].emplace_back(name.Data(), name.Length());
        }
      });
    for (std::thread& thread : threads) thread.join();
  }
  std::set<std::string> all;
  for (const auto& list : names) all.insert(list.begin(), list.end());
  EXPECT_EQ(all.size(), std::size_t(kThreads) * kEach);
  // Other programs writing into the same folder never meet these names.
  const std::string own = "__tmp" + std::to_string(::getpid());
  for (const std::string& name : all) ASSERT_EQ(name.rfind(own, 0), 0u) << name;
}

TEST(Modules, CountersStartAndStopOnce) {
  std::int32_t counter = 0;
  EXPECT_TRUE(InitCounterAcquire(counter));
  EXPECT_FALSE(InitCounterAcquire(counter));
  EXPECT_FALSE(InitCounterRelease(counter));
  EXPECT_TRUE(InitCounterRelease(counter));

  AtlasEnvStartup();
  FS_ModuleAcquire();
  AtlasEnvShutdown();
  FS_Locator program;
  FS_ResolveFolder(kFolderProgram, program);
  EXPECT_GT(program.Count(), 0u);
  FS_ModuleRelease();
  FS_ResolveFolder(kFolderProgram, program);
  EXPECT_EQ(program.Count(), 0u);
}

}  // namespace
