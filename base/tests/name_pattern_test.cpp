/*
 * Fixes the matching rules of a wildcard pattern and the lookup of a default font height. A
 * pattern is compiled from counted text with a chosen wildcard character and case flag, then
 * matched against texts; compiling again replaces its contents. The font test swaps a shared
 * provider and must put the old one back.
 */
#include "base/name_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/font_metrics.h"
#include "base/tests/counted_text.h"

namespace {

struct Case {
  const char* pattern;
  const char* text;
  bool matches;
  bool caseSensitive = true;
};

// A literal run that fails midway is not retried from a later start: "%box" rejects "bbox" because
// the first b is taken and the second is not an o.
TEST(NamePattern, WildcardMatchingWithoutBacktracking) {
  const std::vector<Case> cases = {
      {"%box", "box", true},     {"%box", "mybox", true},  {"%box", "boxes", false}, {"box%", "boxes", true},
      {"box%", "box", false},    {"b%x", "bx", true},      {"b%x", "box", true},     {"x", "x", true},
      {"x", "xx", false},        {"x", "", false},         {"%", "", false},         {"%", "anything", true},
      {"", "", false},           {"", "a", false},         {"a%bc", "abxbc", false}, {"a%bc", "axbc", true},
      {"BOX%", "boxes", true, false}, {"BOX%", "boxes", false}, {"%a%", "ba", true},  {"%a%", "bab", true},
      {"b%x%", "bx", true},      {"a%%%c", "abbc", true},  {"%box", "bbox", false},
  };
  for (const Case& c : cases) {
    NamePattern pattern;
    CompilePattern(pattern, Counted(c.pattern), '%', c.caseSensitive);
    EXPECT_EQ(MatchPattern(pattern, Counted(c.text)), c.matches) << c.pattern << " on " << c.text;
  }
}

TEST(NamePattern, LongPatternsStayWithinTheTable) {
  const std::string long_text(255, 'a');
  NamePattern pattern;
  CompilePattern(pattern, Counted(long_text), '*', true);
  EXPECT_TRUE(MatchPattern(pattern, Counted(long_text)));
  EXPECT_FALSE(MatchPattern(pattern, Counted(std::string(254, 'a'))));
  // The trailing wildcard needs a character of its own, so 255 letters match and 254 do not.
  CompilePattern(pattern, Counted(std::string(254, 'a') + "*"), '*', true);
  EXPECT_TRUE(MatchPattern(pattern, Counted(std::string(255, 'a'))));
  EXPECT_FALSE(MatchPattern(pattern, Counted(std::string(254, 'a'))));
}

TEST(FontMetrics, DefaultFontHeightAsksTheInstalledProvider) {
  EXPECT_EQ(DefaultFontHeight(), 0);
  std::vector<int> asked;
  auto previous = SetFontMetricsProvider([&](std::int16_t family, std::int16_t size, std::int16_t style,
                                             FWFontMetrics& metrics) {
    asked = {family, size, style};
    metrics = {11, 3, 1};
    return true;
  });
  // 14 is 11 + 3; the third metric is not added.
  EXPECT_EQ(DefaultFontHeight(), 14);
  EXPECT_EQ(asked, (std::vector<int>{1, 9, 0}));
  // The provider captures a local by reference, so it must not stay installed after the test.
  SetFontMetricsProvider(std::move(previous));
  EXPECT_EQ(DefaultFontHeight(), 0);
}

}  // namespace
