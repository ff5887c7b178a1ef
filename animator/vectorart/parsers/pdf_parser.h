// The first page of a PDF file read into one layer of paths and compound
// paths: the content's path, paint, matrix and colour operators are
// interpreted; text, images, shadings and clipping are left out.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "animator/vectorart/import_stats.h"
#include "animator/vectorart/parsed_art.h"

namespace VUZ {
namespace HT {

// ---- Content tokens

class AIToken {
 public:
  // These values double as template arguments of AINumber, so the aliases below tie each number's
  // C++ type to its kind.
  enum Kind { Comment = 0, Real = 1, Integer = 2, Unsigned = 3, String = 4, Name = 5 };
  explicit AIToken(Kind kind) : kind_(kind) {}
  virtual ~AIToken() = default;
  // The base class answers no to every question here, so a caller can put them to a token of
  // unknown kind without a cast; a subclass overrides just those it can answer.
  virtual bool startsWith(const std::string&) const { return false; }
  virtual bool isExecutable() const { return false; }
  virtual bool equals(const std::string&) const { return false; }
  virtual bool isNumber() const { return false; }
  // A non-number returns the same 0 as a genuine zero operand, so isNumber() has to be asked
  // before the value is trusted.
  virtual double value() const { return 0; }
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

class AIComment : public AIToken {
 public:
  explicit AIComment(std::string text) : AIToken(Comment), text_(std::move(text)) {}
  bool startsWith(const std::string& text) const override { return text_.starts_with(text); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

template <class V, AIToken::Kind K> class AINumber : public AIToken {
 public:
  explicit AINumber(V v) : AIToken(K), v_(v) {}
  bool isNumber() const override { return true; }
  // Both 32-bit integer types fit a double exactly, so converting an operand loses nothing.
  double value() const override { return static_cast<double>(v_); }

 private:
  V v_;
};
using AIReal = AINumber<double, AIToken::Real>;
using AIInteger = AINumber<std::int32_t, AIToken::Integer>;
using AIUnsigned = AINumber<std::uint32_t, AIToken::Unsigned>;

class AIString : public AIToken {
 public:
  explicit AIString(std::string bytes) : AIToken(String), bytes_(std::move(bytes)) {}
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

class AIName : public AIToken {
 public:
  AIName(std::string text, bool literal) : AIToken(Name), text_(std::move(text)), literal_(literal) {}
  bool isExecutable() const override { return !literal_; }
  // Compares the spelling alone: a literal name spelled like an operator matches too, so a search
  // for operators must also ask isExecutable().
  bool equals(const std::string& text) const override { return text_ == text; }
  const std::string& text() const { return text_; }
  bool literal() const { return literal_; }

 private:
  std::string text_;
  bool literal_;
};

// ---- Vector objects

struct AIColor {
  double red = 0, green = 0, blue = 0;
};

struct AIPoint {
  double x = 0, y = 0;
  // Exact comparison without tolerance: points that differ in the last bit are different points.
  bool operator==(const AIPoint&) const = default;
};

class AIObject {
 public:
  enum Kind { CompoundPath = 0, Path = 1, PathOp = 2 };
  explicit AIObject(Kind kind) : kind_(kind) {}
  virtual ~AIObject() = default;
  Kind kind() const { return kind_; }

 private:
  // Set once at construction; it tells which subclass a static_cast of the object may target.
  Kind kind_;
};

using AIObjectList = std::vector<std::unique_ptr<AIObject>>;

class AIPathOp : public AIObject {
 public:
  enum Operation { MoveTo = 0, LineTo = 1, CurveTo = 2 };
  // Points an operation does not use stay (0, 0): a MoveTo to (5, 7) stores (5, 7), (0, 0), (0,
  // 0). Because the comparison below looks at all three, two equal moves compare equal only while
  // the unused ones keep that default.
  AIPathOp(Operation op, AIPoint a, AIPoint b = {}, AIPoint c = {}) : AIObject(PathOp), op(op), points{a, b, c} {}
  // Where the operation leaves the pen.
  const AIPoint& end() const { return op == CurveTo ? points[2] : points[0]; }
  bool operator==(const AIPathOp& o) const { return op == o.op && points[0] == o.points[0] && points[1] == o.points[1] && points[2] == o.points[2]; }

  Operation op;
  AIPoint points[3];
};

class AIPath : public AIObject {
 public:
  AIPath() : AIObject(Path) {}
  // Casts without looking at the kind, so ops must hold nothing but AIPathOp, although the list
  // type admits any AIObject. Null for an empty path; otherwise the pointer is good only while
  // that operation stays in ops.
  const AIPathOp* last() const { return ops.empty() ? nullptr : static_cast<const AIPathOp*>(ops.back().get()); }

  bool fill = false, stroke = false, close = false;
  AIColor fillColor, strokeColor;
  AIObjectList ops;
};

class AICompoundPath : public AIObject {
 public:
  AICompoundPath() : AIObject(CompoundPath) {}
  AIObjectList paths;
};

// ---- The interpreter

class AIContentReader {
 public:
  // A token costs some fifty bytes: a page content of more is refused
  // rather than held.
  static constexpr std::size_t kMaxTokens = std::size_t(4) << 20;

  explicit AIContentReader(std::size_t maxTokens = kMaxTokens) : maxTokens_(maxTokens) {}
  // Appends the tokens of the text, up to the bound.
  void tokenize(const std::string& text);
  // Interprets the tokens read so far into a new list; none when the
  // content held more tokens than the bound.
  std::unique_ptr<AIObjectList> buildObjects();

  // Refers to the reader's own vector, which tokenize() appends to: iterators taken from it may
  // not outlive a further call.
  const std::vector<std::unique_ptr<AIToken>>& tokens() const { return tokens_; }

 private:
  // An affine map that starts as the identity. With a = d = 2, e = 10 and the rest 0, place(3, 4)
  // gives (16, 8).
  struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    AIPoint place(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
    // Leaves out the shift e, f, as suits a direction or a distance: the same matrix turns (3, 4)
    // into (6, 8).
    AIPoint turn(double x, double y) const { return {a * x + c * y, b * x + d * y}; }
    // The operand first, then this.
    Matrix after(const Matrix& m) const;
  };

  // Being const, this cannot remove tokens or move cursor_; out needs room for n numbers.
  bool popNumbers(std::size_t n, double* out) const;
  bool pathOperator(const std::string& op);
  bool paintOperator(const std::string& op);
  bool compoundMarker(const std::string& op);
  bool stateOperator(const std::string& op);
  bool colourOperator(const std::string& op);
  void paint(bool fill, bool stroke, bool close);
  void currentIntoCompound();
  void addOp(AIPathOp::Operation op, AIPoint a, AIPoint b = {}, AIPoint c = {});

  // Held by unique_ptr, so the reader cannot be copied.
  std::vector<std::unique_ptr<AIToken>> tokens_;
  std::size_t maxTokens_;
  bool overflowed_ = false;
  std::size_t cursor_ = 0;
  std::unique_ptr<AIPath> path_;
  std::unique_ptr<AICompoundPath> compound_;
  // Not an owning pointer: destroying the reader frees no list through it, and it is null until
  // something is assigned.
  AIObjectList* output_ = nullptr;
  Matrix matrix_;
  std::vector<Matrix> saved_;
  AIColor fillColor_, strokeColor_;
};

}  // namespace HT

class PdfParser : public ParserBase {
 public:
  PdfParser(const std::string& path, IssueList& issues);
  PdfParser(const PdfParser&) = default;
  Id<DObject> parse(const ParseOptions&) override;
  // The reference points into the parser, so copy the stats if they must outlive it.
  const ImportStats& stats() const override { return stats_; }

 private:
  void ConvertDocument(const HT::AIObjectList& list);
  void ConvertObjects(const HT::AIObjectList& list);
  void ConvertObject(const HT::AIObject& object);
  void ConvertCompundPath(const HT::AICompoundPath& compound);
  void ConvertPath(const HT::AIPath& path);
  Id<DObject> CreateNewPath(const HT::AIPath& path);
  static Color ConvertRGB(const HT::AIColor& color);
  void UpdateBBox(const DSegment& segment);

  std::string path_;
  Id<DObject> document_;
  // Optional, so that having no extent at all stays distinct from an empty box at the origin.
  std::optional<BBox> box_;
  ImportStats stats_;
};

}  // namespace VUZ
