/*
 * Classifies field texts, decides whether a keystroke may go into a field, and evaluates relative
 * expressions. ScanNumberText feeds characters one by one through Step, closes with an end marker
 * and maps the final state to a text class. The field checks carry out the edit on a copy and then
 * classify or measure the result, so the caller's text is never changed. The evaluator walks the
 * text itself and does not check the grammar, so callers classify the text as an expression first.
 */
#include "base/number_text.h"

#include <cmath>
#include <cstring>

#include "base/pstring.h"
#include "base/number_format.h"

namespace {

enum State {
  kReject = 0,
  kStart = 1, kInteger = 2, kAfterSign = 3, kAfterPoint = 4, kFraction = 5, kAfterExponent = 6,
  kExponentDigits = 7, kAfterExponentSign = 8,
  kAfterAt = 10, kAfterOperator = 11, kAfterPercent = 12, kAfterSemicolon = 13, kOperand = 21,
  kOperandDigits = 22, kOperandPoint = 24, kOperandFraction = 25, kOperandExponent = 26,
  kOperandExponentDigits = 27, kOperandExponentSign = 28, kAfterSpecial = 29,
  kAfterO = 31, kOnOrOff = 32, kAfterOf = 33, kAfterFieldLetter = 40, kHexadecimal = 50,
  // Final results; every input leads from them to reject.
  kIsInteger = 100, kIsReal, kIsHex, kIsExpression, kIsOnOff, kIsFieldNumber,
};

// Lies outside 0 to 255, so it cannot be mistaken for a character byte.
constexpr int kEnd = -1;

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsSign(int c) { return c == '+' || c == '-'; }
bool IsPoint(int c) { return c == '.' || c == ','; }
bool IsExponent(int c) { return c == 'e' || c == 'E'; }
bool IsFieldLetter(int c) { return c == 'a' || c == 'b' || c == 'A' || c == 'B'; }
// Covers the letters and the space only; digits are tested separately wherever hexadecimal text is
// read.
bool IsHex(int c) { return (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == ' '; }
bool IsOperator(int c) { return c == '*' || c == '+' || c == '-' || c == '/' || c == '^'; }

// Shared tail of the operand states: '%' and ';' continue, the end accepts.
int OperandTail(int c) {
  if (c == '%') return kAfterPercent;
  if (c == ';') return kAfterSemicolon;
  if (c == kEnd) return kIsExpression;
  return kReject;
}

// Takes one character, or kEnd, and returns the next state. Result states are returned only for
// kEnd.
int Step(int state, int c) {
  switch (state) {
    case kStart:
      // The order of the tests matters: a text of digits alone starts as an integer and turns
      // hexadecimal only when a later character forces it.
      if (IsDigit(c)) return kInteger;
      if (IsSign(c)) return kAfterSign;
      if (IsPoint(c)) return kAfterPoint;
      if (c == '@') return kAfterAt;
      if (c == 'O' || c == 'o') return kAfterO;
      if (IsHex(c)) return kHexadecimal;
      return kReject;
    case kInteger:
      if (IsDigit(c)) return kInteger;
      if (IsPoint(c)) return kAfterPoint;
      // Exponent and field letters are tested before hexadecimal, since the sets overlap. After
      // digits, 'e' starts an exponent, 'a' or 'b' makes a field number, and only c, d, f or a
      // space leads to hexadecimal: "12c" is hexadecimal, "12a" is a field number.
      if (IsExponent(c)) return kAfterExponent;
      if (IsFieldLetter(c)) return kAfterFieldLetter;
      if (IsHex(c)) return kHexadecimal;
      return c == kEnd ? kIsInteger : kReject;
    case kAfterSign:
      if (IsDigit(c)) return kInteger;
      if (IsPoint(c)) return kAfterPoint;
      // Unfinished texts keep the class they are heading for, so that typing can go on: a lone "-"
      // is an integer, "3." and "1e-" are reals, "@" is an expression and "of" is an on/off word.
      return c == kEnd ? kIsInteger : kReject;
    case kAfterPoint:
      if (IsDigit(c)) return kFraction;
      return c == kEnd ? kIsReal : kReject;
    case kFraction:
      if (IsDigit(c)) return kFraction;
      if (IsExponent(c)) return kAfterExponent;
      if (IsFieldLetter(c)) return kAfterFieldLetter;
      return c == kEnd ? kIsReal : kReject;
    case kAfterExponent:
      if (IsDigit(c)) return kExponentDigits;
      if (IsSign(c)) return kAfterExponentSign;
      return c == kEnd ? kIsReal : kReject;
    case kExponentDigits:
      if (IsDigit(c)) return kExponentDigits;
      if (IsFieldLetter(c)) return kAfterFieldLetter;
      return c == kEnd ? kIsReal : kReject;
    case kAfterExponentSign:
      if (IsDigit(c)) return kExponentDigits;
      return c == kEnd ? kIsReal : kReject;
    case kAfterAt:
      if (IsDigit(c)) return kOperand;
      // An operator is optional after '@', so both "@5" and "@+5" reach the operand.
      if (IsOperator(c)) return kAfterOperator;
      if (c == '!' || c == '#' || c == '$') return kAfterSpecial;
      if (c == ';') return kAfterSemicolon;
      return c == kEnd ? kIsExpression : kReject;
    case kAfterOperator:
      if (IsDigit(c)) return kOperand;
      return c == kEnd ? kIsExpression : kReject;
    case kAfterPercent:
    case kAfterSpecial:
      if (c == ';') return kAfterSemicolon;
      return c == kEnd ? kIsExpression : kReject;
    case kAfterSemicolon:
      if (c == '@') return kAfterAt;
      return c == kEnd ? kIsExpression : kReject;
    case kOperand:
    case kOperandDigits:
      if (IsDigit(c)) return kOperandDigits;
      if (IsPoint(c)) return kOperandPoint;
      if (state == kOperandDigits && IsExponent(c)) return kOperandExponent;
      return OperandTail(c);
    case kOperandPoint:
      if (IsDigit(c)) return kOperandFraction;
      return OperandTail(c);
    case kOperandFraction:
      if (IsDigit(c)) return kOperandFraction;
      if (IsExponent(c)) return kOperandExponent;
      return OperandTail(c);
    case kOperandExponent:
      if (IsDigit(c)) return kOperandExponentDigits;
      if (IsSign(c)) return kOperandExponentSign;
      return OperandTail(c);
    case kOperandExponentDigits:
    case kOperandExponentSign:
      if (IsDigit(c)) return kOperandExponentDigits;
      return OperandTail(c);
    case kAfterO:
      if (c == 'N' || c == 'n') return kOnOrOff;
      if (c == 'F' || c == 'f') return kAfterOf;
      return c == kEnd ? kIsOnOff : kReject;
    case kOnOrOff:
      return c == kEnd ? kIsOnOff : kReject;
    case kAfterOf:
      if (c == 'F' || c == 'f') return kOnOrOff;
      return c == kEnd ? kIsOnOff : kReject;
    case kAfterFieldLetter:
      // The letter must be the last character.
      return c == kEnd ? kIsFieldNumber : kReject;
    case kHexadecimal:
      if (IsDigit(c) || IsHex(c)) return kHexadecimal;
      return c == kEnd ? kIsHex : kReject;
    default:
      return kReject;
  }
}

int PLength(const unsigned char* text) { return text ? text[0] : 0; }

bool IsFieldKey(const unsigned char* typed) {
  return PLength(typed) == 1 && (typed[1] == 8 || typed[1] == 9 || typed[1] == 28 || typed[1] == 29);
}

// An explicit sign puts the text in another class, so "+5" fails here, as does "0".
bool PositiveInteger(int textClass, const unsigned char* text) {
  return textClass == kTextInteger && ParsePStringDouble(text) > 0;
}

}  // namespace

int ScanNumberText(int length, const unsigned char* characters) {
  int state = kStart;
  bool sawSign = false;
  for (int i = 0; i < length && state != kReject; ++i) {
    const int c = characters[i];
    state = Step(state, c == 0 ? kEnd : c);  // a NUL ends the text like the end marker
    // kAfterSign is entered only from the start state, so a sign in the exponent does not count:
    // "-2.5" is a signed real, "1e-5" a plain one.
    sawSign = sawSign || state == kAfterSign;
  }
  // Every text still needs the end marker to reach a result. An empty text goes straight from
  // kStart to reject and is classed as kTextOther.
  if (state != kReject) state = Step(state, kEnd);
  switch (state) {
    case kIsInteger: return sawSign ? kTextSignedInteger : kTextInteger;
    case kIsReal: return sawSign ? kTextSignedReal : kTextReal;
    case kIsHex: return kTextHex;
    case kIsExpression: return kTextExpression;
    case kIsOnOff: return kTextOnOff;
    case kIsFieldNumber: return kTextFieldNumber;
    default: return kTextOther;
  }
}

bool TextIsNumber(int length, const unsigned char* characters) {
  const int textClass = ScanNumberText(length, characters);
  return textClass == kTextInteger || textClass == kTextSignedInteger || textClass == kTextReal ||
         textClass == kTextSignedReal;
}

bool IsExpressionText(int length, const unsigned char* characters) {
  return ScanNumberText(length, characters) == kTextExpression;
}

bool IsValidFieldText(int fieldType, const unsigned char* text) {
  const std::int16_t type = std::int16_t(fieldType);
  // The last two digits choose the kind, and a hundreds part of 1 also admits expressions: type
  // 104 accepts "2.5" and "@*2", type 4 only the first.
  const int kind = type % 100;
  const int withExpression = type / 100;
  const int textClass = ScanNumberText(PLength(text), text ? text + 1 : nullptr);
  bool valid = false;
  switch (kind) {
    case 0: valid = true; break;
    case 1: valid = textClass == kTextInteger; break;
    case 2: valid = textClass == kTextInteger || textClass == kTextSignedInteger; break;
    case 3: valid = textClass > 0; break;
    case 4: valid = TextIsNumber(PLength(text), text ? text + 1 : nullptr); break;
    case 5: valid = PositiveInteger(textClass, text); break;
    case 7: valid = textClass == kTextOnOff; break;
    case 8:
      valid = textClass == kTextFieldNumber || TextIsNumber(PLength(text), text ? text + 1 : nullptr);
      break;
    // Returns at once, so type 109 does not gain expressions.
    case 9: return PositiveInteger(textClass, text) || textClass == kTextHex;
    default: valid = false; break;  // kind 6 takes no plain number
  }
  return valid || (withExpression == 1 && textClass == kTextExpression);
}

bool FieldTextAfterKey(int fieldType, const unsigned char* text, const unsigned char* typed, std::uint32_t selection) {
  // The selection packs its start in the high 16 bits and its end in the low 16. Both count from
  // 0, while the string helpers count from 1: 0x00020004 gives p = 3 and q = 5.
  const int p = int(selection >> 16) + 1;
  const int q = int(selection & 0xFFFF) + 1;
  unsigned char edited[256] = {};
  CopyPString(text, edited);
  if (PLength(typed) == 1) {
    // These codes put no character into the text, so they are accepted even when the present text
    // is not valid for the field.
    if (typed[1] == 9 || typed[1] == 28 || typed[1] == 29) return true;
    if (typed[1] == 8) {
      // Code 8 removes the range instead of inserting itself, and what remains must still be
      // valid.
      PStringDeleteRange(edited, p, q);
      return IsValidFieldText(fieldType, edited);
    }
  }
  PStringReplaceRange(edited, p, q, typed);
  return IsValidFieldText(fieldType, edited);
}

bool FieldTextFitsAfterKey(int maximumLength, const unsigned char* text, const unsigned char* typed,
                           std::uint32_t selection) {
  // Checked first, so that the shortcut for an empty text below holds: there the typed text
  // becomes the whole content and is already known to fit.
  if (PLength(typed) > maximumLength) return false;
  if (PLength(text) == 0 || IsFieldKey(typed)) return true;
  unsigned char edited[256] = {};
  CopyPString(text, edited);
  PStringReplaceRange(edited, int(selection >> 16) + 1, int(selection & 0xFFFF) + 1, typed);
  // Replaced characters free their room: with a maximum of 5, typing one character over a selected
  // part of a full text can still fit.
  return PLength(edited) <= maximumLength;
}

std::optional<double> TryEvaluateExpression(const unsigned char* expression, double x) {
  const int length = PLength(expression);
  // Empty text and a bare "@" have no operation and leave the value alone.
  if (length <= 1) return x;
  const unsigned char* at = expression;  // at[i] is the 1-based character i
  // Starts after the '@'. For "@+1;@*2" over 3, the first part gives 4 and stops at the ';' in
  // position 4; adding 2 lands on the '*' in position 6, and the result is 8.
  int i = 2;
  while (i <= length) {
    enum { kNone, kAdd, kSubtract, kMultiply, kDivide, kPower, kAbsolute, kNegate, kReciprocal } operation;
    switch (at[i]) {
      case '+': operation = kAdd; break;
      case '-': operation = kSubtract; break;
      case '*': operation = kMultiply; break;
      case '/': operation = kDivide; break;
      case '^': operation = kPower; break;
      case '#': operation = kAbsolute; break;
      case '!': operation = kNegate; break;
      case '$': operation = kReciprocal; break;
      // A digit straight after '@' means multiply, so "@50%" over 8 gives 4.
      default: operation = IsDigit(at[i]) ? kMultiply : kNone; break;
    }
    // An operator is stepped over, but a digit is already the first character of the operand and
    // must stay.
    if (operation != kNone && !IsDigit(at[i])) ++i;

    // Built as a counted string, with element 0 as the running length, so that ParsePStringDouble
    // can read it and a comma works as the point.
    unsigned char operand[256] = {0};
    while (i <= length && at[i] != ';' && at[i] != '%') operand[++operand[0]] = at[i++];
    // The bound is tested before the character, because i can be one past the end here.
    const bool percentage = i <= length && at[i] == '%';
    // A missing operand becomes the neutral one, 0 for adding and subtracting and 1 otherwise, so
    // the half-typed "@+" and "@*" leave the value as it is.
    const double d = operand[0] == 0 ? ((operation == kAdd || operation == kSubtract) ? 0.0 : 1.0)
                                     : ParsePStringDouble(operand);
    const double e = d / 100;
    switch (operation) {
      // A percentage is taken of the running value: "@+10%" over 200 gives 220, while "@+10" gives
      // 210.
      case kAdd: x = percentage ? x + e * x : x + d; break;
      case kSubtract: x = percentage ? x - e * x : x - d; break;
      case kMultiply: x = percentage ? x * e : x * d; break;
      case kDivide:
        // Division by zero is skipped and keeps the value, as the reciprocal of zero does below;
        // neither refuses the expression.
        if (d != 0) x = percentage ? x / e : x / d;
        break;
      case kPower:
        // The power is computed through the logarithm, so zero and negative values are refused
        // even for whole exponents, such as "@^2" over -3.
        if (x <= 0) return std::nullopt;  // no logarithm
        x = percentage ? std::exp(std::log(x) * e * x) : std::exp(std::log(x) * d);
        break;
      case kAbsolute: x = std::fabs(x); break;
      case kNegate: x = -x; break;
      case kReciprocal:
        if (x != 0) x = 1 / x;
        break;
      case kNone: break;
    }
    // Tested after each part, so an overflow midway refuses the whole expression and no later part
    // can hide it.
    if (!std::isfinite(x)) return std::nullopt;
    if (percentage) ++i;
    i += 2;  // ";@"
  }
  return x;
}

double EvaluateExpression(const unsigned char* expression, double value) {
  // A refusal gives back the value passed in, not the partial result of the parts already applied.
  return TryEvaluateExpression(expression, value).value_or(value);
}
