#include "base/number_grammar.h"

#include <array>

// A real: digits, digits with a point or comma and optional digits, optional
// digits with a point or comma and digits, each with an optional exponent, or
// digits with an exponent.
const char* const kUnsignedIntegerPattern = R"re(((\+?)([0-9]+))%)re";
const char* const kSignedIntegerPattern = R"re((([\+ \-]?)([0-9]+))%)re";
const char* const kUnsignedRealPattern =
    R"re(((\+?)(([0-9]+)|(((((([0-9]+).) | (([0-9]+),)(([0-9]+)?)) |((([0-9]+)?)(.([0-9]+)) | (,([0-9]+))))(((e|E)([\+ \-]?)([0-9]+))?)) |(([0-9]+)((e|E)([\+ \-]?)([0-9]+))))))%)re";
const char* const kSignedRealPattern =
    R"re((([\+ \-]?)(([0-9]+)|(((((([0-9]+).) | (([0-9]+),)(([0-9]+)?)) |((([0-9]+)?)(.([0-9]+)) | (,([0-9]+))))(((e|E)([\+ \-]?)([0-9]+))?)) |(([0-9]+)((e|E)([\+ \-]?)([0-9]+))))))%)re";
const char* const kOnOffPattern = R"re((on | off)%)re";
// Items separated by ';', each '@' followed by an operator with a real and an
// optional '%', or by one of '#', '!' and '$'.
const char* const kValueListPattern =
    R"re((\@((([\+ \- \* \/ \^]?(([0-9]+)|(((((([0-9]+).) | (([0-9]+),)(([0-9]+)?)) |((([0-9]+)?)(.([0-9]+)) | (,([0-9]+))))(((e|E)([\+ \-]?)([0-9]+))?)) |(([0-9]+)((e|E)([\+ \-]?)([0-9]+)))))\%?)| [\# \! \$] )?)(\; \@((([\+ \- \* \/ \^]?(([0-9]+)|(((((([0-9]+).) | (([0-9]+),)(([0-9]+)?)) |((([0-9]+)?)(.([0-9]+)) | (,([0-9]+))))(((e|E)([\+ \-]?)([0-9]+))?)) |(([0-9]+)((e|E)([\+ \-]?)([0-9]+)))))\%?)| [\# \! \$] )?))*)%)re";

namespace {

struct Grammars {
  std::array<NumberGrammar, 11> scanners;

  Grammars() {
    const char* const plain[] = {kUnsignedIntegerPattern, kSignedIntegerPattern, kUnsignedRealPattern,
                                 kSignedRealPattern,      kOnOffPattern,         kValueListPattern};
    for (int i = 0; i < 11; ++i) {
      NumberGrammar& grammar = scanners[i];
      grammar.Init(false, false);
      if (i < 6) {
        grammar.AddPattern(plain[i], 1);
      } else {
        grammar.AddPattern(plain[i - 6], 1);
        grammar.AddPattern(kValueListPattern, 1);
      }
      grammar.Build();
    }
  }
};

}  // namespace

const NumberGrammar* GetNumberGrammar(int kind, bool withList) {
  if (kind < 0 || kind > kGrammarValueList) return nullptr;
  static const Grammars grammars;
  return &grammars.scanners[(withList && kind != kGrammarValueList) ? kind + 6 : kind];
}
