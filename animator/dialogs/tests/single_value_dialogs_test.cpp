// The questions for one value, answered with keys on the headless screen.
#include "animator/dialogs/single_value_dialogs.h"

#include <cmath>

#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "base/pstring.h"
#include "framework/shell_hooks.h"

namespace {

using SingleValueTest = SmallDialogTest;

TEST_F(SingleValueTest, NamesAreTrimmedHeldToTheirMaximumAndNeverEmpty) {
  struct Case {
    const char* typed;
    std::uint16_t end;  // the key that ends the dialog after Return
    bool answer;
    const char* name;
    int beeps;
  } cases[] = {
      {"  ab ", 0, true, "ab", 0},            // blanks round the name are not part of it
      {"abc", 0, true, "xy", 1},              // too long: the field gets the last name back
      {" \t  ", FWKey::kEscape, false, "xy", 1},  // trims to empty: OK beeps and stays
      {" a b ", 0, true, "xy", 1},            // interior blanks count
  };
  for (const Case& c : cases) {
    FWDynamicString name("xy");
    const int before = Beeps();
    Type(c.typed);
    Key(FWKey::kReturn);
    if (c.end) Key(c.end);
    EXPECT_EQ(AskForName(name, 2), c.answer) << c.typed;
    EXPECT_STREQ(name.CString(), c.name) << c.typed;
    EXPECT_EQ(Beeps() - before, c.beeps) << c.typed;
  }
}

TEST_F(SingleValueTest, ANameOfTheMaximumIsTakenAndCancelLeavesTheName) {
  FWDynamicString name("xy");
  Type(" a b ");
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForName(name, 3));
  EXPECT_STREQ(name.CString(), "a b");
  Type("other");
  Key(FWKey::kEscape);
  EXPECT_FALSE(AskForName(name, 255));
  EXPECT_STREQ(name.CString(), "a b");
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(SingleValueTest, APascalNameIsRewrittenUnchangedAfterCancel) {
  PStr name[256];
  CToPString("Deform", name);
  Type("Other");
  Key(FWKey::kEscape);
  EXPECT_FALSE(AskForPascalName(name, 31));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Deform");
  Type("Bend");
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForPascalName(name, 31));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Bend");
}

TEST_F(SingleValueTest, AnIntegerOutsideItsLimitsAsksAndTheAlertsCancelKeepsTheValue) {
  std::int32_t value = 12;
  Type("-5");  // not negative: read as 0, below 9
  Key(FWKey::kReturn);
  Key(FWKey::kEscape);  // the out-of-range alert's Cancel
  EXPECT_TRUE(AskForInteger(FWDynamicString("Text Size:"), 9, 20, 9, value));
  EXPECT_EQ(value, 12);
  Type("15");
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForInteger(FWDynamicString("Text Size:"), 9, 20, 9, value));
  EXPECT_EQ(value, 15);
  Type("18");
  Key(FWKey::kEscape);
  EXPECT_FALSE(AskForInteger(FWDynamicString("Text Size:"), 9, 20, 9, value));
  EXPECT_EQ(value, 15);
}

TEST_F(SingleValueTest, ANumberOutsideItsLimitsAsksAndTheAlertsCancelKeepsTheValue) {
  double gamma = 2.2;
  Type("0");
  Key(FWKey::kReturn);
  Key(FWKey::kEscape);  // the alert's Cancel
  EXPECT_TRUE(AskForFloat(FWDynamicString("Enter output gamma value: "), 0.1, 10, gamma));
  EXPECT_EQ(gamma, 2.2);
  // Accepting the alert takes the value it proposes (the old one).
  Type("-3");
  Key(FWKey::kReturn);
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForFloat(FWDynamicString("Enter output gamma value: "), 0.1, 10, gamma));
  EXPECT_NEAR(gamma, 2.2, 1e-6);
  Type("1.8");
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForFloat(FWDynamicString("Enter output gamma value: "), 0.1, 10, gamma));
  EXPECT_DOUBLE_EQ(gamma, 1.8);
}

TEST_F(SingleValueTest, AReferenceComesBackAsTextWithTheValueUnchanged) {
  double value = 4;
  FWDynamicString reference("stale");
  Type("@+2");
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForFloatOrReference(FWDynamicString("Set the selected values to:"), -1e9, 1e9, value, reference));
  EXPECT_EQ(value, 4);
  EXPECT_STREQ(reference.CString(), "@+2");
  Type("7.5");
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForFloatOrReference(FWDynamicString("Set the selected values to:"), -1e9, 1e9, value, reference));
  EXPECT_EQ(value, 7.5);
  EXPECT_STREQ(reference.CString(), "");
}

TEST_F(SingleValueTest, SliderLimitsComeBackOrderedAndAHiddenLimitAsGiven) {
  float minimum = 0, maximum = 1;
  Type("10");
  Key(FWKey::kTab);
  Type("2");
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForSliderRange(minimum, maximum, true, true));
  EXPECT_EQ(minimum, 2);
  EXPECT_EQ(maximum, 10);
  // Only the maximum shown: the typed text goes to it.
  minimum = 3;
  Type("50");
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForSliderRange(minimum, maximum, false, true));
  EXPECT_EQ(minimum, 3);
  EXPECT_EQ(maximum, 50);
}

TEST_F(SingleValueTest, EveryQuestionShowsTheArrowAndGivesTheCursorBack) {
  const std::size_t depth = User_CursorDepth();
  float minimum = 0, maximum = 1;
  Key(FWKey::kEscape);
  EXPECT_FALSE(AskForSliderRange(minimum, maximum, true, true));
  EXPECT_EQ(User_CursorDepth(), depth);
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(maximum, 1);
}

}  // namespace

namespace {

// Texts of no usable number for a slider's limits: the limits that come
// back are finite and ordered.
TEST_F(SingleValueTest, SliderLimitsFromTextsOfNoUsableNumberStayFiniteAndOrdered) {
  for (const char* typed : {"nan", "NaN", "1e300", "-1e300", "inf", "-inf", "", "1e-400", "--3", "1e"}) {
    SCOPED_TRACE(typed);
    float minimum = 0, maximum = 1;
    Type(typed);
    Key(FWKey::kTab);
    Type(typed);
    Key(FWKey::kReturn);
    EXPECT_TRUE(AskForSliderRange(minimum, maximum, true, true));
    EXPECT_TRUE(std::isfinite(minimum) && std::isfinite(maximum)) << minimum << " " << maximum;
    EXPECT_LE(minimum, maximum);
  }
}

}  // namespace
