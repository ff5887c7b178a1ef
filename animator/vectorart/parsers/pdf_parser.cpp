/*
 * Turns the drawing operators of a PDF page into a document tree of layers, compound paths and
 * paths. PdfParser::parse fetches the page content, AIContentReader::tokenize cuts it into tokens,
 * buildObjects runs the operators over them, and the Convert methods rebuild the resulting list as
 * DObjects. While operators run, the reader holds the open outline in path_, finished subpaths in
 * compound_, and the matrix and colours that later operators use; a paint operator moves the
 * outline to the output list. tokenize must come before buildObjects, which refuses a token list
 * that hit the limit. A failure at any stage leaves an issue and a null document.
 */
#include "animator/vectorart/parsers/pdf_parser.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>

#include "animator/vectorart/art_parser.h"
#include "animator/vectorart/parsers/pdf_reader.h"

namespace VUZ {
namespace HT {
namespace {

constexpr const char* kDelimiters = " \t\r\n()<>[]{}/%";

// strchr also finds the terminating NUL of the list, so without the first test a NUL byte would
// count as a delimiter and end a word.
bool isDelimiter(char c) { return c != '\0' && std::strchr(kDelimiters, c) != nullptr; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// 99 lies above the largest base accepted, 36, so a character that is no digit fails the
// comparison with the base and ends the number.
int baseDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// A number that runs exactly up to the end or a delimiter, or none.
std::unique_ptr<AIToken> readNumber(const char* at, const char* end) {
  const char* stop = at;
  while (stop < end && !isDelimiter(*stop)) ++stop;
  // from_chars takes no plus sign.
  const char* digits = at < stop && *at == '+' ? at + 1 : at;
  std::int32_t integer = 0;
  auto [afterInt, intError] = std::from_chars(digits, stop, integer);
  // The test on digits refuses "+-5", which would otherwise pass once the plus is stepped over. An
  // integer too large for 32 bits reports an error here and is tried again as a real.
  if (intError == std::errc() && afterInt == stop && (digits == at || *digits != '-'))
    return std::make_unique<AIInteger>(integer);
  // Radix form, base before the hash: "16#FF" gives integer 16 with afterInt on the hash, then 15,
  // then 15 * 16 + 15 = 255.
  if (intError == std::errc() && afterInt < stop && *afterInt == '#' && integer >= 2 && integer <= 36 &&
      afterInt + 1 < stop) {
    std::uint64_t value = 0;
    const char* p = afterInt + 1;
    // The mask after each digit keeps the low 32 bits, so a long number wraps and the 64-bit
    // product cannot overflow.
    for (; p < stop && baseDigit(*p) < integer; ++p) value = (value * integer + baseDigit(*p)) & 0xFFFFFFFFu;
    if (p == stop) return std::make_unique<AIUnsigned>(static_cast<std::uint32_t>(value));
  }
  double real = 0;
  // The fixed format stops at an exponent, so "1e5" ends before stop and is no number. The
  // isfinite test turns away spellings such as "-inf", which from_chars accepts.
  auto [afterReal, realError] = std::from_chars(digits, stop, real, std::chars_format::fixed);
  if (realError == std::errc() && afterReal == stop && (digits == at || *digits != '-') && std::isfinite(real))
    return std::make_unique<AIReal>(real);
  return nullptr;
}

}  // namespace

// Appends to tokens_ in file order. A string that never closes ends the reading there: the tokens
// before it stay, and the rest of the text is dropped.
void AIContentReader::tokenize(const std::string& text) {
  const char* p = text.data();
  const char* end = p + text.size();
  auto wordEnd = [&](const char* from) {
    while (from < end && !isDelimiter(*from)) ++from;
    return from;
  };
  while (p < end) {
    // Reaching the limit marks the reader as overflowed, and buildObjects then returns null
    // instead of drawing half a page.
    if (tokens_.size() >= maxTokens_) {
      overflowed_ = true;
      return;
    }
    const char c = *p;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ')' || c == '>' || c == '\0') {
      ++p;
    } else if (c == '%') {
      const char* stop = p;
      while (stop < end && *stop != '\r' && *stop != '\n') ++stop;
      // Comments are kept as tokens, percent sign included, so popNumbers has to step over them.
      tokens_.push_back(std::make_unique<AIComment>(std::string(p, stop)));
      p = stop;
      // A CR LF pair is taken as one line end; either character alone works too.
      if (p < end && *p == '\r') ++p;
      if (p < end && *p == '\n') ++p;
    } else if (c == '(') {
      std::string bytes;
      bool closed = false;
      for (++p; p < end;) {
        const char s = *p++;
        if (s == ')') {
          closed = true;
          break;
        }
        if (s != '\\') {
          bytes.push_back(s);
          continue;
        }
        // A backslash as the very last byte leaves closed false, so the string counts as
        // unfinished.
        if (p == end) break;
        const char e = *p++;
        if (e >= '0' && e <= '7') {
          int value = e - '0';
          // Takes at most three octal digits: "\101" runs 1, 8, 65 and gives the letter A. A value
          // above 255 keeps its low byte in the cast.
          for (int i = 1; i < 3 && p < end && *p >= '0' && *p <= '7'; ++i) value = value * 8 + (*p++ - '0');
          bytes.push_back(static_cast<char>(value));
        } else if (e == '(' || e == ')' || e == '\\') {
          bytes.push_back(e);
        } else if (e == 'b') {
          bytes.push_back('\b');
        } else if (e == 'n') {
          bytes.push_back('\n');
        } else if (e == 'r') {
          bytes.push_back('\r');
        } else if (e == 't') {
          bytes.push_back('\t');
        }
      }
      if (!closed) return;
      tokens_.push_back(std::make_unique<AIString>(std::move(bytes)));
    } else if (c == '<') {
      std::string bytes;
      // high holds the first digit of a pair until the second arrives; -1 means none is waiting.
      // Characters that are not hex digits are skipped, so blanks may split a pair.
      int high = -1;
      bool closed = false;
      for (++p; p < end;) {
        const char h = *p++;
        if (h == '>') {
          closed = true;
          break;
        }
        const int digit = hexDigit(h);
        if (digit < 0) continue;
        if (high < 0) {
          high = digit;
        } else {
          bytes.push_back(static_cast<char>(high * 16 + digit));
          high = -1;
        }
      }
      if (!closed) return;
      // An odd last digit is filled up with a zero: "<414>" gives the bytes 0x41 and 0x40.
      if (high >= 0) bytes.push_back(static_cast<char>(high * 16));
      tokens_.push_back(std::make_unique<AIString>(std::move(bytes)));
    } else if (c == '/') {
      const char* stop = wordEnd(p + 1);
      tokens_.push_back(std::make_unique<AIName>(std::string(p + 1, stop), true));
      p = stop;
    } else if (c == '[' || c == ']' || c == '{' || c == '}') {
      // Each bracket is a word of its own. Not being a number, it also stops popNumbers from
      // reaching operands on its other side.
      tokens_.push_back(std::make_unique<AIName>(std::string(1, c), false));
      ++p;
    } else {
      // Every delimiter was dealt with in the branches above, so the word holds at least one
      // character and the loop moves on.
      const char* stop = wordEnd(p);
      std::unique_ptr<AIToken> number;
      // c cannot be NUL here, which strchr would find. A word that only looks like a number, such
      // as "-" or "1e5", falls back to a name.
      if (std::strchr("0123456789-+.", c)) number = readNumber(p, stop);
      tokens_.push_back(number ? std::move(number) : std::make_unique<AIName>(std::string(p, stop), false));
      p = stop;
    }
  }
}

// ---- Interpreting

AIContentReader::Matrix AIContentReader::Matrix::after(const Matrix& m) const {
  Matrix r;
  r.a = m.a * a + m.b * c;
  r.b = m.a * b + m.b * d;
  r.c = m.c * a + m.d * c;
  r.d = m.c * b + m.d * d;
  r.e = m.e * a + m.f * c + e;
  r.f = m.e * b + m.f * d + f;
  return r;
}

// The n numbers written directly before the operator, comments between
// them stepped over; the nearest is the last.
bool AIContentReader::popNumbers(std::size_t n, double* out) const {
  std::size_t found = 0;
  for (std::size_t i = cursor_; i-- > 0 && found < n;) {
    const AIToken& t = *tokens_[i];
    if (t.kind() == AIToken::Comment) continue;
    if (!t.isNumber()) break;
    // Fills out from its end: for "10 20 m" the nearest number, 20, goes to out[1] and then 10 to
    // out[0], so v reads in written order.
    out[n - 1 - found++] = t.value();
  }
  return found == n;
}

// With a path open, path_ is null and compound_ exists afterwards; a path without operations is
// dropped rather than stored. With none open nothing changes, so a caller that needs the compound
// must create it.
void AIContentReader::currentIntoCompound() {
  if (!path_) return;
  if (!compound_) compound_ = std::make_unique<AICompoundPath>();
  if (path_->ops.empty()) path_.reset();
  else compound_->paths.push_back(std::move(path_));
}

// A point that a matrix product carried past the range of a double is no
// place: its operation is left out.
void AIContentReader::addOp(AIPathOp::Operation op, AIPoint a, AIPoint b, AIPoint c) {
  for (const AIPoint& p : {a, b, c})
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
  path_->ops.push_back(std::make_unique<AIPathOp>(op, a, b, c));
}

// True means the word was recognised, even when operands or an open path are missing and nothing
// was drawn. That keeps the later handlers from trying it.
bool AIContentReader::pathOperator(const std::string& op) {
  double v[6];
  const char first = op[0];
  if (op == "m" || op == "moveto") {
    if (popNumbers(2, v)) {
      // A second move before painting files the first subpath in the compound, so the subpaths are
      // painted together as one object.
      currentIntoCompound();
      path_ = std::make_unique<AIPath>();
      addOp(AIPathOp::MoveTo, matrix_.place(v[0], v[1]));
    }
    return true;
  }
  if (op == "rmoveto" || op == "rlineto" || op == "rcurveto") {
    const bool curve = op == "rcurveto";
    // last() has to be tested as well as path_: addOp may have left out the opening move, and then
    // there is no point to count from.
    if (!path_ || !path_->last() || !popNumbers(curve ? 6 : 2, v)) return true;
    // Taken before currentIntoCompound gives path_ away, since the offsets for rmoveto are worked
    // out after that.
    const AIPoint at = path_->last()->end();
    auto offset = [&](int i) {
      // All three offsets of a curve count from the same current point, not each from the one
      // before.
      const AIPoint d = matrix_.turn(v[i], v[i + 1]);
      return AIPoint{at.x + d.x, at.y + d.y};
    };
    if (curve) {
      addOp(AIPathOp::CurveTo, offset(0), offset(2), offset(4));
    } else if (op == "rmoveto") {
      currentIntoCompound();
      path_ = std::make_unique<AIPath>();
      addOp(AIPathOp::MoveTo, offset(0));
    } else {
      addOp(AIPathOp::LineTo, offset(0));
    }
    return true;
  }
  if (op == "l" || op == "L" || op == "lineto") {
    if (!path_ || !popNumbers(2, v)) return true;
    const AIPoint to = matrix_.place(v[0], v[1]);
    const AIPathOp* last = path_->last();
    // A line back to the point where a move or line just ended is dropped. Curves are left out of
    // the comparison because their points[0] is a control point, not the end.
    if (!(last && last->op != AIPathOp::CurveTo && last->points[0] == to)) addOp(AIPathOp::LineTo, to);
    return true;
  }
  if (op == "c" || op == "C" || op == "curveto") {
    if (path_ && popNumbers(6, v))
      addOp(AIPathOp::CurveTo, matrix_.place(v[0], v[1]), matrix_.place(v[2], v[3]), matrix_.place(v[4], v[5]));
    return true;
  }
  if (first == 'v' || first == 'V') {
    // The current point serves as the first control point, so the operator carries only four
    // numbers.
    if (path_ && path_->last() && popNumbers(4, v))
      addOp(AIPathOp::CurveTo, path_->last()->end(), matrix_.place(v[0], v[1]), matrix_.place(v[2], v[3]));
    return true;
  }
  if (first == 'y' || first == 'Y') {
    if (path_ && popNumbers(4, v)) {
      // The end point doubles as the second control point.
      const AIPoint end = matrix_.place(v[2], v[3]);
      addOp(AIPathOp::CurveTo, matrix_.place(v[0], v[1]), end, end);
    }
    return true;
  }
  // Closing with h also files the path, so path_ is null and line operators do nothing until the
  // next move. The closepath word only sets the flag and leaves the path open.
  if (op == "h") {
    if (path_) path_->close = true;
    currentIntoCompound();
    return true;
  }
  if (op == "n" || op == "N" || op == "newpath") {
    // The path ends unpainted and goes: a clipping path ("W n") is not art.
    path_.reset();
    // The new compound is empty but not null, so the next path painted goes out as a member of it,
    // not as a plain path.
    compound_ = std::make_unique<AICompoundPath>();
    return true;
  }
  if (op == "closepath") {
    if (path_) path_->close = true;
    return true;
  }
  if (op == "re" || op == "rectfill" || op == "rectstroke") {
    if (!popNumbers(4, v)) return true;
    currentIntoCompound();
    // currentIntoCompound makes no compound when no path was open, and the rectangle is always
    // stored as a member of one.
    if (!compound_) compound_ = std::make_unique<AICompoundPath>();
    path_ = std::make_unique<AIPath>();
    path_->close = true;
    // "10 20 30 40 re" visits (10, 20), (40, 20), (40, 60) and (10, 60), each placed by the
    // matrix. The side back to the start comes from the close flag, not from a fourth line.
    addOp(AIPathOp::MoveTo, matrix_.place(v[0], v[1]));
    addOp(AIPathOp::LineTo, matrix_.place(v[0] + v[2], v[1]));
    addOp(AIPathOp::LineTo, matrix_.place(v[0] + v[2], v[1] + v[3]));
    addOp(AIPathOp::LineTo, matrix_.place(v[0], v[1] + v[3]));
    compound_->paths.push_back(std::move(path_));
    return true;
  }
  return first == 'h' || first == 'n' || first == 'N';
}

bool AIContentReader::paintOperator(const std::string& op) {
  // The exact words must be tested first, because the last test goes by the first letter alone and
  // would take them as neither filled nor stroked.
  if (op == "f" || op == "f*" || op == "fill" || op == "eofill") paint(true, false, true);
  else if (op == "F" || op == "F*") paint(true, false, false);
  else if (op == "S" || op == "stroke") paint(false, true, false);
  else if (op == "s") paint(false, true, true);
  else if (op == "b" || op == "b*" || op == "B" || op == "B*" ||
           (op[0] == 'B' && op.size() > 1 && std::strchr("bcgmB", op[1])))
    paint(true, true, true);
  else if (std::strchr("BFfSsbe", op[0])) paint(false, false, false);
  else return false;
  return true;
}

// Ends the outline: path_ and compound_ are both null afterwards, whichever way it went out. An
// earlier close is kept, so a path closed by h stays closed under S.
void AIContentReader::paint(bool fill, bool stroke, bool close) {
  auto style = [&](AIPath& p) {
    p.close = p.close || close;
    p.fill = fill;
    p.stroke = stroke;
    p.fillColor = fillColor_;
    p.strokeColor = strokeColor_;
  };
  if (path_) {
    style(*path_);
    // While a compound is open the path joins it, so the plain path case further down runs only
    // when there was no compound.
    if (compound_) currentIntoCompound();
  }
  if (compound_) {
    // The cast holds because the reader puts nothing but AIPath objects into a compound.
    for (auto& p : compound_->paths) style(static_cast<AIPath&>(*p));
    if (compound_->paths.empty()) compound_.reset();
    else output_->push_back(std::move(compound_));
  }
  if (path_) {
    // The same outline painted again (fill, then stroke) is one path.
    auto* last = output_->empty() || output_->back()->kind() != AIObject::Path
                     ? nullptr
                     : static_cast<AIPath*>(output_->back().get());
    // Only the object output last is compared, operation by operation. An outline written twice,
    // with f and then S, becomes one path with both flags; anything painted in between keeps the
    // two apart.
    bool same = last != nullptr && last->ops.size() == path_->ops.size();
    for (std::size_t i = 0; same && i < path_->ops.size(); ++i)
      same = *static_cast<const AIPathOp*>(last->ops[i].get()) == *static_cast<const AIPathOp*>(path_->ops[i].get());
    if (same) {
      last->fill = last->fill || path_->fill;
      last->stroke = last->stroke || path_->stroke;
      path_.reset();
    } else {
      output_->push_back(std::move(path_));
    }
  }
}

bool AIContentReader::compoundMarker(const std::string& op) {
  if (op[0] != '*') return false;
  if (op == "*u") {
    if (!compound_) compound_ = std::make_unique<AICompoundPath>();
    return true;
  }
  if (op == "*U") {
    // A paint between the markers has already moved the compound out and left compound_ null, so
    // this outputs only one that is still held.
    if (compound_) output_->push_back(std::move(compound_));
    return true;
  }
  return false;
}

bool AIContentReader::stateOperator(const std::string& op) {
  double v[6];
  if (op == "q" || op == "gsave") {
    saved_.push_back(matrix_);
  } else if (op == "Q" || op == "grestore") {
    // A restore with nothing saved leaves the matrix as it is.
    if (!saved_.empty()) {
      matrix_ = saved_.back();
      saved_.pop_back();
    }
  } else if (op == "cm") {
    // The new matrix acts on coordinates before the current one does. Points already in a path
    // were placed when added and do not move.
    if (popNumbers(6, v)) matrix_ = matrix_.after(Matrix{v[0], v[1], v[2], v[3], v[4], v[5]});
  } else if (op == "scale") {
    if (popNumbers(2, v)) matrix_ = matrix_.after(Matrix{v[0], 0, 0, v[1], 0, 0});
  } else if (op == "translate") {
    if (popNumbers(2, v)) matrix_ = matrix_.after(Matrix{1, 0, 0, 1, v[0], v[1]});
  } else {
    return false;
  }
  return true;
}

bool AIContentReader::colourOperator(const std::string& op) {
  double v[4];
  const char first = op[0];
  if (first == 'g' || first == 'G') {
    // Any word starting with g or G arrives here, but it needs a number right before it: "/GS0 gs"
    // finds a name and changes no colour.
    if (popNumbers(1, v)) (first == 'g' ? fillColor_ : strokeColor_) = AIColor{v[0], v[0], v[0]};
  } else if (first == 'k' || first == 'K') {
    // As the Illustrator parser converts CMYK, so both agree.
    if (popNumbers(4, v)) {
      // Black first, then each ink on what is left: with k = 0.5 and cyan 0.2, red is 1 - (0.5 +
      // 0.5 * 0.2) = 0.4.
      const double k = v[3];
      (first == 'k' ? fillColor_ : strokeColor_) =
          AIColor{1 - (k + (1 - k) * v[0]), 1 - (k + (1 - k) * v[1]), 1 - (k + (1 - k) * v[2])};
    }
  } else if (op == "rg" || op == "rG" || op == "RG" || op == "Rg") {
    if (popNumbers(3, v)) (op[0] == 'r' ? fillColor_ : strokeColor_) = AIColor{v[0], v[1], v[2]};
  } else if (op != "cs" && op != "CS") {
    return false;
  }
  return true;
}

// Runs the tokens once. Null means the token limit was hit; an empty list is a valid result for a
// page that paints nothing. Matrix, saved matrices and colours are not reset here, so parse makes
// a new reader for each run.
std::unique_ptr<AIObjectList> AIContentReader::buildObjects() {
  if (overflowed_) return nullptr;
  auto list = std::make_unique<AIObjectList>();
  output_ = list.get();
  // The index is a member because popNumbers reads backwards from it.
  for (cursor_ = 0; cursor_ < tokens_.size(); ++cursor_) {
    const AIToken& token = *tokens_[cursor_];
    if (!token.isExecutable()) continue;
    const std::string& op = static_cast<const AIName&>(token).text();
    // An empty word would pass for a paint operator, since strchr finds the NUL that op[0] then
    // yields.
    if (op.empty()) continue;
    // The order matters: stateOperator must see gsave and grestore before colourOperator, which
    // takes any word beginning with g as gray.
    if (pathOperator(op) || paintOperator(op) || compoundMarker(op) || stateOperator(op)) continue;
    colourOperator(op);
  }
  // What was drawn but never painted is dropped. output_ is cleared as well, since the list now
  // belongs to the caller.
  path_.reset();
  compound_.reset();
  output_ = nullptr;
  return list;
}

}  // namespace HT

// ---- PdfParser

PdfParser::PdfParser(const std::string& path, IssueList& issues) : ParserBase(issues), path_(path) {}

// Exceptions do not leave this method when derived from std::exception; they become an issue and a
// null id.
Id<DObject> PdfParser::parse(const ParseOptions&) {
  document_ = Id<DObject>::NullId;
  bool converted = false;
  try {
    std::optional<std::string> content = readPageContent(path_);
    if (!content) {
      addIssue("Unable to parse PDF Contents");
    } else {
      HT::AIContentReader reader;
      reader.tokenize(*content);
      if (std::unique_ptr<HT::AIObjectList> list = reader.buildObjects()) {
        ConvertDocument(*list);
        // Set only once the whole conversion is through, so an exception halfway leaves it false
        // and the partly built document is destroyed below.
        converted = true;
      } else {
        addIssue("Unable to create PDF objects");
      }
    }
  } catch (const std::exception& e) {
    addIssue(std::string("Exception caught: ") + e.what());
  }
  if (!converted) {
    if (document_.isValid()) document_->destroy();
    document_ = Id<DObject>::NullId;
  }
  return document_;
}

void PdfParser::ConvertDocument(const HT::AIObjectList& list) {
  document_ = Document<DObject>::create();
  Layer<DObject>::create(Id<DObject>::NullId);
  ConvertObjects(list);
  // Called once after the layer's contents, as ConvertCompoundPath does after its members; each
  // such create needs its matching call.
  elevateContainer<DObject>();
  auto* document = deref_cast<Document<DObject>>(document_);
  // Without a single segment box_ is still unset, and a default box gives the document its bounds
  // and size.
  const BBox box = box_.value_or(BBox());
  document->setFilename(path_);
  document->setBoundingBox(box);
  document->setArtSize(Size(box.width(), box.height()));
  document->setName(STU::stripFilename(path_));
}

void PdfParser::ConvertObjects(const HT::AIObjectList& list) {
  for (const auto& object : list) ConvertObject(*object);
}

void PdfParser::ConvertObject(const HT::AIObject& object) {
  // Compounds lead back into ConvertObjects for their members. The reader stores only plain paths
  // in them, so the recursion ends one level down.
  if (object.kind() == HT::AIObject::CompoundPath) ConvertCompundPath(static_cast<const HT::AICompoundPath&>(object));
  else if (object.kind() == HT::AIObject::Path) ConvertPath(static_cast<const HT::AIPath&>(object));
}

void PdfParser::ConvertCompundPath(const HT::AICompoundPath& compound) {
  DCompoundPath::create(Id<DObject>::NullId);
  ConvertObjects(compound.paths);
  elevateContainer<DObject>();
}

// Turns operations, which carry only their targets, into segments with both ends. "0 0 m 10 0 l"
// sets at to (0, 0) and appends the segment from there to (10, 0).
void PdfParser::ConvertPath(const HT::AIPath& path) {
  DPath* parsed = nullptr;
  Point at;
  for (const auto& object : path.ops) {
    const auto& op = static_cast<const HT::AIPathOp&>(*object);
    // A path whose move was left out starts with a line or curve. It still needs a DPath, and that
    // operation's first point then serves as the start.
    if (op.op == HT::AIPathOp::MoveTo || !parsed) {
      parsed = deref_cast<DPath>(CreateNewPath(path));
      at = Point(op.points[0].x, op.points[0].y);
      if (op.op == HT::AIPathOp::MoveTo) continue;
    }
    const Point end(op.end().x, op.end().y);
    const DSegment segment = op.op == HT::AIPathOp::LineTo
                                 ? DSegment(at, end, DSegment::Smooth)
                                 : DSegment(at, Point(op.points[0].x, op.points[0].y),
                                            Point(op.points[1].x, op.points[1].y), end, DSegment::Smooth);
    parsed->append(segment);
    UpdateBBox(segment);
    // The next segment starts where this one ended; without this each would start at the move.
    at = end;
  }
}

Id<DObject> PdfParser::CreateNewPath(const HT::AIPath& path) {
  Id<DObject> id = DPath::create(Id<DObject>::NullId);
  auto* parsed = deref_cast<DPath>(id);
  parsed->setName("Imported Path");
  parsed->setLockedState(false);
  parsed->setStrokePath(path.stroke);
  if (path.stroke) {
    parsed->setStrokeColor(ConvertRGB(path.strokeColor));
    // The reader keeps no line width, join, cap, miter limit or flatness, so these properties get
    // the same fixed values on every path.
    parsed->setStrokeWidth(0.0);
  }
  parsed->setFillPath(path.fill);
  if (path.fill) parsed->setFillColor(ConvertRGB(path.fillColor));
  parsed->setClosePath(path.close);
  parsed->setOverprintFill(false);
  parsed->setOverprintStroke(false);
  parsed->setMiterLimit(0.0);
  parsed->setFlatness(0);
  parsed->setLineJoin(DPath::MiterJoin);
  parsed->setLineCap(DPath::ButtCap);
  parsed->setFillStyle(0);
  parsed->setWindingOrder(DPath::Clockwise);
  parsed->setFillRule(DPath::EvenOdd);
  return id;
}

Color PdfParser::ConvertRGB(const HT::AIColor& color) { return Color(color.red, color.green, color.blue); }

void PdfParser::UpdateBBox(const DSegment& segment) {
  const BBox b = segment.boundingBox();
  // The first segment sets the box outright. Growing a default box instead could pull in a point
  // no segment touches.
  if (!box_) {
    box_ = b;
    return;
  }
  box_->minX = std::min(box_->minX, b.minX);
  box_->minY = std::min(box_->minY, b.minY);
  box_->maxX = std::max(box_->maxX, b.maxX);
  box_->maxY = std::max(box_->maxY, b.maxY);
}

}  // namespace VUZ
