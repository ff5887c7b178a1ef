/*
 * Checks the conversions between numbers and text in both directions, along with the limits each
 * value kind puts on them. Texts are built and read as counted strings through Counted, and the
 * typed conversions are run a second time through FWStr to hold both to the same answers. The
 * number format is state shared by the whole program, so the fixtures set it before and after each
 * test. Tests that need the on/off words use a second fixture, which opens a resource file on top
 * of that.
 */
#include "base/number_format.h"

#include <gtest/gtest.h>

#include "base/tests/counted_text.h"

#include <cmath>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/files/resource_file.h"
#include "base/fw_string.h"

namespace {

// Every test starts from the program's initial format.
class NumberFormatTest : public ::testing::Test {
 protected:
  void SetUp() override { SetNumberFormat(4, 0); }
  void TearDown() override { SetNumberFormat(4, 0); }
};

// A precision of -1 stands for the program's current format, so the same call gives other text
// after SetNumberFormat. A precision of 0 or more overrides that format for the one call.
std::string Formatted(double value, int precision = -1) {
  Counted result;
  FormatNumber(result, value, precision);
  return result.Text();
}

TEST_F(NumberFormatTest, NumbersLoseTrailingZerosButKeepOneDigit) {
  EXPECT_EQ(Formatted(2.5), "2.5");
  EXPECT_EQ(Formatted(3), "3.0");
  // At four decimals the value rounds to zero, and the minus sign has to go with it: "0.0", not
  // "-0.0".
  EXPECT_EQ(Formatted(-0.00001), "0.0");
  EXPECT_EQ(Formatted(1e20), "100000000000000000000.0");
  EXPECT_EQ(Formatted(1.23456), "1.2346");
  EXPECT_EQ(Formatted(100), "100.0");
  // With precision 0 the value is rounded to 3, but the decimal point stays and no digit follows
  // it.
  EXPECT_EQ(Formatted(2.6, 0), "3.");
  SetNumberFormat(2, 1);
  EXPECT_EQ(Formatted(7), "7.0");
  // 7.125 is exact in binary, so two decimals make a true tie, which goes to the even digit: 7.12,
  // not 7.13.
  EXPECT_EQ(Formatted(7.125), "7.12");
  SetNumberFormat(0, 0);
  EXPECT_EQ(Formatted(7.25, 3), "7.250");  // precision 0 keeps every zero
  Counted text;
  // The last argument is the number of decimals. FormatReal pads with zeros up to it, where
  // FormatNumber would have trimmed 1.500 to 1.5.
  FormatReal(text, 1.5, 2, 3);
  EXPECT_EQ(text.Text(), "1.500");
  // 1e300 has 301 digits before the point, more than the single length byte in front of the text
  // can count.
  FormatReal(text, 1e300, 1, 4);
  EXPECT_EQ(text.bytes[0], 255);  // cut to 255 characters
  // Written as a subtraction because 2147483648 by itself does not fit a 32-bit int.
  FormatIntegerPString(text, -2147483647 - 1);
  EXPECT_EQ(text.Text(), "-2147483648");
}

TEST_F(NumberFormatTest, ParsingTextsAndExpressions) {
  // A lone sign or point is what a field holds while a number is being typed, so it reads as 0, as
  // a null text does.
  EXPECT_EQ(ParsePStringDouble(Counted("-")), 0);
  EXPECT_EQ(ParsePStringDouble(Counted(".")), 0);
  EXPECT_EQ(ParsePStringDouble(nullptr), 0);
  EXPECT_EQ(ParsePStringDouble(Counted("1,25")), 1.25);
  EXPECT_EQ(ParsePStringDouble(Counted("12abc")), 12);
  EXPECT_EQ(ParsePStringDouble(Counted("0.1")), 0.1);  // full double precision

  struct Case {
    const char* text;
    double current;
    int mode;
    double expected;
  };
  // Mode limits the result of an @ expression, while plain text passes through: 7.5 in mode 1
  // stays 7.5. Mode 1 rounds and stops at 0 (1+0.6 gives 2, 5-20 gives 0). Mode 2 rounds but keeps
  // negatives (-3+0.4 gives -3). Mode 3 stops at 0 and keeps fractions. Mode 6 rounds and stops at
  // 0 from below (-5+9 gives 0). The power of a negative value is refused, so -2 comes back.
  const std::vector<Case> cases = {
      {"@-20", 5, 1, 0},   {"@+0.6", 1, 1, 2},  {"@+0.4", -3, 2, -3}, {"@-9", 5, 3, 0},  {"@+0.25", 1, 3, 1.25},
      {"@+9", -5, 6, 0},   {"@-0.6", 0, 6, -1}, {"@*2.5", 1, 4, 2.5}, {"7.5", 1, 1, 7.5}, {"@^2", -2, 4, -2},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ParsePStringNumber(Counted(c.text), c.current, c.mode), c.expected) << c.text << " mode " << c.mode;
  }
  EXPECT_EQ(ParsePStringInteger(Counted("@-20"), 5, 1), 0);
  EXPECT_EQ(ParsePStringInteger(Counted("@-20"), 5, 2), -15);
  // 5 times 10e11 is 5e12, far past 32 bits, so the result stops at the largest int.
  EXPECT_EQ(ParsePStringInteger(Counted("@*10e11"), 5, 2), 2147483647);
  EXPECT_EQ(ParsePStringInteger(Counted("@*10e11"), 5, 1), 2147483647);
  // Empty text means 0 and does not fall back to the current 5.
  EXPECT_EQ(ParsePStringInteger(Counted(""), 5, 2), 0);
  EXPECT_EQ(ParsePStringInteger(Counted("-42"), 5, 1), -42);
}

TEST_F(NumberFormatTest, FieldsChangeOnlyWhenTheTextChangesTheValue) {
  // The parser writes through the reference, so each step starts from what the last one left: 2.5,
  // then 3, then 6.
  double value = 2.5;
  EXPECT_EQ(ParseNumberField(Counted("2.5"), value, 4), FieldParse::kUnchanged);
  EXPECT_EQ(ParseNumberField(Counted("2.50"), value, 4), FieldParse::kUnchanged);  // same value
  EXPECT_EQ(ParseNumberField(Counted("3"), value, 4), FieldParse::kChanged);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(ParseNumberField(Counted("@*2"), value, 4), FieldParse::kChanged);
  EXPECT_EQ(value, 6);
  EXPECT_EQ(ParseNumberField(Counted("@*1"), value, 4), FieldParse::kUnchanged);
  value = 0;
  EXPECT_EQ(ParseNumberField(Counted("@^2"), value, 4), FieldParse::kRefused);  // value kept
  EXPECT_EQ(value, 0);

  std::int32_t whole = 7;
  EXPECT_EQ(ParseIntegerField(Counted("7"), whole, 2), FieldParse::kUnchanged);
  // Here 007 is reported as changed although the value stays 7, while the number field above takes
  // 2.50 for 2.5. An expression goes by its result: @+0 on 10 is unchanged.
  EXPECT_EQ(ParseIntegerField(Counted("007"), whole, 2), FieldParse::kChanged);
  EXPECT_EQ(whole, 7);
  EXPECT_EQ(ParseIntegerField(Counted("@+3"), whole, 2), FieldParse::kChanged);
  EXPECT_EQ(whole, 10);
  EXPECT_EQ(ParseIntegerField(Counted("@+0"), whole, 2), FieldParse::kUnchanged);
  EXPECT_EQ(ParseIntegerField(Counted(""), whole, 2), FieldParse::kChanged);
  EXPECT_EQ(whole, 0);
}

TEST_F(NumberFormatTest, CoercionByKindAndTruncation) {
  struct Case {
    double value;
    int kind;
    double expected;
  };
  // Kind 1 holds -128 to 127 and takes -1.5 down to -2. Kind 2 drops the sign before cutting, so
  // -7.9 gives 7, while kind 4 turns -2.5 into 0. Kind 7 goes by size, so -0.5 counts as 1 and
  // 0.49 as 0. An unknown kind such as 9 gives 0.
  const std::vector<Case> cases = {
      {-3.7, 0, -3.7}, {300, 1, 127}, {-300, 1, -128}, {-1.5, 1, -2},  {-7.9, 2, 7},     {999, 2, 255},
      {3e10, 3, 2147483647}, {-2.5, 4, 0}, {-2.5, 5, -2.5}, {-2.5, 6, 2.5}, {-0.5, 7, 1}, {0.49, 7, 0}, {5, 9, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CoerceNumber(c.value, c.kind), c.expected) << c.value << " kind " << c.kind;
  EXPECT_EQ(TruncToInt(-2.9), -2);
  // A plain cast of a double outside the int range is undefined in C++, so TruncToInt has to stop
  // at the limits itself.
  EXPECT_EQ(TruncToInt(3e9), 2147483647);
  EXPECT_EQ(TruncToInt(-3e9), -2147483647 - 1);
}

}  // namespace

namespace {

// The on/off words come from the resource file compiled beside the test program.
class TypedValueTest : public NumberFormatTest {
 protected:
  void SetUp() override {
    NumberFormatTest::SetUp();
    char exe[4096];
    // The link leads to the running program, so the resource file is found whatever the working
    // directory is. readlink adds no terminator, which is why the path is built from the returned
    // length.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    ref_ = OpenResourceFileByName(std::string(exe, std::size_t(n)) + ".rsrc");
    // A fatal failure in SetUp keeps the test body from running, so no case is checked without the
    // on/off words.
    ASSERT_NE(ref_, 0);
  }
  void TearDown() override {
    CloseResourceFile(ref_);
    NumberFormatTest::TearDown();
  }
  int ref_ = 0;
};

TEST_F(TypedValueTest, TypedValuesByKind) {
  struct Case {
    int kind;
    double value;
    const char* text;
  };
  // Kind 2 formats -4 as 0, although CoerceNumber would drop the sign and give 4. Kind 6 does drop
  // it: -3 becomes 3.0. Kinds 0 and 9 leave the text empty.
  const std::vector<Case> formats = {
      {1, 200.5, "127"}, {2, -4, "0"},  {2, 300, "255"}, {3, -7.5, "-8"}, {4, -7.5, "0"}, {5, 2.5, "2.5"},
      {6, -3, "3.0"},    {7, 0.7, "on"}, {7, 0.2, "off"}, {9, 1, ""},      {0, 5, ""},
  };
  for (const Case& c : formats) {
    Counted text;
    FormatTypedValue(text, c.value, c.kind);
    EXPECT_EQ(text.Text(), c.text) << "kind " << c.kind;
    FWStr<255> framework;
    FormatTypedValueFW(framework, c.value, c.kind);
    EXPECT_STREQ(framework.CString(), c.kind == 6 ? "3.0" : c.text) << "kind " << c.kind;
  }

  struct Parse {
    int kind;
    const char* text;
    double current;
    double expected;
  };
  // In kind 6 a typed minus is dropped, so -2.5 gives 2.5, but an expression that falls below zero
  // stops there: 5-9 gives 0. Kind 7 ignores case, and an unfinished "o" reads as off. Kind 8
  // gives 0, not the current 3.
  const std::vector<Parse> parses = {
      {0, "@*2", 1.5, 3},  {5, "2.25", 0, 2.25}, {1, "500", 0, 127}, {1, "@-300", 0, -128}, {2, "-9", 0, 9},
      {2, "999", 0, 255},  {3, "@+1", 41, 42},   {4, "-12", 0, 12},  {6, "@-9", 5, 0},      {6, "-2.5", 0, 2.5},
      {7, "ON", 0, 1},     {7, "off", 1, 0},     {7, "o", 1, 0},     {8, "12", 3, 0},
  };
  for (const Parse& p : parses) {
    EXPECT_DOUBLE_EQ(ParseTypedValue(Counted(p.text), p.current, p.kind), p.expected) << p.kind << " " << p.text;
    EXPECT_DOUBLE_EQ(ParseTypedValueFW(FWStr<255>(p.text), p.current, p.kind), p.expected) << p.kind << " " << p.text;
  }
}

}  // namespace

namespace {

// The layout's value texts: a 16-bit integer for format 1 and a plain number
// for format 0, unlike the dialog kinds above.
TEST_F(TypedValueTest, ChannelValuesByTheirValueFormat) {
  struct Case {
    int format;
    double value;
    const char* text;
  };
  // Whole formats round down, not toward zero: 200.5 gives 200 and -2.5 gives -3. Format 2 drops
  // the sign first, so -4.6 gives 4. Numbers outside 0 to 7 give empty text.
  const std::vector<Case> formats = {
      {0, 5, "5.0"},       {1, 200.5, "200"}, {1, 40000, "32767"}, {1, -2.5, "-3"}, {2, -4.6, "4"},
      {2, 300, "255"},     {3, -7.5, "-8"},   {4, -7.5, "0"},      {5, 2.5, "2.5"}, {6, -3, "3.0"},
      {7, 0.5, "on"},      {7, 0.49, "off"},  {8, 1, ""},          {-1, 1, ""},
  };
  for (const Case& c : formats) {
    Counted text;
    FormatByFormat(text, c.value, c.format);
    EXPECT_EQ(text.Text(), c.text) << "format " << c.format << " value " << c.value;
  }

  struct Parse {
    int format;
    const char* text;
    double current;
    double expected;
  };
  const std::vector<Parse> parses = {
      {0, "@*2", 1.5, 3},     {0, "-2.25", 0, -2.25}, {1, "500", 0, 500},  {1, "40000", 0, 32767},
      {1, "@-300", 0, -300},  {2, "-9", 0, 9},        {2, "999", 0, 255},  {3, "@+1", 41, 42},
      {3, "2.6", 0, 2},       {4, "-12", 0, 12},      {5, "@+0.5", 1, 1.5}, {6, "-2.5", 0, 2.5},
      {6, "@-9", 5, 0},       {7, "on", 0, 1},        {7, "off", 1, 0},    {9, "12", 3, 0},
  };
  for (const Parse& p : parses)
    EXPECT_DOUBLE_EQ(ParseByFormat(Counted(p.text), p.current, p.format), p.expected) << p.format << " " << p.text;
}

// Typed text that reads as a non-finite number must not reach a channel value.
TEST_F(TypedValueTest, NonFiniteTextLeavesTheCurrentValue) {
  // 1e400 is too large for a double and overflows to infinity, so it has to be caught just like
  // the word "inf".
  for (int format : {0, 5, 6})
    for (const char* text : {"nan", "inf", "-inf", "1e400", "-1e400"})
      EXPECT_DOUBLE_EQ(ParseByFormat(Counted(text), 2.5, format), 2.5) << format << " " << text;
  // For the whole-number formats the test asks just for a finite result, not for the current
  // value.
  for (int format : {1, 2, 3, 4})
    EXPECT_TRUE(std::isfinite(ParseByFormat(Counted("nan"), 3, format))) << format;
  // Dialog number fields (a time marker's time, for one) keep their value.
  // So does text with no number in it, which would otherwise read as 0.
  for (const char* text : {"nan", "inf", "1e400", "abc", " x1"}) {
    double value = 4;
    EXPECT_EQ(ParseNumberField(Counted(text), value, 0), FieldParse::kRefused) << text;
    EXPECT_DOUBLE_EQ(value, 4) << text;
    std::int32_t whole = 4;
    EXPECT_EQ(ParseIntegerField(Counted(text), whole, 1), FieldParse::kRefused) << text;
    EXPECT_EQ(whole, 4) << text;
  }
  std::int32_t whole = 0;
  EXPECT_EQ(ParseIntegerField(Counted("@^2"), whole, 1), FieldParse::kRefused);  // as the number field
  EXPECT_EQ(whole, 0);
}

// A whole-number field reads its text as the number field does: an exponent
// is part of the number, and what lies past the 32-bit range saturates (as
// long digit strings always have) for the field's range check to meet.
TEST_F(NumberFormatTest, WholeNumberFieldsReadTheExponentAndSaturate) {
  struct Case {
    const char* text;
    std::int32_t expected;
  };
  // The exponent is applied before the fraction is cut, so 2.5e1 is 25 and not 2. Cutting goes
  // toward zero: 2.7 gives 2 and -2.7 gives -2.
  const Case cases[] = {
      {"1e300", 2147483647}, {"-1e300", -2147483647 - 1}, {"1e3", 1000},          {"2.5e1", 25},
      {"2.7", 2},            {"-2.7", -2},                {"99999999999", 2147483647}, {"12abc", 12},
  };
  for (const Case& c : cases) {
    std::int32_t whole = 4;
    EXPECT_EQ(ParseIntegerField(Counted(c.text), whole, 2), FieldParse::kChanged) << c.text;
    EXPECT_EQ(whole, c.expected) << c.text;
  }
}

}  // namespace

namespace {

// Typed whole numbers read their text as the whole-number field does, then
// meet the kind's limits.
TEST_F(NumberFormatTest, TypedWholeNumbersReadTheExponentAndSaturate) {
  struct Case {
    const char* text;
    std::int32_t expected;
  };
  // This call has no way to refuse, so "abc", "nan" and "1e400" give 0 here, neither an error nor
  // the current 5.
  const Case integers[] = {
      {"1e300", 2147483647}, {"-1e300", -2147483647 - 1}, {"2.5e1", 25}, {"-2.7", -2},  {"99999999999", 2147483647},
      {"12abc", 12},         {"abc", 0},                  {"nan", 0},    {"1e400", 0},  {"", 0},
  };
  for (const Case& c : integers) EXPECT_EQ(ParsePStringInteger(Counted(c.text), 5, 2), c.expected) << c.text;

  struct Typed {
    int kind;
    const char* text;
    double expected;
  };
  // In kinds 2 and 4 the sign is dropped before the limit applies: -1e300 ends at 255 in kind 2,
  // and -1e3 becomes 1000 in kind 4.
  const Typed typed[] = {
      {1, "1e300", 127},        {1, "-1e2", -100},  {2, "1e300", 255},        {2, "-1e300", 255},
      {3, "1e300", 2147483647}, {3, "-1e300", -2147483648.0}, {4, "1e300", 2147483647}, {4, "-1e3", 1000},
  };
  for (const Typed& t : typed)
    EXPECT_DOUBLE_EQ(ParseTypedValue(Counted(t.text), 9, t.kind), t.expected) << t.kind << " " << t.text;
}

}  // namespace
