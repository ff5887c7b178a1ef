#include "base/platform_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PlatformText, CharacterKindsFollowUtf8Sequences) {
  // a, e-acute (2 bytes), euro (3 bytes), a lone continuation byte, z
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\x80z";
  const std::uint32_t n = std::uint32_t(text.size());
  const int kinds[] = {1, 2, 3, 2, 3, 4, 1, 1, 0};
  for (std::uint32_t i = 0; i <= n; ++i) {
    EXPECT_EQ(FWCharKindAt(text.c_str(), n, i), kinds[i]) << "position " << i;
  }
  EXPECT_EQ(FWCharStart(text.c_str(), 5), 3u);
  EXPECT_EQ(FWCharStart(text.c_str(), 2), 1u);
  EXPECT_EQ(FWCharStart(text.c_str(), 6), 6u);
  EXPECT_TRUE(FWIsSingleByteCharAt(text.c_str(), 0));
  EXPECT_FALSE(FWIsSingleByteCharAt(text.c_str(), 1));
  EXPECT_FALSE(FWIsSingleByteCharAt(text.c_str(), 4));
  EXPECT_TRUE(FWIsSingleByteCharAt(text.c_str(), 6));
  EXPECT_FALSE(FWHasDoubleByteChars("plain", 5));
  EXPECT_TRUE(FWHasDoubleByteChars(text.c_str(), n));
  // A lead byte cut off by the count is no character.
  EXPECT_FALSE(FWHasDoubleByteChars("ab\xC3", 3));
}

TEST(PlatformText, CaseConversionInPlace) {
  std::string s = "abc \xC3\xA9 xyz";
  FWCharUpper(s.data(), std::uint32_t(s.size()));
  EXPECT_EQ(s, "ABC \xC3\x89 XYZ");
  FWCharLower(s.data(), std::uint32_t(s.size()));
  EXPECT_EQ(s, "abc \xC3\xA9 xyz");
  std::string invalid = "a\xFFz";
  FWCharUpper(invalid.data(), 3);
  EXPECT_EQ(invalid, "A\xFFZ");
}

TEST(PlatformText, ControlCharacters) {
  EXPECT_FALSE(FWIsNotControlChar('\n'));
  EXPECT_FALSE(FWIsNotControlChar('\x7F'));
  EXPECT_TRUE(FWIsNotControlChar('a'));
  EXPECT_TRUE(FWIsNotControlChar(' '));
  EXPECT_TRUE(FWIsNotControlChar('\xC3'));
}

TEST(PlatformText, Utf16RoundTripIncludingSurrogates) {
  const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // A e-acute euro emoji
  std::u16string wide = FWUtf8ToUtf16(text);
  EXPECT_EQ(wide, (std::u16string{u'A', 0x00E9, 0x20AC, 0xD83D, 0xDE00}));
  EXPECT_EQ(FWUtf16ToUtf8(wide), text);
  EXPECT_EQ(FWUtf16ToUtf8(std::u16string{0xD800, u'x'}), "\xEF\xBF\xBDx");
  EXPECT_EQ(FWUtf8ToUtf16("\xFFx"), (std::u16string{0xFFFD, u'x'}));
}

TEST(PlatformText, ConversionsRespectCapacity) {
  char16_t wide[16];
  std::uint32_t bytes = 0;
  EXPECT_TRUE(MultiByteToWide("0123456789", 10, wide, bytes, 12));
  EXPECT_EQ(bytes, 12u);
  EXPECT_EQ(wide[5], u'5');
  // A surrogate pair is never split.
  EXPECT_TRUE(MultiByteToWide("a\xF0\x9F\x98\x80", 5, wide, bytes, 4));
  EXPECT_EQ(bytes, 2u);
  EXPECT_FALSE(MultiByteToWide("", 0, wide, bytes, 12));

  const char16_t source[] = {u'a', 0x00E9, u'b'};
  char out[8];
  std::uint32_t count = 0;
  EXPECT_TRUE(WideToMultiByte(source, 6, out, count, 8));
  EXPECT_EQ(std::string(out, count), "a\xC3\xA9" "b");
  EXPECT_TRUE(WideToMultiByte(source, 6, out, count, 2));  // never cuts e-acute in half
  EXPECT_EQ(std::string(out, count), "a");
  EXPECT_FALSE(WideToMultiByte(source, 0, out, count, 8));
}

// A cut never ends inside a character, and bytes that form no valid
// sequence count one by one; nothing past the given length is looked at.
TEST(PlatformText, AHeadThatFitsEndsOnAWholeCharacter) {
  struct Case {
    std::string text;
    std::uint32_t capacity, expected;
  } cases[] = {
      {"abc", 8, 3},
      {"a\xC3\xA9", 2, 1},              // e-acute does not fit
      {"a\xC3\xA9", 3, 3},
      {"\xF0\x9F\x98\x80" "b", 3, 0},  // a four-byte character
      {"\xF0\x9F\x98\x80" "b", 4, 4},
      {"\xE2\x82" "x", 2, 2},           // a cut-off sequence is single bytes
      {"a\x80\x80\x80\x80", 4, 4},     // stray continuation bytes
  };
  for (const Case& c : cases) {
    std::vector<char> exact(c.text.begin(), c.text.end());  // no terminator
    EXPECT_EQ(FWWholeCharsWithin(exact.data(), std::uint32_t(exact.size()), c.capacity), c.expected) << c.text;
  }
}

}  // namespace
