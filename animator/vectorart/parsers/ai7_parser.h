// Illustrator's abbreviated PostScript and EPS art of the same structure,
// read line by line into a parsed document.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

#include "animator/vectorart/import_stats.h"
#include "animator/vectorart/parsed_art.h"

namespace VUZ {

// The operand stack of the script: a failed extraction clears the good flag
// until a string is taken from a non-empty stack.
class TokenStack {
 public:
  virtual ~TokenStack() = default;
  void push(std::string token) { tokens_.push_back(std::move(token)); }
  TokenStack& popFloat(float& out);
  TokenStack& popUnsigned(unsigned& out);
  TokenStack& popInt(int& out);
  TokenStack& popBool(bool& out);
  std::string popString();
  void discard(std::size_t n);
  bool good() const { return good_; }
  const std::string& message() const { return message_; }
  std::size_t size() const { return tokens_.size(); }

 private:
  template <class V> TokenStack& pop(V& out, const char* typeName);
  std::vector<std::string> tokens_;
  bool good_ = true;
  std::string message_;
};

struct PSState {
  std::int32_t version = 3;
  std::int32_t line = 0;
  Point currentPoint;
  Id<DObject> current;
  bool locked = false;
  bool overprintFill = false;
  bool overprintStroke = false;
  std::uint32_t windingOrder = 0;
  std::uint32_t lineJoin = 0;
  std::uint32_t lineCap = 0;
  double miterLimit = 0;
  std::uint32_t fillRule = 0;
  bool showCenter = false;
  std::uint32_t resolution = 0;
  std::uint32_t flatness = 0;
  double strokeWidth = 0;
  Color strokeColor;
  Color fillColor;
  std::uint32_t fillStyle = 0;
  ImportStats stats;
};

// Illustrator's abbreviated PostScript, read line by line.
class AI7Parser : public ParserBase {
 public:
  // Deeper nesting is refused as a failed container: the parse, the
  // translation and the model building each walk the tree recursively.
  static constexpr unsigned kMaxNesting = 200;
  // No operator takes more than a few operands; a file that leaves this
  // many on the stack is not art, and its parse ends there.
  static constexpr std::size_t kMaxTokens = 1u << 16;

  AI7Parser(const std::string& path, IssueList& issues);
  Id<DObject> parse(const ParseOptions&) override;
  const ImportStats& stats() const override { return state_.stats; }
  virtual void report(const std::string&) {}

  const PSState& state() const { return state_; }
  const TokenStack& tokens() const { return tokens_; }

 private:
  using Handler = std::function<bool()>;

  const std::string& getline();
  bool skipuntil(const std::string& text);
  bool skipToOperator(const std::string& token);
  bool eof() { return !refill(); }
  bool refill();
  std::uint64_t pos();
  std::uint32_t progress();
  bool parseHeader();
  bool parseScript();
  void tokenize(const std::string& line, std::set<std::string>& reported);
  void push(std::string token);
  bool executeToken(const std::string& token);
  void recover();
  void setDefaultState();
  void setupTokenMap();

  bool registerContainer(ObjectType<DObject>::Types type);
  bool terminateContainer(ObjectType<DObject>::Types type);
  bool syntaxError();
  bool wrongObject(const char* text);
  DPath* currentPath();
  bool moveto();
  bool appendSegment(const char* what, int floats, DSegment::JoinType join, int form);
  bool pathRender(bool fill, bool stroke, bool close);
  bool beginContainer(ObjectType<DObject>::Types type);
  bool endContainer(ObjectType<DObject>::Types type);
  bool grayColor(Color& c);
  bool cmykColor(Color& c);
  bool rgbColor(Color& c);
  bool customColor(Color& c);
  bool layerBegin();
  bool layerName();
  bool layerEnd();
  bool ignored(const char* kind, std::size_t tokens, const char* issue, const char* marker);
  bool ignoredEnd(const char* marker);
  unsigned nesting() const;

  std::ifstream input_;
  std::vector<char> buffer_;
  std::size_t at_ = 0, end_ = 0;
  std::uint64_t consumed_ = 0;
  std::string line_, stripped_;
  std::string path_;
  std::uint64_t fileSize_ = 0;
  std::uint64_t scriptStart_ = 0;
  std::uint32_t lineCount_ = 0;
  Id<DObject> document_;
  PSState state_;
  TokenStack tokens_;
  bool overflowed_ = false;
  std::unordered_map<std::string, Handler> operators_;
  std::map<ObjectType<DObject>::Types, std::pair<std::string, std::string>> containers_;
};

}  // namespace VUZ
