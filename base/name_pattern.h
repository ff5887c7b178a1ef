#pragma once
// Name search patterns with one wildcard character and an optional
// case-insensitive mode, compiled to a small state table.  The matcher never
// backtracks: after a wildcard, the first occurrence of the following
// character is taken.  Texts are counted strings.
#include <cstdint>

struct NamePattern {
  static constexpr std::uint16_t kAccepted = 256;
  static constexpr std::uint16_t kRejected = 0;
  // A state's character that stands for any character.
  static constexpr std::uint16_t kAnyCharacter = 0x100;

  struct State {
    std::uint16_t character = 0;
    std::uint16_t onMatch = kRejected;
    std::uint16_t otherwise = kRejected;
  };

  std::uint8_t caseSensitive = 0;
  std::uint16_t stateCount = 0;  // 0: nothing matches
  // After the accepted state: more characters keep it accepted (the pattern
  // ended in a wildcard) or reject the text.
  bool acceptsMore = false;
  State states[kAccepted];  // states[1] is the start
};

void CompilePattern(NamePattern& pattern, const unsigned char* text, char wildcard, bool caseSensitive);
bool MatchPattern(const NamePattern& pattern, const unsigned char* text);
