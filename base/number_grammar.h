#pragma once
// The number grammars: scanners that accept a text while it is still being
// typed (every prefix of a valid text, the empty one included).  Numeric
// edit fields filter keystrokes with them; the token reader checks numbers.
#include "base/re_scanner.h"

using NumberGrammar = REScanner;

// Pattern texts; every one ends in '%' so that prefixes are accepted.
extern const char* const kUnsignedIntegerPattern;
extern const char* const kSignedIntegerPattern;
extern const char* const kUnsignedRealPattern;
extern const char* const kSignedRealPattern;
extern const char* const kOnOffPattern;
extern const char* const kValueListPattern;

enum NumberGrammarKind {
  kGrammarUnsignedInteger = 0,
  kGrammarSignedInteger = 1,
  kGrammarUnsignedReal = 2,
  kGrammarSignedReal = 3,
  kGrammarOnOff = 4,
  kGrammarValueList = 5,
};

// Grammar `kind` (0 to 5); with `withList` and a kind other than 5, the
// variant that also accepts a list of relative values ("@+1;@*2").  All
// eleven grammars are built on the first call.  None for a kind out of range.
const NumberGrammar* GetNumberGrammar(int kind, bool withList);
