// The ASCII node tree: "; " comments, "Name: value, value {children}", and
// in 7.x arrays "Name: *N { a: v, v, ... }".  Line ends carry no meaning: a
// node's values run while commas join them.
#include <charconv>
#include <cstdio>
#include <cstring>

#include "base/fbx/fbx_read.h"

namespace Atlas {

namespace {

// kName is a word with ':' directly after it and kWord one without; that colon is how the parser
// tells a new node from a value, since line ends are not tokens.
enum class Tok { kEnd, kName, kNumber, kString, kWord, kComma, kOpen, kClose, kStar };

// For names, strings, numbers and words, text is a view into the input bytes, so the buffer must
// outlive the token; ParseNode copies what it keeps.
struct Token {
  Tok kind = Tok::kEnd;
  std::string_view text;
  bool real = false;  // a number with a point or an exponent
  int line = 0;
};

bool NameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '|' ||
         c == '-' || c == '.';
}

// A recursive descent parser with one token of lookahead: tok_ holds the token not yet consumed,
// and a parse method returns with tok_ on the first token after what it read.
class AsciiParser {
 public:
  AsciiParser(std::span<const std::uint8_t> bytes, const FbxReadLimits& limits)
      : p_(reinterpret_cast<const char*>(bytes.data())),
        end_(reinterpret_cast<const char*>(bytes.data()) + bytes.size()),
        limits_(limits) {
    // A UTF-8 byte order mark is skipped, as Advance would refuse its first byte as an unexpected
    // character.
    if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
    // Loads the first token, which ParseTop expects to find, and on the way records a leading
    // comment for FirstComment.
    Advance();
  }

  void ParseTop(FbxNode& root) {
    while (tok_.kind != Tok::kEnd) root.children.push_back(ParseNode(1));
  }

  const std::string& FirstComment() const { return firstComment_; }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw FbxFormatErrorX(what + " on line " + std::to_string(tok_.line));
  }

  // Replaces tok_ with the next token. Blanks and comments are skipped in a loop because they may
  // alternate, and line_ is counted along the way for the messages.
  void Advance() {
    for (;;) {
      while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\r' || *p_ == '\n')) {
        if (*p_ == '\n') ++line_;
        ++p_;
      }
      if (p_ < end_ && *p_ == ';') {
        const char* start = p_;
        while (p_ < end_ && *p_ != '\n') ++p_;
        // Only a comment ahead of the first token is kept, as the version may have to be read from
        // it. The scan stops on the '\n' itself, so the blank loop above still counts that line.
        if (!sawComment_) firstComment_.assign(start, p_);
        sawComment_ = true;
        continue;
      }
      break;
    }
    // Set even when no comment was met: from the first token on, a later comment can't pass for
    // the leading one.
    sawComment_ = true;
    tok_ = Token{};
    // Taken before the token is scanned, so a quoted text that is never closed is reported on the
    // line where it opens.
    tok_.line = line_;
    if (p_ >= end_) return;
    const char* start = p_;
    const char c = *p_;
    if (c == ',' || c == '{' || c == '}' || c == '*') {
      ++p_;
      tok_.kind = c == ',' ? Tok::kComma : c == '{' ? Tok::kOpen : c == '}' ? Tok::kClose : Tok::kStar;
    } else if (c == '"') {
      ++p_;
      // A string may span lines and runs to the next quote; its bytes are kept as they stand, with
      // no escape decoding.
      while (p_ < end_ && *p_ != '"') {
        if (*p_ == '\n') ++line_;
        ++p_;
      }
      if (p_ >= end_) Fail("a quoted text is not closed");
      tok_.kind = Tok::kString;
      tok_.text = std::string_view(start + 1, p_ - start - 1);
      ++p_;
      return;
    } else if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
      ++p_;
      // A sign continues the number only right after an exponent letter: "1e-5" is one token,
      // while "1-5" splits into "1" and "-5".
      while (p_ < end_ && ((*p_ >= '0' && *p_ <= '9') || *p_ == '.' || *p_ == 'e' || *p_ == 'E' ||
                           ((*p_ == '-' || *p_ == '+') && (p_[-1] == 'e' || p_[-1] == 'E')))) {
        if (*p_ == '.' || *p_ == 'e' || *p_ == 'E') tok_.real = true;
        ++p_;
      }
      tok_.kind = Tok::kNumber;
    } else if (NameChar(c)) {
      while (p_ < end_ && NameChar(*p_)) ++p_;
      // The ':' must touch the name. It is consumed here but left out of text, so "Model:" gives
      // the name "Model".
      if (p_ < end_ && *p_ == ':') {
        tok_.kind = Tok::kName;
        tok_.text = std::string_view(start, p_ - start);
        ++p_;
        return;
      }
      tok_.kind = Tok::kWord;
    } else {
      Fail("unexpected character '" + std::string(1, c) + "'");
    }
    tok_.text = std::string_view(start, p_ - start);
  }

  // Turns the current number token into an 'L' or 'D' property without advancing; the caller does
  // that.
  FbxProperty NumberValue() {
    FbxProperty prop;
    const char* b = tok_.text.data();
    const char* e = b + tok_.text.size();
    // std::from_chars takes a minus sign but not a plus, so "+5" is parsed from the 5.
    if (*b == '+') ++b;
    if (!tok_.real) {
      // An integer past 64 bits is read as a real.
      std::int64_t i = 0;
      const auto r = std::from_chars(b, e, i);
      // Both tests matter: for 9223372036854775808 all digits are consumed but ec reports the
      // overflow, so the text goes on to the double path below.
      if (r.ptr == e && r.ec == std::errc()) {
        prop.type = 'L';
        prop.value = i;
        return prop;
      }
    }
    double d = 0;
    const auto r = std::from_chars(b, e, d);
    // The scanner accepts loose shapes such as "1.2.3" or a lone "-"; they are caught here, where
    // the conversion stops early or fails.
    if (r.ptr != e || r.ec != std::errc()) Fail("\"" + std::string(tok_.text) + "\" is not a number");
    prop.type = 'D';
    prop.value = d;
    return prop;
  }

  FbxNode ParseNode(int depth) {
    if (tok_.kind != Tok::kName) Fail("a node name followed by ':' was expected");
    // Checked before going any deeper, so the input cannot drive the recursion past maxDepth; top
    // nodes are at depth 1.
    if (depth > limits_.maxDepth) Fail("nodes are nested deeper than " + std::to_string(limits_.maxDepth));
    FbxNode node;
    node.name = std::string(tok_.text);
    Advance();
    // An array node ends with its closing brace, so it takes neither further values nor children.
    if (tok_.kind == Tok::kStar) {
      ParseArray(node);
      return node;
    }
    // Values are optional: in "Objects: {" the brace follows at once and the loop is skipped.
    bool more = tok_.kind == Tok::kNumber || tok_.kind == Tok::kString || tok_.kind == Tok::kWord;
    while (more) {
      if (tok_.kind == Tok::kNumber) {
        node.properties.push_back(NumberValue());
      } else if (tok_.kind == Tok::kString || tok_.kind == Tok::kWord) {
        FbxProperty prop;
        prop.type = 'S';
        prop.value = std::string(tok_.text);
        node.properties.push_back(std::move(prop));
      } else {
        Fail("a value was expected after ',' in \"" + node.name + "\"");
      }
      Advance();
      // A comma promises another value, even on the next line. Without one the list ends, and the
      // next name starts a sibling or, after '{', a child.
      more = tok_.kind == Tok::kComma;
      if (more) Advance();
    }
    if (tok_.kind == Tok::kOpen) {
      // Kept because tok_ will have moved to the end of the file by the time a missing '}' is
      // noticed.
      const int openLine = tok_.line;
      Advance();
      while (tok_.kind == Tok::kName) node.children.push_back(ParseNode(depth + 1));
      if (tok_.kind != Tok::kClose) {
        if (tok_.kind == Tok::kEnd)
          Fail("the file ends inside \"" + node.name + "\" opened on line " + std::to_string(openLine));
        Fail("unexpected \"" + std::string(tok_.text) + "\" in \"" + node.name + "\"");
      }
      Advance();
    }
    return node;
  }

  // "*N { a: v, ... }": one array property of N elements, checked.
  void ParseArray(FbxNode& node) {
    Advance();
    if (tok_.kind != Tok::kNumber || tok_.real) Fail("an element count was expected after '*'");
    std::uint64_t count = 0;
    const char* e = tok_.text.data() + tok_.text.size();
    // Parsing into an unsigned type makes from_chars stop at a minus sign, so "*-3" is refused.
    if (std::from_chars(tok_.text.data(), e, count).ptr != e) Fail("the element count is not a count");
    Advance();
    if (tok_.kind != Tok::kOpen) Fail("'{' was expected after the element count of \"" + node.name + "\"");
    Advance();
    std::vector<FbxProperty> values;
    bool real = false;
    // The "a:" part may be absent, so "*0 { }" is a valid empty array.
    if (tok_.kind == Tok::kName && tok_.text == "a") {
      Advance();
      bool more = tok_.kind == Tok::kNumber;
      while (more) {
        if (tok_.kind != Tok::kNumber) Fail("a number was expected in the array \"" + node.name + "\"");
        values.push_back(NumberValue());
        // One real makes the whole array real: "1, 2.5" becomes the doubles 1.0 and 2.5, while "1,
        // 2" stays 64-bit integers.
        real = real || values.back().type == 'D';
        Advance();
        more = tok_.kind == Tok::kComma;
        if (more) Advance();
      }
    }
    if (tok_.kind != Tok::kClose) Fail("the array \"" + node.name + "\" is not closed");
    // The announced count is only compared with what was read and never used to reserve memory, so
    // a huge count costs nothing.
    if (values.size() != count)
      Fail("the array \"" + node.name + "\" announces " + std::to_string(count) + " elements and holds " +
           std::to_string(values.size()));
    Advance();
    FbxProperty prop;
    if (real) {
      std::vector<double> v;
      v.reserve(values.size());
      for (const FbxProperty& x : values) v.push_back(x.AsDouble());
      prop.type = 'd';
      prop.value = std::move(v);
    } else {
      std::vector<std::int64_t> v;
      v.reserve(values.size());
      for (const FbxProperty& x : values) v.push_back(x.AsInt());
      prop.type = 'l';
      prop.value = std::move(v);
    }
    node.properties.push_back(std::move(prop));
  }

  const char* p_;
  const char* end_;
  // Held by reference: the caller's limits must outlive the parser.
  const FbxReadLimits& limits_;
  int line_ = 1;
  Token tok_;
  bool sawComment_ = false;
  std::string firstComment_;
};

// "; FBX 6.1.0 project file" gives 6100.
std::uint32_t VersionOfComment(const std::string& comment) {
  // Returns 0 when no version can be read, which FbxParseAscii then refuses.
  const auto at = comment.find("FBX ");
  if (at == std::string::npos) return 0;
  unsigned major = 0, minor = 0, patch = 0;
  // Two numbers are enough; without a third, patch stays 0, so "FBX 7.4" gives 7400.
  if (std::sscanf(comment.c_str() + at + 4, "%u.%u.%u", &major, &minor, &patch) < 2) return 0;
  // The bounds keep one part from spilling into the next digit: a minor of 10 would otherwise
  // count as a further major version.
  if (major > 9 || minor > 9 || patch > 99) return 0;
  return major * 1000 + minor * 100 + patch;
}

}  // namespace

FbxDocument FbxParseAscii(std::span<const std::uint8_t> bytes, const FbxReadLimits& limits) {
  FbxDocument doc;
  AsciiParser parser(bytes, limits);
  parser.ParseTop(doc.root);
  // The header node's number wins; the leading comment is consulted only if that leaves the
  // version at 0.
  if (const FbxNode* header = doc.root.Child("FBXHeaderExtension"))
    if (const FbxNode* v = header->Child("FBXVersion")) doc.version = static_cast<std::uint32_t>(v->Int(0));
  if (doc.version == 0) doc.version = VersionOfComment(parser.FirstComment());
  if (doc.root.children.empty()) throw FbxFormatErrorX("the file holds no FBX nodes");
  if (doc.version < 6000 || doc.version >= 8000)
    throw FbxFormatErrorX("the file names no FBX version from 6000 to 7999");
  return doc;
}

}  // namespace Atlas
