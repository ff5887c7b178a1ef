/*
 * Runs the file and folder operations against real files and checks both results and errors. Tests
 * that touch the disk make their own ScratchFolder and reach its entries through locators. Several
 * operations come in two forms, one that throws a typed exception and a PAC one that returns the
 * code. A recurring rule is that a refused operation leaves source and target as they were. Dates
 * are in UTC, with months and days counted from 0.
 */
#include "base/files/fs_actions.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace {

using namespace Atlas;

// One Visit serves both the file and the folder walker. It copies the leaf's text by pointer and
// length, so the names remain after the walk.
struct Collect : FS_FileAction, FS_DirectoryAction {
  std::vector<std::string> names;
  void Visit(const FS_Locator& l) override {
    names.emplace_back(l.Leaf().Data(), l.Leaf().Length());
  }
};

TEST(FSErrors, ErrnoMapsToTheFSCodes) {
  struct {
    int error, code;
  } table[] = {{0, 0},          {ENOENT, 5},     {ENOTDIR, 13}, {EACCES, 2},    {EPERM, 2},
               {EBUSY, 3},      {ENAMETOOLONG, 4}, {EISDIR, 7},   {EEXIST, 8},    {EROFS, 10},
               {EFBIG, 10},     {ENOSPC, 12},    {EDQUOT, 12},  {ENOTEMPTY, 16}, {ENXIO, 17},
               {EMFILE, 1},     {EIO, 1}};
  // Several errors share a code, such as EACCES and EPERM on 2, so the message names the errno of
  // the row that failed.
  for (const auto& row : table) EXPECT_EQ(FS_MapErrno(row.error), row.code) << "errno " << row.error;
}

TEST(FSActions, ExistenceDistinguishesFilesAndFolders) {
  ScratchFolder dir;
  dir.WriteFile("f", "x");
  EXPECT_TRUE(FS_FileExists(dir.Locator("f")));
  EXPECT_FALSE(FS_DirectoryExists(dir.Locator("f")));
  EXPECT_TRUE(FS_DirectoryExists(dir.Locator()));
  EXPECT_FALSE(FS_FileExists(dir.Locator()));
  EXPECT_FALSE(FS_FileExists(FS_Locator()));
}

TEST(FSActions, CreateDeleteCopyMoveFiles) {
  ScratchFolder dir;
  FS_Locator a = dir.Locator("a"), b = dir.Locator("b");
  FS_CreateFile(a);
  EXPECT_THROW(FS_CreateFile(a), FS_DuplicateFileX);
  dir.WriteFile("a", "first");
  dir.WriteFile("b", "old");
  FS_CopyFile(a, b);  // replaces
  EXPECT_EQ(dir.ReadFile("b"), "first");
  try {
    // EXPECT_THROW would not let the exception's text be checked, so ADD_FAILURE reports a move
    // that raises nothing.
    FS_MoveFile(a, b);  // an existing target is an error of code 1
    ADD_FAILURE();
  } catch (const FS_Exception& e) {
    EXPECT_STREQ(e.what(), "FS_Exception");
  }
  // This move only works because the refused one above left a in place.
  EXPECT_EQ(FS_MoveFilePAC(a, dir.Locator("c")), 0);
  EXPECT_EQ(dir.ReadFile("c"), "first");
  EXPECT_FALSE(dir.Exists("a"));
  FS_DeleteFile(dir.Locator("c"));
  EXPECT_THROW(FS_DeleteFile(dir.Locator("c")), FS_FileNotFoundX);
  // POSIX reports ENOENT both for a missing file and for a missing folder on the way, so the errno
  // alone cannot tell these two exceptions apart.
  EXPECT_THROW(FS_DeleteFile(dir.Locator("nowhere/c")), FS_DirectoryNotFoundX);
  EXPECT_EQ(FS_DeleteFilePAC(dir.Locator("c")), kFS_FileNotFound);
  EXPECT_THROW(FS_DeleteFile(dir.Locator()), FS_NotAFileX);
}

// A replace puts the file in the target's place in one step; one that
// cannot be made leaves both files as they were.
TEST(FSActions, AReplaceThatFailsKeepsTheTarget) {
  ScratchFolder dir;
  dir.WriteFile("new", "new text");
  dir.WriteFile("old", "old text");
  EXPECT_EQ(FS_ReplaceFilePAC(dir.Locator("new"), dir.Locator("old")), kFS_NoError);
  EXPECT_EQ(dir.ReadFile("old"), "new text");
  EXPECT_FALSE(dir.Exists("new"));

  EXPECT_NE(FS_ReplaceFilePAC(dir.Locator("gone"), dir.Locator("old")), kFS_NoError);
  EXPECT_EQ(dir.ReadFile("old"), "new text");
  std::filesystem::create_directories(dir.Path("folder/inside"));
  dir.WriteFile("file", "a file");
  EXPECT_NE(FS_ReplaceFilePAC(dir.Locator("file"), dir.Locator("folder")), kFS_NoError);
  EXPECT_EQ(dir.ReadFile("file"), "a file");
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path("folder/inside")));
}

// A move to another file system copies; onto an existing file it raises as
// a rename does, and both files stay as they were.
TEST(FSActions, MoveAcrossFileSystemsNeverReplaces) {
  ScratchFolder dir;
  struct stat shm, scratch;
  // A plain rename works within one file system, so the test means something only when the two
  // st_dev values differ.
  if (::stat("/dev/shm", &shm) != 0 || ::stat(dir.Path().c_str(), &scratch) != 0 || shm.st_dev == scratch.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm";
  const std::string source = "/dev/shm/fs-move-" + std::to_string(::getpid());
  struct Remove {
    std::string path;
    // Runs on every way out of the test; after the successful move the file is gone, and remove()
    // then just returns false.
    ~Remove() { std::filesystem::remove(path); }
  } cleanup{source};
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // it is moved.
  std::ofstream(source) << "moving";
  dir.WriteFile("target", "already here");

  EXPECT_THROW(FS_MoveFile(FS_Locator(source.c_str()), dir.Locator("target")), FS_Exception);
  EXPECT_EQ(dir.ReadFile("target"), "already here");
  EXPECT_TRUE(std::filesystem::exists(source));

  FS_MoveFile(FS_Locator(source.c_str()), dir.Locator("moved"));
  EXPECT_EQ(dir.ReadFile("moved"), "moving");
  EXPECT_FALSE(std::filesystem::exists(source));
}

// Copying a file onto itself, by its own name or through a second link,
// refuses instead of emptying it.
TEST(FSActions, CopyOntoItselfKeepsTheFile) {
  ScratchFolder dir;
  dir.WriteFile("a", "contents");
  std::filesystem::create_hard_link(dir.Path("a"), dir.Path("same"));
  // The hard link is the same inode under another path, so comparing path texts would miss it;
  // opening it for writing with truncation would empty the source.
  for (const char* target : {"a", "same"}) {
    EXPECT_EQ(FS_CopyFilePAC(dir.Locator("a"), dir.Locator(target)), kFS_InvalidAccess) << target;
    EXPECT_EQ(dir.ReadFile("a"), "contents") << target;
  }
}

TEST(FSActions, FoldersAndTheirErrors) {
  ScratchFolder dir;
  FS_Locator sub = dir.Locator("sub");
  FS_CreateDirectory(sub);
  EXPECT_THROW(FS_CreateDirectory(sub), FS_Exception);
  EXPECT_EQ(FS_CreateDirectoryPAC(dir.Locator("x/y")), kFS_DirectoryNotFound);
  dir.WriteFile("sub/f", "");
  EXPECT_THROW(FS_RemoveDirectory(sub), FS_DirectoryNotEmptyX);
  dir.WriteFile("plain", "");
  EXPECT_THROW(FS_RemoveDirectory(dir.Locator("plain")), FS_NotADirectoryX);
  FS_MoveDirectory(sub, dir.Locator("moved"));
  EXPECT_TRUE(dir.Exists("moved/f"));
  FS_CreateDirectory(sub);
  // The target is empty here, and POSIX rename() would replace an empty folder, so the refusal
  // needs a check beyond the rename itself.
  EXPECT_THROW(FS_MoveDirectory(dir.Locator("moved"), sub), FS_Exception);  // not merged into an existing one
}

TEST(FSActions, SizeAndModificationDate) {
  ScratchFolder dir;
  dir.WriteFile("f", std::string(1234, 'z'));
  EXPECT_EQ(FS_GetFileSize(dir.Locator("f")), 1234u);
  EXPECT_THROW(FS_GetFileSize(dir.Locator("missing")), FS_FileNotFoundX);

  // 1 March 2010, 00:30 UTC
  struct timeval times[2] = {{1267403400, 0}, {1267403400, 0}};
  ASSERT_EQ(::utimes(dir.Path("f").c_str(), times), 0);
  FS_FileDate date;
  FS_GetModificationDate(dir.Locator("f"), date);
  EXPECT_EQ(date.year, 2010);
  // Months and days count from 0: 2 is March and 0 the first of the month.
  EXPECT_EQ(date.month, 2);
  EXPECT_EQ(date.day, 0);
  EXPECT_EQ(date.hour, 0);
  EXPECT_EQ(date.minute, 30);
  EXPECT_EQ(date.second, 0);

  std::filesystem::create_directories(dir.Path("other"));
  dir.WriteFile("other/g", std::string(1234, 'y'));
  ASSERT_EQ(::utimes(dir.Path("other/g").c_str(), times), 0);
  dir.WriteFile("other/f", std::string(1234, 'y'));
  ASSERT_EQ(::utimes(dir.Path("other/f").c_str(), times), 0);
  // Both files have 1234 bytes and the same time, so the leaf name alone separates the two
  // functions' answers.
  EXPECT_FALSE(FS_SameFileVersion(dir.Locator("f"), dir.Locator("other/g")));  // names differ
  EXPECT_TRUE(FS_SameSizeAndDate(dir.Locator("f"), dir.Locator("other/g")));
  EXPECT_TRUE(FS_SameFileVersion(dir.Locator("f"), dir.Locator("other/f")));
  // A missing file compares as different instead of raising.
  EXPECT_FALSE(FS_SameFileVersion(dir.Locator("f"), dir.Locator("missing/f")));

  // 4 GiB apart: the same low 32 bits, yet not the same size (a sparse file).
  std::filesystem::resize_file(dir.Path("other/f"), 0x100000000ull + 1234);
  // Resizing changed the time; without this reset the dates would differ and the size comparison
  // would go untested.
  ASSERT_EQ(::utimes(dir.Path("other/f").c_str(), times), 0);
  // FS_GetFileSize gives the low 32 bits: 0x100000000 + 1234 reads as 1234. A comparison built on
  // it would call the two files equal.
  EXPECT_EQ(FS_GetFileSize(dir.Locator("other/f")), 1234u);
  EXPECT_FALSE(FS_SameSizeAndDate(dir.Locator("f"), dir.Locator("other/f")));
}

TEST(FSActions, FileStampTellsVersionsApartWithinOneSecond) {
  ScratchFolder dir;
  dir.WriteFile("f", "abc");
  struct timespec times[2] = {{1267403400, 100}, {1267403400, 100}};
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.Path("f").c_str(), times, 0), 0);
  const FS_FileStamp first = FS_GetFileStamp(dir.Locator("f"));
  EXPECT_EQ(first.size, 3u);
  EXPECT_EQ(first.modifiedNanoseconds, 1267403400000000100);
  EXPECT_EQ(FS_GetFileStamp(dir.Locator("f")), first);

  // Rewritten later in the same second with bytes of the same length.
  dir.WriteFile("f", "xyz");
  // Only the nanoseconds move, from 100 to 900: size and whole second stay equal, so an
  // FS_FileDate could not show this change.
  times[0].tv_nsec = times[1].tv_nsec = 900;
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.Path("f").c_str(), times, 0), 0);
  EXPECT_FALSE(FS_GetFileStamp(dir.Locator("f")) == first);

  // Same time, another size.
  dir.WriteFile("f", "abcd");
  // Back to the first stamp's time, so that the size, 4 against 3, is the only difference.
  times[0].tv_nsec = times[1].tv_nsec = 100;
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.Path("f").c_str(), times, 0), 0);
  const FS_FileStamp longer = FS_GetFileStamp(dir.Locator("f"));
  EXPECT_EQ(longer.modifiedNanoseconds, first.modifiedNanoseconds);
  EXPECT_FALSE(longer == first);

  EXPECT_THROW(FS_GetFileStamp(dir.Locator("missing")), FS_FileNotFoundX);
  std::filesystem::create_directories(dir.Path("folder"));
  EXPECT_THROW(FS_GetFileStamp(dir.Locator("folder")), FS_NotAFileX);
}

TEST(FSActions, SetFileDateWritesTheLastWriteTimeInUniversalTime) {
  ScratchFolder dir;
  dir.WriteFile("f", "x");
  const FS_FileDate date{2010, 2, 0, 0, 30, 59};  // 1 March 2010, 00:30:59 UTC
  FS_SetFileDate(dir.Locator("f"), date);
  struct stat st;
  ASSERT_EQ(::stat(dir.Path("f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1267403459);
  FS_FileDate back;
  FS_GetModificationDate(dir.Locator("f"), back);
  EXPECT_EQ(back, date);

  // Fields out of range would be normalised into another date: refused, file unchanged.
  for (FS_FileDate bad : {FS_FileDate{2010, 12, 0, 0, 0, 0}, FS_FileDate{2010, 0, 31, 0, 0, 0},
                          FS_FileDate{2010, 0, 0, 24, 0, 0}, FS_FileDate{2010, 0, 0, 0, 60, 0}}) {
    // Each bad value is one past the largest allowed when counting from 0. Month 12, for example,
    // would roll over into January 2011, and day 31 of January into 1 February.
    EXPECT_THROW(FS_SetFileDate(dir.Locator("f"), bad), FS_Exception);
    FS_GetModificationDate(dir.Locator("f"), back);
    EXPECT_EQ(back, date);
  }
  EXPECT_THROW(FS_SetFileDate(dir.Locator("missing"), date), FS_FileNotFoundX);
  std::filesystem::create_directories(dir.Path("folder"));
  EXPECT_THROW(FS_SetFileDate(dir.Locator("folder"), date), FS_NotAFileX);
}

TEST(FSActions, WalkersListFilesAndFoldersInNameOrder) {
  ScratchFolder dir;
  // Made out of order, because a directory is read in no promised order and the walkers have to
  // sort.
  std::filesystem::create_directories(dir.Path("d2"));
  std::filesystem::create_directories(dir.Path("d1"));
  dir.WriteFile("b", "");
  dir.WriteFile(".hidden", "");
  dir.WriteFile("a", "");
  Collect files, folders;
  FS_ForEachFile(dir.Locator(), static_cast<FS_FileAction&>(files));
  FS_ForEachDirectory(dir.Locator(), static_cast<FS_DirectoryAction&>(folders));
  EXPECT_EQ(files.names, (std::vector<std::string>{".hidden", "a", "b"}));
  EXPECT_EQ(folders.names, (std::vector<std::string>{"d1", "d2"}));
  Collect none;
  // A missing folder is not an error here: the code is 0 and Visit is never called.
  EXPECT_EQ(FS_ForEachFilePAC(dir.Locator("missing"), none), 0);
  EXPECT_TRUE(none.names.empty());
}

TEST(FSActions, MakeDirectoriesTakesBackWhatItMadeOnFailure) {
  ScratchFolder dir;
  std::filesystem::create_directories(dir.Path("A"));
  FS_MakeDirectories(dir.Locator("A/B/C"));
  EXPECT_TRUE(dir.Exists("A/B/C"));

  // A level whose name is too long cannot be made: the new level B2 goes
  // again, A stays.
  std::string tooLong(300, 'x');
  // Levels are made from the top, so B2 exists by the time the 300-character name is refused;
  // common Linux file systems allow 255 bytes.
  EXPECT_THROW(FS_MakeDirectories(dir.Locator("A/B2/" + tooLong)), FS_BadPathNameX);
  EXPECT_FALSE(dir.Exists("A/B2"));
  EXPECT_TRUE(dir.Exists("A/B/C"));
}

TEST(FSActions, DeleteSubfoldersRemovesTreesButKeepsFiles) {
  ScratchFolder dir;
  std::filesystem::create_directories(dir.Path("t/one/deep/deeper"));
  std::filesystem::create_directories(dir.Path("t/two"));
  dir.WriteFile("t/one/deep/f", "");
  dir.WriteFile("t/one/g", "");
  dir.WriteFile("t/keep", "");
  // rmdir() takes only empty folders, so a tree goes from the bottom up: deeper and f before deep,
  // deep and g before one. The file directly in t stays, and t with it.
  FS_DeleteSubfolders(dir.Locator("t"));
  EXPECT_FALSE(dir.Exists("t/one"));
  EXPECT_FALSE(dir.Exists("t/two"));
  EXPECT_TRUE(dir.Exists("t/keep"));
}

// A link inside the tree to a folder elsewhere goes with the tree; what it
// points at is not part of the tree and stays.
TEST(FSActions, DeleteSubfoldersRemovesLinksNotWhatTheyPointAt) {
  ScratchFolder dir;
  std::filesystem::create_directories(dir.Path("outside/inner"));
  dir.WriteFile("outside/precious", "keep me");
  dir.WriteFile("outside/inner/also", "keep me too");
  std::filesystem::create_directories(dir.Path("t/one"));
  std::filesystem::create_directory_symlink(dir.Path("outside"), dir.Path("t/link"));
  // One link lies directly in t and one a level down, so both the top listing and the descent must
  // recognise a link where following it would show a folder.
  std::filesystem::create_directory_symlink(dir.Path("outside"), dir.Path("t/one/nested"));
  FS_DeleteSubfolders(dir.Locator("t"));
  EXPECT_FALSE(dir.Exists("t/one"));
  EXPECT_FALSE(std::filesystem::is_symlink(dir.Path("t/link")));
  EXPECT_EQ(dir.ReadFile("outside/precious"), "keep me");
  EXPECT_EQ(dir.ReadFile("outside/inner/also"), "keep me too");
}

}  // namespace
