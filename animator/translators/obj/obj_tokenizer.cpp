/*
 * Cuts text into tokens one line at a time, from a buffer that slides over the stream. NextToken
 * and SkipLine call LoadLine, which finds the next line end, has Refill bring in more bytes when
 * needed and lets Tokenize split the line. In the buffer the current line starts at lineStart_,
 * the bytes from unsplit_ to fill_ still wait to be split, and token texts point straight into it.
 * Callers therefore have to copy any text they keep before another line is loaded.
 */
#include "animator/translators/obj/obj_tokenizer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "animator/translators/bab_exceptions.h"
#include "base/c_number_text.h"
#include "base/files/strm_stream.h"

namespace BabelLib {

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
// isspace of the C locale without the line ends.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool StartsWord(char c) { return IsLetter(c) || c == '$'; }
bool InWord(char c) { return StartsWord(c) || IsDigit(c) || c == '.' || c == '_'; }

// NaN fails every comparison, so it is sorted out first; converting it or an out-of-range double
// to an integer is undefined.
std::int32_t Clamped(double v) {
  if (!(v == v)) return 0;
  if (v >= double(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  if (v <= double(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  return std::int32_t(v);
}

// Digits with an optional sign, saturated at the 32-bit range.
std::int32_t ParseInteger(const char* p, const char* end) {
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  std::int64_t v = 0;
  // The cap of 2^32 keeps `v` from overflowing however many digits follow, yet lies outside the
  // 32-bit range, so Clamped still yields the limit: 99999999999 gives 2147483647.
  for (; p < end && IsDigit(*p); ++p) v = std::min<std::int64_t>(v * 10 + (*p - '0'), std::int64_t(1) << 32);
  return Clamped(double(negative ? -v : v));
}

}  // namespace

void ObjTokenizer::Open(Atlas::Strm_Stream& stream) {
  stream_ = &stream;
  size_ = stream.GetSize();
  read_ = std::min(stream.GetPosition(), size_);
  buffer_.assign(kWindow + 1, 0);
  fill_ = unsplit_ = lineStart_ = lineLength_ = textLength_ = 0;
  line_ = 0;
  nextLine_ = 1;
  atEnd_ = false;
  tokens_.clear();
  next_ = 0;
}

// The whole current line counts as read, even with tokens left: 32768 bytes taken and 100 of them
// split give 100 for a stream read from its start.
std::uint32_t ObjTokenizer::Position() const { return read_ - (fill_ - unsplit_); }

bool ObjTokenizer::Refill() {
  if (read_ >= size_) return false;
  // Moves the unsplit text to the front, over the current line, so this may only run once LoadLine
  // has dropped the tokens.
  if (unsplit_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + unsplit_, fill_ - unsplit_);
    fill_ -= unsplit_;
    unsplit_ = 0;
  }
  const std::uint32_t room = kWindow - fill_;
  const std::uint32_t count = std::min(room, size_ - read_);
  if (count == 0) return false;
  char* at = buffer_.data() + fill_;
  stream_->Read(at, count);
  std::replace(at, at + count, '\0', ' ');
  fill_ += count;
  read_ += count;
  // Ends the text for the number conversion in Tokenize, which is given no end pointer; the buffer
  // has one byte beyond the window for it.
  buffer_[fill_] = 0;
  return true;
}

bool ObjTokenizer::LoadLine() {
  tokens_.clear();
  next_ = 0;
  if (atEnd_ || !stream_) return false;
  for (;;) {
    char* b = buffer_.data();
    std::uint32_t p = unsplit_;
    while (p < fill_ && !IsLineEnd(b[p])) ++p;
    std::uint32_t q = p;
    while (q < fill_ && IsLineEnd(b[q])) ++q;
    // A line end not seen yet, or one whose run may go on past the window.
    if ((p == fill_ || q == fill_) && Refill()) continue;
    if (unsplit_ == fill_) {
      atEnd_ = true;
      lineLength_ = textLength_ = 0;
      return false;
    }
    std::uint32_t lf = 0, cr = 0;
    for (std::uint32_t i = p; i < q; ++i) (b[i] == '\n' ? lf : cr) += 1;
    line_ = nextLine_;
    // The larger count is the number of lines: "\r\n" is one, "\n\n\n" three. A piece of an
    // overlong line has no line end, adds 0 and leaves its number to the next piece.
    nextLine_ += std::int32_t(std::max(lf, cr));
    lineStart_ = unsplit_;
    textLength_ = p - unsplit_;
    lineLength_ = q - unsplit_;
    unsplit_ = q;
    Tokenize();
    return true;
  }
}

void ObjTokenizer::Tokenize() {
  const char* line = buffer_.data() + lineStart_;
  const std::uint32_t n = lineLength_;
  std::uint32_t i = 0;
  while (i < n) {
    const char c = line[i];
    if (IsBlank(c)) {
      ++i;
      continue;
    }
    ObjToken t;
    t.start = i;
    std::uint32_t j = i + 1;
    if (IsLineEnd(c)) {
      while (j < n && IsLineEnd(line[j])) ++j;
      t.kind = ObjToken::EndOfLine;
    } else if (StartsWord(c)) {
      while (j < n && InWord(line[j])) ++j;
      t.kind = ObjToken::Word;
    } else if (IsDigit(c) || c == '-' || c == '.') {
      bool real = c == '.';
      while (j < n) {
        const char d = line[j];
        const char before = line[j - 1];
        if (IsDigit(d) || d == '.') {
          real = real || d == '.';
        } else if ((d == 'e' || d == 'E') && IsDigit(before)) {
          real = true;
        } else if ((d == '+' || d == '-') && (before == 'e' || before == 'E')) {
        } else {
          break;
        }
        ++j;
      }
      // Digits running into letters make a word, so "2sided" is one token. "1e5" has been taken
      // whole as a number by then, and "5/6" splits into 5, "/" and 6.
      if (j < n && StartsWord(line[j])) {
        while (j < n && InWord(line[j])) ++j;
        t.kind = ObjToken::Word;
      } else if (j - i == 1 && !IsDigit(c)) {
        t.kind = ObjToken::Character;
        t.character = c;
      } else if (real) {
        t.kind = ObjToken::Real;
        t.realValue = CNumberToDouble(line + i);
        t.intValue = Clamped(std::trunc(t.realValue));
      } else {
        t.kind = ObjToken::Integer;
        t.intValue = ParseInteger(line + i, line + j);
        t.realValue = t.intValue;
      }
    } else {
      t.kind = ObjToken::Character;
      t.character = c;
    }
    t.length = j - i;
    t.text = std::string_view(line + i, t.length);
    tokens_.push_back(t);
    i = j;
  }
}

void ObjTokenizer::NextToken(ObjToken& token) {
  // A loop, because a last line of nothing but blanks yields no token.
  while (next_ >= tokens_.size()) {
    if (!LoadLine()) {
      token = ObjToken{};
      token.kind = ObjToken::EndOfFile;
      return;
    }
  }
  token = tokens_[next_++];
}

void ObjTokenizer::UngetToken() {
  // Goes back within the current line only; once another line is loaded there is nothing to return
  // to.
  if (next_ > 0) --next_;
}

// Loads the next line whatever is left of this one, so a call right after RestOfLine drops a whole
// unread line.
bool ObjTokenizer::SkipLine() { return LoadLine(); }

void ObjTokenizer::RestOfLine(std::string& text, bool trim) {
  text.clear();
  if (next_ < tokens_.size() && tokens_[next_].kind != ObjToken::EndOfLine) {
    const std::uint32_t from = tokens_[next_].start;
    if (from < textLength_) text.assign(buffer_.data() + lineStart_ + from, textLength_ - from);
  }
  if (trim) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t a = 0, b = text.size();
    while (a < b && blank(text[a])) ++a;
    while (b > a && blank(text[b - 1])) --b;
    text = text.substr(a, b - a);
  }
  // Comes last, since it may overwrite the buffer the text is copied from.
  SkipLine();
}

bool ObjTokenizer::ReadFloat(float& out) {
  ObjToken t;
  NextToken(t);
  // The failing token is used up. If it was the line end, the next read goes on with the following
  // line.
  if (t.kind != ObjToken::Integer && t.kind != ObjToken::Real) return false;
  out = float(t.realValue);
  return true;
}

int ObjTokenizer::ReadFloats(float* a, float* b, float* c) {
  int count = 0;
  for (float* out : {a, b, c}) {
    if (!out || !ReadFloat(*out)) break;
    ++count;
  }
  return count;
}

bool ObjTokenizer::ReadWord(std::string& out) {
  ObjToken t;
  NextToken(t);
  // Numbers and single characters pass as words too.
  if (t.kind == ObjToken::EndOfLine || t.kind == ObjToken::EndOfFile) return false;
  out.assign(t.text);
  return true;
}

bool ObjTokenizer::NextStatementToken(ObjToken& token) {
  NextToken(token);
  // A backslash followed by anything but a line end, the end of the data included, throws. The
  // loop takes several continued lines in a row.
  while (token.Is('\\')) {
    NextToken(token);
    if (token.kind != ObjToken::EndOfLine) ObjFormatError("Invalid data after line continuation");
    NextToken(token);
  }
  return token.kind != ObjToken::EndOfLine && token.kind != ObjToken::EndOfFile;
}

void ObjTokenizer::ObjFormatError(const char* message) const {
  char text[512];
  std::snprintf(text, sizeof text, "%s (line %ld)", message, long(line_));
  throw Bab_FormatErrorX(text);
}

}  // namespace BabelLib
