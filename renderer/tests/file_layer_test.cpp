/*
 * Runs the UF file layer against real files in two folders: Home(), which serves as the default
 * folder, and Scratch(), which holds other test files. The usual path is that UFGetPathFile fills
 * a record, operations act on it and UFReleaseFile ends it, while checks look at the record's
 * fields, the bytes on disk and the error state. An error stays set and makes later reads and
 * writes return 0, so tests that provoke one call UEInitialize before they go on. The table tests
 * write a control file, load its table with UFSetupControlFile and resolve entries by index.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "renderer/services/files/UFile.h"
#include "control_file_builder.h"
#include "renderer_fixture.h"

namespace {

using FileLayerTest = RendererTest;

// Byte 0 is the length and the text starts at byte 1, so the bytes 3, 'a', 'b', 'c' give "abc". A
// one-byte length cannot exceed 255, the cap the long-name checks rely on.
std::string Str(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// A control file: the 56-byte header and the file-name table behind it.
std::vector<std::uint8_t> ControlFile(const std::vector<std::uint8_t>& table, std::uint32_t creator) {
  ByteWriter w;
  // The runs add up to 16 + 4 + 4 + 20 + 4 + 8 = 56, the offset stored as the second number, and
  // the creator lands at byte 44. A run made longer or shorter moves the table away from the
  // stored offset.
  w.Zeros(16).BE32(static_cast<std::uint32_t>(table.size())).BE32(56).Zeros(20).BE32(creator).Zeros(8);
  std::vector<std::uint8_t> bytes = w.Bytes();
  bytes.insert(bytes.end(), table.begin(), table.end());
  return bytes;
}

class TableTest : public FileLayerTest {
 protected:
  // The caller has to release the record. These checks are EXPECT and not ASSERT because a fatal
  // gtest assertion returns without a value and so cannot stand in a function that has a result.
  UFFileRec* LoadControl(const std::vector<TableEntry>& entries) {
    std::string path = Scratch() + "job.ccn";
    WriteBytes(path, ControlFile(BuildTable(entries), Atlas::MakeFourCC("TWDC")));
    UFFileRec* control = nullptr;
    EXPECT_TRUE(UFGetPathFile(path.c_str(), &control));
    EXPECT_TRUE(UFSetupControlFile(control));
    EXPECT_FALSE(control->isOpen);
    return control;
  }
  std::string Resolve(UFFileRec* control, int index, std::string* name = nullptr) {
    UFFileRec* file = nullptr;
    if (!UFGetReference(control, index, &file)) return "<none>";
    std::string path = file->path;
    if (name) *name = file->name;
    UFReleaseFile(file);
    return path;
  }
};

TEST_F(FileLayerTest, NamesWithoutAFolderLieInTheHomeFolder) {
  struct Case {
    const char* name;
    std::string want;
  } cases[] = {
      {"Radeda.ccn", Home() + "Radeda.ccn"},
      {"x", Home() + "x"},
      {"/abs/x.img", "/abs/x.img"},
      {"rel/x.img", "rel/x.img"},
  };
  // The home folder goes in front only when the name has no slash at all: "x" gets it, while the
  // relative "rel/x.img" stays as given. The return value is ignored because the record is made
  // whether or not the file exists.
  for (const Case& c : cases) {
    UFFileRec* file = nullptr;
    UFGetPathFile(c.name, &file);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::string(file->path), c.want) << c.name;
    // The name field takes the completed path too, not the bare name that was passed in.
    EXPECT_EQ(std::string(file->name), c.want);
    UFReleaseFile(file);
  }
  EXPECT_EQ(std::string(UFGetDefaultPath()), Home());
}

TEST_F(FileLayerTest, DefaultPathNeedsAShortFolderPart) {
  // The folder part is 1 + 259 + 1 = 261 characters with its slashes. It is refused as a whole,
  // leaving an empty default path instead of a shortened one that would name another folder.
  UFSetDefaultPath(("/" + std::string(259, 'f') + "/prog").c_str());
  EXPECT_STREQ(UFGetDefaultPath(), "");
  EXPECT_STREQ(UFGetTempFolderPath(), "");
  UFSetDefaultPath("noslash");
  EXPECT_STREQ(UFGetDefaultPath(), "");
  // The last component is dropped and the slash before it kept, so a program path gives its
  // folder. The temporary folder follows the default path while none has been set.
  UFSetDefaultPath("/a/prog");
  EXPECT_STREQ(UFGetDefaultPath(), "/a/");
  EXPECT_STREQ(UFGetTempFolderPath(), "/a/");
  // Without a home folder a bare name stays bare and has no volume part.
  UFInitialize();
  UFFileRec* file = nullptr;
  UFGetPathFile("noslash", &file);
  PString volume;
  UFGetVolumeName(file, volume);
  EXPECT_EQ(volume[0], 0);
  UFReleaseFile(file);
}

TEST_F(FileLayerTest, CheckFindsAMissingFileInTheHomeFolder) {
  WriteBytes(Home() + "model.obj", {1});
  // The folder "gone" is not created, so the lookup tries the last component in the home folder.
  // The record then keeps both facts: path says where the file was found, name says what was asked
  // for.
  std::string elsewhere = Scratch() + "gone/model.obj";
  UFFileRec* file = nullptr;
  EXPECT_TRUE(UFGetPathFile(elsewhere.c_str(), &file));
  EXPECT_EQ(std::string(file->path), Home() + "model.obj");
  EXPECT_EQ(std::string(file->name), elsewhere);
  // The flag is trusted from now on.
  std::filesystem::remove(Home() + "model.obj");
  EXPECT_TRUE(UFCheck(file, Atlas::MakeFourCC("????"), 0));
  UFReleaseFile(file);
  EXPECT_FALSE(UEAborted());
}

TEST_F(FileLayerTest, CreatesNeverFallBackToTheHomeFolder) {
  UFFileRec* file = nullptr;
  UFGetPathFile((Scratch() + "nofolder/new.img").c_str(), &file);
  // Reading may fall back to a namesake, but creating has to fail at the path asked for. Otherwise
  // output meant for a missing folder would end up in the home folder, perhaps over another file.
  UFCreateW(file);
  EXPECT_FALSE(file->isOpen);
  EXPECT_EQ(ErrorId(), "ANIO 9");
  EXPECT_NE(ErrorText().find("Error number: " + std::to_string(ENOENT)), std::string::npos);
  EXPECT_FALSE(Exists(Home() + "new.img"));
  UFReleaseFile(file);
}

TEST_F(FileLayerTest, AnExactPathNeverFindsANamesake) {
  WriteBytes(Home() + "job.ccn", {1});
  const std::string missing = Scratch() + "away/job.ccn";
  UFFileRec* file = nullptr;
  // False says that the file is not there; a record with the path as given is still delivered and
  // has to be released.
  EXPECT_FALSE(UFGetExactPathFile(missing.c_str(), &file));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::string(file->path), missing);
  UFOpenR(file);
  EXPECT_FALSE(file->isOpen);
  EXPECT_EQ(ErrorId(), "ANIO 9");
  // The copy must carry the exact-path rule along with the path. If it were lost, UFValidate would
  // find job.ccn in the home folder and change the copy's path. The error from the failed open is
  // cleared first so that it cannot decide the result.
  UFFileRec* copy = UFCopyFile(file);
  UEInitialize();
  EXPECT_FALSE(UFValidate(copy));
  EXPECT_EQ(std::string(copy->path), missing);
  UFReleaseFile(copy);
  UFReleaseFile(file);
  EXPECT_EQ(ReadBytes(Home() + "job.ccn"), std::vector<std::uint8_t>{1});
}

TEST_F(FileLayerTest, ReadOnlyOpenFallsBackButReadWriteOpenReports) {
  WriteBytes(Home() + "tex.img", {1, 2, 3});
  std::string path = Scratch() + "away/tex.img";
  for (bool readOnly : {true, false}) {
    UEInitialize();
    // The record is filled by hand because UFGetPathFile would already have swapped the path for
    // the one in the home folder. This way the fallback is left to the open call, which is what
    // differs between the two rounds.
    UFFileRec* file = UFAllocateFile();
    file->path = UFCopyPath(path.c_str());
    file->name = UFCopyPath(path.c_str());
    if (readOnly) {
      UFOpenR(file);
      EXPECT_TRUE(file->isOpen);
      EXPECT_EQ(std::string(file->path), Home() + "tex.img");
    } else {
      UFOpen(file);
      EXPECT_FALSE(file->isOpen);
      EXPECT_EQ(ErrorId(), "ANIO 9");
    }
    UFReleaseFile(file);
  }
}

TEST_F(FileLayerTest, TypesFromExtensions) {
  struct Case {
    const char* name;
    std::uint32_t want;
  } cases[] = {
      {"ABCD", Atlas::MakeFourCC("????")},
      {"A.TIFF", Atlas::MakeFourCC("????")},
      {"frame.tga", Atlas::MakeFourCC(".TGA")},
  };
  // "ABCD" has no dot and "A.TIFF" has four letters after it, so both give the unknown type. Three
  // letters after the dot are turned to upper case and kept with the dot: "frame.tga" gives
  // ".TGA".
  for (const Case& c : cases) {
    WriteBytes(Scratch() + c.name, {0});
    UFFileRec* file = nullptr;
    UFGetPathFile((Scratch() + c.name).c_str(), &file);
    EXPECT_EQ(UFGetType(file), c.want) << c.name;
    UFReleaseFile(file);
  }
  UFFileRec* missing = nullptr;
  UFGetPathFile((Scratch() + "missing.tga").c_str(), &missing);
  EXPECT_EQ(UFGetType(missing), 0u);
  UFReleaseFile(missing);
}

TEST_F(FileLayerTest, ChecksumsUseSignedCharacters) {
  std::string name = "/\xe9t\xe9.img";
  UFFileRec* file = nullptr;
  UFGetPathFile(name.c_str(), &file);
  // The expected sums are worked out here independently of the file layer. Each one starts at its
  // own multiplier, then adds a character and multiplies, wrapping at 32 bits.
  std::uint32_t a = 0x01234567u, b = 0x07654321u;
  for (char ch : name) {
    // The cast through signed char makes 0xE9 count as -23, added as 0xFFFFFFE9. Taken as unsigned
    // it would add 233 and give other sums, and whether plain char is signed depends on the
    // platform.
    auto c = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(ch)));
    a = (a + c) * 0x01234567u;
    b = (b + c) * 0x07654321u;
  }
  std::uint32_t pair[2];
  // The second sum is the return value and the first goes to pair[0].
  EXPECT_EQ(UFGetChecksum(file, pair), b);
  EXPECT_EQ(pair[0], a);
  EXPECT_TRUE(UFCompareChecksum(file, pair));
  // A null record has a checksum too, with a first half of 0, and it matches itself when compared.
  std::uint32_t nullPair[2];
  UFGetChecksum(nullptr, nullPair);
  EXPECT_EQ(nullPair[0], 0u);
  EXPECT_TRUE(UFCompareChecksum(nullptr, nullPair));
  UFFileRec* same = nullptr;
  UFGetPathFile(name.c_str(), &same);
  EXPECT_TRUE(UFCompare(file, same));
  EXPECT_FALSE(UFCompare(file, nullptr));
  UFReleaseFile(same);
  UFReleaseFile(file);
}

TEST_F(FileLayerTest, NamesAreCapped) {
  // The path has 2000 characters and the buffer 1024 bytes. The copy stops at 1022, which leaves
  // room for the closing zero and one byte more.
  std::string longPath = "/" + std::string(1999, 'n');
  UFFileRec* file = nullptr;
  UFGetPathFile(longPath.c_str(), &file);
  char buffer[1024];
  EXPECT_TRUE(UFGetFullName(file, buffer));
  EXPECT_EQ(std::strlen(buffer), 1022u);
  UFReleaseFile(file);

  // The last component has 300 characters, more than a length byte can hold, so its first 255 are
  // kept in both the returned name and spec.name. The volume name is the whole folder part, with
  // its closing slash.
  std::string longLast = Scratch() + std::string(300, 'c');
  UFGetPathFile(longLast.c_str(), &file);
  PString name, volume;
  UFGetName(file, name);
  EXPECT_EQ(Str(name), std::string(255, 'c'));
  UFGetVolumeName(file, volume);
  EXPECT_EQ(Str(volume), Scratch());
  EXPECT_EQ(Str(file->spec.name), std::string(255, 'c'));
  UFReleaseFile(file);
  UFGetName(nullptr, name);
  EXPECT_EQ(name[0], 0);
}

TEST_F(FileLayerTest, FreshNameFileDeletesOnlyTheExactPath) {
  std::filesystem::create_directories(Scratch() + "out");
  WriteBytes(Home() + "frame.tmp", {1});       // a namesake in the home folder
  WriteBytes(Scratch() + "out/old.tmp", {2});  // the file the fresh record replaces
  UFFileRec* folder = nullptr;
  UFGetPathFile((Scratch() + "out/").c_str(), &folder);
  UFFileRec* file = nullptr;
  // The folder and the name are joined and whatever lies at that path is deleted, which is why the
  // record comes back with exists at 0. Were the deletion to use the home folder fallback, it
  // would remove the namesake there.
  UFGetNameFile(folder, "frame.tmp", &file);
  EXPECT_EQ(std::string(file->path), Scratch() + "out/frame.tmp");
  EXPECT_EQ(file->exists, 0);
  EXPECT_TRUE(Exists(Home() + "frame.tmp"));
  UFReleaseFile(file);
  UFGetNameFile(folder, "old.tmp", &file);
  EXPECT_FALSE(Exists(Scratch() + "out/old.tmp"));
  EXPECT_EQ(file->exists, 0);
  UFReleaseFile(file);
  // Without a folder record the temporary folder is the base.
  UFGetNameFile(nullptr, "t.tmp", &file);
  EXPECT_EQ(std::string(file->path), Home() + "t.tmp");
  UFReleaseFile(file);
  UFReleaseFile(folder);
  EXPECT_FALSE(UEAborted());
}

TEST_F(FileLayerTest, DeleteTempsRemovesOnlyTheJobsTemporaryFiles) {
  std::string temp = Scratch() + "tmp/";
  std::filesystem::create_directories(temp);
  WriteBytes(temp + "OLD.TMP", {1});  // left by someone else
  const char* made[] = {"FRAME.TMP", "mytemp.img", "ATTEMPT.TXT", "CACHE_TEMP1", "UNDO_TMP", "image.tga"};
  for (const char* n : made) {
    UFFileRec* file = nullptr;
    UFGetPathFile((temp + n).c_str(), &file);
    // Creating through the layer is what makes a file the job's own. OLD.TMP was written past the
    // layer, so it stays although its name fits.
    UFCreate(file);
    EXPECT_TRUE(file->isOpen);
    UFReleaseFile(file);
  }
  UFFileRec* folder = nullptr;
  UFGetPathFile(temp.c_str(), &folder);
  // Among the job's files, those with TMP or TEMP in the name go, letter case aside and at any
  // place: "ATTEMPT.TXT" counts because of its middle. CACHE_TEMP1 and UNDO_TMP are exceptions
  // that must survive.
  UFDeleteTemps(folder);
  for (const char* gone : {"FRAME.TMP", "mytemp.img", "ATTEMPT.TXT"}) EXPECT_FALSE(Exists(temp + gone)) << gone;
  for (const char* kept : {"CACHE_TEMP1", "UNDO_TMP", "image.tga", "OLD.TMP"}) EXPECT_TRUE(Exists(temp + kept)) << kept;
  UFReleaseFile(folder);
  // With no folder the call just has to return.
  UFDeleteTemps(nullptr);
}

TEST_F(FileLayerTest, TheJobKnowsTheFilesItWroteThroughAnyPath) {
  namespace fs = std::filesystem;
  fs::create_directories(Scratch() + "out/sub");
  // "via" is a link to "out", so out/frame.img and via/frame.img are one file. Together with the
  // "sub/.." case this demands that files be matched by what the path leads to and not by its
  // text.
  fs::create_directory_symlink(Scratch() + "out", Scratch() + "via");
  auto record = [](const std::string& path) {
    UFFileRec* file = nullptr;
    UFGetPathFile(path.c_str(), &file);
    return file;
  };
  UFFileRec* made = record(Scratch() + "out/frame.img");
  UFCreateW(made);
  UFClose(made);
  // Written past the file layer, so it lies beside the job's output without being counted as such.
  WriteBytes(Scratch() + "out/theirs.img", {1});
  struct Case {
    std::string path;
    bool wrote;
  } cases[] = {{Scratch() + "out/frame.img", true},
               {Scratch() + "via/frame.img", true},
               {Scratch() + "out/sub/../frame.img", true},
               {Scratch() + "out/theirs.img", false},
               {Scratch() + "out/sub/frame.img", false}};
  for (const Case& c : cases) {
    UFFileRec* file = record(c.path);
    EXPECT_EQ(UFJobWrote(file), c.wrote) << c.path;
    UFReleaseFile(file);
  }
  // A replacement counts once it is in place; a deleted file no longer counts.
  UFFileRec* replaced = record(Scratch() + "out/theirs.img");
  // The new content goes to a sibling file whose path is returned, and the target keeps its old
  // content until UFFinishReplacement is called with true. Until then the target is still someone
  // else's file.
  char* sibling = UFCreateReplacement(replaced);
  EXPECT_FALSE(UFJobWrote(replaced));
  UFFinishReplacement(replaced, sibling, true);
  EXPECT_TRUE(UFJobWrote(replaced));
  UFDelete(made);
  EXPECT_FALSE(UFJobWrote(made));
  // Starting again forgets which files were written, though the replaced file is still on disk.
  UFInitialize();  // a new job
  EXPECT_FALSE(UFJobWrote(replaced));
  UFReleaseFile(replaced);
  UFReleaseFile(made);
  EXPECT_FALSE(UEAborted());
}

// What a job whose host died leaves: only its own unfinished and temporary files go.
TEST_F(FileLayerTest, LeftoversOfAnUnfinishedJob) {
  const std::string temp = Scratch() + "tmp/";
  std::filesystem::create_directories(temp);
  UFFileRec* folder = nullptr;
  UFGetPathFile(temp.c_str(), &folder);
  // Has to come before the clean-up, which looks for temporary files in this folder alone.
  UFSetTempFolder(folder);
  auto create = [](const std::string& path) {
    UFFileRec* file = nullptr;
    UFGetPathFile(path.c_str(), &file);
    UFCreateW(file);
    UFReleaseFile(file);
  };
  create(temp + "work.temp");             // the job's temporary file
  create(Scratch() + "render.tmp");      // the job's, but outside the temporary folder
  create(temp + "frame.img");            // the job's finished output
  WriteBytes(temp + "OTHER.TMP", {1});    // someone else's
  WriteBytes(Scratch() + "out.img", {7});
  UFFileRec* out = nullptr;
  UFGetPathFile((Scratch() + "out.img").c_str(), &out);
  char* sibling = UFCreateReplacement(out);
  ASSERT_NE(sibling, nullptr);
  const std::string siblingPath = sibling;
  EXPECT_TRUE(Exists(siblingPath));

  // A temporary file must meet three conditions to be removed, and each file kept below misses
  // one: render.tmp lies in another folder, frame.img has no temporary name and OTHER.TMP is not
  // the job's. The sibling goes because its replacement was not finished.
  UFRemoveJobLeftovers();
  EXPECT_FALSE(Exists(siblingPath));
  EXPECT_FALSE(Exists(temp + "work.temp"));
  for (const std::string& kept : {Scratch() + "render.tmp", temp + "frame.img", temp + "OTHER.TMP"})
    EXPECT_TRUE(Exists(kept)) << kept;
  EXPECT_EQ(ReadBytes(Scratch() + "out.img"), std::vector<std::uint8_t>{7});
  // The sibling is already gone from the disk, and ending the replacement with false must not
  // raise an error over that.
  UFFinishReplacement(out, sibling, false);
  UFReleaseFile(out);
  UFReleaseFile(folder);
  EXPECT_FALSE(UEAborted());
}

TEST_F(FileLayerTest, ReadsAndWritesReturnCountsAndStopAfterAnAbort) {
  std::string path = Scratch() + "data";
  UFFileRec* file = nullptr;
  UFGetPathFile(path.c_str(), &file);
  UFCreate(file);
  std::uint32_t value = 0x01020304;
  // The value goes to disk with its highest byte first on any host, as the bytes 1, 2, 3, 4 at the
  // end show. The next check makes sure the caller's variable is not left with its bytes swapped.
  EXPECT_EQ(UFWriteEndian(file, &value, 4), 4u);
  EXPECT_EQ(value, 0x01020304u);
  EXPECT_EQ(UFWrite(file, "xy", 2), 2u);
  EXPECT_EQ(UFGetPos(file), 6);
  UFSetPos(file, 0);
  std::uint32_t back = 0;
  EXPECT_EQ(UFReadEndian(file, &back, 4), 4u);
  EXPECT_EQ(back, 0x01020304u);
  char rest[8];
  EXPECT_EQ(UFRead(file, rest, 8), 2u);  // a short read is a count, not a failure
  EXPECT_FALSE(UEAborted());
  // From position 4 only "xy" is left, 2 of the 4 bytes wanted. The call returns that count, but
  // the value is set to 0 so that no half-filled number gets used.
  UFSetPos(file, 4);
  EXPECT_EQ(UFReadEndian(file, &back, 4), 2u);  // a value cut short is an error
  EXPECT_EQ(back, 0u);
  EXPECT_EQ(ErrorId(), "ANIO 15");
  // The error from the short value is still set, so neither call touches the file and it keeps its
  // 6 bytes.
  EXPECT_EQ(UFWrite(file, "zz", 2), 0u);
  EXPECT_EQ(UFRead(file, rest, 2), 0u);
  UFReleaseFile(file);
  EXPECT_EQ(ReadBytes(path), (std::vector<std::uint8_t>{1, 2, 3, 4, 'x', 'y'}));
}

TEST_F(FileLayerTest, SizesAndTruncation) {
  std::string path = Scratch() + "sized";
  WriteBytes(path, std::vector<std::uint8_t>(100, 7));
  UFFileRec* file = nullptr;
  UFGetPathFile(path.c_str(), &file);
  // Asking for the size of a closed file must not leave it open, and the position of a closed file
  // is 0.
  EXPECT_EQ(UFGetSize(file), 100);
  EXPECT_FALSE(file->isOpen);
  EXPECT_EQ(UFGetPos(file), 0);
  UFOpen(file);
  // Setting the size also moves the position to the new end, here 40. The same call makes a file
  // longer, as the step to 64 shows.
  UFSetSize(file, 40);
  EXPECT_EQ(UFGetPos(file), 40);
  EXPECT_EQ(UFGetSize(file), 40);
  UFSetSize(file, 64);
  EXPECT_EQ(UFGetSize(file), 64);
  UFFlush(file);
  UFClose(file);
  EXPECT_EQ(ReadBytes(path).size(), 64u);
  EXPECT_GT(UFGetFree(file), 0u);
  // The folders a/b/c do not exist yet, but the free space must still be found, so that room can
  // be checked before the output folder is made.
  UFFileRec* notYet = nullptr;
  UFGetPathFile((Scratch() + "a/b/c/out.img").c_str(), &notYet);
  EXPECT_GT(UFGetFree(notYet), 0u);
  UFReleaseFile(notYet);
  UFReleaseFile(file);
  EXPECT_FALSE(UEAborted());
}

TEST_F(FileLayerTest, RenameNeverReplacesAndReportsFailure) {
  WriteBytes(Scratch() + "a.img", {1});
  WriteBytes(Scratch() + "b.img", {2});
  UFFileRec* a = nullptr;
  UFFileRec* b = nullptr;
  UFFileRec* c = nullptr;
  UFGetPathFile((Scratch() + "a.img").c_str(), &a);
  UFGetPathFile((Scratch() + "b.img").c_str(), &b);
  UFGetPathFile((Scratch() + "c.img").c_str(), &c);
  // The rename function of POSIX replaces an existing target silently, so the layer has to refuse
  // by itself. Both files must be intact afterwards.
  EXPECT_FALSE(UFRename(a, b));
  EXPECT_EQ(ErrorId(), "ANIO 28");
  EXPECT_EQ(ReadBytes(Scratch() + "b.img"), std::vector<std::uint8_t>{2});
  EXPECT_TRUE(Exists(Scratch() + "a.img"));
  UEInitialize();
  EXPECT_TRUE(UFRename(a, c));
  // The record follows its file to the new path, while name keeps the path it was first asked for.
  EXPECT_EQ(std::string(a->path), Scratch() + "c.img");
  EXPECT_EQ(std::string(a->name), Scratch() + "a.img");
  EXPECT_EQ(ReadBytes(Scratch() + "c.img"), std::vector<std::uint8_t>{1});
  UFReleaseFile(a);
  UFReleaseFile(b);
  UFReleaseFile(c);
}

TEST_F(FileLayerTest, DeleteReportsWhatItCouldNotDelete) {
  std::filesystem::create_directories(Scratch() + "dir");
  UFFileRec* dir = nullptr;
  UFGetPathFile((Scratch() + "dir").c_str(), &dir);
  EXPECT_FALSE(UFDelete(dir));
  EXPECT_EQ(ErrorId(), "ANIO 30");
  UFReleaseFile(dir);
  UEInitialize();
  UFFileRec* missing = nullptr;
  UFGetPathFile((Scratch() + "missing").c_str(), &missing);
  // A file that is not there gives false without an error, unlike the folder above, which exists
  // but could not be deleted.
  EXPECT_FALSE(UFDelete(missing));
  EXPECT_FALSE(UEAborted());
  WriteBytes(Scratch() + "missing", {1});
  // The record was made while the file was missing, so the deletion must go by the disk and not by
  // what the record found earlier.
  EXPECT_TRUE(UFDelete(missing));
  EXPECT_FALSE(Exists(Scratch() + "missing"));
  UFReleaseFile(missing);
}

TEST_F(FileLayerTest, CopiedRecordSharesTheHandleButNeverClosesIt) {
  WriteBytes(Scratch() + "shared", {5, 6});
  UFFileRec* file = nullptr;
  UFGetPathFile((Scratch() + "shared").c_str(), &file);
  UFOpenR(file);
  // The copy has the same handle, but its isOpen is 0, so releasing it leaves the handle alone.
  // The read that follows would fail if the release had closed it. The table is not shared either.
  UFFileRec* copy = UFCopyFile(file);
  EXPECT_EQ(copy->isOpen, 0);
  EXPECT_EQ(copy->handle, file->handle);
  EXPECT_EQ(copy->table, nullptr);
  UFReleaseFile(copy);
  unsigned char b[2];
  EXPECT_EQ(UFRead(file, b, 2), 2u);
  UFReleaseFile(file);
  EXPECT_EQ(UFCopyFile(nullptr), nullptr);
}

TEST_F(TableTest, EntriesResolveToPosixPaths) {
  // The first number picks the form: 0 gives the path as listed, 4 puts the last component in the
  // temporary folder, 2 gives a folder with a closing slash. A drive such as "D:" or an empty
  // first component becomes the root. Where a second list is present it supplies the path, and the
  // first one only the name.
  UFFileRec* control = LoadControl({
      {0, {"D:", "job", "textures", "wood.img"}, {}},
      {4, {"D:", "job", "textures", "wood.img"}, {}},
      {2, {"", "tmp", "render"}, {}},
      {0, {"C:", "a", "first.img"}, {"E:", "w.img"}},
      {0, {"bare.img"}, {}},
      {0, {"", "srv", "", "x.img"}, {}},
  });
  std::filesystem::create_directories(Scratch() + "tmp");
  UFFileRec* tempFolder = nullptr;
  UFGetPathFile((Scratch() + "tmp/").c_str(), &tempFolder);
  // Set after the table was loaded, yet entry 1 must land in this folder, so the temporary folder
  // is looked up when an entry is resolved.
  UFSetTempFolder(tempFolder);
  EXPECT_EQ(std::string(UFGetTempFolderPath()), Scratch() + "tmp/");
  std::string entryName;
  EXPECT_EQ(Resolve(control, 0, &entryName), "/job/textures/wood.img");
  EXPECT_EQ(entryName, "/job/textures/wood.img");  // no second name: the first one is the path
  EXPECT_EQ(Resolve(control, 1), Scratch() + "tmp/wood.img");
  EXPECT_EQ(Resolve(control, 2), "/tmp/render/");
  std::string name;
  EXPECT_EQ(Resolve(control, 3, &name), "/w.img");
  EXPECT_EQ(name, "/a/first.img");
  EXPECT_EQ(Resolve(control, 4), Home() + "bare.img");
  EXPECT_EQ(Resolve(control, 5), "/srv//x.img");
  EXPECT_FALSE(UEAborted());
  UFSetTempFolder(nullptr);
  EXPECT_EQ(std::string(UFGetTempFolderPath()), Home());
  UFReleaseFile(tempFolder);
  UFReleaseFile(control);
}

TEST_F(TableTest, ChecksumsFollowTheFirstPath) {
  UFFileRec* control = LoadControl({
      {0, {"", "a", "model.obj"}, {"", "copy1", "model.obj"}},
      {0, {"", "a", "model.obj"}, {"", "copy2", "model.obj"}},
  });
  UFFileRec* one = nullptr;
  UFFileRec* two = nullptr;
  ASSERT_TRUE(UFGetReference(control, 0, &one));
  ASSERT_TRUE(UFGetReference(control, 1, &two));
  std::uint32_t p1[2], p2[2];
  // Both entries share the first path and differ in the second, so the sums agree wherever the
  // copies lie. UFCompare still tells the two apart.
  UFGetChecksum(one, p1);
  UFGetChecksum(two, p2);
  EXPECT_EQ(p1[0], p2[0]);
  EXPECT_EQ(p1[1], p2[1]);
  EXPECT_FALSE(UFCompare(one, two));
  UFReleaseFile(one);
  UFReleaseFile(two);
  UFReleaseFile(control);
}

TEST_F(TableTest, BadTablesAndIndexesYieldNoPath) {
  UFFileRec* control = LoadControl({{0, {"", "x"}, {}}});
  // The table has one entry, so index 1 is the first one past the end.
  EXPECT_EQ(Resolve(control, 1), "<none>");
  EXPECT_EQ(ErrorId(), "ANIO 26");
  EXPECT_NE(ErrorText().find("Error value: 1"), std::string::npos);
  UEInitialize();
  EXPECT_EQ(Resolve(control, -1), "<none>");
  UEInitialize();
  // A bad index makes the deletion return false but raises no error, unlike resolving it.
  EXPECT_FALSE(UFDeleteReference(control, 7, nullptr));
  EXPECT_FALSE(UEAborted());
  // A component that runs past the end of the table.
  unsigned char* table = control->table;
  // Byte 12 + 27 = 39 is a component's length, and 0x7F claims 127 characters, more than are left.
  // The change is made to the loaded table, so it takes effect without loading the file again.
  std::uint32_t entry = 12;
  table[entry + 27] = 0x7F;
  EXPECT_EQ(Resolve(control, 0), "<none>");
  // A table without its mark.
  UEInitialize();
  table[3] = 0xEB;
  EXPECT_EQ(Resolve(control, 0), "<none>");
  EXPECT_EQ(ErrorId(), "ANIO 26");
  UFReleaseFile(control);
}

TEST_F(TableTest, DeleteReferenceDeletesTheResolvedPath) {
  std::string victim = Scratch() + "victim.tmp";
  WriteBytes(victim, {1});
  std::vector<std::string> components;
  // The first part of an absolute path is "/", which the table writes as an empty component:
  // "/tmp/v.tmp" becomes "", "tmp", "v.tmp".
  for (const auto& part : std::filesystem::path(victim)) {
    std::string p = part.string();
    components.push_back(p == "/" ? "" : p);
  }
  UFFileRec* control = LoadControl({{0, components, {}}});
  UFFileRec* deleted = nullptr;
  EXPECT_TRUE(UFDeleteReference(control, 0, &deleted));
  EXPECT_FALSE(Exists(victim));
  ASSERT_NE(deleted, nullptr);
  EXPECT_EQ(std::string(deleted->path), victim);
  UFReleaseFile(deleted);
  UFReleaseFile(control);
}

TEST_F(TableTest, ControlFileMustCarryItsCreator) {
  std::string path = Scratch() + "bad.ccn";
  WriteBytes(path, ControlFile(BuildTable({{0, {"x"}, {}}}), Atlas::MakeFourCC("TWAR")));
  UFFileRec* control = nullptr;
  UFGetPathFile(path.c_str(), &control);
  EXPECT_FALSE(UFSetupControlFile(control));
  EXPECT_EQ(ErrorId(), "ANIO 18");
  // The message prints the value as a signed number, hence the cast. A refused file must leave no
  // table behind and be closed.
  EXPECT_NE(ErrorText().find("Error value: " + std::to_string(static_cast<std::int32_t>(Atlas::MakeFourCC("TWAR")))),
            std::string::npos);
  EXPECT_EQ(control->table, nullptr);
  EXPECT_FALSE(control->isOpen);
  UFReleaseFile(control);

  UEInitialize();
  // Three bytes are fewer than the 56 of the header, so the read fails before the creator can be
  // judged, and the error is the one for a value cut short.
  WriteBytes(path, {1, 2, 3});
  UFGetPathFile(path.c_str(), &control);
  EXPECT_FALSE(UFSetupControlFile(control));
  EXPECT_EQ(ErrorId(), "ANIO 15");
  UFReleaseFile(control);
}

TEST_F(TableTest, DefaultControlFileLiesInTheHomeFolder) {
  UFFileRec* control = nullptr;
  EXPECT_FALSE(UFGetControlFile(&control));
  // No record is made when the file is missing, unlike with UFGetPathFile, so there is nothing to
  // release here.
  EXPECT_EQ(control, nullptr);
  WriteBytes(Home() + "Radeda.ccn", ControlFile(BuildTable({}), Atlas::MakeFourCC("TWDC")));
  EXPECT_TRUE(UFGetControlFile(&control));
  EXPECT_EQ(std::string(control->path), Home() + "Radeda.ccn");
  UFReleaseFile(control);
  UFFileRec* cache = nullptr;
  // The call returns false but still delivers a record with the path, which has to be released.
  EXPECT_FALSE(UFGetCacheFile(nullptr, &cache));
  EXPECT_EQ(std::string(cache->path), Home() + "CachePageFile");
  UFReleaseFile(cache);
}

}  // namespace
