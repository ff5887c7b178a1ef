/*
 * Reads a line-based, PostScript-like art file and builds a document tree from it. The header
 * gives the page data and the format version; after that each script line is split into tokens,
 * where operands go on a stack and operators run a handler from a table. Handlers take their
 * operands from the stack and either change the drawing state or open, extend and close objects at
 * state_.current. Painting a path copies the drawing state into it. A handler that returns false
 * makes the parser drop the enclosing container, skip to its end and carry on, so one bad object
 * doesn't lose the document.
 */
#include "animator/vectorart/parsers/ai7_parser.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <iostream>
#include <iterator>
#include <sstream>
#include <type_traits>

#include <boost/format.hpp>

#include "animator/vectorart/art_parser.h"
#include "animator/vectorart/progress_hook.h"

namespace VUZ {

// ---- TokenStack

namespace {

// The formatted extraction's reading of a number at the token's start,
// without a stream per token: trailing characters are ignored.
template <class V> bool readLeading(const std::string& token, V& out) {
  const char* first = token.data();
  const char* last = first + token.size();
  // Stream extraction accepts a leading plus, from_chars does not, so one is skipped. "+5" reads
  // as 5, while "+-5" and "++5" keep their plus and are refused.
  if (first < last && *first == '+' && first + 1 < last && first[1] != '-' && first[1] != '+') ++first;
  if constexpr (std::is_floating_point_v<V>) {
    // from_chars reads "nan" and "inf", which the extraction refuses.
    return std::from_chars(first, last, out, std::chars_format::general).ec == std::errc() && std::isfinite(out);
  } else if constexpr (std::is_same_v<V, bool>) {
    // Read as a number first, so that only 0 and 1 pass and a 2 is an error instead of true.
    long value = 0;
    if (std::from_chars(first, last, value).ec != std::errc() || (value != 0 && value != 1)) return false;
    out = value == 1;
    return true;
  } else {
    // An integer stops at the first character that doesn't fit, so "12.5" reads as 12. A minus
    // sign for an unsigned type or a value out of range fails.
    return std::from_chars(first, last, out).ec == std::errc();
  }
}

}  // namespace

// On failure the token stays on the stack and out keeps its value. A later success doesn't clear
// good_, so a chain of pops needs just one good() check at its end.
template <class V> TokenStack& TokenStack::pop(V& out, const char* typeName) {
  V value{};
  if (tokens_.empty() || !readLeading(tokens_.back(), value)) {
    good_ = false;
    message_ = std::string("expected operand of type \"") + typeName + "\"";
    return *this;
  }
  out = value;
  tokens_.pop_back();
  return *this;
}

TokenStack& TokenStack::popFloat(float& out) { return pop(out, "float"); }
TokenStack& TokenStack::popUnsigned(unsigned& out) { return pop(out, "unsigned int"); }
TokenStack& TokenStack::popInt(int& out) { return pop(out, "int"); }
TokenStack& TokenStack::popBool(bool& out) { return pop(out, "bool"); }

std::string TokenStack::popString() {
  // An empty stack yields an empty string and is no error; good_ then stays as it was.
  if (tokens_.empty()) return {};
  std::string top = std::move(tokens_.back());
  tokens_.pop_back();
  good_ = true;
  return top;
}

// Unlike popString, this leaves good_ alone. Asking for more than there is empties the stack.
void TokenStack::discard(std::size_t n) {
  while (n-- > 0 && !tokens_.empty()) tokens_.pop_back();
}

// ---- AI7Parser: reading

AI7Parser::AI7Parser(const std::string& path, IssueList& issues)
    : ParserBase(issues), input_(path, std::ios::binary | std::ios::ate), path_(path) {
  // The stream was opened at its end, so this position is the file size. A file that can't be
  // opened gives -1 and counts as empty.
  const auto end = input_.tellg();
  fileSize_ = end < 0 ? 0 : static_cast<std::uint64_t>(end);
  input_.seekg(0);
  setupTokenMap();
}

// The returned reference is to a buffer that the next call overwrites, so copy the line, or what
// is needed of it, before reading on.
const std::string& AI7Parser::getline() {
  ++lineCount_;
  // One buffer for every line: its room stays from line to line.
  std::string& line = line_;
  line.clear();
  for (;;) {
    // At the end of the file the text gathered so far is returned, which covers a last line
    // without a line end.
    if (at_ == end_ && !refill()) return line;
    const char* from = buffer_.data() + at_;
    const char* stop = from;
    const char* last = buffer_.data() + end_;
    while (stop < last && *stop != '\r' && *stop != '\n') ++stop;
    // Appended and not assigned, because a line can run over several blocks.
    line.append(from, stop);
    at_ += static_cast<std::size_t>(stop - from);
    if (stop == last) continue;
    // CR LF is one line end; every other CR or LF ends a line of its own.
    const char ended = *stop;
    ++at_;
    // When the CR is the last byte of a block, the next block has to be loaded to see whether an
    // LF follows; otherwise that LF would count as an extra empty line. "a\r\nb" gives two lines,
    // "a\n\rb" three.
    if (ended == '\r' && (at_ < end_ || refill()) && buffer_[at_] == '\n') ++at_;
    return line;
  }
}

// The file in blocks of its own: reading a character at a time through the
// stream costs more than the rest of the parse.
bool AI7Parser::refill() {
  if (at_ < end_) return true;
  // Adds up the finished blocks before the indexes are reset, so that consumed_ + at_ stays the
  // offset in the file.
  consumed_ += end_;
  at_ = end_ = 0;
  if (!input_.good()) return false;
  if (buffer_.empty()) buffer_.resize(std::size_t(1) << 16);
  input_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  // The last block is usually short. That read also ends the stream's good state, so the next
  // refill returns false.
  end_ = static_cast<std::size_t>(input_.gcount());
  return end_ > 0;
}

// Matches the text anywhere in a line and consumes that line. Reading goes on after it.
bool AI7Parser::skipuntil(const std::string& text) {
  while (!eof())
    if (getline().find(text) != std::string::npos) return true;
  return false;
}

namespace {

// The token the script loop would execute last on the line.
std::string lastToken(std::string line) {
  // Stripped first, or a trailing space would yield an empty token. "(LB) Ln" gives "Ln", so a
  // layer named LB is not taken for the end of one.
  STU::strip(line);
  const auto separator = line.find_last_of(" \r");
  return separator == std::string::npos ? line : line.substr(separator + 1);
}

}  // namespace

// A name or colour holding the end token's letters does not end the
// container: only a line that would execute the end token does.
bool AI7Parser::skipToOperator(const std::string& token) {
  while (!eof())
    if (lastToken(getline()) == token) return true;
  return false;
}

std::uint64_t AI7Parser::pos() { return eof() ? fileSize_ : consumed_ + at_; }

// In 64 bits: bytes times a hundred passes 32 bits from about 42 MB on.
std::uint32_t AI7Parser::progress() {
  const std::uint64_t span = fileSize_ - scriptStart_;
  // Avoids a division by zero when nothing follows the header.
  if (span == 0 || eof()) return 100;
  // With the script starting at 1000 in a file of 5000 bytes, position 2000 gives 1000 * 100 /
  // 4000 = 25.
  return static_cast<std::uint32_t>(((pos() - scriptStart_) * 100) / span);
}

namespace {

std::string afterFirstSpace(const std::string& line) {
  const auto space = line.find(' ');
  std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
  STU::strip(rest);
  return rest;
}

// Stops at the first text that isn't a number and leaves the remaining values alone, so "(atend)"
// in place of a box changes nothing.
void readNumbers(const std::string& text, std::initializer_list<double*> values) {
  std::istringstream in(text);
  for (double* v : values) {
    double read = 0;
    if (!(in >> read)) return;
    *v = read;
  }
}

}  // namespace

bool AI7Parser::parseHeader() {
  std::string line = getline();
  if (line.find("%!PS-Adobe") == std::string::npos) line = getline();
  // Created before the header is read through, so parse() has a document to return even if the
  // header breaks off.
  document_ = Document<DObject>::create();
  auto* document = deref_cast<Document<DObject>>(document_);
  document->setName(STU::stripFilename(path_));
  BBox box;
  // Used when the header has no art size line.
  double width = 595.2803, height = 841.8896;
  // An index from 0 to 3 that layerBegin uses to choose the operand layout. A format string not
  // listed below leaves it at 3.
  std::int32_t version = 3;
  while (line.find("%%EndComments") == std::string::npos) {
    if (line.find("%AI5_FileFormat") != std::string::npos) {
      const std::string v = afterFirstSpace(line);
      if (v == "1.1" || v == "1.2" || v == "1.5") version = 0;
      else if (v == "2.0" || v == "2.1") version = 1;
      else if (v == "3.0" || v == "3") version = 2;
      else if (v == "4.0") version = 3;
    }
    // Both kinds of box line write to the same box, so the later one in the file wins.
    if (line.find("%%BoundingBox") != std::string::npos || line.find("%%HiResBoundingBox") != std::string::npos)
      readNumbers(afterFirstSpace(line), {&box.minX, &box.minY, &box.maxX, &box.maxY});
    if (line.find("%AI5_ArtSize") != std::string::npos) readNumbers(afterFirstSpace(line), {&width, &height});
    // Past the end getline() keeps returning empty lines, so without this test a header lacking
    // its end line would loop forever.
    if (eof()) {
      addIssue("Unexpected end of file");
      return false;
    }
    line = getline();
  }
  document->setBoundingBox(box);
  document->setArtSize(Size(width, height));
  state_.version = version;
  setDefaultState();
  state_.current = document_;
  return true;
}

// The state a path gets if the script paints before setting anything: black stroke of width 1 and
// white fill. It leaves the version and the current object alone, which parseHeader sets around
// this call.
void AI7Parser::setDefaultState() {
  state_.currentPoint = Point();
  state_.locked = state_.overprintFill = false;
  state_.overprintStroke = true;
  state_.windingOrder = 1;
  state_.lineJoin = state_.lineCap = 0;
  state_.miterLimit = 4.0;
  state_.fillRule = 0;
  state_.showCenter = false;
  state_.resolution = 800;
  state_.flatness = 0;
  state_.strokeWidth = 1.0;
  state_.strokeColor = Color(0, 0, 0);
  state_.fillColor = Color(1, 1, 1);
  state_.fillStyle = 0;
}

bool AI7Parser::parseScript() {
  // Progress is measured from here, so the header doesn't count.
  scriptStart_ = pos();
  // Kept for the whole script, so that each unsupported operator is reported once and not on every
  // line.
  std::set<std::string> reported;
  while (!eof()) {
    // Refers to the line buffer, which skipping or recovering refills. It must not be read after
    // skipuntil or tokenize; that is why the kind of block is saved in prolog first.
    const std::string& line = getline();
    state_.line = static_cast<std::int32_t>(lineCount_);
    if (line == "%%BeginProlog" || line == "%%BeginSetup") {
      const bool prolog = line == "%%BeginProlog";
      if (!skipuntil(prolog ? "%%EndProlog" : "%%EndSetup")) {
        addIssue(prolog ? "Missing %%EndProlog" : "Missing %%EndSetup");
        return false;
      }
      continue;
    }
    if (line.starts_with('%')) {
      if (line == "%%PageTrailer") break;
      continue;
    }
    tokenize(line, reported);
    if (overflowed_) return false;
    // A nonzero answer from the callback ends the reading. What has been built so far stays in the
    // document.
    if (progressCallback && progressCallback(0, progress())) break;
  }
  // Operands left over mean that some operator didn't take its share. parse() returns the document
  // either way.
  return tokens_.size() == 0;
}

// Walks the line by position: a line of many tokens costs its length once.
void AI7Parser::tokenize(const std::string& read, std::set<std::string>& reported) {
  std::string& line = stripped_;
  // A copy is needed: an operator on this line can fail, and recovering then reads further lines
  // into the buffer that read refers to.
  line = read;
  STU::strip(line);
  // A plain scan: find_first_of of a two-character set costs a search of
  // the set for every character.
  auto nextSeparator = [&line](std::size_t from) {
    for (std::size_t i = from; i < line.size(); ++i)
      if (line[i] == ' ' || line[i] == '\r') return i;
    return std::string::npos;
  };
  std::size_t at = 0;
  for (std::size_t separator; (separator = nextSeparator(at)) != std::string::npos;) {
    // Bracketed text becomes one operand, spaces included and brackets removed, and is never
    // looked up as an operator. "(My u layer) Ln" pushes "My u layer" and starts no group.
    if (line[at] == '(' || line[at] == '[') {
      const char open = line[at], close = open == '(' ? ')' : ']';
      const auto end = line.find(close, at);
      if (end == std::string::npos) {
        addIssue(lineCount_, std::string("Syntax error: \"") + open + "\" without matching \"" + close + "\"");
        break;
      }
      push(line.substr(at + 1, end - at - 1));
      at = end + 1;
      // Steps over the space after the bracket, which would otherwise produce an empty token.
      if (at < line.size() && line[at] == ' ') ++at;
      continue;
    }
    std::string token = line.substr(at, separator - at);
    at = separator + 1;
    if (!executeToken(token)) push(std::move(token));
  }
  // What follows the last separator is usually the operator. It is empty when the line ended with
  // a bracketed operand.
  std::string last = line.substr(std::min(at, line.size()));
  if (last.empty() || executeToken(last)) return;
  // Only letters and "*" can form an operator, so a number at the end of a line, as in operands
  // spread over several lines, draws no warning.
  const bool possibleOperator = last.find_first_not_of(
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ*") == std::string::npos;
  if (possibleOperator && reported.insert(last).second)
    addIssue(lineCount_, "WARNING: Unsupported operator: [" + last + "]");
  push(std::move(last));
}

// Limits the stack, as a script without operators would otherwise grow it without end. The first
// overflow is reported once, and parseScript stops after the current line.
void AI7Parser::push(std::string token) {
  if (tokens_.size() < kMaxTokens) {
    tokens_.push(std::move(token));
  } else if (!overflowed_) {
    overflowed_ = true;
    addIssue(lineCount_, "Syntax error: too many operands");
  }
}

// Returns whether the token was an operator, not whether it succeeded. A failed one must also give
// true, or its name would be pushed as an operand.
bool AI7Parser::executeToken(const std::string& token) {
  // Every operator is made of letters and "*": operands need no lookup.
  if (token.empty() || !(std::isalpha(static_cast<unsigned char>(token[0])) || token[0] == '*')) return false;
  const auto found = operators_.find(token);
  if (found == operators_.end()) return false;
  if (!found->second()) recover();
  return true;
}

// The failed container goes with its content up to its end token.  Its
// parent becomes current again, so that what follows lands in the document
// returned rather than in a new one.
void AI7Parser::recover() {
  // Held in a copy, since state_.current is replaced below.
  Id<DObject> failed = state_.current;
  // A failure inside a path concerns the container around it, so the search starts at the path's
  // parent.
  if (!(failed.isValid() && failed->isContainer())) failed = failed.isValid() ? failed->parent() : Id<DObject>::NullId;
  if (!failed.isValid()) return;
  const auto entry = containers_.find(failed->type());
  // The document has no entry in containers_, so a failure directly under it removes nothing and
  // the script goes on with the next token.
  if (entry == containers_.end()) return;
  // The type and the parent are read before destroy(), as both are needed afterwards.
  const auto type = failed->type();
  Id<DObject> parent = failed->parent();
  failed->destroy();
  state_.current = parent;
  resetContainer<DObject>();
  setContainer(parent);
  // Its end token's handler is skipped with its line: the container's open
  // entry (and a path's still open inside it) closes here.
  while (state_.stats.hasOpenImportedEntry()) {
    const bool own = state_.stats.topImportedEntry().type == type;
    state_.stats.popImportedEntry();
    if (own) break;
  }
  // For a group this reads up to the line whose last token is "U", and the script resumes on the
  // line after it.
  skipToOperator(entry->second.second);
}

Id<DObject> AI7Parser::parse(const ParseOptions&) {
  // The script's result isn't needed: a document read in part is still returned, and the problems
  // are in the issue list.
  if (parseHeader()) parseScript();
  return document_.isValid() ? document_ : Id<DObject>::NullId;
}

// ---- AI7Parser: handlers

unsigned AI7Parser::nesting() const {
  // Counts the steps up to the root: 0 for the document, 1 for a layer in it, 2 for a group in
  // that layer.
  unsigned depth = 0;
  for (const Object<DObject>* o = state_.current.get(); o && o->parent().isValid(); o = o->parent().get()) ++depth;
  return depth;
}

// Returns false so that a handler can report and fail in one statement. The text comes from the
// pop that failed last.
bool AI7Parser::syntaxError() {
  addIssue(lineCount_, "Syntax error: " + tokens_.message());
  return false;
}

bool AI7Parser::wrongObject(const char* text) {
  // Names the type of the current object, so state_.current must be valid here.
  addIssue(lineCount_, text + std::string(ObjectType<DObject>::typeToName(state_.current->type())));
  return false;
}

DPath* AI7Parser::currentPath() { return deref_cast<DPath>(state_.current); }

bool AI7Parser::moveto() {
  float x = 0, y = 0;
  // Operands come off in reverse order: for "10 20 m" the 20 is on top and is y.
  if (!tokens_.popFloat(y).popFloat(x).good()) return syntaxError();
  state_.currentPoint = Point(x, y);
  state_.current = DPath::create(Id<DObject>::NullId);
  ImportedEntry entry = state_.stats.generateImportedEntry(ObjectType<DObject>::kPath);
  entry.startLine = state_.line;
  // Stays open while segments are added; painting the path, turning it into a guide or recovering
  // closes it.
  state_.stats.pushImportedEntry(entry);
  state_.current->setName(entry.name);
  return true;
}

// form 0 a line (x3 y3), 1 a curve (x1 y1 x2 y2 x3 y3), 2 the first handle
// at the current point (x2 y2 x3 y3), 3 the second at the end (x1 y1 x3 y3).
bool AI7Parser::appendSegment(const char* what, int floats, DSegment::JoinType join, int form) {
  float v[6] = {};
  // Filled from the back, as the last operand is on top: a curve's first pop goes to v[5], its
  // last to v[0].
  for (int i = floats - 1; i >= 0; --i) tokens_.popFloat(v[i]);
  if (!tokens_.good()) return syntaxError();
  DPath* path = currentPath();
  if (!path) return wrongObject(what);
  const Point p0 = state_.currentPoint;
  // In every form the end point is the last pair: v[0] and v[1] for a line, v[4] and v[5] for a
  // full curve.
  const Point end(v[floats - 2], v[floats - 1]);
  switch (form) {
    case 0: path->append(DSegment(p0, end, join)); break;
    case 1: path->append(DSegment(p0, Point(v[0], v[1]), Point(v[2], v[3]), end, join)); break;
    case 2: path->append(DSegment(p0, p0, Point(v[0], v[1]), end, join)); break;
    default: path->append(DSegment(p0, Point(v[0], v[1]), end, end, join)); break;
  }
  // The next segment starts here, which is what makes it join the path in append().
  state_.currentPoint = end;
  return true;
}

// The drawing state is copied at this moment, so a colour or width set between moveto and painting
// still applies. A path painted with neither fill nor stroke is kept as well, since it may serve
// as a clipping mask.
bool AI7Parser::pathRender(bool fill, bool stroke, bool close) {
  DPath* path = currentPath();
  if (!path) return wrongObject("Unable to execute end path render. Current object is of type ");
  const PSState& s = state_;
  path->setLockedState(s.locked);
  path->setOverprintFill(s.overprintFill);
  path->setOverprintStroke(s.overprintStroke);
  path->setShowCenter(s.showCenter);
  path->setResolution(s.resolution);
  path->setFlatness(s.flatness);
  path->setWindingOrder(s.windingOrder ? DPath::CounterClockwise : DPath::Clockwise);
  // Values above 2 fall back to 0, so the cast can't produce a value outside the enum.
  path->setLineJoin(static_cast<DPath::LineJoin>(s.lineJoin <= 2 ? s.lineJoin : 0));
  path->setLineCap(static_cast<DPath::LineCap>(s.lineCap <= 2 ? s.lineCap : 0));
  path->setMiterLimit(s.miterLimit);
  path->setFillRule(s.fillRule ? DPath::EvenOdd : DPath::NonZero);
  path->setStrokeWidth(s.strokeWidth);
  path->setFillStyle(s.fillStyle);
  path->setFillColor(s.fillColor);
  path->setStrokeColor(s.strokeColor);
  path->setFillPath(fill);
  path->setStrokePath(stroke);
  path->setClosePath(close);
  if (state_.stats.hasOpenImportedEntry()) {
    state_.stats.topImportedEntry().endLine = state_.line;
    state_.stats.topImportedEntry().note += "Consists of " + std::to_string(path->numSegments()) + " segments";
    state_.stats.popImportedEntry();
  }
  // The path is finished, so its container becomes current again; a further lineto without a
  // moveto is then refused.
  state_.current = path->parent();
  return true;
}

// Expects the new container in state_.current already, as it passes the generated name on to it.
bool AI7Parser::registerContainer(ObjectType<DObject>::Types type) {
  ImportedEntry entry = state_.stats.generateImportedEntry(type);
  entry.startLine = state_.line;
  state_.stats.pushImportedEntry(entry);
  state_.current->setName(entry.name);
  return true;
}

// Checks the type and completes the statistics entry, but leaves both the entry and the current
// object in place. The callers pop and step out.
bool AI7Parser::terminateContainer(ObjectType<DObject>::Types type) {
  if (state_.current->type() == type) {
    auto* group = deref_cast<Group<DObject>>(state_.current);
    if (state_.stats.hasOpenImportedEntry()) {
      state_.stats.topImportedEntry().childCount = group ? std::int32_t(group->numberOfChildren()) : 0;
      state_.stats.topImportedEntry().endLine = state_.line;
    }
    return true;
  }
  addIssue(lineCount_, (boost::format("Unable to terminate container of type %s. Current object is of type %s") %
                        ObjectType<DObject>::typeToName(type) %
                        ObjectType<DObject>::typeToName(state_.current->type()))
                           .str());
  return false;
}

bool AI7Parser::beginContainer(ObjectType<DObject>::Types type) {
  // Tested before anything is created, so a refusal leaves no half-made container behind.
  if (nesting() >= kMaxNesting) {
    addIssue(lineCount_, "Syntax error: containers nested too deeply");
    return false;
  }
  if (type == ObjectType<DObject>::kGroup) state_.current = Group<DObject>::create(Id<DObject>::NullId);
  else if (type == ObjectType<DObject>::kCompoundPath) state_.current = DCompoundPath::create(Id<DObject>::NullId);
  else state_.current = DClippingMask::create(Id<DObject>::NullId);
  return registerContainer(type);
}

bool AI7Parser::endContainer(ObjectType<DObject>::Types type) {
  // Has to come before terminateContainer, which records the number of children: the mask is not
  // to be counted.
  if (type == ObjectType<DObject>::kClippingMask)
    if (auto* mask = deref_cast<DClippingMask>(state_.current)) mask->initMask();
  const bool ended = terminateContainer(type);
  // Popped on a mismatch as well.
  state_.stats.popImportedEntry();
  state_.current = elevateContainer<DObject>();
  return ended;
}

bool AI7Parser::grayColor(Color& c) {
  float gray = 0;
  if (!tokens_.popFloat(gray).good()) {
    addIssue(lineCount_, "Syntax error");
    return false;
  }
  c = Color(gray, gray, gray);
  return true;
}

bool AI7Parser::cmykColor(Color& c) {
  float cy = 0, m = 0, y = 0, k = 0;
  if (!tokens_.popFloat(k).popFloat(y).popFloat(m).popFloat(cy).good()) {
    addIssue(lineCount_, "Syntax error");
    return false;
  }
  // Each component is 1 minus its ink after black is mixed in: cyan 0.5 with black 0.2 gives 0.2 +
  // 0.8 * 0.5 = 0.6, so red is 0.4. With black at 1 the result is black whatever the other inks
  // are.
  c = Color(1 - (k + (1 - k) * cy), 1 - (k + (1 - k) * m), 1 - (k + (1 - k) * y));
  return true;
}

// Exactly the three numbers on top, whatever lies below them.
bool AI7Parser::rgbColor(Color& c) {
  float r = 0, g = 0, b = 0;
  if (!tokens_.popFloat(b).popFloat(g).popFloat(r).good()) {
    addIssue(lineCount_, "Syntax error");
    return false;
  }
  c = Color(r, g, b);
  return true;
}

// The kind is on top, then the tint, the name and the colour numbers. Kind 0 reads four CMYK
// numbers and kind 1 three RGB numbers; any other kind fails and leads to recovery.
bool AI7Parser::customColor(Color& c) {
  unsigned kind = 0;
  float tint = 0;
  if (!tokens_.popUnsigned(kind).popFloat(tint).good()) {
    addIssue(lineCount_, "Syntax error");
    return false;
  }
  tokens_.popString();
  if (kind == 0) return cmykColor(c);
  if (kind == 1) return rgbColor(c);
  return false;
}

bool AI7Parser::layerBegin() {
  bool visible = false, preview = false, enabled = false, printing = false, dimmed = false, masks = false,
       isTemplate = false;
  int colorIndex = 0, ignoredInt = 0;
  unsigned c1 = 0, c2 = 0, c3 = 0, dimPercent = 100;
  // Counted before the first pop, because the number of operands decides the layout.
  const std::size_t n = tokens_.size();
  const bool thirteen = state_.version == 3 && n >= 13;
  if (state_.version < 0 || state_.version > 3) return false;
  // Version 3 knows two layouts: ten operands, or thirteen with the dim percentage, the template
  // flag and one ignored number. With eleven or twelve it would be unclear which value is which.
  if (state_.version == 3 && n != 10 && n < 13) return syntaxError();
  if (thirteen) tokens_.popUnsigned(dimPercent).popBool(isTemplate);
  tokens_.popUnsigned(c3).popUnsigned(c2).popUnsigned(c1).popInt(colorIndex);
  if (thirteen) tokens_.popInt(ignoredInt);
  tokens_.popBool(masks).popBool(dimmed).popBool(printing).popBool(enabled).popBool(preview).popBool(visible);
  if (!tokens_.good()) return syntaxError();
  if (nesting() >= kMaxNesting) {
    addIssue(lineCount_, "Syntax error: containers nested too deeply");
    return false;
  }
  // Created only once all operands have been read, so bad operands don't leave a layer behind.
  state_.current = Layer<DObject>::create(Id<DObject>::NullId);
  auto* layer = deref_cast<Layer<DObject>>(state_.current);
  layer->setVisible(visible);
  layer->setPreview(preview);
  layer->setEnabled(enabled);
  layer->setPrinting(printing);
  layer->setDimmed(dimmed);
  layer->setHasMultiLayerMasks(masks);
  layer->setColorIndex(colorIndex);
  if (state_.version == 3) {
    layer->setColor(Color(c2 / 255.0, c1 / 255.0, c3 / 255.0));
    layer->setTemplate(isTemplate);
    layer->setDimPercent(static_cast<std::int32_t>(dimPercent));
  } else {
    // Brings components of 0 to 255 into the range 0 to 1: 51 becomes 0.2.
    layer->setColor(Color(c1 / 255.0, c2 / 255.0, c3 / 255.0));
  }
  // Built by hand with an empty name, since the layer's name arrives later in an operator of its
  // own.
  ImportedEntry entry("", ObjectType<DObject>::kLayer, 1, "");
  entry.typeName = "Layer";
  entry.container = true;
  entry.startLine = state_.line;
  state_.stats.pushImportedEntry(entry);
  return true;
}

bool AI7Parser::layerName() {
  const std::string name = tokens_.popString();
  if (!tokens_.good()) return syntaxError();
  auto* layer = deref_cast<Layer<DObject>>(state_.current);
  if (!layer || layer->type() != ObjectType<DObject>::kLayer)
    return wrongObject("Unable to set layer name. Current object is of type ");
  layer->setName(name);
  if (state_.stats.hasOpenImportedEntry()) state_.stats.topImportedEntry().name = name;
  return true;
}

bool AI7Parser::layerEnd() {
  if (!terminateContainer(ObjectType<DObject>::kLayer)) {
    state_.stats.popImportedEntry();
    return false;
  }
  // Needs no null test, as terminateContainer has just confirmed that the current object is a
  // layer.
  auto* layer = deref_cast<Layer<DObject>>(state_.current);
  if (state_.stats.hasOpenImportedEntry())
    state_.stats.topImportedEntry().note += std::string("Visible = ") + (layer->getVisible() ? "1" : "0") + " ";
  state_.stats.popImportedEntry();
  state_.current = elevateContainer<DObject>();
  return true;
}

// Drops the operands of a feature that isn't drawn. With a marker the feature has an end operator:
// the marker goes on the stack and the entry stays open until ignoredEnd. Without one the entry is
// closed at once.
bool AI7Parser::ignored(const char* kind, std::size_t tokens, const char* issue, const char* marker) {
  if (marker) {
    for (std::size_t i = 0; i < tokens; ++i) tokens_.popString();
  } else {
    tokens_.discard(tokens);
  }
  IgnoredEntry entry;
  entry.startLine = state_.line;
  entry.kind = kind;
  entry.reason = "Unsupported";
  state_.stats.pushIgnoredEntry(entry);
  // Pushed after the operands are gone, so that whatever piles up above it belongs to the ignored
  // content.
  if (marker) tokens_.push(marker);
  else state_.stats.popIgnoredEntry();
  if (issue) addIssue(lineCount_, issue);
  return true;
}

// Removes everything down to and including the marker. Operands below it survive for later
// operators; if there is no marker the stack ends up empty.
bool AI7Parser::ignoredEnd(const char* marker) {
  while (tokens_.size() > 0)
    if (tokens_.popString() == marker) break;
  if (state_.stats.hasOpenIgnoredEntry()) {
    state_.stats.topIgnoredEntry().endLine = state_.line;
    state_.stats.popIgnoredEntry();
  }
  return true;
}

// The handlers hold this and references to fields of state_, so they work only for the parser
// object that built the table.
void AI7Parser::setupTokenMap() {
  using T = ObjectType<DObject>;
  operators_.clear();
  containers_.clear();
  auto& o = operators_;
  o["m"] = [this] { return moveto(); };
  const char* lineto = "Unable to execute lineto. Current object is of type ";
  const char* curveto = "Unable to execute curveto. Current object is of type ";
  const char* startCurveto = "Unable to execute start curveto. Current object is of type ";
  const char* endCurveto = "Unable to execute end curveto. Current object is of type ";
  // Lowercase operators make a smooth join and uppercase ones a corner; otherwise the two sets are
  // the same.
  for (DSegment::JoinType join : {DSegment::Smooth, DSegment::Corner}) {
    const bool upper = join == DSegment::Corner;
    o[upper ? "L" : "l"] = [=, this] { return appendSegment(lineto, 2, join, 0); };
    o[upper ? "C" : "c"] = [=, this] { return appendSegment(curveto, 6, join, 1); };
    o[upper ? "V" : "v"] = [=, this] { return appendSegment(startCurveto, 4, join, 2); };
    o[upper ? "Y" : "y"] = [=, this] { return appendSegment(endCurveto, 4, join, 3); };
  }
  struct Render {
    const char* name;
    bool fill, stroke, close;
  };
  // Here the case decides about closing: lowercase closes the path, uppercase leaves it open.
  for (const Render& r : {Render{"N", false, false, false}, Render{"n", false, false, true},
                          Render{"F", true, false, false}, Render{"f", true, false, true},
                          Render{"S", false, true, false}, Render{"s", false, true, true},
                          Render{"B", true, true, false}, Render{"b", true, true, true}})
    o[r.name] = [r, this] { return pathRender(r.fill, r.stroke, r.close); };

  auto setBool = [this](bool& field) {
    // Capturing the parameter by reference binds to the state_ member it refers to, so it stays
    // valid after this function returns. The value goes through a local, and a bad operand leaves
    // the field as it was.
    return [this, &field] {
      bool v = false;
      if (!tokens_.popBool(v).good()) return syntaxError();
      field = v;
      return true;
    };
  };
  auto setUnsigned = [this](std::uint32_t& field) {
    return [this, &field] {
      unsigned v = 0;
      if (!tokens_.popUnsigned(v).good()) return syntaxError();
      field = v;
      return true;
    };
  };
  auto setFloat = [this](double& field) {
    return [this, &field] {
      float v = 0;
      if (!tokens_.popFloat(v).good()) return syntaxError();
      field = v;
      return true;
    };
  };
  o["A"] = setBool(state_.locked);
  o["O"] = setBool(state_.overprintFill);
  o["R"] = setBool(state_.overprintStroke);
  o["Ap"] = setBool(state_.showCenter);
  o["XR"] = setUnsigned(state_.fillRule);
  // Not made with setBool because the field is a number; pathRender reads 1 as counterclockwise.
  o["D"] = [this] {
    bool v = false;
    if (!tokens_.popBool(v).good()) return syntaxError();
    state_.windingOrder = v ? 1 : 0;
    return true;
  };
  o["i"] = setUnsigned(state_.flatness);
  o["j"] = setUnsigned(state_.lineJoin);
  o["J"] = setUnsigned(state_.lineCap);
  o["Ar"] = setUnsigned(state_.resolution);
  o["M"] = setFloat(state_.miterLimit);
  o["w"] = setFloat(state_.strokeWidth);
  // Takes the dash offset and the dash array without using them. The array is one operand however
  // many numbers it holds, as its brackets keep it together, so two pops are always enough.
  o["d"] = [this] {
    tokens_.popString();
    tokens_.popString();
    return true;
  };
  o["*"] = [this] {
    tokens_.popString();
    DPath* path = currentPath();
    if (!path) return wrongObject("Unable to execute guide. Current object is of type");
    // Fetched before destroy(), as the path can't be asked afterwards.
    Id<DObject> parent = path->parent();
    path->destroy();
    state_.current = parent;
    // The guide's entry goes with it, or the next end would close it.
    if (state_.stats.hasOpenImportedEntry()) {
      state_.stats.topImportedEntry().endLine = state_.line;
      state_.stats.popImportedEntry();
    }
    return true;
  };

  o["Lb"] = [this] { return layerBegin(); };
  o["Ln"] = [this] { return layerName(); };
  o["LB"] = [this] { return layerEnd(); };
  o["u"] = [this] { return beginContainer(T::kGroup); };
  o["U"] = [this] { return endContainer(T::kGroup); };
  o["*u"] = [this] { return beginContainer(T::kCompoundPath); };
  o["*U"] = [this] { return endContainer(T::kCompoundPath); };
  o["q"] = [this] { return beginContainer(T::kClippingMask); };
  o["Q"] = [this] { return endContainer(T::kClippingMask); };

  o["g"] = [this] { return grayColor(state_.fillColor); };
  o["G"] = [this] { return grayColor(state_.strokeColor); };
  o["k"] = [this] { return cmykColor(state_.fillColor); };
  o["K"] = [this] { return cmykColor(state_.strokeColor); };
  // These operators carry no kind, so below the tint and the name there are always four CMYK
  // numbers.
  auto custom = [this](Color& c) {
    return [this, &c] {
      tokens_.popString();  // tint
      tokens_.popString();  // name
      return cmykColor(c);
    };
  };
  o["x"] = custom(state_.fillColor);
  o["X"] = custom(state_.strokeColor);
  o["Xa"] = [this] { return rgbColor(state_.fillColor); };
  o["XA"] = [this] { return rgbColor(state_.strokeColor); };
  o["Xx"] = [this] { return customColor(state_.fillColor); };
  o["XX"] = [this] { return customColor(state_.strokeColor); };

  // The text operators in between aren't in the table, so their operands collect on the stack
  // until "TO" clears them.
  o["To"] = [this] { return ignored("Text Object", 1, "WARNING: Text is not supported", "To"); };
  o["TO"] = [this] { return ignoredEnd("To"); };
  o["Bb"] = [this] { return ignored("Gradient Instance", 0, "WARNING: Gradient colors are not supported", "Bb"); };
  o["BB"] = [this] { return ignoredEnd("Bb"); };
  // This and the entries below have no end operator, so the operand count alone must clear the
  // stack; too small a number would leave values for the next operator.
  o["p"] = [this] { return ignored("Pattern Fill Instance", 11, "WARNING: Pattern colors are not supported", nullptr); };
  o["P"] = [this] { return ignored("Pattern Stroke Instance", 11, nullptr, nullptr); };
  o["XI"] = [this] { return ignored("Image", 13, "WARNING: Embeeded Images are not supported", nullptr); };
  o["XF"] = [this] { return ignored("Linked Image", 13, nullptr, nullptr); };
  o["XG"] = [this] { return ignored("Linked Image Placement", 2, "WARNING: Linked Images are not supported", nullptr); };

  // The begin and end operators of each container. recover() searches for the second one, so it
  // must match the operator registered above.
  containers_[T::kLayer] = {"Lb", "LB"};
  containers_[T::kGroup] = {"u", "U"};
  containers_[T::kCompoundPath] = {"*u", "*U"};
  containers_[T::kClippingMask] = {"q", "Q"};
}

}  // namespace VUZ
