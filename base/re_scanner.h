#pragma once
// A small lexer generator: patterns with token numbers are compiled once into
// a minimised deterministic automaton with compressed tables, then texts are
// split into tokens by longest match.  Besides the usual operators the
// pattern language has '#' (every non-empty prefix) and '%' (every prefix),
// so a grammar can accept a number while it is still being typed.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/re_nodes.h"
#include "base/fw_string.h"

// Turns the text of one matched token into a value; subclasses belong to the
// users of the scanner.
class RETokenAction {
 public:
  virtual ~RETokenAction() = default;
  virtual void ComputeValue() = 0;

  FWStr<255> text;
};

using REActionFactory = std::unique_ptr<RETokenAction> (*)();

// Errors of the pattern parser; AddPattern catches them and drops the pattern.
struct RETooManyPositions {};
struct RECharExpected {};
struct REIllegalRange {};
struct REMatchFailed {};

class REScanner {
 public:
  // Token numbers with a fixed meaning.
  static constexpr std::int16_t kEndOfInput = -1;
  static constexpr std::int16_t kSkipped = -2;
  static constexpr std::int16_t kNoMatch = -3;
  static constexpr std::int16_t kNotReady = -4;

  REScanner();
  ~REScanner();
  REScanner(const REScanner&) = delete;
  REScanner& operator=(const REScanner&) = delete;

  // Forgets every pattern; with skipBlanks, runs of spaces become token -2.
  void Init(bool skipBlanks, bool caseSensitive);
  // Tokens -1 and -4 are refused; a pattern that does not parse is left out.
  void AddPattern(const char* pattern, std::int16_t token, REActionFactory factory = nullptr);
  void Build();
  bool NeedsBuild() const { return needsBuild_; }

  void SetInput(const char* text);
  void SetInput(std::string_view text);
  // The next token number; with an action out-parameter, the action of the
  // matched pattern with its value computed (or none).  With skip, token -2
  // is stepped over.
  std::int16_t NextToken(std::unique_ptr<RETokenAction>* action = nullptr, bool skip = true);

  // True when the whole text is exactly one token, blanks skipped; the
  // scanner's own input is left as it was.
  bool Matches(const char* text) const;
  bool Matches(const FWString& text) const;
  // The same test, stepping over token -2 explicitly on both sides.
  bool MatchesOnly(const char* text) const;
  bool MatchesOnly(const FWString& text) const;

  int PositionCount() const { return int(positionChars_.size()); }
  int StateCount() const { return int(stateBase_.size()); }

 private:
  struct Pattern {
    std::unique_ptr<RENode> tree;  // the pattern followed by its end marker
    int endPosition;
    std::int16_t token;
    REActionFactory factory;
  };
  struct Cursor {
    const char* at = nullptr;
    const char* end = nullptr;
    int tokensReturned = 0;
  };
  class Parser;

  std::int16_t Scan(Cursor& cursor, std::unique_ptr<RETokenAction>* action, bool skip) const;
  std::int16_t ScanOne(Cursor& cursor, std::unique_ptr<RETokenAction>* action) const;
  bool WholeText(std::string_view text, bool explicitSkip) const;
  void FreeTables();

  bool caseSensitive_ = false;
  bool needsBuild_ = true;
  std::vector<Pattern> patterns_;
  std::vector<unsigned char> positionChars_;  // 0 for end markers

  std::uint8_t classOf_[256];
  std::vector<std::uint16_t> stateBase_;
  std::vector<std::uint16_t> next_;
  std::vector<std::int16_t> check_;  // -1 marks a free slot
  std::vector<std::int16_t> stateToken_;
  std::vector<REActionFactory> stateFactory_;

  Cursor cursor_;
};
