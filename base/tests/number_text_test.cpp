/*
 * Checks how text is sorted into number classes, which classes each field type accepts, and how
 * relative @ expressions are worked out. The key checks build on the first two: they judge the
 * text a keystroke would leave behind, not the key itself. Expressions are evaluated in two ways,
 * one that reports a refusal and one that falls back to the value given.
 */
#include "base/number_text.h"

#include <gtest/gtest.h>

#include "base/tests/counted_text.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

int ClassOf(const std::string& text) {
  // The length is passed along, so a text with a zero byte inside is judged in full and not cut at
  // that byte.
  return ScanNumberText(int(text.size()), reinterpret_cast<const unsigned char*>(text.data()));
}

TEST(NumberText, ClassesOfTexts) {
  // A leading sign, even a plus, turns classes 1 and 2 negative. A digit string ending in one
  // letter can be class 6 or 7: 12a is 6, 1F is 7. The two-character strings need an explicit
  // length, or they would end at their zero byte.
  const std::vector<std::pair<std::string, int>> cases = {
      {"12", 1},    {"-12", -1},   {"+12", -1},       {"-", -1},       {"1.5", 2},       {"1,5", 2},
      {"1.", 2},    {"2e5", 2},    {"-2.5e-3", -2},   {"12a", 6},      {"1.5B", 6},      {"1F", 7},
      {"FF", 7},    {"A 1", 7},    {"off", 5},        {"ON", 5},       {"O", 5},         {"oFf", 5},
      {"@+10;@*2", 4}, {"@", 4},   {"@-50%;@+1", 4},  {"@#;@!", 4},    {"@3", 4},        {"", 0},
      {"1.2.3", 0}, {"offf", 0},   {"@+1;*2", 0},     {"12ab", 0},     {"x", 0},         {"--1", 0},
      {std::string("1\0", 2), 0},  {std::string("@\0", 2), 0},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ClassOf(text), expected) << "'" << text << "'";
  EXPECT_TRUE(TextIsNumber(3, reinterpret_cast<const unsigned char*>("-1.")));
  EXPECT_FALSE(TextIsNumber(2, reinterpret_cast<const unsigned char*>("1F")));
  EXPECT_TRUE(IsExpressionText(2, reinterpret_cast<const unsigned char*>("@#")));
}

TEST(NumberText, FieldTypesAcceptTheirClasses) {
  struct Case {
    int type;
    const char* text;
    bool valid;
  };
  // Types 105 and 106 take expressions that their counterparts without the added 100 may refuse:
  // @+1 passes in 105 but not in 5. That does not hold for 109. Type 105 also wants a number above
  // 0.
  const std::vector<Case> cases = {
      {105, "12", true},  {105, "@+1", true}, {105, "0", false},  {105, "-3", false}, {5, "@+1", false},
      {0, "anything", true}, {1, "-1", false}, {2, "-1", true},   {2, "1.5", false},  {3, "1F", true},
      {3, "zz", false},   {4, "-1.5", true},  {4, "12a", false},  {8, "12a", true},   {7, "of", true},
      {7, "1", false},    {9, "FF", true},    {9, "3", true},     {109, "@+1", false}, {6, "1", false},
      {106, "@*2", true}, {101, "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidFieldText(c.type, Counted(c.text)), c.valid) << c.type << " " << c.text;
}

TEST(NumberText, TypingIsCheckedOnTheTextItWouldProduce) {
  // The selection is packed with its start in the high 16 bits and its end in the low 16. Equal
  // halves are a bare caret.
  const std::uint32_t caretAfter2 = (2u << 16) | 2u;
  EXPECT_FALSE(FieldTextAfterKey(101, Counted("12"), Counted("x"), caretAfter2));
  EXPECT_TRUE(FieldTextAfterKey(101, Counted("12"), Counted("3"), caretAfter2));
  // Replacing the selected "2" by "-" gives "1-".
  EXPECT_FALSE(FieldTextAfterKey(2, Counted("12"), Counted("-"), (1u << 16) | 2u));
  // With the caret at the start the same key gives "-12", which is valid.
  EXPECT_TRUE(FieldTextAfterKey(2, Counted("12"), Counted("-"), 0u));
  // Backspace: after the "@" of "@x" leaves "x"; at the end it leaves the text.
  EXPECT_FALSE(FieldTextAfterKey(4, Counted("@x"), Counted("\b"), (1u << 16) | 1u));
  EXPECT_FALSE(FieldTextAfterKey(4, Counted("1x"), Counted("\b"), (2u << 16) | 2u));
  // Tab and the control character below add no text, so the field is judged as it stands.
  EXPECT_TRUE(FieldTextAfterKey(1, Counted("12"), Counted("\t"), 0u));
  EXPECT_TRUE(FieldTextAfterKey(1, Counted("12"), Counted("\x1c"), 0u));

  EXPECT_FALSE(FieldTextFitsAfterKey(3, Counted("1"), Counted("1234"), 0u));
  EXPECT_TRUE(FieldTextFitsAfterKey(3, Counted(""), Counted("123"), 0u));
  // A full field must still take a backspace, and a key that replaces a selected character, since
  // neither makes the text longer.
  EXPECT_TRUE(FieldTextFitsAfterKey(3, Counted("123"), Counted("\b"), (3u << 16) | 3u));
  EXPECT_FALSE(FieldTextFitsAfterKey(3, Counted("123"), Counted("4"), (3u << 16) | 3u));
  EXPECT_TRUE(FieldTextFitsAfterKey(3, Counted("123"), Counted("4"), (0u << 16) | 1u));
}

TEST(NumberText, RelativeExpressions) {
  struct Case {
    const char* expression;
    double value;
    double expected;
  };
  // Steps run from left to right on the running value: 5+10 is 15, times 2 is 30. After + or - a
  // percentage is taken of that value, so +10% of 50 adds 5; after * or / it is a plain fraction,
  // so 3/50% is 6. A bare number multiplies. Division by zero and unknown steps leave the value
  // alone.
  const std::vector<Case> cases = {
      {"@+10;@*2", 5, 30}, {"@+10%", 50, 55}, {"@/0", 7, 7},  {"@3", 4, 12},    {"@-50%;@+1", 10, 6},
      {"@", 9, 9},         {"@+", 9, 9},      {"@*", 9, 9},   {"@#", -2, 2},    {"@!", 3, -3},
      {"@$", 4, 0.25},     {"@$", 0, 0},      {"@^2", 3, 9},  {"@/50%", 3, 6},  {"@*50%", 8, 4},
      {"@;@+1", 1, 2},     {"@x5;@+1", 1, 2}, {"@-1,5", 3, 1.5}, {"@+1e2", 1, 101},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(EvaluateExpression(Counted(c.expression), c.value), c.expected, 1e-9) << c.expression;
  }
}

TEST(NumberText, PowerOfANonPositiveValueIsRefused) {
  for (double value : {0.0, -4.0}) {
    EXPECT_FALSE(TryEvaluateExpression(Counted("@^2"), value).has_value()) << value;
    // Starting one lower cancels the @+1, so the power step meets 0 or -4 again, this time in the
    // middle of a list.
    EXPECT_FALSE(TryEvaluateExpression(Counted("@+1;@^50%"), value - 1).has_value()) << value;
    EXPECT_EQ(EvaluateExpression(Counted("@^0.5"), value), value);
  }
  // Any step that leaves the finite range refuses the expression too.
  EXPECT_FALSE(TryEvaluateExpression(Counted("@*1e308;@*10"), 10).has_value());
  // The power is judged by the running value, not the starting one: -1+2 is 1, which may be
  // squared, while 1-1 in the next check is 0 and may not.
  EXPECT_EQ(*TryEvaluateExpression(Counted("@+2;@^2"), -1), 1);
  EXPECT_FALSE(TryEvaluateExpression(Counted("@-1;@^2"), 1).has_value());
}

}  // namespace
