/*
 * Checks the grammars that decide whether the text typed so far may stand in a number field.
 * GetNumberGrammar picks one by kind, with a flag that lets lists of @ expressions in beside plain
 * numbers, and Matches judges the whole text.
 */
#include "base/number_grammar.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Case {
  int kind;
  bool withList;
  const char* text;
  bool accepted;
};

TEST(NumberGrammar, AcceptsEveryPrefixOfItsNumbers) {
  // Unfinished text such as "-", "1e" or "OF" has to pass, or the user could not type on to a full
  // number or word. Kind 0 takes a plus but no minus.
  const std::vector<Case> cases = {
      {1, false, "", true},      {1, false, "-", true},      {1, false, "-12", true},   {1, false, "+7", true},
      {1, false, "a", false},    {1, false, "1-", false},    {1, false, "1.5", false},  {0, false, "-", false},
      {0, false, "12", true},    {0, false, "+", true},      {2, false, "-1", false},   {2, false, ".5", true},
      {3, false, "1,5", true},   {3, false, "1e-3", true},   {3, false, "1e", true},    {3, false, "-2.", true},
      {3, false, ",25", true},   {3, false, "1.2.3", false}, {3, false, "1e5e", false}, {3, false, "e5", false},
      {3, false, "1E+", true},   {4, false, "O", true},      {4, false, "OF", true},    {4, false, "on", true},
      {4, false, "onf", false},  {4, false, "1", false},     {1, true, "@*2", true},
  };
  for (const Case& c : cases) {
    const NumberGrammar* grammar = GetNumberGrammar(c.kind, c.withList);
    // Matches is called through this pointer, so a null one must end the test first.
    ASSERT_NE(grammar, nullptr);
    EXPECT_EQ(grammar->Matches(c.text), c.accepted) << "grammar " << c.kind << " on '" << c.text << "'";
  }
}

TEST(NumberGrammar, ValueListsAreAcceptedWhereAsked) {
  const NumberGrammar* withList = GetNumberGrammar(1, true);
  const char* accepted[] = {"@*2", "@+1;@#", "12", "-3", "@", "@+", "@+10;@*2", "@-50%;@+1", "@3", "@$", "@!;@+.5e2%"};
  for (const char* text : accepted) EXPECT_TRUE(withList->Matches(text)) << text;
  // Each step needs its own @, and a list cannot start with a plain number. The # step takes no
  // operand.
  const char* refused[] = {"@#2", "@++1", "@*2;*3", "12;@+1", "@+1%%", "@x"};
  for (const char* text : refused) EXPECT_FALSE(withList->Matches(text)) << text;

  EXPECT_FALSE(GetNumberGrammar(1, false)->Matches("@*2"));
  EXPECT_TRUE(GetNumberGrammar(5, false)->Matches("@*2"));
  EXPECT_FALSE(GetNumberGrammar(5, false)->Matches("12"));
  // Kind 5 is the list by itself, so the flag changes nothing and both calls return the same
  // object.
  EXPECT_EQ(GetNumberGrammar(5, true), GetNumberGrammar(5, false));
  EXPECT_EQ(GetNumberGrammar(6, false), nullptr);
  EXPECT_EQ(GetNumberGrammar(-1, true), nullptr);
}

}  // namespace
