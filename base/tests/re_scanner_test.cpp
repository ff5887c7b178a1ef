#include "base/re_scanner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Case {
  const char* text;
  bool accepted;
};

void ExpectMatches(const char* pattern, const std::vector<Case>& cases, bool caseSensitive = false) {
  REScanner scanner;
  scanner.Init(false, caseSensitive);
  scanner.AddPattern(pattern, 1);
  scanner.Build();
  for (const Case& c : cases) EXPECT_EQ(scanner.Matches(c.text), c.accepted) << pattern << " on '" << c.text << "'";
}

std::vector<int> Tokens(REScanner& scanner, const char* text, bool skip = true) {
  scanner.SetInput(text);
  std::vector<int> tokens;
  for (int i = 0; i < 50; ++i) {
    const int token = scanner.NextToken(nullptr, skip);
    tokens.push_back(token);
    if (token == REScanner::kEndOfInput || token == REScanner::kNotReady) break;
  }
  return tokens;
}

TEST(REScanner, PrefixClosedPatternsAcceptEveryPrefix) {
  ExpectMatches("(on | off)%", {{"O", true}, {"on", true}, {"OF", true}, {"oFf", true}, {"", true},
                                {"ox", false}, {"offf", false}, {"n", false}});
  ExpectMatches("((\\+?)([0-9]+))%", {{"+", true}, {"+12", true}, {"12", true}, {"", true},
                                      {"-1", false}, {"1.5", false}, {"1+", false}});
  // '#' is every non-empty prefix.
  ExpectMatches("(abc)#", {{"a", true}, {"ab", true}, {"abc", true}, {"", false}, {"b", false}});
}

TEST(REScanner, OperatorsSetsAndEscapes) {
  ExpectMatches("a b* c", {{"ac", true}, {"abbbc", true}, {"a c", false}});
  ExpectMatches("x(ab)+", {{"xab", true}, {"xabab", true}, {"x", false}, {"xa", false}});
  ExpectMatches("[a-c x]?z", {{"z", true}, {"bz", true}, {"xz", true}, {"dz", false}});
  ExpectMatches("a.b", {{"a.b", true}, {"axb", false}});
  ExpectMatches("\\x41\\X42\\*", {{"AB*", true}, {"ab*", false}}, true);
  ExpectMatches("\\ +", {{"  ", true}, {"", false}});
  ExpectMatches("a[]b", {{"ab", true}});
  ExpectMatches("", {{"", true}, {"a", false}});
}

TEST(REScanner, CaseIsIgnoredUnlessSensitive) {
  ExpectMatches("abc", {{"ABC", true}, {"aBc", true}});
  ExpectMatches("abc", {{"abc", true}, {"ABC", false}}, true);
  ExpectMatches("[a-c]", {{"B", true}}, false);
}

TEST(REScanner, InvalidPatternsAreDroppedAndOthersStillWork) {
  const char* invalid[] = {"(ab", "ab)", "[ab", "[z-a]", "[a-a]", "[a-]", "a^b", "a]", "-", "*a", "ab\\", "\\x00"};
  for (const char* pattern : invalid) {
    REScanner scanner;
    scanner.Init(false, false);
    scanner.AddPattern(pattern, 7);
    scanner.AddPattern("[0-9]+", 1);
    scanner.Build();
    EXPECT_EQ(Tokens(scanner, "12"), (std::vector<int>{1, -1})) << pattern;
    EXPECT_EQ(scanner.PositionCount(), 11) << pattern << ": positions of a dropped pattern are given back";
  }
}

TEST(REScanner, PatternBeyondPositionLimitIsDropped) {
  std::string huge;
  for (int i = 0; i < 9; ++i) huge += "[\\x01-\\xff]";  // 9 x 255 positions
  REScanner scanner;
  scanner.Init(false, false);
  scanner.AddPattern("q", 1);
  scanner.AddPattern(huge.c_str(), 2);
  scanner.Build();
  EXPECT_EQ(scanner.PositionCount(), 2);
  EXPECT_TRUE(scanner.Matches("q"));
  EXPECT_FALSE(scanner.Matches("qqqqqqqqq"));
}

TEST(REScanner, LongestMatchAndFirstPatternWins) {
  REScanner scanner;
  scanner.Init(true, false);
  scanner.AddPattern("if", 10);
  scanner.AddPattern("[a-z]+", 11);
  scanner.AddPattern("[0-9]+", 12);
  scanner.Build();
  EXPECT_EQ(Tokens(scanner, "if iff  42x!"), (std::vector<int>{10, 11, 12, 11, -3, -1}));
  // Without the skip flag the blanks come back as token -2.
  EXPECT_EQ(Tokens(scanner, "if  7", false), (std::vector<int>{10, -2, 12, -1}));
  EXPECT_TRUE(scanner.Matches("  iff "));
  EXPECT_TRUE(scanner.MatchesOnly("  iff "));
  EXPECT_FALSE(scanner.Matches("if 7"));
}

TEST(REScanner, NotReadyUntilBuiltAndGivenInput) {
  REScanner scanner;
  scanner.Init(false, false);
  scanner.AddPattern("a", 1);
  scanner.SetInput("a");
  EXPECT_EQ(scanner.NextToken(), REScanner::kNotReady);
  EXPECT_FALSE(scanner.Matches("a"));
  scanner.Build();
  EXPECT_EQ(scanner.NextToken(), 1);
  REScanner fresh;
  fresh.Init(false, false);
  fresh.AddPattern("a", 1);
  fresh.Build();
  EXPECT_EQ(fresh.NextToken(), REScanner::kNotReady);  // no input set
}

TEST(REScanner, EmptyMatchIsReturnedOnceForEmptyInput) {
  REScanner scanner;
  scanner.Init(false, false);
  scanner.AddPattern("a*", 3);
  scanner.Build();
  EXPECT_EQ(Tokens(scanner, ""), (std::vector<int>{3, -1}));
  EXPECT_EQ(Tokens(scanner, "aa"), (std::vector<int>{3, -1}));
  // Token numbers -1 and -4 are refused.
  scanner.Init(false, false);
  scanner.AddPattern("a", REScanner::kEndOfInput);
  scanner.AddPattern("b", REScanner::kNotReady);
  scanner.Build();
  EXPECT_EQ(Tokens(scanner, "ab"), (std::vector<int>{-3, -3, -1}));
}

TEST(REScanner, MatchesLeavesTheScannersInputAlone) {
  REScanner scanner;
  scanner.Init(true, false);
  scanner.AddPattern("[0-9]+", 1);
  scanner.AddPattern("[a-z]+", 2);
  scanner.Build();
  scanner.SetInput("12 ab");
  EXPECT_EQ(scanner.NextToken(), 1);
  EXPECT_TRUE(scanner.Matches("xyz"));
  EXPECT_EQ(scanner.NextToken(), 2);
  EXPECT_EQ(scanner.NextToken(), -1);
}

TEST(REScanner, AutomatonIsMinimised) {
  REScanner scanner;
  scanner.Init(false, false);
  scanner.AddPattern("ab | cb", 1);
  scanner.Build();
  // start, after a-or-c, accepting: the two middle states merge.
  EXPECT_EQ(scanner.StateCount(), 3);
  EXPECT_TRUE(scanner.Matches("cb"));
  EXPECT_FALSE(scanner.Matches("ac"));
}

struct NumberAction : RETokenAction {
  void ComputeValue() override { value = std::atof(text.Data()); }
  double value = 0;
};

std::unique_ptr<RETokenAction> MakeNumberAction() { return std::make_unique<NumberAction>(); }

TEST(REScanner, ActionsReceiveTheMatchedText) {
  REScanner scanner;
  scanner.Init(true, false);
  scanner.AddPattern("[0-9]+(.[0-9]+)?", 1, MakeNumberAction);
  scanner.AddPattern("[a-z]+", 2);
  scanner.Build();
  scanner.SetInput(" 2.5 kg");
  std::unique_ptr<RETokenAction> action;
  EXPECT_EQ(scanner.NextToken(&action), 1);
  ASSERT_TRUE(action);
  EXPECT_EQ(std::string(action->text.Data()), "2.5");
  EXPECT_DOUBLE_EQ(static_cast<NumberAction&>(*action).value, 2.5);
  EXPECT_EQ(scanner.NextToken(&action), 2);
  EXPECT_FALSE(action);
}

}  // namespace
