/*
 * Exercises counted strings, whose first byte holds the length and whose text follows it, which
 * limits them to 255 bytes. The tests build their inputs with P, pass it directly to the functions
 * and compare the result through str(). Positions in the text count from 1, so a search can return
 * 0 for "not found".
 */
#include "base/pstring.h"

#include <gtest/gtest.h>

#include <string>

#include "base/fw_string.h"

namespace {

// A 256-byte counted-string buffer made from text.
struct P {
  // One length byte and 255 bytes of text; zeroed, the buffer is an empty string.
  std::uint8_t b[256] = {};
  P() = default;
  explicit P(const std::string& text) { TerminatedToPString(text.c_str(), b); }
  operator PStr*() { return b; }
  // Taken by the length byte, so no terminator is needed after the text.
  std::string str() const { return std::string(reinterpret_cast<const char*>(b + 1), b[0]); }
};

TEST(CountedString, BuildingStopsAt255) {
  P full(std::string(255, 'a'));
  // A full string refuses the character, and the returned length stays 255.
  EXPECT_EQ(PStringAppendChar(full, 'b'), 255);
  EXPECT_EQ(full.str(), std::string(255, 'a'));
  P r;
  // Of the 300 bytes, the first input keeps its 200 and the second gives the 55 that still fit.
  PStringConcat(r, P(std::string(200, 'x')), P(std::string(100, 'y')));
  EXPECT_EQ(r.str(), std::string(200, 'x') + std::string(55, 'y'));
  P self("ab");
  PStringConcat(self, self, P("cd"));  // result aliases the first input
  EXPECT_EQ(self.str(), "abcd");
  // Source and destination are one buffer, so the old length must bound the copy while the string
  // grows.
  PStringAppend(self, self);
  EXPECT_EQ(self.str(), "abcdabcd");
  P cut;
  TerminatedToPString(std::string(300, 'z').c_str(), cut);
  EXPECT_EQ(cut.b[0], 255);
  EXPECT_EQ(PStringAppendChar(P("x"), 'y'), 2);
}

TEST(CountedString, NullReadsAsEmpty) {
  EXPECT_TRUE(PStringEqual(nullptr, P("")));
  EXPECT_FALSE(PStringEqual(P("a"), P("A")));
  EXPECT_TRUE(IsEmptyPString(nullptr));
  EXPECT_EQ(PStringLength(nullptr), 0);
  EXPECT_EQ(PStringFind(nullptr, P("a")), 0);
  P c;
  EXPECT_EQ(PStringFromChar(c, 'q'), c.b);
  EXPECT_EQ(c.str(), "q");
  CopyPString(nullptr, c);
  EXPECT_EQ(c.str(), "");
  EXPECT_EQ(PStringFromChar(nullptr, 'q'), nullptr);
}

TEST(CountedString, SubstringAndFind) {
  struct Case {
    int first, last;
    const char* want;
  };
  // Both ends are included and are limited to the text: 0..3 reads as 1..3 and gives "abc", 2..99
  // ends at the sixth character, and 5..2 is empty.
  for (const Case& c : {Case{0, 3, "abc"}, Case{5, 2, ""}, Case{2, 99, "bcdef"}, Case{7, 9, ""}, Case{3, 3, "c"}}) {
    P r;
    PStringSubstring(r, P("abcdef"), c.first, c.last);
    EXPECT_EQ(r.str(), c.want) << c.first << ".." << c.last;
  }
  EXPECT_EQ(PStringFind(P("abcabc"), P("ca")), 3);
  EXPECT_EQ(PStringFind(P("abc"), P("abcd")), 0);
  EXPECT_EQ(PStringFind(P("abc"), P("")), 0);
}

TEST(CountedString, FieldEditing) {
  struct Case {
    int p, q;
    const char* insertion;  // null: delete
    const char* want;
  };
  // The range runs from p up to but not including q: 2,4 covers "bc". With p equal to q, a
  // replacement inserts before p, while a deletion works as a backspace: at 3 it takes the "b",
  // and at 1 there is nothing to take.
  const Case cases[] = {
      {2, 4, "x", "axdef"}, {3, 3, "x", "abxcdef"}, {7, 7, "x", "abcdefx"}, {20, 30, "x", "abcdefx"},
      {3, 3, nullptr, "acdef"}, {1, 1, nullptr, "abcdef"}, {7, 7, nullptr, "abcdef"}, {6, 6, nullptr, "abcdf"},
      {9, 9, nullptr, "abcdf"}, {2, 20, nullptr, "a"}, {2, 4, nullptr, "adef"},
  };
  for (const Case& c : cases) {
    P s("abcdef");
    if (c.insertion) PStringReplaceRange(s, c.p, c.q, P(c.insertion));
    else PStringDeleteRange(s, c.p, c.q);
    EXPECT_EQ(s.str(), c.want) << c.p << "," << c.q << (c.insertion ? " insert" : " delete");
  }
}

// A caret left beyond the end of a short text: a backspace there never
// duplicates or invents characters.
TEST(CountedString, BackspaceBeyondTheEndOfShortTexts) {
  struct Case {
    const char* text;
    int p;
    const char* want;
  };
  for (const Case& c : {Case{"", 3, ""}, Case{"a", 9, "a"}, Case{"ab", 9, "b"}, Case{"", 1, ""}}) {
    P s(c.text);
    PStringDeleteRange(s, c.p, c.p);
    EXPECT_EQ(s.str(), c.want) << '"' << c.text << "\" at " << c.p;
  }
}

TEST(CountedString, ReplacingIgnoresCase) {
  P r;
  // Inserted text is not searched again; otherwise replacing "a" by "aa" would find new matches in
  // its own output.
  PStringReplaceAll(r, P("axa"), P("a"), P("aa"));
  EXPECT_EQ(r.str(), "aaxaa");
  PStringReplaceAll(r, P("Hello hELLO"), P("hello"), P("bye"));
  EXPECT_EQ(r.str(), "bye bye");
  PStringReplaceFirst(r, P("One one"), P("ONE"), P("1"));
  EXPECT_EQ(r.str(), "1 one");
  // An empty search text matches nowhere, and the source is copied unchanged.
  PStringReplaceFirst(r, P("abc"), P(""), P("x"));
  EXPECT_EQ(r.str(), "abc");
  // Replacing stops once the result is full; it is cut at 255.
  PStringReplaceAll(r, P(std::string(200, 'a')), P("a"), P("bb"));
  // Each replacement adds one byte, so 55 of them bring 200 to 255. The 56th makes 256, and the
  // cut drops the last "a": 112 b's and 143 a's remain.
  EXPECT_EQ(r.str(), std::string(112, 'b') + std::string(143, 'a'));
  PStringUpper(r, P("mixed Ünï"));
  EXPECT_EQ(r.str(), "MIXED ÜNÏ");
  P s(" a\tb\nc ");
  PStringStripSpaces(s);
  EXPECT_EQ(s.str(), "abc");
}

TEST(CountedString, ParametersAndFrameworkStrings) {
  P r;
  PStringSubstituteParam(r, P("^0 and ^0"), P("x"), 0);
  // Only the first mark is replaced.
  EXPECT_EQ(r.str(), "x and ^0");
  FWStr<63> text("a^1b");
  EXPECT_TRUE(FWStrSubstituteParam(text, P("ZZ"), 1));
  EXPECT_EQ(text, "aZZb");
  // The call above used up the only mark, and false reports that none was found.
  EXPECT_FALSE(FWStrSubstituteParam(text, P("ZZ"), 1));

  FWDynamicString long300(std::string(300, 'q').c_str());
  P out;
  // A limit above 255 cannot be met by a length byte, so 255 applies; the smaller limit of 31 is
  // kept as given.
  EXPECT_EQ(FWStringToPString(long300, out, 1000), 255);
  EXPECT_EQ(FWStringToPString(long300, out, 31), 31);
  EXPECT_EQ(out.b[0], 31);
  PStringToFWString(P("back"), text);
  EXPECT_EQ(text, "back");
  // Leading spaces are skipped, and reading stops at the first character that is no digit.
  EXPECT_EQ(PStringToInteger(P(" -42x")), -42);
  // A comma is accepted as the decimal separator.
  EXPECT_FLOAT_EQ(float(PStringToDouble(P("1,5"))), 1.5f);

  const std::uint8_t bytes[] = {1, 0, 3, 0, 0};
  // Only zeros at the end are dropped: the one between 1 and 3 stays, which leaves 3 bytes.
  EXPECT_EQ(TrimmedLength(bytes, 5), 3);
  EXPECT_EQ(TrimmedLength(bytes, 1), 1);
  const std::uint8_t zeros[3] = {};
  EXPECT_EQ(TrimmedLength(zeros, 3), 0);
  char overlap[] = "abcdef";
  // The destination comes first and the source last. The ranges overlap, and a plain forward copy
  // would read bytes it had just written and give "aaaaaf".
  MoveBytes(overlap + 1, 4, overlap);
  EXPECT_STREQ(overlap, "aabcdf");
}

}  // namespace
