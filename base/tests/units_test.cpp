/*
 * Checks the units of length and angle in both directions: values to text through Format, and
 * typed text to a value and unit through a scanner. Every unit is a single instance in a linked
 * list, and each adds its own grammar to the scanner. A match returns the unit's id as the token,
 * with an action that carries the number. The default length unit is shared by the whole process,
 * so the test that changes it sets it back.
 */
#include "base/units.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <string>
#include <vector>

#include "base/fw_string.h"

namespace {

// Collects the text by its length, so that it can be compared as a std::string.
std::string Formatted(const FWUnit& unit, double value) {
  FWStr<255> text;
  unit.Format(value, text);
  return std::string(text.Data(), text.Length());
}

// After rounding to four decimals, trailing zeros and a bare point go: 2.99996 becomes 3.0000 and
// is written 3, and 0.00004 becomes a plain 0.
TEST(Units, FormatUnitNumberRoundsToFourDecimals) {
  const std::vector<std::pair<double, const char*>> cases = {
      {2.5, "2.5"}, {2.99996, "3"}, {1.23456, "1.2346"}, {-1.0, "-1"}, {0, "0"}, {0.00004, "0"}, {-0.25, "-0.25"},
      {1e12, "1000000000000"}};
  for (auto [value, expected] : cases) {
    char buffer[64];
    const int length = FormatUnitNumber(value, buffer);
    EXPECT_EQ(std::string(buffer, length), expected) << value;
  }
}

// Values too large for a plain whole part stay within the 32 bytes the
// buffer is promised, and the length counts the bytes really written.
TEST(Units, FormatUnitNumberOfHugeValuesFitsItsBuffer) {
  // Written out in full, 1e40 has 41 digits and the largest double 309, so these need an exponent
  // form to fit.
  for (double value : {1e40, -1e300, 1.7976931348623157e308}) {
    char buffer[32];
    const int length = FormatUnitNumber(value, buffer);
    ASSERT_LT(length, 32) << value;
    EXPECT_EQ(std::strlen(buffer), std::size_t(length)) << value;
    // The comparison is exact, so the text has to keep enough digits to give back the same double.
    EXPECT_EQ(std::strtod(buffer, nullptr), value);
  }
}

TEST(Units, FormatWithMarksAndImperialForms) {
  // A quarter foot is 3 inches. Parts that are zero are left out, so -0.5 shows only its inches,
  // but a value of 0 still prints 0'.
  EXPECT_EQ(Formatted(FWFoot::Instance(), 5.25), "5' 3\"");
  EXPECT_EQ(Formatted(FWFoot::Instance(), 0), "0'");
  EXPECT_EQ(Formatted(FWFoot::Instance(), -0.5), "-6\"");
  EXPECT_EQ(Formatted(FWFoot::Instance(), 2), "2'");
  // Half a yard is 1.5 feet, written 1' 6"; the dash joins it to the yards and is no minus sign.
  EXPECT_EQ(Formatted(FWYard::Instance(), 2.5), "2yd.-1' 6\"");
  EXPECT_EQ(Formatted(FWYard::Instance(), 0), "0'");
  EXPECT_EQ(Formatted(FWMile::Instance(), 1), "1mi.");
  // Below one mile the value goes over to feet: 0.5 * 5280 = 2640. Zero yards are likewise shown
  // as feet.
  EXPECT_EQ(Formatted(FWMile::Instance(), -0.5), "-2640'");
  EXPECT_EQ(Formatted(FWInch::Instance(), 0), "0\"");
  EXPECT_EQ(Formatted(FWFloatingInch::Instance(), 1.5), "1.5\"");
  EXPECT_EQ(Formatted(FWDegree::Instance(), 45), "45deg");
  EXPECT_EQ(Formatted(FWMinuteArc::Instance(), 7.5), "7.5'");
  EXPECT_EQ(Formatted(FWSecondArc::Instance(), 3), "3\"");
  EXPECT_EQ(Formatted(FWMeter::Instance(), 1.23456), "1.2346m");
  EXPECT_EQ(Formatted(FWDecameter::Instance(), 2), "2dkm");
}

TEST(Units, ListRunsFromMeterToRadian) {
  std::vector<std::string> names;
  // The walk starts at First and ends at the null Next of the last unit. The expected list fixes
  // the order as well as the members.
  for (const FWUnit* unit = FWUnit::First(); unit; unit = unit->Next()) names.push_back(unit->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"meter", "mile", "millimeter", "yard", "floating inch", "inch", "foot",
                                             "kilometer", "centimeter", "decimeter", "decameter", "second of arc",
                                             "minute of arc", "degree", "radian"}));
  // Compared exactly: the factor is built on pi written with eleven decimals, and a longer pi
  // would give a different double.
  EXPECT_EQ(FWDegree::Instance().Factor(), 3.14159265359 / 180);
  EXPECT_EQ(FWSecondArc::Instance().Factor(), FWDegree::Instance().Factor() / 3600);
  // The id doubles as the token the scanner returns for this unit, so it has to match the readings
  // further down.
  EXPECT_EQ(FWYard::Instance().GetUnitId(), -107);
  EXPECT_EQ(FWFoot::Instance().GetSystem(), 1);
  EXPECT_EQ(FWRadian::Instance().GetSystem(), 0);
  EXPECT_FALSE(FWDecimeter::Instance().IsCommonUnit());
  EXPECT_TRUE(FWKilometer::Instance().IsCommonUnit());
}

// Each unit's size in metres or radians; a mile is 1609.344 m exactly, not
// the 1609 of older tables.
TEST(Units, EachUnitHasItsSizeInTheBaseUnit) {
  const struct {
    const FWUnit& unit;
    double size;
  } sizes[] = {
      {FWMeter::Instance(), 1},
      {FWMile::Instance(), 1609.344},
      {FWMillimeter::Instance(), 0.001},
      {FWYard::Instance(), 0.9144},
      {FWFloatingInch::Instance(), 0.0254},
      {FWInch::Instance(), 0.0254},
      {FWFoot::Instance(), 0.3048},
      {FWKilometer::Instance(), 1000},
      {FWCentimeter::Instance(), 0.01},
      {FWDecimeter::Instance(), 0.1},
      {FWDecameter::Instance(), 10},
      {FWSecondArc::Instance(), 4.848136811095679e-06},
      {FWMinuteArc::Instance(), 0.00029088820866574077},
      {FWDegree::Instance(), 0.017453292519944444},
      {FWRadian::Instance(), 1},
  };
  // The tolerance is relative to the size, so small units are held as tightly as large ones. It is
  // also too narrow for angle factors made from a more exact pi, which differ by about 7e-14 of
  // their size.
  for (const auto& s : sizes) EXPECT_NEAR(s.unit.Factor(), s.size, s.size * 1e-15) << s.unit.GetName();
  // A mile is 1760 yards and 5280 feet.
  EXPECT_NEAR(FWMile::Instance().Factor() / FWYard::Instance().Factor(), 1760, 1e-9);
  EXPECT_NEAR(FWMile::Instance().Factor() / FWFoot::Instance().Factor(), 5280, 1e-9);
}

// A typed text with the token and the number it should give; the token equals the id of the unit
// recognised.
struct Reading {
  const char* text;
  int token;
  double value;
};

TEST(Units, MeasurementsAreReadBackWithTheirUnit) {
  REScanner scanner;
  scanner.Init(true, false);
  // All grammars have to be added before Build, and Build has to run before the first input.
  for (const FWUnit* unit = FWUnit::First(); unit; unit = unit->Next()) unit->AddGrammar(scanner);
  scanner.Build();
  // Puts a limit on the size of the combined grammar, so a unit with a long pattern can fail here
  // rather than in the readings.
  ASSERT_LE(scanner.PositionCount(), 2048);

  const std::vector<Reading> readings = {
      {"2.5m", -100, 2.5},     {"3meter", -100, 3},  {"-1,5cm", -101, -1},   {"7mm", -103, 7},
      {"2km", -104, 2},        {"4dkm", -110, 4},     {"6'", -106, 6},        {"6feet", -106, 6},
      {"1.5ft.", -106, 1.5},   {"2yd", -107, 2},      {"3mi", -108, 3},       {"12\"", -109, 12},
      {"2in", -109, 2},       {"5 3/4\"", -105, 5.75}, {"-2 1/2in", -105, -2.5}, {"0.5rad", -201, 0.5},
      {"10deg", -202, 10},     {"30min.", -203, 30},  {"4sec.", -204, 4},     {"m", -100, 0},
  };
  // Inches come back under two ids: -105 with a fraction and -109 without. The minus covers the
  // whole mixed number, so -2 1/2 is -2.5. A comma ends the value though the text still matches,
  // so -1,5cm reads as -1. A unit without a number reads as 0.
  for (const Reading& r : readings) {
    scanner.SetInput(r.text);
    std::unique_ptr<RETokenAction> action;
    EXPECT_EQ(scanner.NextToken(&action), r.token) << r.text;
    // The number is in the action, not in the token. The unique_ptr keeps ownership, so this
    // pointer is good only for this round of the loop.
    auto* measurement = dynamic_cast<FWUnitTokenAction*>(action.get());
    ASSERT_NE(measurement, nullptr) << r.text;
    EXPECT_DOUBLE_EQ(measurement->value, r.value) << r.text;
    EXPECT_EQ(measurement->unit->GetUnitId(), r.token) << r.text;
  }
  // A blank ends the number: what was typed so far is a prefix of an inch text.
  scanner.SetInput("3 m");
  EXPECT_EQ(scanner.NextToken(), -105);
}

TEST(Units, RationalInchActionReadsFractions) {
  const std::vector<std::pair<const char*, double>> cases = {
      {"5 3/4\"", 5.75}, {"-3/4\"", -0.75}, {"+1/8in", 0.125}, {"7/0\"", 0}, {"\"", 0}};
  for (auto [text, value] : cases) {
    // The action is filled by hand, without a scanner. A fraction over 0 gives 0 instead of
    // dividing, and so does a mark with no number before it.
    FWRationalInchAction action;
    action.text.Set(text);
    action.ComputeValue();
    EXPECT_DOUBLE_EQ(action.value, value) << text;
    EXPECT_EQ(action.unit, &FWInch::Instance());
  }
}

TEST(Units, ABareNumberIsReadInTheDefaultUnitAndUnitsStillWin) {
  struct Case {
    bool angles;
    const char* text;
    int token;
    double value;
    const FWUnit* unit;
  };
  // Set to something other than metres, so that a bare 3 read in centimetres shows the default is
  // really used.
  FWSetDefaultLengthUnit(FWCentimeter::Instance());
  const Case cases[] = {
      {false, "3", kDefaultLengthToken, 3, &FWCentimeter::Instance()},
      {false, "-2.5", kDefaultLengthToken, -2.5, &FWCentimeter::Instance()},
      {false, "4m", -100, 4, &FWMeter::Instance()},
      {false, "7mm", -103, 7, &FWMillimeter::Instance()},
      {true, "45", kDefaultAngleToken, 45, &FWDegree::Instance()},
      {true, "0.5rad", -201, 0.5, &FWRadian::Instance()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Whether lengths or angles are read is decided when the grammar is added, so each case builds
    // a scanner of its own.
    REScanner scanner;
    scanner.Init(true, false);
    FWAddMeasurementGrammar(scanner, c.angles);
    scanner.Build();
    scanner.SetInput(c.text);
    std::unique_ptr<RETokenAction> action;
    EXPECT_EQ(scanner.NextToken(&action), c.token);
    auto* measurement = dynamic_cast<FWUnitTokenAction*>(action.get());
    ASSERT_NE(measurement, nullptr);
    EXPECT_DOUBLE_EQ(measurement->value, c.value);
    EXPECT_EQ(measurement->unit, c.unit);
  }
  // An empty text is 0 in the default unit.
  FWDefaultAngleAction empty;
  empty.ComputeValue();
  EXPECT_EQ(empty.value, 0);
  EXPECT_EQ(empty.unit, &FWDegree::Instance());
  // Back to metres, so that tests run later in this process do not read bare numbers as
  // centimetres.
  FWSetDefaultLengthUnit(FWMeter::Instance());
}

TEST(Units, LengthsComeBeforeAnglesAndLargerUnitsFirst) {
  EXPECT_TRUE(FWUnitBefore(FWKilometer::Instance(), FWMeter::Instance()));
  EXPECT_FALSE(FWUnitBefore(FWMeter::Instance(), FWKilometer::Instance()));
  // Kind outweighs size: a millimetre comes before a radian though its factor is 0.001 against 1.
  // Within one kind the larger factor goes first, as with radian before degree.
  EXPECT_TRUE(FWUnitBefore(FWMillimeter::Instance(), FWRadian::Instance()));
  EXPECT_FALSE(FWUnitBefore(FWRadian::Instance(), FWMillimeter::Instance()));
  EXPECT_TRUE(FWUnitBefore(FWRadian::Instance(), FWDegree::Instance()));
}

}  // namespace
