// Plug-in libraries and galleries on fixture trees of the test plug-ins.
#include "animator/plugin_host/tests/plugin_test_support.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "framework/draw/disk_image.h"

namespace plugin_test {
namespace {

// Load answers the index of the file's library record. The tests below count records from 1 and
// read 0 as a refusal.
class PlugInLibraryTest : public PlugInHostTest {
 protected:
  std::int32_t Load(const fs::path& file) { return PlugInLibraryFor(kPlugInKindModel, Atlas::FS_Locator(file.c_str())); }
};

TEST_F(PlugInLibraryTest, TwoInstancesShareOneLibrary) {
  PlugInInstance* first = Probe("");
  PlugInInstance* second = Probe("");
  EXPECT_EQ(first->libraryIndex, second->libraryIndex);
  EXPECT_EQ(PlugInLibraryCount(), 1);
  // Index 0 means no library, and index 2 lies past the single record made here; the entry lookup
  // on 0 and the home folder lookup on 2 must both give null.
  EXPECT_NE(PlugInGetEntry(first->libraryIndex), nullptr);
  EXPECT_TRUE(PlugInGetHomeFolder(first->libraryIndex)->Equals(Atlas::FS_Locator(dir_.c_str())));
  EXPECT_EQ(PlugInGetEntry(0), nullptr);
  EXPECT_EQ(PlugInGetHomeFolder(2), nullptr);
}

TEST_F(PlugInLibraryTest, ARestoredInstanceIsBoundToItsLibraryAgain) {
  const fs::path file = Install("probe.plm", "probe.plm");
  // The instance is made with library index 0, so it is unbound until PlugInRebindLibrary finds
  // its file and writes 1. The second rebind must find the same record, which is why the count
  // stays at 1.
  PlugInInstance* restored = PlugInInstanceNew(kPlugInKindModel, Atlas::FS_Locator(file.c_str()), 0,
                                               PlugInHostCallbackModel, &box_, kPlugInCreatorModel, nullptr, 0);
  PlugInListInsertAfter(nullptr, restored);
  PlugInRebindLibrary(restored);
  EXPECT_EQ(restored->libraryIndex, 1);
  PlugInRebindLibrary(restored);
  EXPECT_EQ(PlugInLibraryCount(), 1);
  restored->kind = kPlugInKindFlare;  // a ".plm" is no flare: not loaded for that kind
  PlugInRebindLibrary(restored);
  EXPECT_EQ(restored->libraryIndex, 0);
}

TEST_F(PlugInLibraryTest, ALibraryExportingOnlyTheCapitalEntryLoads) {
  EXPECT_EQ(Load(Install("bad_upper_entry.plm", "upper.plm")), 1);
}

TEST_F(PlugInLibraryTest, LibrariesThatCannotBeCalledGetNoRecordAndOneLine) {
  const fs::path noEntry = Install("bad_no_entry.plm", "noentry.plm");
  const fs::path unresolved = Install("bad_unresolved.plm", "unresolved.plm");
  const fs::path text = dir_ / "text.plm";
  // The temporary stream is destroyed at the end of the statement, so the text is on disk before
  // the load.
  std::ofstream(text) << "not a library\n";
  const fs::path wrongClass = Install("probe.plm", "class32.plm");
  {
    // Opening for both input and output keeps the rest of the module, so one byte is changed in an
    // otherwise whole file. The inner block closes the stream, and with it writes the byte out,
    // before the load.
    std::fstream patch(wrongClass, std::ios::in | std::ios::out | std::ios::binary);
    // Offset 4 of an ELF file holds its class, 32 or 64 bit, which the dynamic loader compares
    // with the running process.
    patch.seekp(4);
    patch.put(char(1));  // ELFCLASS32
  }
  // Each reason is a piece of text to be found in the error line. For the last two files it is
  // only the file's name, so the wording of the message is left open.
  struct Case {
    fs::path file;
    std::string reason;
  } cases[] = {{noEntry, "no entry"}, {unresolved, "FunctionNobodyDefines"}, {text, "text.plm"},
               {wrongClass, "class32.plm"}};
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Load(c.file), 0) << c.file;
    const std::string err = ::testing::internal::GetCapturedStderr();
    // One newline means one line per refused library, carrying both the full path and the reason.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(c.file.string()), std::string::npos) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
  }
  EXPECT_EQ(PlugInLibraryCount(), 0);
}

// Files in the plug-in folder that are no libraries at all: an empty file, a
// link to itself, and a named pipe, whose opening would wait for a writer
// for ever.  (A writer that comes and goes keeps the unguarded load from
// hanging this test: it then fails on the reason.)
TEST_F(PlugInLibraryTest, FilesThatAreNoLibrariesAreRefusedWithTheirReason) {
  const fs::path empty = dir_ / "empty.plm";
  std::ofstream(empty).close();
  const fs::path loop = dir_ / "loop.plm";
  // Following a link to itself fails with ELOOP, whose system message speaks of too many levels of
  // symbolic links; the expected reason is a part of it.
  fs::create_symlink(loop, loop);
  const fs::path pipe = dir_ / "pipe.plm";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Shared by the two threads: the test thread sets it and the writer polls it, hence atomic.
  std::atomic<bool> loaded{false};
  std::thread writer([&] {
    while (!loaded) {
      // With O_NONBLOCK, opening a pipe for writing fails at once while nobody reads it, so the
      // writer can't get stuck here itself. When a reader is waiting, the open succeeds and
      // releases it, and the close then gives it end of file.
      const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  struct Case {
    fs::path file;
    std::string reason;
  } cases[] = {{empty, "too short"}, {loop, "symbolic links"}, {pipe, "not a regular file"}};
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    // The checks in this loop are EXPECT, not ASSERT: a return before the join would destroy a
    // running std::thread and end the whole program.
    EXPECT_EQ(Load(c.file), 0) << c.file;
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(c.file.string()), std::string::npos) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
  }
  // Must come before the join, since the writer loops until it sees the flag.
  loaded = true;
  writer.join();
  EXPECT_EQ(PlugInLibraryCount(), 0);
}

TEST_F(PlugInLibraryTest, TheDefaultDataComesFromTheResourceFileAndSurvivesACopy) {
  const fs::path folder = dir_ / "with";
  // The same module goes in under two names, and only probe.plm is expected to have default data;
  // bare.plm shows the case without.
  Install("probe.plm", "probe.plm", true, folder);
  Install("probe.plm", "bare.plm", false, folder);
  Atlas::FS_RegisterFolder(kPlugInFolderId, Atlas::FS_Locator(folder.c_str()));
  PlugInGallery gallery(kPlugInKindModel, kPlugInCreatorModel);
  PlugInGalleryScanFolder(gallery, kPlugInFolderId, nullptr);
  ASSERT_EQ(gallery.Count(), 2);

  std::vector<std::uint8_t> expected;
  ASSERT_TRUE(PlugInReadDefaultData(Atlas::FS_Locator((folder / "probe.plm").c_str()), kPlugInCreatorModel, expected));
  // Searching backwards from position 0 can match only at the start, so this checks a prefix.
  EXPECT_EQ(std::string(expected.begin(), expected.end()).rfind("# probe defaults", 0), 0u);

  FWStr<255> name("probe.plm");
  PlugInInstance* withData = PlugInInstanceCreate(gallery, gallery.IndexOfName(name), PlugInHostCallbackModel, &box_);
  ASSERT_NE(withData, nullptr);
  ASSERT_EQ(withData->dataSize, std::int32_t(expected.size()));
  EXPECT_EQ(std::memcmp(withData->data, expected.data(), expected.size()), 0);
  PlugInInstance* bare =
      PlugInInstanceCreate(gallery, gallery.IndexOfName(FWStr<255>("bare.plm")), PlugInHostCallbackModel, &box_);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->dataSize, 0);
  EXPECT_EQ(bare->data, nullptr);

  // A copy keeps the bytes and asks 'CHEK' again.
  PlugInPlainRecord record{};
  // The original gets its first INIT before the copy is made, so its own 'CHEK' is already past
  // when the log is emptied below.
  PlugInStandardCall(withData, kPlugIn_INIT, sizeof record, &record.header);
  PlugInInstance* copy = nullptr;
  PlugInInstanceCopy(withData, &copy, &box_);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->dataSize, withData->dataSize);
  // The copy must hold its own buffer; equal bytes at the same address would mean that both
  // instances share one block.
  EXPECT_NE(copy->data, withData->data);
  EXPECT_EQ(std::memcmp(copy->data, expected.data(), expected.size()), 0);
  TakeLog();
  PlugInStandardCall(copy, kPlugIn_INIT, sizeof record, &record.header);
  PlugInStandardCall(withData, kPlugIn_INIT, sizeof record, &record.header);
  const std::vector<std::string> log = TakeLog();
  // Two INIT calls but one 'CHEK': the copy is asked anew, while the original is not asked a
  // second time.
  EXPECT_EQ(std::count(log.begin(), log.end(), "CHEK 56"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "INIT 48"), 2);

  // An item that is not in the gallery makes no instance.
  EXPECT_EQ(PlugInInstanceCreate(gallery, 3, PlugInHostCallbackModel, &box_), nullptr);
  // A copied instance still leads back to the gallery item its original came from.
  EXPECT_EQ(PlugInGalleryIndexOf(copy, gallery), gallery.IndexOfName(name));
  Atlas::FS_ClearFolderRegistry();
}

class PlugInGalleryTest : public PlugInHostTest {
 protected:
  // The files hold a single byte and could never load as libraries, so what the scan lists depends
  // on their names and places, not on loading them.
  void Touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
  }
};

TEST_F(PlugInGalleryTest, TheScanListsEachPlugInOfTheKindOnce) {
  const fs::path root = dir_ / "TW Sockets";
  Touch(root / "a" / "b" / "deep.plm");
  // Carries the right extension but is left out of the expected list, where x.plm stands alone.
  Touch(root / "x_64.plm");
  Touch(root / "x.plm");
  Touch(root / "FOO.PLM");
  Touch(root / "lens.plf");
  Touch(root / "plain");
  Touch(root / "readme.txt");
  Atlas::FS_RegisterFolder(kPlugInFolderId, Atlas::FS_Locator(root.c_str()));

  PlugInGallery models(kPlugInKindModel, kPlugInCreatorModel);
  std::vector<std::string> reported;
  auto report = [&](const FWString& name) { reported.push_back(name.CString()); };
  PlugInGalleryScanFolder(models, kPlugInFolderId, report);
  const Atlas::FS_Locator deep((root / "a" / "b" / "deep.plm").c_str());
  // Adding a location that is already listed returns the index of the existing item instead of a
  // second entry.
  EXPECT_EQ(models.Add(FWStr<255>("deep.plm"), deep), models.IndexOfLocation(deep));
  // No report callback is passed, so the three reported names all come from the first scan.
  PlugInGalleryScanLocation(models, Atlas::FS_Locator(root.c_str()), nullptr);  // the same tree again
  std::vector<std::string> names;
  for (std::int32_t i = 1; i <= models.Count(); ++i) {
    FWStr<255> name;
    ASSERT_TRUE(models.Name(i, name));
    names.push_back(name.CString());
  }
  // Directory order is not fixed, so the names are sorted; byte order puts the capitals of FOO.PLM
  // first.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"FOO.PLM", "deep.plm", "x.plm"}));
  EXPECT_EQ(reported.size(), 3u);

  PlugInGallery flares(kPlugInKindFlare, kPlugInCreatorFlare);
  PlugInGalleryScanFolder(flares, kPlugInFolderId, nullptr);
  ASSERT_EQ(flares.Count(), 1);
  FWStr<255> flare;
  flares.Name(1, flare);
  EXPECT_STREQ(flare.CString(), "lens.plf");
  Atlas::FS_Locator folder;
  flares.Folder(1, folder);
  EXPECT_TRUE(folder.Equals(Atlas::FS_Locator(root.c_str())));
  Atlas::FS_ClearFolderRegistry();
}

// Links back up the tree must not make the walk list a plug-in again and
// again (two such links would make it run for ever); a folder linked from
// elsewhere is walked once, and folders that cannot be read are passed.
TEST_F(PlugInGalleryTest, FolderLinksLeadingBackUpTheTreeAreWalkedOnce) {
  const fs::path root = dir_ / "TW Sockets";
  Touch(root / "x.plm");
  Touch(root / "sub" / "y.plm");
  Touch(dir_ / "elsewhere" / "z.plm");
  fs::create_directory_symlink(root, root / "up");
  fs::create_directory_symlink(root, root / "sub" / "top");
  fs::create_directory_symlink(root / "sub", root / "sub" / "self");
  // The same folder is reachable through two links, yet z.plm is expected once, under linked/.
  fs::create_directory_symlink(dir_ / "elsewhere", root / "linked");
  fs::create_directory_symlink(dir_ / "elsewhere", root / "sub" / "linked too");
  // Still listed as loop.plm: the walk takes it by name, though the link leads to no file.
  fs::create_symlink(root / "loop.plm", root / "loop.plm");  // a link to itself
  fs::create_directories(root / "locked");
  Touch(root / "locked" / "hidden.plm");
  fs::permissions(root / "locked", fs::perms::none);
  PlugInGallery models(kPlugInKindModel, kPlugInCreatorModel);
  PlugInGalleryScanLocation(models, Atlas::FS_Locator(root.c_str()), nullptr);
  fs::permissions(root / "locked", fs::perms::owner_all);
  std::vector<std::string> paths;
  for (std::int32_t i = 1; i <= models.Count(); ++i) {
    Atlas::FS_Locator location;
    models.Location(i, location);
    // A purely lexical relative path keeps the links as walked; resolving them would turn
    // linked/z.plm into a path outside the root.
    paths.push_back(fs::path(location.PathString()).lexically_relative(root).string());
  }
  std::sort(paths.begin(), paths.end());
  const bool readable = ::access((root / "locked").c_str(), R_OK) == 0;  // root reads everything
  std::vector<std::string> expected = {"linked/z.plm", "loop.plm", "sub/y.plm", "x.plm"};
  if (readable) expected.insert(expected.begin() + 1, "locked/hidden.plm");
  EXPECT_EQ(paths, expected);
}

TEST_F(PlugInGalleryTest, ItemsOutsideTheGalleryGiveNothing) {
  PlugInGallery gallery(kPlugInKindModel, kPlugInCreatorModel);
  gallery.Add(FWStr<255>("one.plm"), Atlas::FS_Locator("/p/one.plm"));
  // With one item, 0 lies before the first index, 2 just past the last, and -1 is negative.
  for (std::int32_t index : {0, 2, -1}) {
    FWStr<255> name("kept");
    EXPECT_FALSE(gallery.Name(index, name));
    // A failed Name leaves the caller's string alone, whereas Location empties its output, so
    // callers can't treat the two alike.
    EXPECT_STREQ(name.CString(), "kept");
    Atlas::FS_Locator location("/not/empty");
    gallery.Location(index, location);
    EXPECT_TRUE(location.IsEmpty());
    gallery.Folder(index, location);
    EXPECT_TRUE(location.IsEmpty());
    EXPECT_EQ(gallery.Icon(index, false), 0);
  }
  EXPECT_EQ(gallery.Icon(1, true), kPlugInIconSecond);
  EXPECT_EQ(gallery.IconImage(0, false), nullptr);
  for (bool second : {false, true}) {
    DiskImage* icon = gallery.IconImage(1, second);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Width(), 32);
    EXPECT_EQ(icon->Height(), 32);
    // The caller releases the image it was given.
    DiskImage::Release(icon);
  }
  // Name lookup is case-sensitive, unlike the extension test. A missing name gives 0 but a missing
  // location gives -1, so a check for one does not serve for the other.
  EXPECT_EQ(gallery.IndexOfName(FWStr<255>("ONE.plm")), 0);
  EXPECT_EQ(gallery.IndexOfLocation(Atlas::FS_Locator("/p/two.plm")), -1);
}

// Letter case in the extension does not matter, a missing or empty extension is refused, and
// kPlugInKindNone accepts a flare's file. The paths are invented, so the answer can't rest on the
// file's contents.
TEST_F(PlugInGalleryTest, TheExtensionAloneDecidesTheKind) {
  struct Case {
    const char* path;
    std::uint32_t kind;
    bool expected;
  } cases[] = {
      {"/p/a.plm", kPlugInKindModel, true},  {"/p/a.PlM", kPlugInKindModel, true},
      {"/p/a.plf", kPlugInKindModel, false}, {"/p/a.plf", kPlugInKindFlare, true},
      {"/p/a", kPlugInKindModel, false},     {"/p/a.", kPlugInKindModel, false},
      {"/p/a.so", kPlugInKindModel, false},  {"/p/a.plf", kPlugInKindNone, true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPlugInFileOfKind(Atlas::FS_Locator(c.path), c.kind), c.expected) << c.path;
  Atlas::FS_Locator rsc;
  PlugInResourceFileFor(Atlas::FS_Locator("/p/lens.v2.plf"), rsc);
  EXPECT_EQ(rsc.PathString(), "/p/lens_v2.rsc") << "the stem's other dots become '_'";
}

TEST_F(PlugInGalleryTest, StartUpScansTheUsersPlugInsThenThoseBesideTheProgram) {
  Atlas::FS_Locator user;
  Atlas::FS_RendererFolder(user);
  // Stops here on an empty locator, because the path built from it would be relative to the
  // working directory, and the test creates and removes a folder there.
  ASSERT_FALSE(user.IsEmpty());
  const fs::path userSockets = fs::path(user.PathString()) / "TW Sockets";
  Touch(userSockets / "mine.plm");
  ASSERT_TRUE(CreatePlugInGalleries(nullptr));
  PlugInGallery* models = PlugInGetGallery(PlugInGalleryId::kModel);
  ASSERT_NE(models, nullptr);
  // Item 1 shows the order of the scans: whatever lies beside the program can only come after the
  // user's plug-in.
  EXPECT_EQ(models->IndexOfName(FWStr<255>("mine.plm")), 1);
  EXPECT_EQ(PlugInGetGallery(PlugInGalleryId::kFlare)->Count(), 0);
  EXPECT_EQ(PlugInGetGallery(PlugInGalleryId::kProjectModel)->Count(), 0);
  // A project gallery has its kind from the moment it is created, before anything is added to it.
  EXPECT_EQ(PlugInGetGallery(PlugInGalleryId::kProjectFlare)->Kind(), kPlugInKindFlare);
  DestroyPlugInGalleries();
  fs::remove_all(userSockets);
}

}  // namespace
}  // namespace plugin_test
