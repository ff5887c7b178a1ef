// Variance files: the named settings of one shader, saved beside it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "animator/plugin_host/shader_libraries.h"
#include "animator/plugin_host/shader_variants.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"
#include "base/tests/scratch_folder.h"

namespace {

using Atlas::MakeFourCC;

// The two header words equal the identification words of the fixture's shader, CHKR and 1, and the
// size has the range 0 to 10.
ShaderParameterSet Settings(double size, bool on) {
  ShaderParameterSet set{MakeFourCC("CHKR"), 1,
                         {ShaderParameterOf(MakeFourCC("REAL"), "Size", 1), ShaderParameterOf(MakeFourCC("BOOL"), "On", 2)}};
  set.entries[0].real = {size, 0, 10};
  set.entries[1].whole[0] = on ? 1 : 0;
  return set;
}

// The braces build the string from four characters, so zero bytes are kept: Word(0) is four NULs,
// not an empty string. The order is big-endian, as in the file.
std::string Word(std::uint32_t w) {
  return {char(w >> 24), char(w >> 16), char(w >> 8), char(w)};
}

// Each test gets its own fixture and so its own scratch folder, holding a shader under the name
// glow. Tests can damage, rename or replace glow.var without touching the shader files in the
// source folder.
class ShaderVariantsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The per-user shader folder is the test's own.
    ::setenv("XDG_DATA_HOME", folder_.Path("data").c_str(), 1);
    const std::string shaders = PLUGIN_HOST_SHADER_DIR;
    // The library and its resource are copied as a pair under one new stem, since the parameter
    // template is read through the shader's locator. The new name also shows that library names
    // come from the file name.
    std::filesystem::copy_file(shaders + "/checker.shd", folder_.Path("glow.shd"));
    std::filesystem::copy_file(shaders + "/checker.rsc", folder_.Path("glow.rsc"));
  }
  // The environment belongs to the process, so the variable would otherwise still point into this
  // test's folder when the next test runs.
  void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }
  Atlas::FS_Locator Shader() const { return folder_.Locator("glow.shd"); }
  // The name may include a subfolder, as in "kept/real.var".
  Atlas::FS_Locator Variance(const std::string& name = "glow.var") const {
    Atlas::FS_Locator f = folder_.Locator(name);
    f.SetKind(MakeFourCC("VARI"));
    return f;
  }
  // A saved file of two variants, the first named with 255 characters.
  std::string SaveTwo() {
    ShaderVariantSet set(Shader());
    set.AddVariant(std::string(255, 'n'), Settings(2.5, true));
    set.AddVariant("Soft", Settings(0.5, false));
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and can't be used
    // in a function that returns a string.
    EXPECT_TRUE(set.Save());
    return folder_.ReadFile("glow.var");
  }
  ScratchFolder folder_;
};

TEST_F(ShaderVariantsTest, AShaderWithoutAFileHasANewEmptySet) {
  const ShaderVariantSet set(Shader());
  EXPECT_EQ(set.Count(), 0);
  EXPECT_EQ(set.HeaderA(), 1);
  EXPECT_EQ(set.LibraryName(), "glow.shd");
  EXPECT_EQ(set.Id1(), MakeFourCC("CHKR"));
  EXPECT_EQ(set.Id2(), 1u);
  ShaderParameterSet templ;
  ASSERT_TRUE(ReadShaderParamTemplate(Shader(), &templ));
  Atlas::Strm_MemoryStream written;
  // The header word is checked against a fresh write of the template, so no length has to be kept
  // up to date here.
  EXPECT_EQ(set.HeaderB(), std::int32_t(templ.Write(written))) << "the template's stream length";
  EXPECT_EQ(set.File().PathString(), folder_.Path("glow.var"));
  EXPECT_FALSE(set.ReadFailed());
  EXPECT_FALSE(HasVarianceFile(Shader()));
}

TEST_F(ShaderVariantsTest, ASavedFileReadsBackToTheSameBytesAndVariants) {
  const std::string bytes = SaveTwo();
  // The header is the kind, a length byte, the 8 characters of "glow.shd" and five words, of which
  // the last is the variant count. The first variant therefore starts at 33. The sum holds just
  // for library names of 8 characters.
  const std::size_t first = 4 + 1 + 8 + 5 * 4;  // the first variant's length byte
  ASSERT_EQ(bytes.substr(0, 5), "VARI\x08");
  EXPECT_EQ(std::uint8_t(bytes[first]), 255);
  // A variant takes a 256-byte name field, 12 bytes of set header and two entries of 52, 372 in
  // all, so the second starts at 405 and the file ends at 777.
  const std::size_t second = first + 1 + 255 + 12 + 2 * 52;
  ASSERT_EQ(bytes.substr(second, 5), "\x04Soft");
  // One length byte, four characters and 251 zeros fill the 256-byte field. The filler has to be
  // fixed for two saves of the same set to be byte for byte equal.
  EXPECT_EQ(bytes.substr(second + 5, 251), std::string(251, '\0')) << "zero filler";

  ShaderVariantSet read(Shader());
  ASSERT_EQ(read.Count(), 2);
  EXPECT_EQ(read.VariantAt(0)->name, std::string(255, 'n'));
  EXPECT_EQ(*read.ParametersAt(1), Settings(0.5, false));
  EXPECT_EQ(read.VariantAt(2), nullptr);
  EXPECT_EQ(read.ParametersAt(-1), nullptr);
  const ShaderVariantSet again(Variance());
  EXPECT_TRUE(read.SameAs(again)) << "two reads of one file";
  EXPECT_TRUE(HasVarianceFile(Shader()));
  ASSERT_TRUE(read.Save());
  EXPECT_EQ(folder_.ReadFile("glow.var"), bytes);

  // ParametersAt gives access to the set's own parameters, so the change shows in the next
  // comparison without a call to store it.
  read.ParametersAt(1)->entries[0].real[0] = 0.75;
  EXPECT_FALSE(read.SameAs(again));
  EXPECT_EQ(read.IndexOfName("Soft"), 1);
  EXPECT_EQ(read.IndexOfName("soft"), -1) << "names are case-sensitive";
  read.RemoveVariant(0);
  // An index outside the list is ignored. Removing index 0 moved the later variant down, so "Soft"
  // goes from 1 to 0.
  read.RemoveVariant(5);
  ASSERT_EQ(read.Count(), 1);
  EXPECT_EQ(read.IndexOfName("Soft"), 0);
}

TEST_F(ShaderVariantsTest, AFileMatchesOnlyTheShaderItsNameRecords) {
  const std::string bytes = SaveTwo();
  const ShaderVariantSet set(Shader());
  EXPECT_TRUE(set.MatchesFile(Variance()));
  folder_.WriteFile("other.var", bytes);
  // The match holds the recorded library name against the file's own name: other.var would have to
  // record other.shd. Reading it directly applies the same rule and gives no variants.
  EXPECT_FALSE(set.MatchesFile(Variance("other.var"))) << "other.var records glow.shd";
  EXPECT_EQ(ShaderVariantSet(Variance("other.var")).Count(), 0);

  // The second identification word 0: no variance file, whatever it holds.
  std::string zero = bytes;
  // Offset 17 skips the kind, the length byte, the name and the first identification word.
  zero.replace(4 + 1 + 8 + 4, 4, Word(0));
  folder_.WriteFile("glow.var", zero);
  EXPECT_FALSE(HasVarianceFile(Shader()));
}

// A write the file system refuses (here a file-size limit: the tests run as
// root) answers false, leaves the old file and no temporary beside it, and
// the set keeps its variants for the next try.
TEST_F(ShaderVariantsTest, AFailedSaveKeepsTheOldFileAndTheNewVariants) {
  const std::string bytes = SaveTwo();
  ShaderVariantSet set(Shader());
  set.AddVariant(std::string(200, 'x'), Settings(1, true));
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // The default action of SIGXFSZ ends the process, so it must be ignored before the limit is
  // lowered; the write then fails with an error the save can report.
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // The limit is 793 bytes, while three variants need 33 + 3 * 372 = 1149, so the write starts and
  // then breaks off. Just the soft limit is lowered, which lets it be raised again without special
  // rights.
  small.rlim_cur = bytes.size() + 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved = set.Save();
  ::setrlimit(RLIMIT_FSIZE, &old);
  // The signal is restored after the limit, so the low limit is never in force together with the
  // default action. Both are back before the first expectation, which keeps test output free of
  // the limit.
  std::signal(SIGXFSZ, oldSignal);
  EXPECT_FALSE(saved);
  EXPECT_EQ(folder_.ReadFile("glow.var"), bytes);
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
    if (entry.is_regular_file()) files.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"glow.rsc", "glow.shd", "glow.var"}));
  EXPECT_EQ(set.Count(), 3);
  // The same object saves once the limit is gone, which shows that the failed try left it usable.
  ASSERT_TRUE(set.Save());
  EXPECT_EQ(ShaderVariantSet(Shader()).Count(), 3);
}

// The name of the variance file may hold a link, a pipe or a folder: a link
// is read and saved through and stays a link; the others are never read
// (a pipe would hold the program up) nor replaced.
TEST_F(ShaderVariantsTest, ALinkIsSavedThroughAndAPipeOrFolderIsLeftAlone) {
  SaveTwo();
  std::filesystem::create_directory(folder_.Path("kept"));
  std::filesystem::rename(folder_.Path("glow.var"), folder_.Path("kept/real.var"));
  std::filesystem::create_symlink(folder_.Path("kept/real.var"), folder_.Path("glow.var"));
  // The recorded glow.shd is held against the link's name, glow.var, and not its target's. Opened
  // directly as real.var, the same bytes give no variants.
  ShaderVariantSet linked(Shader());
  ASSERT_EQ(linked.Count(), 2);
  linked.AddVariant("Third", Settings(3, true));
  // Putting a new file in place of the name would pass the count checks but turn the link into a
  // plain file, so the link and its target are both examined below.
  ASSERT_TRUE(linked.Save());
  EXPECT_TRUE(std::filesystem::is_symlink(folder_.Path("glow.var")));
  EXPECT_EQ(ShaderVariantSet(Shader()).IndexOfName("Third"), 2);
  EXPECT_EQ(ShaderVariantSet(Variance("kept/real.var")).Count(), 0) << "real.var records glow.shd";
  EXPECT_NE(folder_.ReadFile("kept/real.var").find("Third"), std::string::npos);

  std::filesystem::remove(folder_.Path("glow.var"));
  // Opening a pipe for reading waits for a writer, and there is none here, so a constructor that
  // opened it would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(folder_.Path("glow.var").c_str(), 0600), 0);
  ShaderVariantSet piped(Shader());
  EXPECT_EQ(piped.Count(), 0);
  piped.AddVariant("Soft", Settings(0.5, false));
  EXPECT_FALSE(piped.Save());
  // Confirming the save doesn't help: it lets a damaged file be replaced, not something that isn't
  // a regular file.
  EXPECT_FALSE(piped.Save(true));
  EXPECT_TRUE(std::filesystem::is_fifo(folder_.Path("glow.var")));

  std::filesystem::remove(folder_.Path("glow.var"));
  std::filesystem::create_directory(folder_.Path("glow.var"));
  ShaderVariantSet folder(Shader());
  folder.AddVariant("Soft", Settings(0.5, false));
  EXPECT_FALSE(folder.Save());
  EXPECT_TRUE(std::filesystem::is_directory(folder_.Path("glow.var")));
  EXPECT_FALSE(HasVarianceFile(Shader()));
}

// Names longer than their field are cut before a character they would
// split, here a two-byte one across the field's end.
TEST_F(ShaderVariantsTest, ALongNameIsCutBetweenCharacters) {
  ShaderVariantSet set(Shader());
  // The field holds 255 bytes. 254 letters and a two-byte character make 256, so the character is
  // dropped whole and 254 remain; the 300 single-byte letters below are cut at exactly 255.
  set.AddVariant(std::string(254, 'a') + "\xC3\xA9", Settings(1, true));
  set.AddVariant(std::string(300, 'b'), Settings(1, true));
  EXPECT_EQ(set.VariantAt(0)->name, std::string(254, 'a'));
  EXPECT_EQ(set.VariantAt(1)->name, std::string(255, 'b'));
  // 253 + 3 = 256 is one byte too many, so all three bytes go. Renaming follows the same rule as
  // adding.
  set.RenameVariant(1, std::string(253, 'r') + "\xE2\x82\xAC");  // a three-byte character over the end
  EXPECT_EQ(set.VariantAt(1)->name, std::string(253, 'r'));
  set.RenameVariant(2, "outside");
  EXPECT_EQ(set.Count(), 2);
  ShaderParameter entry;
  // Parameter names have 31 bytes: 30 + 2 is cut back to 30, while 29 + 2 just fits and keeps its
  // last character.
  entry.SetName(std::string(30, 'c') + "\xC3\xA9");
  EXPECT_EQ(entry.Name(), std::string(30, 'c'));
  entry.SetName(std::string(29, 'c') + "\xC3\xA9");
  EXPECT_EQ(entry.Name(), std::string(29, 'c') + "\xC3\xA9");
}

// A stem with dots: the file is glow_old.var and records glow_old.shd, and
// the library, its variance file and the palettes' checks all agree on it.
TEST_F(ShaderVariantsTest, ALibraryWithDotsInItsStemFindsItsOwnFile) {
  std::filesystem::copy_file(folder_.Path("glow.shd"), folder_.Path("glow.old.shd"));
  // The resource is named with the underscore although the library keeps its dot; the template is
  // looked up under the changed stem.
  std::filesystem::copy_file(folder_.Path("glow.rsc"), folder_.Path("glow_old.rsc"));
  const Atlas::FS_Locator library = folder_.Locator("glow.old.shd");
  ShaderVariantSet set(library);
  EXPECT_EQ(set.LibraryName(), "glow_old.shd");
  set.AddVariant("Soft", Settings(0.5, false));
  ASSERT_TRUE(set.Save());
  ASSERT_TRUE(folder_.Exists("glow_old.var"));
  // After the kind come the length byte, 12, and the 12 characters of the name. The literal works
  // because 'g' isn't a hexadecimal digit; a name starting with a to f would be drawn into the \x
  // escape.
  EXPECT_EQ(folder_.ReadFile("glow_old.var").substr(4, 13), "\x0cglow_old.shd");
  EXPECT_TRUE(HasVarianceFile(library));
  EXPECT_TRUE(set.MatchesFile(Variance("glow_old.var")));
  const ShaderVariantSet fromLibrary(library), fromFile(Variance("glow_old.var"));
  EXPECT_FALSE(fromLibrary.ReadFailed());
  EXPECT_FALSE(fromFile.ReadFailed());
  EXPECT_EQ(fromLibrary.IndexOfName("Soft"), 0);
  EXPECT_EQ(fromFile.IndexOfName("Soft"), 0);
}

TEST_F(ShaderVariantsTest, MergingTakesTheVariantsOfTheSameShaderOnly) {
  const std::string bytes = SaveTwo();
  folder_.WriteFile("copy.var", bytes);  // records glow.shd, read as copy.shd's: empty
  std::string tile = bytes;
  // Offset 5 follows the kind and the length byte. "tile" is as long as "glow", so the length byte
  // and the offsets after it stay right.
  tile.replace(5, 4, "tile");
  folder_.WriteFile("tile.var", tile);
  ShaderVariantSet set(Shader());
  // MatchesFile compares the identification words and the file's name with its record, but not the
  // set's library name. MergeFrom has to check that too, or tile.shd's variants would come in
  // here.
  EXPECT_TRUE(set.MatchesFile(Variance("tile.var"))) << "a file of tile.shd with glow.shd's words";
  EXPECT_FALSE(set.MergeFrom(Variance("tile.var")));
  EXPECT_FALSE(set.MergeFrom(Variance("copy.var")));
  EXPECT_EQ(set.Count(), 2) << "another shader's variants";
  std::filesystem::create_directory(folder_.Path("cut"));
  // The subfolder lets the file keep the name glow.var, which its record requires. The missing 10
  // bytes are at the end, so the header still matches and the failure comes while the variants are
  // read.
  folder_.WriteFile("cut/glow.var", bytes.substr(0, bytes.size() - 10));
  ASSERT_TRUE(set.MatchesFile(Variance("cut/glow.var")));
  EXPECT_FALSE(set.MergeFrom(Variance("cut/glow.var"))) << "a file that fails to read";
  EXPECT_EQ(set.Count(), 2);
  // A shader's locator works as well as a variance file's and leads to glow.var. Merging appends
  // without looking for equal names, so both variants are there twice, and IndexOfName gives the
  // first "Soft", at 1.
  EXPECT_TRUE(set.MergeFrom(Shader()));
  ASSERT_EQ(set.Count(), 4);
  EXPECT_EQ(set.IndexOfName("Soft"), 1);
  EXPECT_EQ(set.VariantAt(3)->name, "Soft");
}

TEST_F(ShaderVariantsTest, ATemplateSetSavesNoVariantsAndDottedStemsTakeUnderscores) {
  {
    ShaderVariantSet fresh(Shader());
    ASSERT_TRUE(fresh.Save());
  }
  const std::string bytes = folder_.ReadFile("glow.var");
  // Kind, length byte, name, two identification words and two header words come to 29, the offset
  // of the count; the file ends four bytes later.
  const std::size_t count = 4 + 1 + 8 + 8 + 4 * 2;
  ASSERT_EQ(bytes.size(), count + 4) << "the header and the count, no variant";
  EXPECT_EQ(bytes.substr(count, 4), Word(0));
  EXPECT_EQ(bytes.substr(4 + 1 + 8 + 8, 4), Word(1)) << "state 1: made from the template";

  std::filesystem::copy_file(folder_.Path("glow.shd"), folder_.Path("soft.glow.shd"));
  const ShaderVariantSet dotted(folder_.Locator("soft.glow.shd"));
  EXPECT_EQ(dotted.File().PathString(), folder_.Path("soft_glow.var"));
  FWDynamicString expected;
  // The way back from variance file to library keeps the underscore, since the name no longer
  // tells where a dot was.
  MakeShaderLibraryName(Variance("soft_glow.var"), expected);
  EXPECT_EQ(std::string(expected.Data(), expected.Length()), "soft_glow.shd");

  const std::vector<FWFileFilter> filters = VarianceFileFilters();
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].name, "Native Variance Files");
  EXPECT_EQ(filters[0].types, std::vector<Atlas::FourCC>{MakeFourCC("VARI")});
  EXPECT_EQ(filters[1].types, std::vector<Atlas::FourCC>{MakeFourCC("****")});
}

// A file that fails to read is never lost to the next save.
TEST_F(ShaderVariantsTest, ADamagedFileIsKeptUnlessTheSaveIsConfirmed) {
  const std::string bytes = SaveTwo();
  // The cut leaves 747 bytes and the second variant starts at 405, so the first one is complete.
  // The set still comes out empty: a file is read whole or not at all.
  const std::string cut = bytes.substr(0, bytes.size() - 30);  // inside the second variant
  folder_.WriteFile("glow.var", cut);
  ShaderVariantSet set(Shader());
  EXPECT_EQ(set.Count(), 0);
  EXPECT_EQ(set.HeaderA(), 0);
  EXPECT_TRUE(set.ReadFailed());
  set.AddVariant("New", Settings(1, true));
  EXPECT_FALSE(set.Save());
  EXPECT_EQ(folder_.ReadFile("glow.var"), cut);
  // With the confirmation, the unreadable bytes are first kept under a name of their own, and then
  // the new file takes the place of the old.
  ASSERT_TRUE(set.Save(true));
  EXPECT_EQ(folder_.ReadFile("glow.var.damaged"), cut);
  EXPECT_EQ(ShaderVariantSet(Shader()).IndexOfName("New"), 0);

  // A count the file cannot hold fails before anything is allocated for it.
  std::string huge = bytes.substr(0, 4 + 1 + 8 + 4 * 4) + Word(0x80000000) + bytes.substr(4 + 1 + 8 + 4 * 5);
  // The count at offset 29 now claims 0x80000000 variants while the bytes after it still hold two.
  folder_.WriteFile("glow.var", huge);
  const ShaderVariantSet claimed(Shader());
  EXPECT_TRUE(claimed.ReadFailed());
  EXPECT_EQ(claimed.Count(), 0);
}

TEST_F(ShaderVariantsTest, TheDamagedCopyTakesAFreeNameThatFitsTheFileSystem) {
  const std::string bytes = SaveTwo();
  const std::string cut = bytes.substr(0, bytes.size() - 30);
  folder_.WriteFile("glow.var", cut);
  // The plain name for the copy is taken, so the save has to number its own and leave the earlier
  // copy as it is.
  folder_.WriteFile("glow.var.damaged", "an earlier copy");
  ShaderVariantSet set(Shader());
  ASSERT_TRUE(set.ReadFailed());
  ASSERT_TRUE(set.Save(true));
  EXPECT_EQ(folder_.ReadFile("glow.var.damaged"), "an earlier copy");
  EXPECT_EQ(folder_.ReadFile("glow.var.damaged 2"), cut);

  // A stem of 251 bytes: "<stem>.var" takes all the 255 bytes a name can.
  const std::string stem(251, 's');
  std::filesystem::copy_file(folder_.Path("glow.shd"), folder_.Path(stem + ".shd"));
  std::filesystem::copy_file(folder_.Path("glow.rsc"), folder_.Path(stem + ".rsc"));
  const Atlas::FS_Locator longShader = folder_.Locator(stem + ".shd");
  {
    ShaderVariantSet fresh(longShader);
    fresh.AddVariant("Soft", Settings(0.5, false));
    ASSERT_TRUE(fresh.Save());
  }
  // A variant with these two parameters takes 372 bytes by itself, so the first 300 bytes of the
  // file can't hold it.
  const std::string longCut = folder_.ReadFile(stem + ".var").substr(0, 300);
  folder_.WriteFile(stem + ".var", longCut);
  ShaderVariantSet damaged(longShader);
  ASSERT_TRUE(damaged.ReadFailed());
  ASSERT_TRUE(damaged.Save(true));
  // ".damaged" is 8 bytes, and added to the full name it would make 263. The stem is shortened to
  // 247 so that the copy's name comes to exactly 255.
  EXPECT_EQ(folder_.ReadFile(std::string(247, 's') + ".damaged"), longCut);
}

}  // namespace
