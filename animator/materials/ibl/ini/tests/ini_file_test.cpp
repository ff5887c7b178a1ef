// INI files against a declared schema: reading with its problems, writing,
// the stream form, and damaged or long input.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "animator/materials/ibl/ini/ini_file.h"
#include "animator/materials/ibl/ini/ini_text.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

namespace {

namespace fs = std::filesystem;

// Records every problem with its line; stops when told to.
class RecordingINI : public CFileINI {
 public:
  using CFileINI::CFileINI;
  // Stores the pair (line, code) in the order of the calls, so the tests compare order as well as
  // content. Answering true makes Read stop and return false; with stopAt left at 0, none of the
  // codes expected in these tests stops it.
  bool OnError(std::int32_t code) override {
    problems.emplace_back(LineNumber(), code);
    return stopAt == code;
  }
  std::vector<std::pair<std::int32_t, std::int32_t>> problems;
  std::int32_t stopAt = 0;
};

// The third field is the declared default, which only Gamma has. The order matters twice: written
// files list the keys in this order, and tests that declare a count of 2 get just Name and BGmap.
const INIKeyDescriptor kHeaderKeys[] = {
    {"Name", kINIQuotedText, nullptr}, {"BGmap", kINIInteger, nullptr},  {"EVmulti", kINIReal, nullptr},
    {"Flag", kINISwitch, nullptr},     {"Tint", kINIColor, nullptr},     {"Note", kINIText, nullptr},
    {"Gamma", kINIReal, "2.2"},
};

// Gives each test its own folder and the helpers to write a file, read it through the header
// schema and fetch its bytes back.
class INIFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders; a leftover folder of the same name is removed before use.
    dir_ = fs::path(::testing::TempDir()) / ("ini-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Put(const std::string& bytes, const std::string& name = "file.ini") {
    const std::string path = (dir_ / name).string();
    // Binary mode keeps CR, LF and NUL bytes exactly as the test gives them. The temporary stream
    // is closed at the end of this statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A file declared with the header schema and read from the text.
  std::unique_ptr<RecordingINI> ReadText(const std::string& text) {
    // Each call writes the same file.ini, replacing what an earlier call in the test put there.
    // Read-back calls still work, because Bytes has copied the old content into a string before
    // Put opens the file again.
    auto ini = std::make_unique<RecordingINI>(Put(text).c_str());
    ini->DeclareSection("Header", kHeaderKeys, std::int32_t(std::size(kHeaderKeys)));
    // A nameless section without keys, so that the header "[]" is a known one and reports nothing.
    ini->DeclareSection("", nullptr, 0);
    EXPECT_TRUE(ini->Read());
    return ini;
  }

  fs::path dir_;
};

using Problems = std::vector<std::pair<std::int32_t, std::int32_t>>;

TEST_F(INIFileTest, LinesAreReadAgainstTheSchemaAndEachMisfitIsReportedWithItsLine) {
  // Problems are pairs of line and code, with lines counted from 1. An undeclared section gives 3
  // and its lines are then passed over, so "nonsense" is not reported. "# note" has no = and gives
  // 4, while "# note = 1" is an undeclared key and gives 5. The second Flag line gives two
  // problems, the repeated key (7) before the bad value (6).
  const struct Case {
    const char* what;
    std::string text;
    Problems problems;
    bool headerRead;
  } cases[] = {
      {"blanks around a header", "  [Header]  \nBGmap = 4\n", {}, true},
      {"blanks inside the brackets belong to the name", "[ Header ]\nBGmap = 4\nnonsense\n", {{1, 3}}, false},
      {"an unclosed header is a line without =", "[Header]\n[Header\n", {{2, 4}}, true},
      {"a key before any section", "BGmap = 4\n[Header]\n", {{1, 1}}, true},
      {"comments and blank lines", "; note\n-- note\n\n[Header]\n;x = 1\n", {}, true},
      {"a number sign starts no comment", "[Header]\n# note\n# note = 1\n", {{2, 4}, {3, 5}}, true},
      {"a real for an integer key", "[Header]\nBGmap = 1.0\n", {{2, 6}}, true},
      {"a switch takes 0 and 1 only", "[Header]\nFlag = 1\nFlag = 2\n", {{3, 7}, {3, 6}}, true},
      {"an unquoted value of a quoted key", "[Header]\nName = Sunset\n", {{2, 6}}, true},
      {"a colour out of range", "[Header]\nTint = 300,0,0\n", {{2, 6}}, true},
      {"a colour of two values", "[Header]\nTint = 1,2\n", {{2, 6}}, true},
      {"an empty section name", "[]\n", {}, false},
  };
  for (const Case& c : cases) {
    auto ini = ReadText(c.text);
    EXPECT_EQ(ini->problems, c.problems) << c.what;
    // The lower-case name also checks that sections are found whatever their case.
    EXPECT_EQ(ini->IsSectionRead("header"), c.headerRead) << c.what;
  }
  // The table only asks about Header, so the nameless section is checked on its own.
  EXPECT_TRUE(ReadText("[]\n")->IsSectionRead(""));
}

TEST_F(INIFileTest, ValuesKeepTheirKindsAndAreWrittenBackInTheirOwnForm) {
  auto ini = ReadText(
      "[Header]\n"
      "Name=\"Sunset = evening\"\n"
      "BGmap = 12\n"
      "EVmulti = 2\n"
      "Tint = 255, 128,\t0\n"
      "Note = a ; b\n"
      "BGmap = 13\n");
  EXPECT_EQ(ini->problems, (Problems{{7, 7}})) << "the later value wins";
  CINISection* h = ini->FindSection("HEADER");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->FindEntry("name")->Text(), "Sunset = evening");
  EXPECT_EQ(h->FindEntry("BGmap")->Integer(), 13);
  EXPECT_EQ(h->FindEntry("EVmulti")->Real(), 2.0);
  EXPECT_EQ(h->FindEntry("EVmulti")->Text(), "2") << "the text keeps the spelling read";
  // Red 255 and green 128 with blue 0 pack to 255 + 32768 = 33023.
  EXPECT_EQ(h->FindEntry("Tint")->Integer(), 255 + 256 * 128);
  EXPECT_EQ(h->FindEntry("Note")->Text(), "a ; b") << "no inline comments";
  EXPECT_EQ(h->FindEntry("Gamma")->Real(), 2.2) << "the declared default";

  h->FindEntry("BGmap")->SetReal(7.5);
  EXPECT_EQ(h->FindEntry("BGmap")->Integer(), 13) << "a setter of another kind changes nothing";
  h->FindEntry("Gamma")->SetReal(0.25);
  // The keys come out in schema order, not in the order read. BGmap appears once, Flag is left out
  // because nothing gave it a value, the colour loses its blanks, and the real that was spelled
  // "2" is written as "2.0". An empty line closes the section.
  EXPECT_EQ(ini->Text(),
            "[Header]\r\n"
            "Name = \"Sunset = evening\"\r\n"
            "BGmap = 13\r\n"
            "EVmulti = 2.0\r\n"
            "Tint = 255,128,0\r\n"
            "Note = a ; b\r\n"
            "Gamma = 0.25\r\n"
            "\r\n");

  ASSERT_TRUE(ini->Write());
  auto back = ReadText(Bytes(ini->Path()));
  // Gamma is the seventh line of the written file. Its default already counts as a value, so
  // reading the key from the file reports a repeat although it stands there once.
  EXPECT_EQ(back->problems, (Problems{{7, kINIKeyTwice}})) << "a declared default counts as read";
  EXPECT_EQ(back->FindEntry("Header", "Name")->Text(), "Sunset = evening");
  EXPECT_EQ(back->FindEntry("Header", "Gamma")->Real(), 0.25);
  EXPECT_EQ(back->FindEntry("Header", "Tint")->Integer(), 255 + 256 * 128);
}

TEST_F(INIFileTest, ColoursReadAlikeWhateverTheirSeparators) {
  std::int32_t a = 0, b = 0, c = 0, d = -1;
  EXPECT_TRUE(ParseColor("255,128,0", &a));
  EXPECT_TRUE(ParseColor("255 128 0", &b));
  EXPECT_TRUE(ParseColor("255, 128,\t0", &c));
  EXPECT_EQ(a, 255 + 256 * 128);
  EXPECT_EQ(b, a);
  EXPECT_EQ(c, a);
  // Red is held to 255 and the call fails, but the packed value is still written, unlike the case
  // of too few numbers below.
  EXPECT_FALSE(ParseColor("300,0,0", &d));
  EXPECT_EQ(d, 255);
  EXPECT_FALSE(ParseColor("0,-4,0", &d)) << "no component below 0 reaches the other bytes";
  EXPECT_EQ(d, 0);
  // A value that no colour above produced, so that an unwanted write would show.
  d = 9;
  EXPECT_FALSE(ParseColor("1,2", &d));
  EXPECT_EQ(d, 9) << "nothing written";
}

TEST_F(INIFileTest, EveryLineEndIsAcceptedAndTheLastLineNeedsNone) {
  for (const char* end : {"\n", "\r\n", "\r"}) {
    const std::string e = end;
    auto ini = ReadText("[Header]" + e + "BGmap = 3" + e + "EVmulti = 1.5");
    // The failure message prints the code of the last line-end character: 10 for LF and for CR LF,
    // 13 for CR alone.
    EXPECT_TRUE(ini->problems.empty()) << int(e.back());
    EXPECT_EQ(ini->FindEntry("Header", "BGmap")->Integer(), 3) << int(e.back());
    EXPECT_EQ(ini->FindEntry("Header", "EVmulti")->Real(), 1.5) << int(e.back()) << ": the last line, no line end";
  }
}

TEST_F(INIFileTest, LongLinesAreReadWholeAndAnOverlongOneIsSkippedWithItsOwnProblem) {
  const std::string path(600, 'p');
  auto ini = ReadText("[Header]\nNote = " + path + "\n[]\n");
  // BGmap was not in the text read; setting it is what puts it into the written file.
  ini->FindEntry("Header", "BGmap")->SetInteger(5);
  ASSERT_TRUE(ini->Write());
  auto back = ReadText(Bytes(ini->Path()));
  EXPECT_EQ(back->FindEntry("Header", "Note")->Text(), path);
  EXPECT_EQ(back->FindEntry("Header", "BGmap")->Integer(), 5) << "every later line is still read";
  EXPECT_TRUE(back->IsSectionRead(""));

  auto damaged = ReadText("[Header]\nNote = " + std::string(70000, 'x') + "\nBGmap = 8\n");
  EXPECT_EQ(damaged->problems, (Problems{{2, kINILineTooLong}}));
  EXPECT_FALSE(damaged->FindEntry("Header", "Note")->HasValue());
  EXPECT_EQ(damaged->FindEntry("Header", "BGmap")->Integer(), 8);

  // The same overlong line with a hook that stops: Read fails, and BGmap on the line after it is
  // never reached.
  RecordingINI stopping(Put("[Header]\n" + std::string(70000, 'x') + "\nBGmap = 8\n").c_str());
  stopping.DeclareSection("Header", kHeaderKeys, std::int32_t(std::size(kHeaderKeys)));
  stopping.stopAt = kINILineTooLong;
  EXPECT_FALSE(stopping.Read());
  EXPECT_FALSE(stopping.FindEntry("Header", "BGmap")->HasValue());
}

TEST_F(INIFileTest, TypographicQuotesCountOnlyInFilesOlderThanUnicodeText) {
  // 0xD2 and 0xD3 alone are no UTF-8: an older file's curly quotes.
  auto legacy = ReadText("[Header]\nName = \xD2Sunset\xD3\nNote = caf\xE9\n");
  EXPECT_TRUE(legacy->problems.empty());
  EXPECT_EQ(legacy->FindEntry("Header", "Name")->Text(), "Sunset");
  // The same bytes leading two-byte characters of a UTF-8 file are letters.
  auto utf8 = ReadText("[Header]\nName = \xD2\x80Sunset\xD3\x80\n");
  // In valid UTF-8 the value has no quotes around it, which is a bad value for a quoted key, yet
  // its text is kept whole.
  EXPECT_EQ(utf8->problems, (Problems{{2, 6}}));
  EXPECT_EQ(utf8->FindEntry("Header", "Name")->Text(), "\xD2\x80Sunset\xD3\x80");
}

TEST_F(INIFileTest, ASecondHeaderIsReadAsIfItWereTheFirstUnlessTheHookStops) {
  auto ini = ReadText("[Header]\nBGmap = 1\nEVmulti = 3\n[Header]\nBGmap = 2\n");
  EXPECT_EQ(ini->problems, (Problems{{4, 2}}));
  EXPECT_EQ(ini->FindEntry("Header", "BGmap")->Integer(), 2);
  EXPECT_FALSE(ini->FindEntry("Header", "EVmulti")->HasValue()) << "the first occurrence's values lose their read mark";

  RecordingINI stopping(Put("[Header]\nBGmap = 1\n[Header]\nBGmap = 2\n").c_str());
  stopping.DeclareSection("Header", kHeaderKeys, std::int32_t(std::size(kHeaderKeys)));
  stopping.stopAt = kINISectionTwice;
  EXPECT_FALSE(stopping.Read());
  // Stopping at the second header leaves the values of the first in place.
  EXPECT_EQ(stopping.FindEntry("Header", "BGmap")->Integer(), 1);
}

TEST_F(INIFileTest, AMissingFileReadsAsAnEmptyOne) {
  RecordingINI ini((dir_ / "none.ini").c_str());
  ini.DeclareSection("Header", kHeaderKeys, 2);
  EXPECT_TRUE(ini.Read());
  EXPECT_FALSE(ini.IsSectionRead("Header"));
  EXPECT_TRUE(ini.problems.empty());
}

TEST_F(INIFileTest, AFailedWriteLeavesTheEarlierFileByteForByte) {
  auto ini = ReadText("[Header]\nBGmap = 4\n");
  const std::string old = Bytes(ini->Path());
  // The sections have no entries; the flag marks them as set so that they are written and the text
  // grows well past the 40-byte limit below.
  for (int i = 0; i < 40; ++i) ini->AddSection("Section " + std::to_string(i))->SetFlags(kINISet);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  // By default this signal ends the process when a write passes the size limit. Ignored, the write
  // fails with an error instead, which is what the test needs.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = saved;
  // Only the soft limit is lowered. The hard limit stays, so the old value can be restored without
  // privileges.
  limit.rlim_cur = 40;  // the disk fills after the first section
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const bool written = ini->Write();
  // The limit and the signal handling are restored before anything is checked, since the limit
  // applies to every file this process writes.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(written);
  EXPECT_EQ(Bytes(ini->Path()), old);
}

TEST_F(INIFileTest, TheStreamFormIsCompactAndReadsBack) {
  CFileINI one;
  one.AddSection("A")->AddEntry("k", kINIInteger)->SetInteger(7);
  Atlas::Strm_MemoryStream s;
  one.WriteState(s);
  // Big-endian throughout: one section, a name of length 1, 'A', one entry, a key of length 1,
  // 'k', the kind in a single byte (3), then the value 7 in four bytes.
  const std::vector<std::uint8_t> expected = {0, 0, 0, 1, 0, 0, 0, 1, 'A', 0, 0, 0, 1, 0, 0, 0, 1, 'k', 3, 0, 0, 0, 7};
  EXPECT_EQ(std::vector<std::uint8_t>(s.Data(), s.Data() + s.GetSize()), expected);

  auto ini = ReadText("[Header]\nName = \"Dusk\"\nEVmulti = 34.1\nTint = 1,2,3\n");
  Atlas::Strm_MemoryStream state;
  ini->WriteState(state);
  CFileINI back;
  // Writing left the position at the end, so the stream is rewound first. The reading object
  // declares nothing; its sections, keys and kinds come from the stream.
  state.SetPosition(0);
  back.ReadState(state);
  EXPECT_EQ(back.FindEntry("Header", "Name")->Text(), "Dusk");
  // 34.1 went through a 32-bit float, so comparing it as a double with 34.1 would fail.
  EXPECT_FLOAT_EQ(float(back.FindEntry("Header", "EVmulti")->Real()), 34.1f) << "reals keep 32 bits";
  EXPECT_EQ(back.FindEntry("Header", "Tint")->Blue(), 3);
  EXPECT_TRUE(back.FindEntry("Header", "Tint")->Flags() & kINIRead);
}

TEST_F(INIFileTest, StoredLengthsAndCountsBeyondTheStreamAreRefusedBeforeAllocating) {
  // Each case holds one count or length that the remaining bytes cannot satisfy. The first claims
  // 2147483647 name bytes with four left, the second reads as -2, the fourth claims 0x10000000
  // entries with nothing left, and the last has two of the four bytes of an integer.
  const struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"a name of 2^31 bytes", {0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF, 'A', 0, 0, 0}},
      {"a negative name length", {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0}},
      {"more sections than bytes", {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
      {"more entries than bytes", {0, 0, 0, 1, 0, 0, 0, 0, 0x10, 0, 0, 0}},
      {"a cut entry value", {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 'k', 3, 0, 0}},
  };
  for (const Case& c : cases) {
    Atlas::Strm_MemoryStream s;
    s.Write(c.bytes.data(), std::uint32_t(c.bytes.size()));
    s.SetPosition(0);
    CFileINI ini;
    EXPECT_THROW(ini.ReadState(s), Atlas::FS_EndOfDataX) << c.what;
  }
}

TEST_F(INIFileTest, NumbersAreCLocaleTextWhateverTheUsersLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because a later setlocale call may overwrite the text behind the pointer.
  const std::string saved = previous ? previous : "C";
  // German writes a decimal comma, so a conversion that followed the locale would stop at the
  // point and read 34.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale on this machine";
  auto ini = ReadText("[Header]\nEVmulti = 34.1\n");
  EXPECT_EQ(ini->FindEntry("Header", "EVmulti")->Real(), 34.1);
  EXPECT_NE(ini->Text().find("EVmulti = 34.1\r\n"), std::string::npos);
  // The checks above are EXPECT rather than ASSERT, so a failure still gets here and later tests
  // run in the old locale.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST_F(INIFileTest, CopiedSectionsAndTakenValues) {
  auto ini = ReadText("[Header]\nBGmap = 4\n");
  CINISection* copy = ini->AppendSectionCopy(*ini->FindSection("Header"), "Header2");
  EXPECT_EQ(copy->Name(), "Header2");
  EXPECT_FALSE(copy->FindEntry("BGmap")->HasValue());
  EXPECT_EQ(copy->FindEntry("BGmap")->Integer(), 4) << "the values come along, unmarked";
  EXPECT_TRUE(ini->IsSectionRead("Header"));

  auto other = ReadText("[Header]\nBGmap = 9\nEVmulti = 1.5\n");
  CFileINI target;
  // Lower-case names on the target show that section and key are matched without regard to case.
  // Only entries of the same kind take a value, and a taken value is marked as set.
  target.AddSection("header")->AddEntry("bgmap", kINIInteger);
  target.FindSection("header")->AddEntry("EVmulti", kINIInteger);  // another kind: not taken
  target.TakeValuesFrom(*other);
  EXPECT_EQ(target.FindEntry("Header", "BGmap")->Integer(), 9);
  EXPECT_TRUE(target.FindEntry("Header", "BGmap")->Flags() & kINISet);
  EXPECT_FALSE(target.FindEntry("Header", "EVmulti")->HasValue());

  std::vector<std::int32_t> found;
  ini->FindSectionsByPrefix("head", found);
  // The list holds section indexes, and Header was declared first. Header2 also matches the
  // prefix, but it was never read.
  EXPECT_EQ(found, (std::vector<std::int32_t>{0})) << "the unread copy is not listed";
  EXPECT_EQ(ini->FileName(), "file.ini");
}

}  // namespace

TEST_F(INIFileTest, NumbersThatAreNotFiniteOrHideANulByteAreBadValues) {
  // The strings with a NUL are built with an explicit length, as the constructor would otherwise
  // stop at the NUL. ParseReal converts the 2 of "2\0junk" and then fails, because it used one
  // byte of six; 1e999 overflows to infinity and fails as well.
  const struct Case {
    const char* key;
    std::string value;
  } cases[] = {
      {"EVmulti", "nan"},   {"EVmulti", "-inf"},  {"EVmulti", "1e999"},
      {"EVmulti", std::string("2\0junk", 6)}, {"BGmap", std::string("5\0junk", 6)},
      {"Tint", std::string("1,2,3\0", 6)},
  };
  for (const Case& c : cases) {
    auto ini = ReadText("[Header]\n" + std::string(c.key) + " = " + c.value + "\n");
    EXPECT_EQ(ini->problems, (Problems{{2, kINIBadValue}})) << c.key << " " << c.value.size();
    EXPECT_FALSE(ini->FindEntry("Header", c.key)->HasValue()) << c.key << " " << c.value.size();
  }
  // Large but finite, so it must pass: the check is for finiteness, not for size.
  EXPECT_EQ(ReadText("[Header]\nEVmulti = 1e300\n")->FindEntry("Header", "EVmulti")->Real(), 1e300);

  // Nor does a stored NaN of a damaged project come back as one.
  const std::vector<std::uint8_t> stored = {0, 0, 0, 1, 0, 0, 0, 1, 'A', 0, 0, 0, 1, 0, 0, 0, 1, 'r', kINIReal, 0x7F, 0xC0, 0, 0};
  Atlas::Strm_MemoryStream s;
  s.Write(stored.data(), std::uint32_t(stored.size()));
  s.SetPosition(0);
  CFileINI back;
  // The last four bytes, 0x7FC00000, are a NaN as a 32-bit float. The stream is still accepted and
  // the entry exists, but without a value and reading as 0.
  back.ReadState(s);
  ASSERT_NE(back.FindEntry("A", "r"), nullptr);
  EXPECT_FALSE(back.FindEntry("A", "r")->HasValue());
  EXPECT_EQ(back.FindEntry("A", "r")->Real(), 0.0);
}

TEST_F(INIFileTest, WhatIsNoFileReadsAsOneThatCannotBeOpened) {
  fs::create_directories(dir_ / "folder.ini");
  Put("x", "file");
  // A folder, a path below a regular file, a device and a name of 5000 characters: Read returns
  // true for each, as for a missing file, and no section counts as read. The messages cut the path
  // to 80 characters because of the last one.
  for (const fs::path& path : {dir_ / "folder.ini", dir_ / "file" / "a.ini", fs::path("/dev/null"),
                               dir_ / std::string(5000, 'n')}) {
    RecordingINI ini(path.c_str());
    ini.DeclareSection("Header", kHeaderKeys, 2);
    EXPECT_TRUE(ini.Read()) << path.string().substr(0, 80);
    EXPECT_FALSE(ini.IsSectionRead("Header")) << path.string().substr(0, 80);
  }
  RecordingINI under((dir_ / "file" / "a.ini").c_str());
  // Marked as set so that there is something to write; the failure then comes from the path, whose
  // parent is a regular file.
  under.AddSection("A")->SetFlags(kINISet);
  EXPECT_FALSE(under.Write()) << "a folder that is a file";
  EXPECT_EQ(Bytes((dir_ / "file").string()), "x");
}

TEST_F(INIFileTest, LineBreaksInValuesAndCommentsCannotAddLinesToTheWrittenFile) {
  auto ini = ReadText("[Header]\nBGmap = 4\n");
  // Each CR and each LF becomes one blank, so the pairs here come back as two blanks and the
  // embedded header and key stay part of the name.
  ini->FindEntry("Header", "Name")->SetText("Dusk\r\n[Sun]\r\nBGmap = 99");
  ini->FindEntry("Header", "Note")->SetText("a\nEVmulti = 5");
  ini->Comments().push_back("made by\n[Header]");
  ASSERT_TRUE(ini->Write());
  auto back = ReadText(Bytes(ini->Path()));
  EXPECT_EQ(back->problems, (Problems{{6, kINIKeyTwice}})) << "only the declared default, on the sixth line";
  EXPECT_EQ(back->FindEntry("Header", "BGmap")->Integer(), 4);
  EXPECT_FALSE(back->FindEntry("Header", "EVmulti")->HasValue());
  EXPECT_EQ(back->FindEntry("Header", "Name")->Text(), "Dusk  [Sun]  BGmap = 99");
  EXPECT_EQ(back->FindEntry("Header", "Note")->Text(), "a EVmulti = 5");
}
