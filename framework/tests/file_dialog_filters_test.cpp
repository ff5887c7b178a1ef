// The file dialogs' filters and the names typed into their name field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files/fs_file_types.h"
#include "framework/file_dialog_filters.h"

namespace {

using Atlas::MakeFourCC;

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

TEST(Selection, QuotedNamesSeparatedByOneCharacter) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(FD_ParseSelection(""), Names{});
  EXPECT_EQ(FD_ParseSelection("one name.prj"), Names{"one name.prj"});
  EXPECT_EQ(FD_ParseSelection("\"a b\" \"c\""), (Names{"a b", "c"}));
  EXPECT_EQ(FD_ParseSelection("\"a\" "), Names{"a"});
  for (const char* broken : {"\"a", "\"a\"  \"b\"", "\"a\" b", "\"a\" \"b"}) {
    SCOPED_TRACE(broken);
    EXPECT_FALSE(FD_ParseSelection(broken).has_value());
  }
  // Many names, far more than 260 characters, all come back.
  std::string text;
  Names expected;
  for (int i = 0; i < 40; ++i) {
    expected.push_back("a fairly long file name number " + std::to_string(i) + ".prj");
    text += (i ? " \"" : "\"") + expected.back() + "\"";
  }
  ASSERT_GT(text.size(), 260u);
  EXPECT_EQ(FD_ParseSelection(text), expected);
}

}  // namespace
