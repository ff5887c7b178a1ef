// The file dialogs' filters and the names typed into their name field.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "base/files/fs_file_types.h"
#include "base/tests/scratch_folder.h"
#include "framework/file_dialog_filters.h"

namespace {

using Atlas::MakeFourCC;

// Each test starts with one type that has two extensions. The order of registration, a then b, is
// the order in which their patterns are expected.
class FilterPatterns : public ::testing::Test {
 protected:
  void SetUp() override {
    Atlas::FS_CreateFileTypeRegistry();
    Atlas::FS_RegisterFileType(kType, "a", 0);
    Atlas::FS_RegisterFileType(kType, "b", 0);
  }
  void TearDown() override { Atlas::FS_UnregisterFileType(kType); }
  static constexpr Atlas::FourCC kType = MakeFourCC("tsAB");
};

TEST_F(FilterPatterns, RegisteredExtensionsThenEveryFileLast) {
  // The type "****" becomes "*.*", and semicolons stand between patterns only, never at the ends.
  EXPECT_EQ(FD_FilterPatterns({kType, MakeFourCC("****")}), "*.a;*.b;*.*");
  // An unknown type gives nothing and leaves no stray separator.
  EXPECT_EQ(FD_FilterPatterns({kType, MakeFourCC("zzzz")}), "*.a;*.b");
  EXPECT_EQ(FD_FilterPatterns({MakeFourCC("zzzz")}), "");
}

TEST(FilterMatch, ExtensionsWhateverTheirCaseAndEveryFile) {
  struct Case {
    const char* patterns;
    const char* name;
    bool match;
  };
  // "x.ab" fails because the whole extension must match, not just its start, and "a" fails for
  // want of an extension. "*.*" takes "noext" although that name holds no dot.
  const Case cases[] = {
      {"*.a;*.b", "x.A", true},   {"*.a;*.b", "x.b", true},   {"*.a;*.b", "x.ab", false},
      {"*.a;*.b", "a", false},    {"*.a;*.*", "noext", true}, {"", "x.a", false},
      {"*.prj", "scene.PRJ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.patterns) + " " + c.name);
    EXPECT_EQ(FD_PatternsMatch(c.patterns, c.name), c.match);
  }
}

// Programs have no extension here: the filter of type 'APPL' takes the
// files the user may execute, whatever their names and the folder's.
TEST_F(FilterPatterns, ProgramsAreTheFilesTheUserMayExecute) {
  // The registered "exe" doesn't decide the match: Radeda has no extension and still passes by its
  // execute permission.
  Atlas::FS_RegisterFileType(MakeFourCC("APPL"), "exe", 0);
  ScratchFolder folder;
  std::filesystem::create_directories(folder.Path("tools.d"));
  for (const char* name : {"tools.d/Radeda", "notes.txt", "tools.d/run.sh"}) folder.WriteFile(name, "x");
  ::chmod(folder.Path("tools.d/Radeda").c_str(), 0755);
  ::chmod(folder.Path("tools.d/run.sh").c_str(), 0744);
  const std::string programs = FD_FilterPatterns({MakeFourCC("APPL")});
  EXPECT_TRUE(FD_PatternsMatch(programs, folder.Path("tools.d/Radeda")));
  EXPECT_TRUE(FD_PatternsMatch(programs, folder.Path("tools.d/run.sh")));
  EXPECT_FALSE(FD_PatternsMatch(programs, folder.Path("notes.txt")));
  EXPECT_FALSE(FD_PatternsMatch(programs, folder.Path("missing")));
  // The other patterns look at the name alone.
  EXPECT_TRUE(FD_PatternsMatch("*.d", folder.Path("x.d")));
  EXPECT_FALSE(FD_PatternsMatch("*.d", folder.Path("tools.d/Radeda")));
  // TearDown unregisters kType alone, so this test removes its own type.
  Atlas::FS_UnregisterFileType(MakeFourCC("APPL"));
}

TEST(Selection, QuotedNamesSeparatedByOneCharacter) {
  using Names = std::vector<std::string>;
  // An empty text is a valid selection of no names, unlike malformed text, which gives no value at
  // all.
  EXPECT_EQ(FD_ParseSelection(""), Names{});
  // Without a leading quote the whole text is one name, spaces included.
  EXPECT_EQ(FD_ParseSelection("one name.prj"), Names{"one name.prj"});
  EXPECT_EQ(FD_ParseSelection("\"a b\" \"c\""), (Names{"a b", "c"}));
  EXPECT_EQ(FD_ParseSelection("\"a\" "), Names{"a"});
  // In turn: a quote never closed, two separators instead of one, a second name without quotes,
  // and a second name left open.
  for (const char* broken : {"\"a", "\"a\"  \"b\"", "\"a\" b", "\"a\" \"b"}) {
    SCOPED_TRACE(broken);
    EXPECT_FALSE(FD_ParseSelection(broken).has_value());
  }
  // Many names, far more than 260 characters, all come back.
  std::string text;
  Names expected;
  // Names of 36 or 37 characters, with their quotes and separators, add up to 1589 characters.
  for (int i = 0; i < 40; ++i) {
    expected.push_back("a fairly long file name number " + std::to_string(i) + ".prj");
    text += (i ? " \"" : "\"") + expected.back() + "\"";
  }
  ASSERT_GT(text.size(), 260u);
  EXPECT_EQ(FD_ParseSelection(text), expected);
}

}  // namespace
