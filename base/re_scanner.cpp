#include "base/re_scanner.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

namespace {

unsigned char Upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::uint8_t kNoClass = 255;

}  // namespace

// Recursive descent: alternation of concatenations of postfix items.
class REScanner::Parser {
 public:
  Parser(const char* text, std::vector<unsigned char>& positions, bool caseSensitive)
      : p_(text), positions_(positions), caseSensitive_(caseSensitive) {}

  std::unique_ptr<RENode> ParsePattern() {
    auto tree = ParseAlternation();
    SkipBlanks();
    if (*p_ != 0) throw REMatchFailed{};  // a ')' without its '('
    return tree;
  }

  int NewPosition(unsigned char c) {
    if (positions_.size() >= std::size_t(kREMaxPositions)) throw RETooManyPositions{};
    positions_.push_back(c);
    return int(positions_.size()) - 1;
  }

 private:
  void SkipBlanks() {
    while (IsBlank(*p_)) ++p_;
  }

  unsigned char Fold(unsigned char c) const { return caseSensitive_ ? c : Upper(c); }

  std::unique_ptr<RENode> ParseAlternation() {
    auto node = ParseConcatenation();
    for (;;) {
      SkipBlanks();
      if (*p_ != '|') return node;
      ++p_;
      node = std::make_unique<REOrNode>(std::move(node), ParseConcatenation());
    }
  }

  std::unique_ptr<RENode> ParseConcatenation() {
    std::unique_ptr<RENode> node;
    for (;;) {
      SkipBlanks();
      if (*p_ == 0 || *p_ == '|' || *p_ == ')') break;
      auto item = ParsePostfix();
      node = node ? std::make_unique<REConcatNode>(std::move(node), std::move(item)) : std::move(item);
    }
    if (!node) node = std::make_unique<REEpsilonNode>();
    return node;
  }

  std::unique_ptr<RENode> ParsePostfix() {
    auto node = ParseItem();
    for (;;) {
      SkipBlanks();
      switch (*p_) {
        case '*': node = std::make_unique<REStarNode>(std::move(node)); break;
        case '+': node = std::make_unique<REPlusNode>(std::move(node)); break;
        case '?': node = std::make_unique<REQuestionNode>(std::move(node)); break;
        case '#': node = std::make_unique<REPoundNode>(std::move(node)); break;
        case '%': node = std::make_unique<REPercentNode>(std::move(node)); break;
        default: return node;
      }
      ++p_;
    }
  }

  std::unique_ptr<RENode> ParseItem() {
    SkipBlanks();
    switch (*p_) {
      case '(': {
        ++p_;
        auto node = ParseAlternation();
        SkipBlanks();
        if (*p_ != ')') throw REMatchFailed{};
        ++p_;
        return node;
      }
      case '[': ++p_; return ParseSet();
      case '\\': return std::make_unique<RECharNode>(NewPosition(Fold(ParseEscape())));
      case '*': case '+': case '?': case '#': case '%':
      case ']': case '-': case '^': case ')': case '|': case 0:
        throw RECharExpected{};
      default: return std::make_unique<RECharNode>(NewPosition(Fold(std::uint8_t(*p_++))));
    }
  }

  // After the backslash: x or X with one or two hex digits gives that code;
  // any other character stands for itself.
  unsigned char ParseEscape() {
    ++p_;
    if (*p_ == 0) throw RECharExpected{};
    if ((*p_ == 'x' || *p_ == 'X') && HexValue(p_[1]) >= 0) {
      ++p_;
      int value = HexValue(*p_++);
      if (HexValue(*p_) >= 0) value = value * 16 + HexValue(*p_++);
      // Code 0 would collide with the end markers and the end of the input.
      if (value == 0) throw RECharExpected{};
      return std::uint8_t(value);
    }
    return std::uint8_t(*p_++);
  }

  unsigned char ParseSetChar() {
    SkipBlanks();
    switch (*p_) {
      case 0: throw REMatchFailed{};
      case '\\': return ParseEscape();
      case '-': case '^': case ']': throw RECharExpected{};
      default: return std::uint8_t(*p_++);
    }
  }

  // Characters and ranges lo-hi, as an alternation; an empty set matches the empty text.
  std::unique_ptr<RENode> ParseSet() {
    std::unique_ptr<RENode> node;
    for (;;) {
      SkipBlanks();
      if (*p_ == 0) throw REMatchFailed{};
      if (*p_ == ']') {
        ++p_;
        break;
      }
      unsigned char lo = ParseSetChar();
      std::unique_ptr<RENode> item;
      SkipBlanks();
      if (*p_ == '-') {
        ++p_;
        SkipBlanks();
        if (*p_ == 0 || *p_ == ']') throw RECharExpected{};
        unsigned char hi = ParseSetChar();
        if (lo >= hi) throw REIllegalRange{};
        int firstPosition = -1;
        for (int c = lo; c <= hi; ++c) {
          int position = NewPosition(Fold(std::uint8_t(c)));
          if (firstPosition < 0) firstPosition = position;
        }
        item = std::make_unique<RERangeNode>(firstPosition, hi - lo + 1);
      } else {
        item = std::make_unique<RECharNode>(NewPosition(Fold(lo)));
      }
      node = node ? std::make_unique<REOrNode>(std::move(node), std::move(item)) : std::move(item);
    }
    if (!node) node = std::make_unique<REEpsilonNode>();
    return node;
  }

  const char* p_;
  std::vector<unsigned char>& positions_;
  bool caseSensitive_;
};

REScanner::REScanner() { Init(false, false); }

REScanner::~REScanner() = default;

void REScanner::FreeTables() {
  stateBase_.clear();
  next_.clear();
  check_.clear();
  stateToken_.clear();
  stateFactory_.clear();
  std::memset(classOf_, kNoClass, sizeof classOf_);
}

void REScanner::Init(bool skipBlanks, bool caseSensitive) {
  FreeTables();
  patterns_.clear();
  positionChars_.clear();
  caseSensitive_ = caseSensitive;
  needsBuild_ = true;
  cursor_ = Cursor{};
  if (skipBlanks) AddPattern("\\x20+", kSkipped, nullptr);
}

void REScanner::AddPattern(const char* pattern, std::int16_t token, REActionFactory factory) {
  if (token == kEndOfInput || token == kNotReady || pattern == nullptr) return;
  const std::size_t positionsBefore = positionChars_.size();
  try {
    Parser parser(pattern, positionChars_, caseSensitive_);
    auto tree = parser.ParsePattern();
    const int endPosition = parser.NewPosition(0);
    tree = std::make_unique<REConcatNode>(std::move(tree), std::make_unique<REEndOfRENode>(endPosition, token));
    patterns_.push_back(Pattern{std::move(tree), endPosition, token, factory});
    needsBuild_ = true;
  } catch (const RETooManyPositions&) {
    positionChars_.resize(positionsBefore);
  } catch (const RECharExpected&) {
    positionChars_.resize(positionsBefore);
  } catch (const REIllegalRange&) {
    positionChars_.resize(positionsBefore);
  } catch (const REMatchFailed&) {
    positionChars_.resize(positionsBefore);
  }
}

void REScanner::Build() {
  FreeTables();
  const int positionCount = int(positionChars_.size());

  // The pattern trees joined by alternation: the start set is the union of
  // their first positions, and alternation adds no follow links.
  REFollowTable follow(positionCount);
  REPositionSet start;
  std::vector<int> patternOfEnd(positionCount, -1);
  REPositionSet endPositions;
  for (std::size_t i = 0; i < patterns_.size(); ++i) {
    Pattern& pattern = patterns_[i];
    pattern.tree->ComputeSets();
    pattern.tree->AddFollow(follow);
    start |= pattern.tree->first;
    patternOfEnd[pattern.endPosition] = int(i);
    endPositions.set(pattern.endPosition);
  }

  // Character classes in increasing character order; NUL never has one.
  bool used[256] = {};
  for (unsigned char c : positionChars_) used[c] = true;
  std::vector<unsigned char> classChar;
  for (int c = 1; c < 256; ++c) {
    if (used[c]) {
      classOf_[c] = std::uint8_t(classChar.size());
      classChar.push_back(std::uint8_t(c));
    }
  }
  const int classCount = int(classChar.size());
  std::vector<REPositionSet> classPositions(classCount);
  for (int p = 0; p < positionCount; ++p) {
    if (positionChars_[p] != 0) classPositions[classOf_[positionChars_[p]]].set(p);
  }

  // Subset construction.
  std::vector<REPositionSet> states{start};
  std::unordered_map<REPositionSet, int> stateOfSet{{start, 0}};
  std::vector<std::vector<int>> transitions;
  for (std::size_t s = 0; s < states.size(); ++s) {
    std::vector<int> row(classCount, -1);
    for (int c = 0; c < classCount; ++c) {
      const REPositionSet on = states[s] & classPositions[c];
      if (on.none()) continue;
      REPositionSet target;
      for (std::size_t p = on._Find_first(); p < on.size(); p = on._Find_next(p)) target |= follow[p];
      if (target.none()) continue;
      auto [it, added] = stateOfSet.try_emplace(target, int(states.size()));
      if (added) states.push_back(target);
      row[c] = it->second;
    }
    transitions.push_back(std::move(row));
  }
  const int stateCount = int(states.size());

  // A state accepts the token of the first pattern whose end marker it holds.
  std::vector<int> acceptPattern(stateCount, -1);
  for (int s = 0; s < stateCount; ++s) {
    const REPositionSet ends = states[s] & endPositions;
    for (std::size_t p = ends._Find_first(); p < ends.size(); p = ends._Find_next(p)) {
      const int pattern = patternOfEnd[p];
      if (acceptPattern[s] < 0 || pattern < acceptPattern[s]) acceptPattern[s] = pattern;
    }
  }
  auto tokenOf = [&](int s) { return acceptPattern[s] < 0 ? kNoMatch : patterns_[acceptPattern[s]].token; };
  auto factoryOf = [&](int s) { return acceptPattern[s] < 0 ? nullptr : patterns_[acceptPattern[s]].factory; };

  // Minimise: refine groups of equal token and action until stable.
  std::vector<int> group(stateCount);
  {
    std::map<std::pair<int, REActionFactory>, int> initial;
    for (int s = 0; s < stateCount; ++s)
      group[s] = initial.try_emplace({tokenOf(s), factoryOf(s)}, int(initial.size())).first->second;
    std::size_t groupCount = initial.size();
    for (;;) {
      std::map<std::vector<int>, int> signatures;
      std::vector<int> refined(stateCount);
      for (int s = 0; s < stateCount; ++s) {
        std::vector<int> signature{group[s]};
        for (int target : transitions[s]) signature.push_back(target < 0 ? -1 : group[target]);
        refined[s] = signatures.try_emplace(std::move(signature), int(signatures.size())).first->second;
      }
      group = std::move(refined);
      if (signatures.size() == groupCount) break;
      groupCount = signatures.size();
    }
  }
  // Each group merges into its first state in creation order.
  std::vector<int> representative(stateCount, -1);
  std::vector<int> groupFirst(stateCount, -1);
  for (int s = 0; s < stateCount; ++s) {
    if (groupFirst[group[s]] < 0) groupFirst[group[s]] = s;
    representative[s] = groupFirst[group[s]];
  }

  // Keep the merged states reachable from the start that can still reach an
  // accepting state; the start state stays in any case.
  std::vector<char> reachable(stateCount, 0), live(stateCount, 0);
  std::vector<int> work{0};
  reachable[0] = 1;
  while (!work.empty()) {
    const int s = work.back();
    work.pop_back();
    for (int target : transitions[s]) {
      if (target < 0) continue;
      const int r = representative[target];
      if (!reachable[r]) {
        reachable[r] = 1;
        work.push_back(r);
      }
    }
  }
  for (bool changed = true; changed;) {
    changed = false;
    for (int s = 0; s < stateCount; ++s) {
      if (representative[s] != s || live[s]) continue;
      bool isLive = acceptPattern[s] >= 0;
      for (int target : transitions[s]) isLive = isLive || (target >= 0 && live[representative[target]]);
      if (isLive) live[s] = changed = true;
    }
  }
  std::vector<int> number(stateCount, -1);
  int kept = 0;
  for (int s = 0; s < stateCount; ++s) {
    if (representative[s] == s && reachable[s] && (live[s] || s == 0)) number[s] = kept++;
  }

  // Compress the rows into shared next/check columns.
  stateBase_.assign(kept, 0);
  stateToken_.assign(kept, kNoMatch);
  stateFactory_.assign(kept, nullptr);
  std::vector<bool> slotUsed;
  for (int s = 0; s < stateCount; ++s) {
    if (number[s] < 0) continue;
    const int state = number[s];
    stateToken_[state] = tokenOf(s);
    stateFactory_[state] = factoryOf(s);
    std::vector<std::pair<int, int>> row;  // class, target state
    for (int c = 0; c < classCount; ++c) {
      const int target = transitions[s][c];
      if (target >= 0 && number[representative[target]] >= 0) row.emplace_back(c, number[representative[target]]);
    }
    int base = 0;
    for (;; ++base) {
      bool fits = true;
      for (auto [c, target] : row) {
        const std::size_t slot = std::size_t(base + c);
        if (slot < slotUsed.size() && slotUsed[slot]) {
          fits = false;
          break;
        }
      }
      if (fits) break;
    }
    stateBase_[state] = std::uint16_t(base);
    for (auto [c, target] : row) {
      const std::size_t slot = std::size_t(base + c);
      if (slot >= slotUsed.size()) {
        slotUsed.resize(slot + 1, false);
        next_.resize(slot + 1, 0);
        check_.resize(slot + 1, -1);
      }
      slotUsed[slot] = true;
      next_[slot] = std::uint16_t(target);
      check_[slot] = std::int16_t(state);
    }
  }
  needsBuild_ = false;
}

void REScanner::SetInput(const char* text) { SetInput(std::string_view(text ? text : "")); }

void REScanner::SetInput(std::string_view text) {
  cursor_.at = text.data();
  cursor_.end = text.data() + text.size();
  cursor_.tokensReturned = 0;
}

std::int16_t REScanner::NextToken(std::unique_ptr<RETokenAction>* action, bool skip) {
  return Scan(cursor_, action, skip);
}

std::int16_t REScanner::Scan(Cursor& cursor, std::unique_ptr<RETokenAction>* action, bool skip) const {
  if (needsBuild_ || cursor.at == nullptr) return kNotReady;
  std::int16_t token;
  do {
    token = ScanOne(cursor, action);
  } while (skip && token == kSkipped);
  if (token != kSkipped) ++cursor.tokensReturned;
  return token;
}

std::int16_t REScanner::ScanOne(Cursor& cursor, std::unique_ptr<RETokenAction>* action) const {
  if (action) action->reset();
  const char* const from = cursor.at;
  std::int16_t token = kNoMatch;
  REActionFactory factory = nullptr;
  const char* matchEnd = from;

  if (cursor.at == cursor.end) {
    // Only a scan that has produced nothing yet may yield the empty match.
    if (cursor.tokensReturned != 0 || stateToken_[0] == kNoMatch) return kEndOfInput;
    token = stateToken_[0];
    factory = stateFactory_[0];
  } else {
    int state = 0;
    for (const char* p = from; p < cursor.end; ++p) {
      unsigned char c = std::uint8_t(*p);
      if (!caseSensitive_) c = Upper(c);
      const std::uint8_t cls = classOf_[c];
      if (cls == kNoClass) break;
      const std::size_t slot = std::size_t(stateBase_[state]) + cls;
      if (slot >= check_.size() || check_[slot] != state) break;
      state = next_[slot];
      if (stateToken_[state] != kNoMatch) {
        token = stateToken_[state];
        factory = stateFactory_[state];
        matchEnd = p + 1;
      }
    }
    if (token == kNoMatch) {
      cursor.at = from + 1;
      return kNoMatch;
    }
    cursor.at = matchEnd;
  }

  if (action && factory && token != kSkipped) {
    *action = factory();
    (*action)->text.Set(from, std::uint32_t(matchEnd - from));
    (*action)->ComputeValue();
  }
  return token;
}

bool REScanner::WholeText(std::string_view text, bool explicitSkip) const {
  Cursor cursor{text.data(), text.data() + text.size(), 0};
  auto next = [&] {
    std::int16_t token = Scan(cursor, nullptr, !explicitSkip);
    while (explicitSkip && token == kSkipped) token = Scan(cursor, nullptr, false);
    return token;
  };
  const std::int16_t token = next();
  if (token == kEndOfInput || token == kNoMatch || token == kNotReady) return false;
  return next() == kEndOfInput;
}

bool REScanner::Matches(const char* text) const { return WholeText(text ? text : "", false); }
bool REScanner::MatchesOnly(const char* text) const { return WholeText(text ? text : "", true); }
bool REScanner::Matches(const FWString& text) const { return WholeText({text.Data(), text.Length()}, false); }
bool REScanner::MatchesOnly(const FWString& text) const { return WholeText({text.Data(), text.Length()}, true); }
