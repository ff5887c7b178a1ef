// The front door of art file reading: detection picks the parser of the
// file's kind, which builds a parsed document and records its issues and
// statistics.  Only PostScript-based art (Illustrator, EPS) has a parser;
// other files are unrecognised.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "animator/vectorart/import_stats.h"
#include "animator/vectorart/parsed_art.h"

namespace VUZ {

namespace STU {
// Leading and trailing spaces go; every inner run of spaces becomes one.
void strip(std::string& text);
// The file name without folders and without its last extension.
std::string stripFilename(const std::string& path);
}  // namespace STU

struct ParseOptions {};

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
  virtual Id<DObject> parse(const ParseOptions&);
  virtual const ImportStats& stats() const { return state_.stats; }

  const PSState& state() const { return state_; }
  const TokenStack& tokens() const { return tokens_; }

 private:
  using Handler = std::function<bool()>;

  std::string getline();
  bool skipuntil(const std::string& text);
  bool eof() { return input_.peek() == std::char_traits<char>::eof(); }
  std::uint32_t pos();
  std::uint32_t progress();
  bool parseHeader();
  bool parseScript();
  void tokenize(std::string line, std::set<std::string>& reported);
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
  std::string path_;
  std::uint32_t fileSize_ = 0;
  std::uint32_t scriptStart_ = 0;
  std::uint32_t lineCount_ = 0;
  Id<DObject> document_;
  PSState state_;
  TokenStack tokens_;
  bool overflowed_ = false;
  std::map<std::string, Handler> operators_;
  std::map<ObjectType<DObject>::Types, std::pair<std::string, std::string>> containers_;
};

class Parser {
 public:
  explicit Parser(const std::string& path);
  virtual ~Parser() = default;
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  Id<DObject> parse(const ParseOptions& options) { return parser_ ? parser_->parse(options) : Id<DObject>::NullId; }
  const ImportStats& stats() const { return parser_ ? parser_->stats() : fallback_; }
  const IssueList& issues() const { return issues_; }

 private:
  IssueList issues_;
  std::unique_ptr<AI7Parser> parser_;
  ImportStats fallback_;
};

// The library's one progress hook: stage 0 the parse percentage, stage 1 a
// translated object's parsed type.  True asks the work to stop.
extern std::function<bool(std::int32_t stage, std::uint32_t value)> progressCallback;

}  // namespace VUZ
