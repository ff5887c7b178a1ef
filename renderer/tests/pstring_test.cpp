/*
 * Checks strings that hold their length in byte 0 and up to 255 bytes after it: conversion,
 * joining, searching, and the texts made from numbers, times and dates. P turns a C literal into
 * such a string, the function under test runs on it, and Str copies the result into a std::string
 * for comparison. Buffers from PStrNext are reused in a ring, so a pointer into the ring holds its
 * text only until enough later takes have gone round.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "renderer/services/text/PString.h"

namespace {

// Takes the length from byte 0 and not from a terminator, so zero bytes and bytes above 0x7F come
// through unchanged.
std::string Str(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }
const unsigned char* P(const char* c) { return PS(c); }

TEST(PStringTest, RingReturnsTheFirstBufferOnThe21stTake) {
  unsigned char* first = PStrNext();
  // One take before the loop and kPStrRingSize - 1 in it use up the ring, so the next take must
  // give the first buffer again.
  for (int i = 0; i < kPStrRingSize - 1; ++i) EXPECT_NE(PStrNext(), first);
  EXPECT_EQ(PStrNext(), first);
}

TEST(PStringTest, ConversionsCapAt255) {
  std::string longText(300, 'x');
  // Index 254 is the 255th character, the last that fits; it must end up in byte 255 of the
  // result.
  longText[254] = 'y';
  unsigned char* p = PS(longText.c_str());
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[255], 'y');
  EXPECT_STREQ(CS(P("abc")), "abc");
  PString dest;
  EXPECT_EQ(PStrCToP("hi", dest), dest);
  EXPECT_EQ(Str(dest), "hi");
  char c[8];
  // The returned length counts the terminator: four letters and one zero byte.
  EXPECT_EQ(CStrCpy(c, "four"), 5);
  EXPECT_EQ(Str(PStrType(0x5441534B)), "TASK");
}

TEST(PStringTest, ConcatAndAppendAreCapped) {
  // 200 + 55 = 255, so the cap falls exactly between the 'b's and the 'c's and no 'c' may appear.
  std::string a(200, 'a'), b = std::string(55, 'b') + std::string(45, 'c');
  PString first, second;
  PStrCToP(a.c_str(), first);
  PStrCToP(b.c_str(), second);
  std::string joined = Str(PStrConcat(first, second, nullptr));
  EXPECT_EQ(joined, a + std::string(55, 'b'));
  EXPECT_EQ(Str(PStrConcat(P("x"), P("y"), P("z"), nullptr)), "xyz");

  PString source;
  PStrCToP("source", source);
  // Appending to null gives a copy in another buffer, so a change to the result leaves the source
  // alone.
  unsigned char* copy = PStrAppend(nullptr, source);
  EXPECT_NE(copy, source);
  EXPECT_EQ(Str(copy), "source");
  EXPECT_EQ(Str(source), "source");
}

TEST(PStringTest, CompareAndSearch) {
  EXPECT_EQ(PStrCompare(P("abc"), P("abcd")), -1);
  EXPECT_EQ(PStrCompare(P("abd"), P("abcd")), 1);
  EXPECT_EQ(PStrCompare(P("same"), P("same")), 0);
  EXPECT_EQ(PStrCompare(P("\xff"), P("a")), 1);  // bytes compare unsigned
  // Positions count from 1, which leaves 0 free to mean "not found".
  EXPECT_EQ(PStrPos(P("cd"), P("abcd")), 3);
  // The pattern must lie wholly inside the string, whatever follows it in the buffer.
  PString s;
  PStrCToP("abcde", s);
  // Shortening the length to 4 leaves the 'e' in the buffer but outside the string. A search that
  // looked past the length would find "de" at 4.
  s[0] = 4;
  EXPECT_EQ(PStrPos(P("de"), s), 0);
  EXPECT_EQ(PStrPos(P(""), P("a")), 1);
  EXPECT_EQ(PStrPos(P(""), P("")), 0);
  EXPECT_EQ(PStrIn('c', P("abc")), 3);
  EXPECT_EQ(PStrIn('z', P("abc")), 0);
  // A count past the end is cut to what is there, and a start just behind the last character gives
  // an empty string.
  EXPECT_EQ(Str(PStrSub(P("abcdef"), 5, 10)), "ef");
  EXPECT_EQ(Str(PStrSub(P("abc"), 4, 1)), "");
  EXPECT_EQ(Str(PStrSub(P("abc"), 2, 0)), "");
}

TEST(PStringTest, SuffixGoesBeforeTheLastDot) {
  EXPECT_EQ(Str(AppendSuffix2FileName(P("ball.tga"), P("_64"))), "ball_64.tga");
  EXPECT_EQ(Str(AppendSuffix2FileName(P("a.b.c"), P("X"))), "a.bX.c");
  EXPECT_EQ(Str(AppendSuffix2FileName(P("name"), P("_64"))), "name_64");
}

TEST(PStringTest, NumberTexts) {
  // The whole table is built before the first comparison, so texts that lie in ring buffers must
  // not outnumber the ring. Negative decimals keep trailing zeros (2.5 with -3 gives 2.500),
  // positive ones drop them. The K texts change to M between 1342177278 and 1342177279, and both
  // cut the fraction off. PStrKSStr counts M as 1000 K: 2048000000 / 1024 / 1000 = 2000.
  struct Case {
    const unsigned char* got;
    const char* want;
  } cases[] = {
      {PStrNum(0), "0"},
      {PStrNum(-9223372036854775807LL - 1), "-9223372036854775808"},
      {PStrLongStr(-2147483647 - 1), "-2147483648"},
      {PStrNumericalStr(0), "0"},
      {PStrNumericalStr(-999), "-999"},
      {PStrNumericalStr(-1000), "-1,000"},
      {PStrNumericalStr(1234567), "1,234,567"},
      {PStrFloatStr(-0.0001, 2), "0"},
      {PStrFloatStr(2.5, -3), "2.500"},
      {PStrFloatStr(1234.4, 0), "1234"},
      {PStrFloatStr(100.0, 0), "100"},
      {PStrFloatStr(2.50, 2), "2.5"},
      {PStrFloatStr(3.0, 2), "3"},
      {PStrKStr(1048576), "1,024K"},
      {PStrKStr(2147483648LL), "2,048M"},
      {PStrKStr(1342177279), "1,279M"},
      {PStrKStr(1342177278), "1,310,719K"},
      {PStrKSStr(2048000000), "2,000M"},
  };
  for (const Case& c : cases) EXPECT_EQ(Str(c.got), c.want);
}

TEST(PStringTest, TimeTexts) {
  // 3725 is 3600 + 2 * 60 + 5, and 90061 below is 86400 + 3600 + 60 + 1.
  EXPECT_EQ(Str(PStrTimeStr(3725)), "1Hr 2Min 5Sec");
  EXPECT_EQ(Str(PStrTimeStr(90061)), "1D 1H 1M 1S");
  EXPECT_EQ(Str(PStrTimeStr(-61)), "-1 Min.  1 Sec.");
  EXPECT_EQ(Str(PStrTimeStr(1)), "1 Second");
  EXPECT_EQ(Str(PStrTimeStr(0)), "0 Seconds");
  EXPECT_EQ(Str(PStrTimeStr(59)), "59 Seconds");
}

std::int64_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // -1 lets mktime find out whether daylight saving applies. Times built in the local zone keep
  // the expected texts the same in whatever zone the test runs.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

TEST(PStringTest, DateTexts) {
  std::int64_t noonish = LocalTime(2011, 7, 4, 15, 5, 9);
  EXPECT_EQ(Str(PStrDateStr(noonish, noonish)), "3:05:09PM Today");
  EXPECT_EQ(Str(PStrDateStr(LocalTime(2011, 7, 4, 0, 0, 0), noonish)), "12:00:00AM Today");
  EXPECT_EQ(Str(PStrDateStr(LocalTime(2011, 7, 4, 12, 0, 0), noonish)), "12:00:00PM Today");
  // The day word follows the calendar and not a distance of 24 hours: this time is only ten hours
  // ahead, and the one below only sixteen hours back.
  EXPECT_EQ(Str(PStrDateStr(LocalTime(2011, 7, 5, 1, 0, 0), noonish)), "1:00:00AM Tomorrow");
  EXPECT_EQ(Str(PStrDateStr(LocalTime(2011, 7, 3, 23, 0, 0), noonish)), "11:00:00PM Yesterday");
  EXPECT_EQ(Str(PStrDateStr(noonish, LocalTime(2011, 8, 1, 9, 0, 0))), "3:05:09PM 7/4/11");
}

TEST(PStringTest, UpperCaseTouchesOnlyAsciiLetters) {
  PString s;
  // The byte 0xE9 is no ASCII letter and must pass unchanged. The '-' after it also ends the hex
  // escape, which would otherwise take in a following hex digit.
  PStrCToP("abz\xe9-Q", s);
  PStrUpperCase(s);
  EXPECT_EQ(Str(s), "ABZ\xe9-Q");
}

}  // namespace
