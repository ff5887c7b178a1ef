// The kit's counted-string, number and title routines.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

#include "plugins/kit/api/plugin_controls.h"
#include "plugins/kit/api/plugin_text.h"

namespace {

std::string Text(const PStr* p) { return std::string(reinterpret_cast<const char*>(p) + 1, p[0]); }

// A precision of 0 or more is the most decimals to show, with trailing zeros dropped; a negative
// one keeps them all, so 3.0 at -2 gives "3.00". A value that rounds to zero loses its sign.
TEST(PlugInText, FormatReal) {
  struct Case {
    double value;
    int precision;
    const char* text;
  };
  const Case cases[] = {{2.5, 8, "2.5"},    {200.0, 8, "200"}, {100.0, 8, "100"}, {0.5, 8, "0.5"},
                        {3.0, -2, "3.00"},  {-1e-9, 8, "0"},   {-2.25, 1, "-2.2"}, {10.0, 0, "10"},
                        {1234.5, 3, "1234.5"}};
  for (const Case& c : cases) EXPECT_EQ(Text(FormatReal(c.value, c.precision)), c.text) << c.value << " " << c.precision;
}

TEST(PlugInText, ParseRealReadsWithinItsLength) {
  PStr bounded[256];
  // The count says 3, so only "2.5" belongs to the text. Reading on to the "e9" behind it would
  // give 2.5e9.
  std::memcpy(bounded, "\x03" "2.5e9", 6);
  EXPECT_EQ(ParseReal(bounded), 2.5);
  // Leading blanks are skipped and reading stops at the unit.
  EXPECT_EQ(ParseReal(CToPStringTemp("  -4.75 mm")), -4.75);
  EXPECT_EQ(ParseReal(CToPStringTemp("mm")), 0.0);
  EXPECT_EQ(ParseReal(CToPStringTemp("")), 0.0);
}

TEST(PlugInText, ParseRealIgnoresTheLocale) {
  // Copied into a string because a later setlocale call may overwrite the text it returned.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale on this machine";
  EXPECT_EQ(ParseReal(CToPStringTemp("1,5")), 1.0);
  EXPECT_EQ(ParseReal(CToPStringTemp("1.5")), 1.5);
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(PlugInText, CompareDeleteInsert) {
  EXPECT_EQ(PStrCompare(CToPStringTemp("abc"), CToPStringTemp("abc")), 0);
  EXPECT_EQ(PStrCompare(CToPStringTemp("abd"), CToPStringTemp("abc")), 1);
  EXPECT_EQ(PStrCompare(CToPStringTemp("ab\xe9"), CToPStringTemp("abz")), 1) << "bytes compare unsigned";
  // When one text begins the other, the answer is the difference in length, 2 - 4 = -2, and not
  // just a sign.
  EXPECT_EQ(PStrCompare(CToPStringTemp("ab"), CToPStringTemp("abcd")), -2);

  PStr s[256];
  CToPString("abcdef", s);
  // Positions count from 1, and a count past the end is cut.
  PStrDelete(s, 2, 2);
  EXPECT_EQ(Text(s), "adef");
  PStrDelete(s, 3, 99);
  EXPECT_EQ(Text(s), "ad");
  PStrInsert(CToPStringTemp("XY"), s, 2);
  EXPECT_EQ(Text(s), "aXYd");
  // Position 0 inserts in front, and one past the end appends.
  PStrInsert(CToPStringTemp("<"), s, 0);
  EXPECT_EQ(Text(s), "<aXYd");
  PStrInsert(CToPStringTemp(">"), s, 99);
  EXPECT_EQ(Text(s), "<aXYd>");
  // A full destination is cut so the result keeps 255 characters.
  PStr full[256];
  CToPString(std::string(255, 'a').c_str(), full);
  PStrInsert(CToPStringTemp("XYZ"), full, 1);
  EXPECT_EQ(full[0], 255);
  EXPECT_EQ(Text(full).substr(0, 4), "XYZa");
}

TEST(PlugInText, TitleTemplates) {
  const PStr* seven = CToPStringTemp("7");
  const PStr* nine = CToPStringTemp("9");
  // A null replacement stands for empty text, so "^2[^3]" becomes "[]".
  const PStr* const replacements[4] = {seven, nine, nullptr, nullptr};
  struct Case {
    const char* title;
    const char* result;
  };
  // A caret without a replacement number after it stays as it is, and so "^^0" becomes "^7".
  const Case cases[] = {{"^0 of ^1", "7 of 9"},   {"at the end ^", "at the end ^"}, {"^x^0", "^x7"},
                        {"^2[^3]", "[]"},         {"^^0", "^7"},                   {"", ""}};
  for (const Case& c : cases) {
    PStr title[256];
    CToPString(c.title, title);
    SubstituteTitle(title, replacements);
    EXPECT_EQ(Text(title), c.result) << c.title;
  }
  // Inserted text is not scanned again.
  const PStr* const looping[4] = {CToPStringTemp("^0"), nullptr, nullptr, nullptr};
  PStr title[256];
  CToPString("a^0b", title);
  SubstituteTitle(title, looping);
  EXPECT_EQ(Text(title), "a^0b");
  // A message longer than the room left: the title gives way so that it
  // holds 255 characters and the whole message.
  const PStr* const longer[4] = {CToPStringTemp(std::string(250, 'm').c_str()), nullptr, nullptr, nullptr};
  // The nine characters before the mark and the 250 of the message leave no room: 255 - 250 = 5,
  // so "Warni" stays in front and the "!" behind is dropped.
  CToPString("Warning: ^0!", title);
  SubstituteTitle(title, longer);
  EXPECT_EQ(title[0], 255);
  EXPECT_EQ(Text(title), "Warni" + std::string(250, 'm'));
}

// The temporaries form a ring of 20, so a result holds only until 20 more have been taken; a
// caller that needs it longer must copy it.
TEST(PlugInText, TheTwentyFirstTemporaryReusesTheFirst) {
  PStr* first = FormatReal(1.0, 0);
  for (int i = 2; i <= 20; ++i) EXPECT_NE(FormatReal(double(i), 0), first);
  EXPECT_EQ(FormatReal(21.0, 0), first);
  EXPECT_EQ(Text(first), "21");
}

TEST(PlugInText, SanitizeReal) {
  EXPECT_EQ(SanitizeReal(2.0), 2.0);
  // -0.0 compares equal to 0.0, so only the sign bit shows that the minus is gone.
  EXPECT_FALSE(std::signbit(SanitizeReal(-0.0)));
  EXPECT_EQ(SanitizeReal(1.0 / 0.0), 0.0);
  EXPECT_EQ(SanitizeReal(std::nan("")), 0.0);
}

}  // namespace
