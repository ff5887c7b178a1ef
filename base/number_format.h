#pragma once
// Conversions between numbers and the texts of dialog fields: the
// program-wide number format, parsing with relative expressions and per-mode
// rounding, and the text of a value by its number kind.  Counted strings are
// 256-byte buffers (a length byte and up to 255 characters).
#include <cstdint>

class FWString;

// Precision (digits after the point, initially 4) and style (0 always shows
// a decimal point, any other value does not).
void SetNumberFormat(int precision, int style);
int NumberPrecision();

// Style 1 "%#1.*Lf" (with point), 2 "%1.*Lf".
void FormatReal(unsigned char* result, double value, int style, int precision);
// The value in the program-wide format with trailing zeros removed (one kept
// after the point); precision -1 takes the program-wide one.
void FormatNumber(unsigned char* result, double value, int precision = -1);
void FormatNumberPString(unsigned char* result, double value);
void FormatIntegerPString(unsigned char* result, std::int32_t value);

// 0 for none, the empty text, a lone "-" or a lone "."; ',' counts as the point.
double ParsePStringDouble(const unsigned char* text);

// Parse modes: 1 and 5 non-negative whole, 2 whole, 3 non-negative,
// 6 non-positive whole, others unchanged.  A relative expression is applied
// to the current value; a refused one leaves the current value.
double ParsePStringNumber(const unsigned char* text, double current, int mode);
std::int32_t ParsePStringInteger(const unsigned char* text, std::int32_t current, int mode);
// What a field's text does to its value.  Refused text (no finite number, an
// expression that cannot be evaluated) leaves the value as it was.
enum class FieldParse { kUnchanged, kChanged, kRefused };
// The answer, with the new value when the text changes it.
FieldParse ParseNumberField(const unsigned char* text, double& value, int mode);
FieldParse ParseIntegerField(const unsigned char* text, std::int32_t& value, int mode);

// Number kinds: 0 and 5 real, 1 signed byte, 2 byte, 3 32-bit, 4 non-negative
// 32-bit, 6 magnitude, 7 on/off.
double CoerceNumber(double value, int kind);
// Toward zero, saturating at the 32-bit limits.
std::int32_t TruncToInt(double value);

void FormatTypedValue(unsigned char* result, double value, int kind);
double ParseTypedValue(const unsigned char* text, double current, int kind);
void FormatTypedValueFW(FWString& result, double value, int kind);
double ParseTypedValueFW(const FWString& text, double current, int kind);

// A channel value's text by the channel's value format: 0 and 5 a number,
// 1 a 16-bit integer, 2 an integer 0-255 of the magnitude, 3 a 32-bit
// integer, 4 a non-negative integer, 6 the magnitude, 7 on (at least 0.5)
// or off; other formats an empty text.  Parsing applies an expression to
// the current value; 7 is on only when the text is the "on" word.
void FormatByFormat(unsigned char* result, double value, int format);
double ParseByFormat(const unsigned char* text, double current, int format);

// Precision of the framework string's real numbers (initially 6): token
// files write reals with it, and the program sets it with the number format.
std::int16_t FWFloatPrecision();
void FWSetFloatPrecision(std::int16_t precision);
