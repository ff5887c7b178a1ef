#pragma once
// What numeric fields accept: the classes of number texts, the validation of
// a field text by field type while the user types, and relative expressions
// ("@+10;@*2") that change a field's current value.  Texts are counted
// strings: a length byte followed by up to 255 characters.
#include <cstdint>
#include <optional>

// Text classes of ScanNumberText.
enum NumberTextClass {
  kTextOther = 0,
  kTextInteger = 1,
  kTextSignedInteger = -1,
  kTextReal = 2,
  kTextSignedReal = -2,
  kTextExpression = 4,
  kTextOnOff = 5,
  kTextFieldNumber = 6,  // a number followed by a field letter: 12a
  kTextHex = 7,
};

int ScanNumberText(int length, const unsigned char* characters);
bool TextIsNumber(int length, const unsigned char* characters);
bool IsExpressionText(int length, const unsigned char* characters);

// Field type t = 100 x e + k: k the kind of number accepted, e = 1 also
// accepts a relative expression.
bool IsValidFieldText(int fieldType, const unsigned char* text);

// The selection packs its 0-based start in the high 16 bits and its end in
// the low 16 bits.  True when the text that typing `typed` would produce is
// valid for the field type; backspace (8), tab (9) and the arrows 28 and 29
// are single-character texts.
bool FieldTextAfterKey(int fieldType, const unsigned char* text, const unsigned char* typed, std::uint32_t selection);
bool FieldTextFitsAfterKey(int maximumLength, const unsigned char* text, const unsigned char* typed,
                           std::uint32_t selection);

// The current value changed by the expression's steps.  A power step on a
// value at or below 0, or a step whose result is not a finite number, refuses
// the whole expression: TryEvaluateExpression gives none and
// EvaluateExpression leaves the value unchanged.
std::optional<double> TryEvaluateExpression(const unsigned char* expression, double value);
double EvaluateExpression(const unsigned char* expression, double value);
