#include "base/units.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/c_number_text.h"
#include "base/number_grammar.h"
#include "base/fw_string.h"

namespace {

// The degree factor is computed from this value of pi, as stored files expect.
constexpr double kDegree = 3.14159265359 / 180.0;

struct UnitInfo {
  std::int16_t id;
  const char* name;
  double factor;
  int system;
  bool common;
  const char* unitPattern;  // what follows the number
};

enum UnitIndex { kMeter, kCentimeter, kDecimeter, kMillimeter, kKilometer, kDecameter, kFoot, kInch,
                 kFloatingInch, kYard, kMile, kRadian, kDegree_, kMinuteArc, kSecondArc };

const UnitInfo kUnits[] = {
    {-100, "meter", 1.0, 0, true, "(m(eter)% | m.?)"},
    {-101, "centimeter", 0.01, 0, true, "(c(entimeter)% | cm.?)"},
    {-102, "decimeter", 0.1, 0, false, "(d(ecimeter)% | dm.?)"},
    {-103, "millimeter", 0.001, 0, true, "(mil(limeter)% | mm.?)"},
    {-104, "kilometer", 1000.0, 0, true, "(k(ilometer)% | km.?)"},
    {-110, "decameter", 10.0, 0, false, "(deca(meter)% | dkm.?)"},
    {-106, "foot", 0.3048, 1, true, "(' | f(eet)% | f(oot)% | ft.?)"},
    {-105, "inch", 0.0254, 1, true, nullptr},
    {-109, "floating inch", 0.0254, 1, false, "(\" | i(nches)% | in.?)"},
    {-107, "yard", 0.9144, 1, false, "(y(ard)% | yd.?)"},
    {-108, "mile", 1609.344, 1, true, "mi(le)%"},  // the international mile, exactly
    {-201, "radian", 1.0, 0, true, "r(ad)%.?"},
    {-202, "degree", kDegree, 0, true, "d(eg)%.?"},
    {-203, "minute of arc", kDegree / 60, 0, true, "' | m(in.)%"},
    {-204, "second of arc", kDegree / 3600, 0, true, "\" | s(ec.)%"},
};

// Whole inches with spaces and a fraction, or a fraction alone, then the inch words.
const char* const kRationalInchPattern = R"re(((((([\+ \-]?)([0-9]+))\x20+) ? ([0-9]+ \/ [0-9]+ ))? (" | i(nches)% | in.?))%)re";

// The unit part is grouped so that an alternation in it (minute and second
// of arc) binds to the number instead of splitting the whole pattern.
std::string UnitPattern(const UnitInfo& info) {
  std::string real = kSignedRealPattern;
  real.pop_back();  // its final '%'
  return "(" + real + "%? (" + info.unitPattern + "))%";
}

std::string NumberText(double value) {
  char buffer[64];
  return std::string(buffer, FormatUnitNumber(value, buffer));
}

// Inches with the inch mark; nothing for 0 unless asked to keep it.
std::string InchesPart(double inches, bool keepZero) {
  if (inches == 0 && !keepZero) return {};
  return NumberText(inches) + "\"";
}

std::string WholeText(const char* format, double whole) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, whole);
  return buffer;
}

// Feet and inches of a non-negative value; empty when both are 0.
std::string FeetForm(double feet) {
  const double whole = std::floor(feet);
  const std::string inches = InchesPart((feet - whole) * 12, false);
  if (whole == 0) return inches;
  std::string text = WholeText("%.0f'", whole);
  if (!inches.empty()) text += " " + inches;
  return text;
}

// Yards or miles ("%.0fyd."), then '-' and the rest in feet.
std::string CompoundForm(double value, const char* wholeFormat, double feetPerUnit) {
  const double whole = std::floor(value);
  const std::string feet = FeetForm((value - whole) * feetPerUnit);
  if (whole == 0) return feet.empty() ? "0'" : feet;
  std::string text = WholeText(wholeFormat, whole);
  if (!feet.empty()) text += "-" + feet;
  return text;
}

std::string ImperialText(double value, std::string (*form)(double)) {
  if (value < 0) return "-" + form(-value);
  return form(value);
}

void SetText(FWString& out, const std::string& text) { out.Set(text.c_str()); }

// Actions of the simple units read the number as the C conversion does and
// stop at the first character that is not part of it.
void ReadSimpleMeasurement(FWUnitTokenAction& action, const FWUnit& unit) {
  action.value = CNumberToDouble(action.text.Data());
  action.unit = &unit;
}

// An optional sign, digits A, then '/' and digits B (A / B), or spaces,
// digits B, one character and digits C (A + B / C).
double ReadRationalInches(const char* p) {
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  auto digits = [&p] {
    double value = 0;
    while (*p >= '0' && *p <= '9') value = value * 10 + (*p++ - '0');
    return value;
  };
  double value = digits();
  if (*p == '/') {
    ++p;
    const double denominator = digits();
    value = denominator != 0 ? value / denominator : 0;
  } else if (*p == ' ') {
    while (*p == ' ') ++p;
    const double numerator = digits();
    if (*p != 0) ++p;
    const double denominator = digits();
    if (denominator != 0) value += numerator / denominator;
  }
  return negative ? -value : value;
}

}  // namespace

int FormatUnitNumber(double x, char* buffer) {
  int n = 0;
  if (!std::isfinite(x)) return CNumberPrintf(buffer, 32, "%g", x);
  if (x < 0) {
    buffer[n++] = '-';
    x = -x;
  }
  double whole = std::floor(x);
  // Five decimals, rounded half up on the last one to four.
  long h = long((x - whole) * 10000 * 10);
  h = (h % 10 < 5) ? h / 10 : h / 10 + 1;
  if (h >= 10000) {
    h -= 10000;
    whole += 1;
  }
  // Past 30 digits the whole part would not fit the buffer; such values have
  // no fraction left to show.
  if (whole >= 1e30) return n + CNumberPrintf(buffer + n, 31, "%.17g", whole);
  n += CNumberPrintf(buffer + n, 32, "%.0f", whole);
  if (h == 0) return n;
  n += std::snprintf(buffer + n, 8, ".%04ld", h);
  while (buffer[n - 1] == '0') buffer[--n] = 0;
  if (buffer[n - 1] == '.') buffer[--n] = 0;
  return n;
}

// The list runs from meter to radian: each unit goes to the head in this order.
struct FWUnitList {
  FWRadian radian;
  FWDegree degree;
  FWMinuteArc minuteArc;
  FWSecondArc secondArc;
  FWDecameter decameter;
  FWDecimeter decimeter;
  FWCentimeter centimeter;
  FWKilometer kilometer;
  FWFoot foot;
  FWInch inch;
  FWFloatingInch floatingInch;
  FWYard yard;
  FWMillimeter millimeter;
  FWMile mile;
  FWMeter meter;
  const FWUnit* head = nullptr;

  FWUnitList() {
    FWUnit* order[] = {&radian, &degree, &minuteArc,    &secondArc, &decameter,  &decimeter, &centimeter, &kilometer,
                       &foot,   &inch,   &floatingInch, &yard,      &millimeter, &mile,      &meter};
    for (FWUnit* unit : order) {
      unit->next_ = head;
      head = unit;
    }
  }

  static const FWUnitList& Get() {
    static const FWUnitList list;
    return list;
  }
};

const FWUnit* FWUnit::First() { return FWUnitList::Get().head; }

#define FW_DEFINE_UNIT(Class, Base, index, member)                                                        \
  Class::Class() : Base(kUnits[index].factor) {}                                                         \
  const Class& Class::Instance() { return FWUnitList::Get().member; }                                    \
  std::int16_t Class::GetUnitId() const { return kUnits[index].id; }                                    \
  const char* Class::GetName() const { return kUnits[index].name; }                                      \
  int Class::GetSystem() const { return kUnits[index].system; }                                          \
  bool Class::IsCommonUnit() const { return kUnits[index].common; }                                      \
  std::unique_ptr<RETokenAction> Class##Action::Create() { return std::make_unique<Class##Action>(); }

// Every unit but the rational inch: a signed real and the unit's words.
#define FW_DEFINE_MEASURED_UNIT(Class, Base, index, member)                                     \
  FW_DEFINE_UNIT(Class, Base, index, member)                                                    \
  void Class::AddGrammar(REScanner& scanner) const {                                            \
    scanner.AddPattern(UnitPattern(kUnits[index]).c_str(), GetUnitId(), &Class##Action::Create); \
  }                                                                                             \
  void Class##Action::ComputeValue() { ReadSimpleMeasurement(*this, Class::Instance()); }

#define FW_DEFINE_SIMPLE_UNIT(Class, Base, index, member, mark) \
  FW_DEFINE_MEASURED_UNIT(Class, Base, index, member)           \
  void Class::Format(double value, FWString& out) const { SetText(out, NumberText(value) + mark); }

FW_DEFINE_SIMPLE_UNIT(FWMeter, FWLengthUnit, kMeter, meter, "m")
FW_DEFINE_SIMPLE_UNIT(FWCentimeter, FWLengthUnit, kCentimeter, centimeter, "cm")
FW_DEFINE_SIMPLE_UNIT(FWDecimeter, FWLengthUnit, kDecimeter, decimeter, "dm")
FW_DEFINE_SIMPLE_UNIT(FWMillimeter, FWLengthUnit, kMillimeter, millimeter, "mm")
FW_DEFINE_SIMPLE_UNIT(FWKilometer, FWLengthUnit, kKilometer, kilometer, "km")
FW_DEFINE_SIMPLE_UNIT(FWDecameter, FWLengthUnit, kDecameter, decameter, "dkm")
FW_DEFINE_SIMPLE_UNIT(FWFloatingInch, FWLengthUnit, kFloatingInch, floatingInch, "\"")

FW_DEFINE_MEASURED_UNIT(FWFoot, FWLengthUnit, kFoot, foot)
void FWFoot::Format(double value, FWString& out) const {
  SetText(out, ImperialText(value, [](double feet) {
            const std::string form = FeetForm(feet);
            return form.empty() ? std::string("0'") : form;
          }));
}

FW_DEFINE_MEASURED_UNIT(FWYard, FWLengthUnit, kYard, yard)
void FWYard::Format(double value, FWString& out) const {
  SetText(out, ImperialText(value, [](double yards) { return CompoundForm(yards, "%.0fyd.", 3); }));
}

FW_DEFINE_MEASURED_UNIT(FWMile, FWLengthUnit, kMile, mile)
void FWMile::Format(double value, FWString& out) const {
  SetText(out, ImperialText(value, [](double miles) { return CompoundForm(miles, "%.0fmi.", 5280); }));
}

FW_DEFINE_UNIT(FWInch, FWLengthUnit, kInch, inch)
void FWInch::Format(double value, FWString& out) const { SetText(out, InchesPart(value, true)); }
void FWInch::AddGrammar(REScanner& scanner) const {
  scanner.AddPattern(kRationalInchPattern, GetUnitId(), &FWInchAction::Create);
}
void FWInchAction::ComputeValue() {
  value = ReadRationalInches(text.Data());
  unit = &FWInch::Instance();
}

FW_DEFINE_SIMPLE_UNIT(FWRadian, FWAngleUnit, kRadian, radian, "rad")
FW_DEFINE_SIMPLE_UNIT(FWDegree, FWAngleUnit, kDegree_, degree, "deg")
FW_DEFINE_SIMPLE_UNIT(FWMinuteArc, FWAngleUnit, kMinuteArc, minuteArc, "'")
FW_DEFINE_SIMPLE_UNIT(FWSecondArc, FWAngleUnit, kSecondArc, secondArc, "\"")

namespace {

const FWLengthUnit* gDefaultLength = nullptr;
const FWAngleUnit* gDefaultAngle = nullptr;

// A signed real without a unit.
std::string BareNumberPattern() {
  std::string real = kSignedRealPattern;
  real.pop_back();  // its final '%'
  return "(" + real + ")%";
}

void ReadBareNumber(FWUnitTokenAction& action, const FWUnit& unit) {
  action.value = action.text.Length() ? CNumberToDouble(action.text.Data()) : 0;
  action.unit = &unit;
}

}  // namespace

void FWSetDefaultLengthUnit(const FWLengthUnit& unit) { gDefaultLength = &unit; }
void FWSetDefaultAngleUnit(const FWAngleUnit& unit) { gDefaultAngle = &unit; }
const FWLengthUnit& FWDefaultLengthUnit() { return gDefaultLength ? *gDefaultLength : FWMeter::Instance(); }
const FWAngleUnit& FWDefaultAngleUnit() { return gDefaultAngle ? *gDefaultAngle : FWDegree::Instance(); }

void FWDefaultLengthAction::ComputeValue() { ReadBareNumber(*this, FWDefaultLengthUnit()); }
std::unique_ptr<RETokenAction> FWDefaultLengthAction::Create() { return std::make_unique<FWDefaultLengthAction>(); }
void FWDefaultAngleAction::ComputeValue() { ReadBareNumber(*this, FWDefaultAngleUnit()); }
std::unique_ptr<RETokenAction> FWDefaultAngleAction::Create() { return std::make_unique<FWDefaultAngleAction>(); }

void FWAddMeasurementGrammar(REScanner& scanner, bool angles) {
  scanner.AddPattern(BareNumberPattern().c_str(), angles ? kDefaultAngleToken : kDefaultLengthToken,
                     angles ? &FWDefaultAngleAction::Create : &FWDefaultLengthAction::Create);
  for (const FWUnit* unit = FWUnit::First(); unit; unit = unit->Next())
    if ((dynamic_cast<const FWAngleUnit*>(unit) != nullptr) == angles) unit->AddGrammar(scanner);
}

bool FWUnitBefore(const FWUnit& a, const FWUnit& b) {
  const bool angleA = dynamic_cast<const FWAngleUnit*>(&a) != nullptr;
  const bool angleB = dynamic_cast<const FWAngleUnit*>(&b) != nullptr;
  if (angleA != angleB) return !angleA;
  return a.Factor() > b.Factor();
}
