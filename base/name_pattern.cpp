/*
 * Compiles a counted pattern string into a table of states and runs texts through it one character
 * at a time. CompilePattern numbers the states from 1, because 0 means rejected, and each state
 * names its successor on a match and otherwise. MatchPattern follows these links and must fold
 * case just as the compiler did, which the stored flag ensures.
 */
#include "base/name_pattern.h"

namespace {

unsigned char Upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }

}  // namespace

void CompilePattern(NamePattern& pattern, const unsigned char* text, char wildcard, bool caseSensitive) {
  pattern = NamePattern{};
  pattern.caseSensitive = caseSensitive ? 1 : 0;
  const unsigned char any = static_cast<unsigned char>(wildcard);

  // Runs of wildcards collapse into one.
  unsigned char chars[256];
  int length = 0;
  const int textLength = text ? text[0] : 0;
  for (int i = 1; i <= textLength; ++i) {
    const unsigned char c = caseSensitive ? text[i] : Upper(text[i]);
    if (c == any && length > 0 && chars[length - 1] == any) continue;
    chars[length++] = c;
  }
  if (length == 0) return;

  using State = NamePattern::State;
  auto add = [&pattern](State state) {
    // Index 255 is the last in the table, since 256 stands for accepted.
    if (pattern.stateCount < NamePattern::kAccepted - 1) pattern.states[++pattern.stateCount] = state;
  };
  const State anyToAccepted{NamePattern::kAnyCharacter, NamePattern::kAccepted, NamePattern::kAccepted};
  if (length == 1 && chars[0] == any) {
    add(anyToAccepted);
    pattern.acceptsMore = true;
    return;
  }

  // The final wildcard gets no waiting state of its own; it is dropped here and lives on in
  // acceptsMore.
  const bool finalWildcard = chars[length - 1] == any;
  if (finalWildcard) --length;
  pattern.acceptsMore = finalWildcard;
  for (int i = 0; i < length; ++i) {
    const std::uint16_t k = pattern.stateCount + 1;
    if (chars[i] == any && i + 1 < length) {
      // Skip input characters up to the next occurrence of the following one.
      ++i;
      const bool last = i == length - 1;
      // On any other character the state leads back to itself. "A*B" gives state 1 for A, leading
      // to 2, and state 2 for B, which waits at 2 until a B is accepted.
      add(State{chars[i], last ? NamePattern::kAccepted : std::uint16_t(k + 1), k});
    } else {
      const bool last = i == length - 1;
      const std::uint16_t next = (last && !finalWildcard) ? NamePattern::kAccepted : std::uint16_t(k + 1);
      add(State{chars[i], next, NamePattern::kRejected});
      // A final wildcard after an ordinary character needs one more character.
      if (last && finalWildcard) add(anyToAccepted);
    }
  }
}

bool MatchPattern(const NamePattern& pattern, const unsigned char* text) {
  if (pattern.stateCount == 0) return false;
  std::uint16_t state = 1;
  const int length = text ? text[0] : 0;
  for (int i = 1; i <= length && state != NamePattern::kRejected; ++i) {
    const unsigned char c = pattern.caseSensitive ? text[i] : Upper(text[i]);
    if (state == NamePattern::kAccepted) {
      state = pattern.acceptsMore ? NamePattern::kAccepted : NamePattern::kRejected;
    } else if (state > pattern.stateCount) {
      state = NamePattern::kRejected;
    } else {
      const NamePattern::State& s = pattern.states[state];
      state = (s.character == NamePattern::kAnyCharacter || s.character == c) ? s.onMatch : s.otherwise;
    }
  }
  // A text that ends in a middle state does not match, and neither does an empty one, which never
  // leaves state 1.
  return state == NamePattern::kAccepted;
}
