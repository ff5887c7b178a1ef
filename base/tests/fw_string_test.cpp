/*
 * Checks the two string kinds, one with a fixed capacity that cuts text and one that allocates,
 * through the FWString interface they share. Editing, comparison and number conversion are tested
 * on whichever kind shows the edge case, with the fixed one used where cutting matters. The last
 * helpers work in place on plain character buffers and take explicit lengths.
 */
#include "base/fw_string.h"

#include <gtest/gtest.h>

#include <new>

#include <cfloat>
#include <string>

namespace {

// Copies by length, so a zero byte inside the string would show up in a comparison instead of
// ending it.
std::string S(const FWString& s) { return std::string(s.Data(), s.Length()); }

TEST(FWStr, CutsSilentlyAtCapacity) {
  FWStr<31> s(std::string(40, 'x').c_str());
  EXPECT_EQ(s.Length(), 31u);
  // The capacity counts characters only; the terminator has a place of its own after the 31st.
  EXPECT_EQ(s.Data()[31], '\0');
  s.AppendChar('y');
  s += "more";
  EXPECT_EQ(S(s), std::string(31, 'x'));

  FWStr<63> mid("abc");
  FWStr<31> copy(mid);
  copy += copy;  // appending itself
  EXPECT_EQ(S(copy), "abcabc");
}

TEST(FWDynamicString, BufferGrowsAndShrinksIn32ByteSteps) {
  FWDynamicString s;
  EXPECT_EQ(s.Capacity(), 32u);
  struct Case {
    // The terminator counts towards the buffer: 31 characters need 32 bytes, while 32 need 33 and
    // so take 64. Going from 40 to 10 shows that Set also gives memory back.
    std::uint32_t length, capacity;
  } cases[] = {{0, 32}, {31, 32}, {32, 64}, {63, 64}, {40, 64}, {10, 32}};
  for (const Case& c : cases) {
    s.Set(std::string(c.length, 'a').c_str());
    EXPECT_EQ(s.Length(), c.length);
    EXPECT_EQ(s.Capacity(), c.capacity) << "length " << c.length;
    EXPECT_EQ(s.Data()[c.length], '\0');
  }
  s.Reserve(100);
  EXPECT_EQ(s.Capacity(), 128u);
  EXPECT_EQ(S(s), std::string(10, 'a'));
  s.Reserve(5);  // never shrinks
  EXPECT_EQ(s.Capacity(), 128u);
}

// Lengths whose 32-byte buffer would not fit 32 bits are refused as an
// exhausted heap, leaving the string as it was, instead of wrapping to 0.
TEST(FWDynamicString, LengthsNearFourGibibytesAreRefused) {
  EXPECT_EQ(FWDynamicString::CapacityFor(FWDynamicString::kMaxLength), 0xFFFFFFE0u);
  // One character more, with its terminator, would round up to 2^32, which does not fit 32 bits.
  EXPECT_THROW(FWDynamicString::CapacityFor(FWDynamicString::kMaxLength + 1), std::bad_alloc);
  FWDynamicString s("keep");
  for (std::uint32_t n : {0xFFFFFFE0u, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
    EXPECT_THROW(s.SetLength(n), std::bad_alloc) << n;
    EXPECT_THROW(s.Reserve(n), std::bad_alloc) << n;
    EXPECT_EQ(S(s), "keep");
    EXPECT_EQ(s.Capacity(), 32u);
  }
}

TEST(FWString, SubstringEraseReplace) {
  FWDynamicString s("abcdef"), out;
  // Substring counts from 0 and includes the end index, so 2 to 4 gives three characters; an end
  // past the text is cut to its length.
  s.Substring(2, 4, out);
  EXPECT_EQ(S(out), "cde");
  s.Substring(4, 99, out);
  EXPECT_EQ(S(out), "ef");
  // Erase and Replace leave the end index out, unlike Substring: 2 to 4 removes only "cd", and
  // equal indexes remove nothing.
  s.Erase(2, 4);
  EXPECT_EQ(S(s), "abef");
  s.Erase(1, 1);
  EXPECT_EQ(S(s), "abef");
  s.Replace(FWDynamicString("XYZ"), 1, 3);
  EXPECT_EQ(S(s), "aXYZf");

  FWStr<31> fixed(std::string(30, 'a').c_str());
  // The full result would have 30 - 1 + 4 = 33 characters, so the last two of the 27 following the
  // insertion are dropped.
  fixed.Replace(FWDynamicString("1234"), 2, 3);  // text first, then what fits of the rest
  EXPECT_EQ(S(fixed), "aa1234" + std::string(25, 'a'));
}

TEST(FWString, ComparisonCountsEveryByteAndIsCaseSensitive) {
  FWDynamicString abc("abc");
  FWDynamicString withNul(5, "abc\0d");
  // Compare returns true for equal texts, not the zero of strcmp.
  EXPECT_FALSE(abc.Compare(withNul));
  EXPECT_TRUE(abc != withNul);
  EXPECT_TRUE(abc.Compare("abc"));
  EXPECT_FALSE(abc.Compare("ABC"));
  EXPECT_TRUE(abc < FWDynamicString("abd"));
  EXPECT_FALSE(FWDynamicString("abd") < abc);
  // Unequal texts are ordered one way or the other, never equal.
  EXPECT_NE(abc < withNul, withNul < abc);
  // Which case sorts first is left open; the check only demands that exactly one direction holds.
  EXPECT_NE(FWDynamicString("a") < FWDynamicString("A"), FWDynamicString("A") < FWDynamicString("a"));
}

TEST(FWString, NumbersFromText) {
  EXPECT_EQ(FWDynamicString("  -42xyz").ToLong(), -42);
  EXPECT_EQ(FWDynamicString("x").ToLong(), 0);
  // A comma is accepted as the decimal separator.
  EXPECT_EQ(FWDynamicString("1,5").ToDouble(), 1.5);
  EXPECT_EQ(FWDynamicString("-").ToDouble(), 0.0);
  EXPECT_EQ(FWDynamicString(".").ToDouble(), 0.0);
  EXPECT_EQ(FWDynamicString("").ToDouble(), 0.0);
  // The result has only float precision, so it equals 0.1f widened to double and not the double
  // 0.1.
  EXPECT_EQ(FWDynamicString("0.1").ToDouble(), double(0.1f));
  EXPECT_EQ(FWDynamicString("2.5e3 m").ToDouble(), 2500.0);
}

TEST(FWString, NumbersToText) {
  FWStr<31> s;
  s.SetNumber(-123);
  EXPECT_EQ(S(s), "-123");
  s.SetNumberPadded(7, 3);
  EXPECT_EQ(S(s), "007");
  s.SetNumberPadded(12345, 3);
  EXPECT_EQ(S(s), "12345");
  // The width includes the minus sign, leaving three places for digits. A number longer than the
  // width is not cut, as 12345 shows.
  s.SetNumberPadded(-7, 4);
  EXPECT_EQ(S(s), "-007");
  struct {
    std::int32_t value;
    const char* text;
  } separators[] = {{1234567, "1,234,567"}, {123, "123"}, {1000, "1,000"}, {0, "0"}, {-12345, "-12,345"}};
  for (const auto& c : separators) {
    s.SetNumberWithSeparators(c.value);
    EXPECT_EQ(S(s), c.text);
  }
}

TEST(FWString, SetFloatTrimsZerosAndNegativeZero) {
  struct {
    double value;
    int width, precision;
    bool keep;
    const char* text;
  } cases[] = {
      {2.5, 0, 3, false, "2.5"},   {2, 0, 3, false, "2.0"},     {-0.0001, 0, 3, false, "0.0"},
      {100, 0, 0, false, "100"},   {3.0, 0, 0, false, "3"},     {-0.04, 0, 1, false, "0.0"},
      {1.25, 0, 4, false, "1.25"}, {1.25, 0, 4, true, "1.2500"}, {2.5, 6, 2, false, "  2.5"},
  };
  FWStr<63> s;
  for (const auto& c : cases) {
    // Padding comes before trimming: 2.5 with width 6 and precision 2 becomes "  2.50" and loses
    // its zero, ending five characters long. One digit stays after the point unless the precision
    // is 0.
    s.SetFloat(c.value, std::int16_t(c.width), std::int16_t(c.precision), c.keep);
    EXPECT_EQ(S(s), c.text) << c.value << " precision " << c.precision;
  }
}

TEST(FWString, SubstituteParamReplacesTheFirstMatchingPlaceholder) {
  FWDynamicString s("a^0b^1c^1");
  // Each call replaces one placeholder, so the second ^1 waits for the next call and ^0 is left
  // alone.
  EXPECT_TRUE(s.SubstituteParam(FWDynamicString("X"), 1));
  EXPECT_EQ(S(s), "a^0bXc^1");
  EXPECT_TRUE(s.SubstituteParam(FWDynamicString("Y"), 1));
  EXPECT_EQ(S(s), "a^0bXcY");
  EXPECT_FALSE(s.SubstituteParam(FWDynamicString("Z"), 2));
  EXPECT_EQ(S(s), "a^0bXcY");
  // In UTF-8 a caret is never part of a longer character; one right after a
  // multi-byte character is still found.
  FWDynamicString wide("\xC3\xA9^1");
  EXPECT_TRUE(wide.SubstituteParam(FWDynamicString("!"), 1));
  EXPECT_EQ(S(wide), "\xC3\xA9!");
}

TEST(FWString, ReverseTextKeepsMultiByteCharacters) {
  std::string text = "ab\xC3\xA9\xE2\x82\xAC";  // a b e-acute euro
  ReverseText(text.data(), std::uint32_t(text.size()));
  // The literal is split because b and a are hex digits and would be read as part of the \xA9
  // escape.
  EXPECT_EQ(text, "\xE2\x82\xAC\xC3\xA9" "ba");
}

TEST(FWString, PathTextHelpers) {
  char buffer[32] = "a:b/c\\d";
  EXPECT_EQ(ReplaceColons(buffer, 7, '-'), 7u);
  EXPECT_STREQ(buffer, "a-b/c\\d");
  ReplaceSlashes(buffer, 7, ':');
  EXPECT_STREQ(buffer, "a-b:c:d");

  char drive[32] = "C:\\Data\\x";
  std::uint32_t n = StripDriveLetter(drive, 9);
  EXPECT_EQ(std::string(drive, n), "Data\\x");
  char shortText[8] = "C:\\";
  // With nothing after the drive prefix the text is left whole, so the result is not empty.
  EXPECT_EQ(StripDriveLetter(shortText, 3), 3u);

  FWStr<255> leaf;
  const char* path = "/home/user/scene.prj";
  LastPathComponent(path, 20, '/', leaf);
  EXPECT_EQ(S(leaf), "scene.prj");
  // Only the first 10 characters count, "/home/user", so the length given decides which component
  // is last.
  LastPathComponent(path, 10, '/', leaf);
  EXPECT_EQ(S(leaf), "user");
  LastPathComponent("plain", 5, '/', leaf);
  EXPECT_EQ(S(leaf), "plain");
}

TEST(FWString, AssignmentBetweenKinds) {
  FWDynamicString dyn("hello");
  FWStr<31> fixed;
  fixed = dyn;
  EXPECT_EQ(S(fixed), "hello");
  dyn = fixed;
  dyn.Set(nullptr);  // leaves it unchanged
  EXPECT_EQ(S(dyn), "hello");
  // Source and destination overlap, so the characters must survive being moved within, or out of,
  // the buffer they are read from.
  dyn.Set(dyn.Data() + 1, 3);  // a source inside the string itself
  EXPECT_EQ(S(dyn), "ell");
  FWDynamicString copy(dyn);
  copy += '!';
  EXPECT_EQ(S(copy), "ell!");
  EXPECT_EQ(S(dyn), "ell");
}

}  // namespace
