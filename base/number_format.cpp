/*
 * Turns numbers into dialog texts and dialog texts back into numbers. Output passes through
 * FormatReal and then FormatNumber, which trims zeros, while the per-kind functions choose a
 * conversion by a small code. Input first asks the text scanner whether it holds a relative
 * expression: an expression is evaluated against the current value and then limited by the mode,
 * and other text goes through LeadingNumber. Precision and style are shared by the whole file, so
 * SetNumberFormat changes both what later formatting gives and which text ParseNumberField regards
 * as unchanged.
 */
#include "base/number_format.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "base/c_number_text.h"
#include "base/pstring.h"
#include "base/fw_string.h"
#include "base/math/scalar.h"
#include "base/number_text.h"

namespace {

// The program-wide format; user-interface thread only.
std::int16_t gPrecision = 4;
std::int16_t gStyle = 0;
// Kept apart from gPrecision: setting one leaves the other as it was, and FormatTypedValueFW
// passes gPrecision.
std::int16_t gFloatPrecision = 6;

constexpr std::int16_t kOnOffList = 100;

// A null text counts as empty, so LeadingNumber gives 0 for it without touching the pointer.
int PLength(const unsigned char* text) { return text ? text[0] : 0; }

void SetCounted(unsigned char* result, const char* text) { TerminatedToPString(text, result); }

// Applied to expression results that stay real. Halves go up, so mode 2 takes 2.5 to 3 and -2.5 to
// -2; mode 3 keeps the fraction and only cuts negatives to 0.
double ModeRounding(double x, int mode) {
  switch (mode) {
    case 1:
    case 5: return x < 0 ? 0 : std::floor(x + 0.5);
    case 2: return std::floor(x + 0.5);
    case 3: return x < 0 ? 0 : x;
    case 6: return x > 0 ? 0 : std::floor(x + 0.5);
    default: return x;
  }
}

// Drops the fraction where ModeRounding rounds: in mode 2, 3.5 becomes 3 here and 4 there.
// Truncation comes first, so the result is already within 32 bits when its sign is tested.
std::int32_t ModeLimit(double x, int mode) {
  const std::int32_t whole = TruncToInt(x);
  if (mode == 1 || mode == 3 || mode == 5 || mode == 6) return whole < 0 ? 0 : whole;
  return whole;
}

bool EqualIgnoringCase(const FWString& a, const FWString& b) {
  if (a.Length() != b.Length()) return false;
  for (std::uint32_t i = 0; i < a.Length(); ++i) {
    // The casts are needed because toupper is undefined for a negative char, which a byte above
    // 127 can be.
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The null test must come first, since the length byte is read to make the call.
bool IsExpression(const unsigned char* text) { return text && IsExpressionText(text[0], text + 1); }

// Entry 1 ("on") or 2 ("off") of the on/off string list.
void OnOffText(int entry, FWString& out) { out.SetFromStringList(kOnOffList, std::int16_t(entry)); }

}  // namespace

void SetNumberFormat(int precision, int style) {
  gPrecision = std::int16_t(precision);
  gStyle = std::int16_t(style);
}

int NumberPrecision() { return gPrecision; }

std::int16_t FWFloatPrecision() { return gFloatPrecision; }
void FWSetFloatPrecision(std::int16_t precision) { gFloatPrecision = precision; }

void FormatReal(unsigned char* result, double value, int style, int precision) {
  char text[512];
  // '#' keeps the point at precision 0, so 3 gives "3." in style 1 and "3" otherwise. The cast to
  // long double has to match the L in both formats.
  CNumberPrintf(text, sizeof text, style == 1 ? "%#1.*Lf" : "%1.*Lf", precision, static_cast<long double>(value));
  SetCounted(result, text);  // cut to 255 characters
}

void FormatNumber(unsigned char* result, double value, int precision) {
  const int p = precision == -1 ? gPrecision : precision;
  FormatReal(result, value, gStyle == 0 ? 1 : 2, p);
  if (gPrecision <= 0) return;
  const int length = result[0];
  const unsigned char* begin = result + 1;
  if (std::memchr(begin, 'e', length) || std::memchr(begin, 'E', length)) return;
  const auto* point = static_cast<const unsigned char*>(std::memchr(begin, '.', length));
  if (!point) return;
  // With precision 4, 2.5 arrives as "2.5000" with the point at index 2, and the loop stops at the
  // 5, giving "2.5". 3 arrives as "3.0000" and stops at index 3, one past the point, giving "3.0".
  const int pointIndex = int(point - result);  // 1-based
  int newLength = length;
  while (newLength > pointIndex + 1 && result[newLength] == '0') --newLength;
  result[0] = std::uint8_t(newLength);
  // A small negative number can round to nothing: -0.00001 at precision 4 is "-0.0000", trimmed to
  // "-0.0". The sign is removed so that the field shows a plain zero.
  if (newLength == 4 && std::memcmp(result + 1, "-0.0", 4) == 0) SetCounted(result, "0.0");
}

void FormatNumberPString(unsigned char* result, double value) { FormatNumber(result, value, -1); }

void FormatIntegerPString(unsigned char* result, std::int32_t value) {
  // The longest value, -2147483648, takes 11 characters and the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  SetCounted(result, text);
}

namespace {

// The number at the start of the text; `read` tells whether there was one.
double LeadingNumber(const unsigned char* text, bool& read) {
  const int length = PLength(text);
  // Empty text, a lone "-" and a lone "." count as a number that was read, with value 0.
  // ParseNumberField therefore stores 0 for a cleared field, while it refuses "abc".
  read = true;
  if (length == 0) return 0;
  if (length == 1 && (text[1] == '-' || text[1] == '.')) return 0;
  // Holds the longest counted string, 255 characters, and the terminator that the conversion
  // needs.
  char buffer[256];
  for (int i = 0; i < length; ++i) buffer[i] = text[i + 1] == ',' ? '.' : char(text[i + 1]);
  buffer[length] = 0;
  char* end = nullptr;
  const double value = CNumberToDouble(buffer, &end);
  read = end != buffer;
  return value;
}

// The whole number a text holds, read as the number field reads it so that
// "1e300" is no 1: past the 32-bit range it saturates, as long digit strings
// and expressions do.  None for "nan", "inf", "1e999" and text with no number.
std::optional<std::int32_t> LeadingWholeNumber(const unsigned char* text) {
  bool read;
  const double number = LeadingNumber(text, read);
  if (!read || !std::isfinite(number)) return std::nullopt;
  return TruncToInt(number);
}

}  // namespace

double ParsePStringDouble(const unsigned char* text) {
  bool read;
  // The flag is dropped, so a caller here cannot tell text without a number from a number.
  return LeadingNumber(text, read);
}

double ParsePStringNumber(const unsigned char* text, double current, int mode) {
  // The mode limits expression results only. A typed "-5" in mode 3 comes back as -5, which is why
  // callers that want a magnitude take fabs themselves.
  if (!IsExpression(text)) return ParsePStringDouble(text);
  const auto result = TryEvaluateExpression(text, current);
  return result ? ModeRounding(*result, mode) : current;
}

std::int32_t ParsePStringInteger(const unsigned char* text, std::int32_t current, int mode) {
  // An expression starts from the whole current value and its result is truncated: "@*0.5" over 7
  // is 3.5 and gives 3. A refused one returns current.
  if (IsExpression(text)) {
    const auto result = TryEvaluateExpression(text, current);
    return result ? ModeLimit(*result, mode) : current;
  }
  // Text with no finite number in it reads as 0, as it always has.
  return LeadingWholeNumber(text).value_or(0);
}

FieldParse ParseNumberField(const unsigned char* text, double& value, int mode) {
  double result;
  if (IsExpression(text)) {
    const auto evaluated = TryEvaluateExpression(text, value);
    if (!evaluated) return FieldParse::kRefused;
    result = ModeRounding(*evaluated, mode);
  } else {
    // Comparing with the shown text first protects digits that the field does not display. At
    // precision 4, 0.123456 shows as "0.1235"; leaving that text alone must not replace the value
    // with 0.1235.
    unsigned char shown[256];
    FormatNumber(shown, value);
    if (PStringEqual(shown, text)) return FieldParse::kUnchanged;
    bool read;
    result = LeadingNumber(text, read);
    // Text with no number in it ("abc") is not a 0.
    if (!read) return FieldParse::kRefused;
  }
  // Typed text such as "1e999" or "nan" stops here. The store below is the only one in this
  // function, so every refusal leaves value untouched.
  if (!std::isfinite(result)) return FieldParse::kRefused;
  if (result == value) return FieldParse::kUnchanged;
  value = result;
  return FieldParse::kChanged;
}

FieldParse ParseIntegerField(const unsigned char* text, std::int32_t& value, int mode) {
  if (IsExpression(text)) {
    const auto evaluated = TryEvaluateExpression(text, value);
    if (!evaluated) return FieldParse::kRefused;
    // The comparison uses the truncated result: "@*1.2" over 4 is 4.8, becomes 4 and is reported
    // as unchanged.
    const std::int32_t result = ModeLimit(*evaluated, mode);
    if (result == value) return FieldParse::kUnchanged;
    value = result;
    return FieldParse::kChanged;
  }
  unsigned char shown[256];
  FormatIntegerPString(shown, value);
  if (PStringEqual(shown, text)) return FieldParse::kUnchanged;
  // A saturated number meets the field's range check.
  const std::optional<std::int32_t> number = LeadingWholeNumber(text);
  if (!number) return FieldParse::kRefused;
  value = *number;
  return FieldParse::kChanged;
}

std::int32_t TruncToInt(double value) {
  // Each test guards the cast, because converting a NaN or an out-of-range double to an integer is
  // undefined. NaN needs its own test since it fails both comparisons.
  if (std::isnan(value)) return 0;
  if (value > 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value < -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return std::int32_t(value);
}

double CoerceNumber(double value, int kind) {
  switch (kind) {
    case 0:
    case 5: return value;
    case 1: return Atlas::FloorToSignedByte(value);
    // The magnitude is taken before the clamp, so -3 and 3 give the same byte.
    case 2: return Atlas::ClampToByte(std::fabs(value));
    case 3: return Atlas::FloorToInt(value);
    case 4: return Atlas::FloorToNonNegativeInt(value);
    case 6: return std::fabs(value);
    case 7: return std::fabs(value) >= 0.5 ? 1 : 0;
    default: return 0;
  }
}

void FormatTypedValue(unsigned char* result, double value, int kind) {
  // These two kinds use the counted formatter directly and so get its zero trimming; the others
  // are written as a framework string and then converted.
  if (kind == 5 || kind == 6) {
    FormatNumberPString(result, kind == 6 ? std::fabs(value) : value);
    return;
  }
  FWStr<255> text;
  FormatTypedValueFW(text, value, kind);
  FWStringToPString(text, result, 255);
}

void FormatTypedValueFW(FWString& result, double value, int kind) {
  switch (kind) {
    case 1: result.SetNumber(Atlas::FloorToSignedByte(value)); return;
    case 2: result.SetNumber(Atlas::ClampToByte(value)); return;
    case 3: result.SetNumber(Atlas::FloorToInt(value)); return;
    case 4: result.SetNumber(Atlas::FloorToNonNegativeInt(value)); return;
    case 5:
    case 6: result.SetFloat(kind == 6 ? std::fabs(value) : value, 0, gPrecision, false); return;
    case 7: OnOffText(value >= 0.5 ? 1 : 2, result); return;
    default: result.Set(""); return;
  }
}

double ParseTypedValue(const unsigned char* text, double current, int kind) {
  // Whole kinds apply expressions to the truncated value: with current 2.9, "@+1" gives 3.
  const std::int32_t whole = TruncToInt(current);
  switch (kind) {
    case 0:
    case 5: return ParsePStringNumber(text, current, 4);
    case 1: return Atlas::FloorToSignedByte(ParsePStringInteger(text, whole, 2));
    // Mode 1 affects expressions only: over 3, "@-10" is -7 and becomes 0, but a typed "-5"
    // reaches fabs and becomes 5. The conversion to double comes before fabs because -2147483648
    // has no positive 32-bit counterpart.
    case 2: return Atlas::ClampToByte(std::fabs(double(ParsePStringInteger(text, whole, 1))));
    case 3: return ParsePStringInteger(text, whole, 2);
    case 4: return std::fabs(double(ParsePStringInteger(text, whole, 1)));
    case 6: return std::fabs(ParsePStringNumber(text, current, 3));
    case 7: {
      FWStr<255> on, typed;
      OnOffText(1, on);
      PStringToFWString(text, typed);
      // Anything but the complete "on" word gives 0, including empty text and a half-typed word.
      return EqualIgnoringCase(typed, on) ? 1 : 0;
    }
    default: return 0;
  }
}

double ParseTypedValueFW(const FWString& text, double current, int kind) {
  unsigned char counted[256];
  // 255 characters and the length byte fill the buffer exactly.
  FWStringToPString(text, counted, 255);
  return ParseTypedValue(counted, current, kind);
}

void FormatByFormat(unsigned char* result, double value, int format) {
  switch (format) {
    case 0:
    case 5: FormatNumberPString(result, value); return;
    case 1: FormatIntegerPString(result, Atlas::FloorToShortRange(value)); return;
    case 2: FormatIntegerPString(result, Atlas::ClampToByte(std::fabs(value))); return;
    case 3: FormatIntegerPString(result, Atlas::FloorToInt(value)); return;
    case 4: FormatIntegerPString(result, Atlas::FloorToNonNegativeInt(value)); return;
    case 6: FormatNumberPString(result, std::fabs(value)); return;
    case 7: {
      FWStr<255> word;
      OnOffText(value >= 0.5 ? 1 : 2, word);
      FWStringToPString(word, result, 255);
      return;
    }
    default: result[0] = 0; return;
  }
}

// Unlike ParseTypedValue, the whole formats here apply an expression to the unrounded current
// value and round afterwards: with current 2.9 and format 3, "@+1" is 3.9 and becomes 4, where
// kind 3 there gives 3.
static double ParseByFormatUnchecked(const unsigned char* text, double current, int format) {
  switch (format) {
    case 0:
    case 5: return ParsePStringNumber(text, current, 4);
    case 1: return Atlas::FloorToShortRange(ParsePStringNumber(text, current, 2));
    case 2: return Atlas::ClampToByte(std::fabs(ParsePStringNumber(text, current, 2)));
    case 3: return Atlas::FloorToInt(ParsePStringNumber(text, current, 2));
    case 4: return std::fabs(double(Atlas::FloorToInt(ParsePStringNumber(text, current, 2))));
    case 6: return std::fabs(ParsePStringNumber(text, current, 3));
    case 7: return ParseTypedValue(text, current, 7);
    default: return 0;
  }
}

double ParseByFormat(const unsigned char* text, double current, int format) {
  // "nan", "inf" or "1e400" would otherwise be written into a channel.
  const double value = ParseByFormatUnchecked(text, current, format);
  // Text that gives no finite value leaves the channel as it was, like a refused expression.
  return std::isfinite(value) ? value : current;
}
