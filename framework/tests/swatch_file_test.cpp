// Swatch files: the byte layout of a single swatch and of a collection, and
// damaged files, which raise their error and leave the list as it was.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/controls/swatch_file.h"
#include "framework/tests/file_size_limit.h"
#include "framework/tests/scratch_bytes.h"

namespace {

namespace fs = std::filesystem;

class SwatchFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/swatch-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    std::error_code e;
    fs::remove_all(folder, e);
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }
  static Bytes Read(const std::string& path) { return ReadBytes(path); }
  static void Write(const std::string& path, const Bytes& bytes) { WriteBytes(path, bytes); }
  static CSwatch* Make(const char* name, std::vector<SwatchRGB> colors) {
    const FWStr<31> text(name);
    auto* s = new CSwatch(0, &text);
    s->Colors() = std::move(colors);
    return s;
  }
  // The message of what loading the file raises; "" when it loads.
  static std::string CollectionError(const std::string& path, CSwatchList& list) {
    try {
      LoadSwatchCollection(path, list);
    } catch (const FWException& e) {
      return e.GetMessage();
    }
    return "";
  }
  fs::path folder;
};

Bytes Hex(const std::string& text) {
  Bytes out;
  std::string digits;
  for (char c : text)
    if (c != ' ') digits += c;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(std::uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

TEST_F(SwatchFiles, ASwatchSavesInTheDocumentedLayoutAndLoadsBackEqual) {
  std::unique_ptr<CSwatch> ab(Make("Ab", {{1, 2, 3}, {4, 5, 6}}));
  SaveSwatchFile(Path("ab.swch"), *ab);
  EXPECT_EQ(Read(Path("ab.swch")), Hex("73677472 00000004 53574348 76657273 00000004 010000C1 73776368 00000016 01 "
                                     "73747267 00000003 01 4162 00000002 010203 040506"));
  CSwatch back;
  LoadSwatchFile(Path("ab.swch"), back);
  EXPECT_STREQ(back.Name().CString(), "Ab");
  EXPECT_EQ(back.Colors(), ab->Colors());

  // A longer name loads as its first 31 characters; no colours is fine.
  std::unique_ptr<CSwatch> longName(Make("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd", {}));
  EXPECT_EQ(longName->Name().Length(), 31u);
}

TEST_F(SwatchFiles, ACollectionHoldsItsSwatchBlocksAndLoadsAfterWhatTheListHeld) {
  CSwatchList list;
  list.Append(Make("Ab", {{1, 2, 3}, {4, 5, 6}}));
  list.Append(Make("Gray", {{255, 255, 255}, {0, 0, 0}}));
  SaveSwatchCollection(Path("all"), list);
  const Bytes bytes = Read(Path("all"));
  // Two swatch blocks of 8 + 22 and 8 + 24 bytes after the list's version and count.
  ASSERT_EQ(bytes.size(), 24u + 8 + 1 + 4 + 30 + 32);
  EXPECT_EQ(Bytes(bytes.begin() + 24, bytes.begin() + 33), Hex("73776363 00000043 01"));
  CSwatchList back;
  back.Append(Make("Old", {}));
  LoadSwatchCollection(Path("all"), back);
  ASSERT_EQ(back.Count(), 3);
  EXPECT_STREQ(back.GetAt(2)->Name().CString(), "Gray");
  EXPECT_EQ(back.GetAt(1)->Colors(), list.GetAt(0)->Colors());
  EXPECT_EQ(back.FindByName(FWStr<31>("Gray")), back.GetAt(2));
  EXPECT_EQ(back.IndexOf(back.GetAt(1)), 1);
  EXPECT_EQ(back.GetAt(3), nullptr);
}

// Damaged files from the outside: each raises the reader's error and the list
// keeps exactly what it held.
TEST_F(SwatchFiles, DamagedCollectionsRaiseTheirErrorAndLeaveTheListAsItWas) {
  CSwatchList good;
  good.Append(Make("Ab", {{1, 2, 3}, {4, 5, 6}}));
  good.Append(Make("Cd", {{7, 8, 9}}));
  good.Append(Make("Ef", {{10, 11, 12}, {13, 14, 15}, {16, 17, 18}}));
  SaveSwatchCollection(Path("good"), good);
  const Bytes bytes = Read(Path("good"));
  auto with = [&](std::size_t at, const Bytes& patch) {
    Bytes b = bytes;
    std::copy(patch.begin(), patch.end(), b.begin() + std::ptrdiff_t(at));
    return b;
  };
  struct Case {
    const char* what;
    Bytes file;
    std::string error;
  };
  const std::string sizeError = "a IFF block size mismatch occurred";
  const std::vector<Case> cases = {
      {"wrong signature", with(8, Hex("53574348")), "the signature of the swatches file was wrong"},
      {"old version", with(20, Hex("010000C0")), "the version of the swatches file was unknown"},
      {"not a list block", with(24, Hex("73776368")), "an unexpected IFF type was encountered"},
      {"list version 0", with(32, Hex("00")), "an unknown IFF block version was encountered"},
      {"list size one too many", with(28, Hex("00000060")), sizeError},
      {"a swatch's size one too many", with(37 + 4, Hex("00000017")), sizeError},
      {"40000 swatches", with(33, Hex("00009C40")), sizeError},
      {"a colour count of 0x7FFFFFFF", with(37 + 8 + 1 + 8 + 1 + 2, Hex("7FFFFFFF")), sizeError},
      {"a negative colour count", with(37 + 8 + 1 + 8 + 1 + 2, Hex("FFFFFFFF")), sizeError},
  };
  for (const Case& k : cases) {
    Write(Path("bad"), k.file);
    CSwatchList list;
    list.Append(Make("Mine", {{9, 9, 9}}));
    EXPECT_EQ(CollectionError(Path("bad"), list), k.error) << k.what;
    ASSERT_EQ(list.Count(), 1) << k.what;
    EXPECT_STREQ(list.GetAt(0)->Name().CString(), "Mine");
  }
  // Cut inside every block: a read error of some kind, never a partial list.
  for (std::size_t cut : {std::size_t(3), std::size_t(22), std::size_t(30), std::size_t(40), std::size_t(70),
                          std::size_t(bytes.size() - 1)}) {
    Write(Path("cut"), Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)));
    CSwatchList list;
    EXPECT_NE(CollectionError(Path("cut"), list), "") << cut;
    EXPECT_EQ(list.Count(), 0) << cut;
  }
}

TEST_F(SwatchFiles, TheTwoReadersRefuseEachOthersFilesAndANewerVersionLoads) {
  std::unique_ptr<CSwatch> one(Make("Ab", {{1, 2, 3}}));
  SaveSwatchFile(Path("one"), *one);
  CSwatchList list;
  EXPECT_EQ(CollectionError(Path("one"), list), "the signature of the swatches file was wrong");
  SaveSwatchCollection(Path("all"), list);
  CSwatch s;
  try {
    LoadSwatchFile(Path("all"), s);
    ADD_FAILURE() << "a collection read as a swatch";
  } catch (const FWException& e) {
    EXPECT_STREQ(e.GetMessage(), "the signature of the swatch file was wrong");
  }
  Bytes newer = Read(Path("one"));
  newer[21] = 0x00, newer[22] = 0x02, newer[23] = 0x00;  // 0x01000200
  newer[32] = 2;                                       // a swatch block of version 2
  Write(Path("newer"), newer);
  LoadSwatchFile(Path("newer"), s);
  EXPECT_STREQ(s.Name().CString(), "Ab");
}

// A count far beyond the file is refused before anything is sized by it.
TEST_F(SwatchFiles, AHugeColourCountInASmallFileIsRefusedBeforeItIsAllocated) {
  std::unique_ptr<CSwatch> one(Make("", {}));
  SaveSwatchFile(Path("one"), *one);
  Bytes b = Read(Path("one"));
  ASSERT_EQ(b.size(), 46u);
  b[42] = 0x7F, b[43] = 0xFF, b[44] = 0xFF, b[45] = 0xFF;
  b.resize(30 + 16);
  Write(Path("huge"), b);
  CSwatch s;
  EXPECT_THROW(LoadSwatchFile(Path("huge"), s), IFFUnexpectedSize);
  EXPECT_TRUE(s.Colors().empty());
}

// A save that cannot finish keeps the old file byte for byte: the file size
// limit stands in for a full disk (it stops the superuser too).
TEST_F(SwatchFiles, AFailedSaveLeavesTheOldFile) {
  std::unique_ptr<CSwatch> ab(Make("Ab", {{1, 2, 3}}));
  SaveSwatchFile(Path("keep"), *ab);
  const Bytes before = Read(Path("keep"));
  std::unique_ptr<CSwatch> big(Make("Big", std::vector<SwatchRGB>(3000, SwatchRGB{4, 5, 6})));
  {
    FileSizeLimit limit(1024);
    EXPECT_THROW(SaveSwatchFile(Path("keep"), *big), FWException);
  }
  EXPECT_EQ(Read(Path("keep")), before);
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u);  // no working file left behind
}

// A folder the user may not write: the save is refused and the old file
// stays.  Root writes anywhere, so the save runs in a child as nobody.
TEST_F(SwatchFiles, ASaveIntoAReadOnlyFolderIsRefusedAndLeavesTheOldFile) {
  std::unique_ptr<CSwatch> ab(Make("Ab", {{1, 2, 3}}));
  SaveSwatchFile(Path("keep"), *ab);
  const Bytes before = Read(Path("keep"));
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(2);
    }
    std::unique_ptr<CSwatch> other(Make("Other", {{7, 8, 9}, {10, 11, 12}}));
    try {
      SaveSwatchFile(Path("keep"), *other);
    } catch (const FWException&) {
      _exit(0);
    }
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  fs::permissions(folder, fs::perms::owner_all);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save did not fail; 2: could not become nobody";
  EXPECT_EQ(Read(Path("keep")), before);
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u);
}

}  // namespace
