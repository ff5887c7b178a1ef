/*
 * Reads a byte stream as tokens and writes tokens back to it. The token readers pass over blanks
 * or foreign characters, gather up to 255 characters in a TokenText and store the result in both
 * the caller's string and token_; the number readers then check it against a grammar before
 * converting it. Bytes arrive through ReadChar, which alone refills the buffer, counts lines and
 * tells the input filter. Writing ends in WriteBytes, which goes straight to the stream, and after
 * buffered reading the stream can stand ahead of Position().
 */
#include "base/token_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/env_exception.h"
#include "base/files/strm_stream.h"
#include "base/number_format.h"
#include "base/number_grammar.h"

namespace {

constexpr std::uint32_t kMaxToken = 255;

// Bytes above 127 end a word just as blanks do, because ReadChar hands them out as 128 to 255. The
// -1 for the end of the data lies outside each of these sets too.
bool IsWordChar(int c) { return c >= 33 && c <= 127; }
// A tab is below 32, so it ends a line's text as a line end does, while inner spaces are kept.
bool IsLineChar(int c) { return c >= 32 && c <= 127; }
bool IsIdentifierChar(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool IsNumberChar(int c) {
  return (c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

// Collects characters of a token, at most 255.
class TokenText {
 public:
  bool Full() const { return length_ == kMaxToken; }
  bool Empty() const { return length_ == 0; }
  // Has no bounds check, so callers test Full() first. Even at 255 characters one place is left
  // for the zero that CString() puts there.
  void Add(int c) { text_[length_++] = char(c); }
  void StoreIn(FWString& out, FWString& current) const {
    out.Set(text_, length_);
    current.Set(text_, length_);
  }
  const char* CString() {
    text_[length_] = 0;
    return text_;
  }

 private:
  char text_[kMaxToken + 1];
  std::uint32_t length_ = 0;
};

// Swaps both ways in one pass, so "1.234,5" becomes "1,234.5".
void SwapDecimalSeparators(FWString& text) {
  for (std::uint32_t i = 0; i < text.Length(); ++i) {
    if (text.Data()[i] == ',') {
      text.Data()[i] = '.';
    } else if (text.Data()[i] == '.') {
      text.Data()[i] = ',';
    }
  }
}

}  // namespace

TokenFile::TokenFile(Atlas::Strm_Stream& stream) : stream_(stream), buffer_(new unsigned char[kBufferSize]) {}

TokenFile::~TokenFile() = default;

void TokenFile::SetInputFilter(std::unique_ptr<TokenInputFilter> filter) { inputFilter_ = std::move(filter); }
void TokenFile::SetOutputFilter(std::unique_ptr<TokenOutputFilter> filter) { outputFilter_ = std::move(filter); }

int TokenFile::ReadChar() {
  // A replayed byte is neither counted as a line end nor shown to the filter a second time.
  if (replay_) {
    replay_ = false;
    return buffer_[index_ - 1];
  }
  // The used-up buffer is reset here, at the next read, and not when its last byte is handed out,
  // so that byte can still be replayed from index_ - 1.
  if (index_ == fill_) index_ = fill_ = 0;
  if (fill_ == 0) {
    try {
      const std::uint32_t position = stream_.GetPosition();
      const std::uint32_t size = stream_.GetSize();
      if (position >= size) return -1;
      const std::uint32_t count = std::min(kBufferSize, size - position);
      stream_.Read(buffer_.get(), count);
      bufferPosition_ = position;
      // Set only after the read has succeeded, so a read that throws leaves the buffer empty and
      // the next call tries the stream again.
      fill_ = count;
    } catch (const Atlas::Env_ExceptionX&) {
      throw TokenException(TokenException::kStreamFailed, line_);
    }
  }
  const int c = buffer_[index_++];
  // The first carriage return or line feed decides which one ends a line,
  // so a CR LF pair counts once.
  if (lineEnd_ == 0 && (c == 13 || c == 10)) lineEnd_ = c;
  if (c == lineEnd_) ++line_;
  if (inputFilter_) inputFilter_->Observe(c);
  return c;
}

// Puts back one byte, and only right after ReadChar returned one: after -1 the index is 0 and no
// byte lies before it.
void TokenFile::UnreadChar() { replay_ = true; }

std::uint32_t TokenFile::Position() const {
  if (fill_ == 0) return stream_.GetPosition();
  // With a buffer loaded at 1000 and 5 bytes read this gives 1005, or 1004 when the fifth is to be
  // read again.
  return bufferPosition_ + index_ - (replay_ ? 1 : 0);
}

bool TokenFile::AtEnd() const {
  // Still false right after the last byte, because the indexes go back to 0 only when one more
  // read returns -1. An empty stream gives true at once.
  return !replay_ && index_ == 0 && fill_ == 0 && stream_.GetPosition() >= stream_.GetSize();
}

int TokenFile::SkipTo(int character) {
  int c;
  do {
    c = ReadChar();
  } while (c != -1 && c != character);
  return c;
}

// Stops behind the first CR or LF, so the LF of a CR LF pair is the next byte read; the token
// readers skip it as a blank.
void TokenFile::SkipLine() {
  int c;
  do {
    c = ReadChar();
  } while (c != -1 && c != 13 && c != 10);
}

int TokenFile::SkipBlanks() {
  int c;
  do {
    c = ReadChar();
  } while (c >= 0 && c <= 32);
  return c;
}

// False means that the first character was outside the set, which a byte above 127 causes as well
// as the end of the data. When a line end closes the token, line_ has already moved on, and an
// exception thrown for that token carries the higher number.
bool TokenFile::CollectFrom(int c, FWString& out, bool (*inSet)(int)) {
  TokenText text;
  // The byte that ends the token is consumed, the 256th character of a long token too.
  for (; c != -1 && inSet(c) && !text.Full(); c = ReadChar()) text.Add(c);
  text.StoreIn(out, token_);
  return !text.Empty();
}

bool TokenFile::ReadWord(FWString& word) { return CollectFrom(SkipBlanks(), word, IsWordChar); }

// The blanks skipped first include line ends, so empty lines are passed over.
bool TokenFile::ReadToLineEnd(FWString& line) { return CollectFrom(SkipBlanks(), line, IsLineChar); }

bool TokenFile::ReadDelimited(FWString& token, const char* delimiters) {
  // strchr also finds the terminating zero of the list, so byte 0 has to be ruled out before the
  // call.
  auto isDelimiter = [delimiters](int c) { return c > 0 && std::strchr(delimiters, c) != nullptr; };
  int c = SkipBlanks();
  TokenText text;
  if (isDelimiter(c)) {
    text.Add(c);
  } else {
    for (; IsWordChar(c) && !text.Full(); c = ReadChar()) {
      if (isDelimiter(c)) {
        // Put back so that the next call returns the delimiter as a token of its own: "a=5" with
        // "=" gives "a", "=" and "5".
        UnreadChar();
        break;
      }
      text.Add(c);
    }
  }
  text.StoreIn(token, token_);
  return !text.Empty();
}

bool TokenFile::ReadString(FWString& string, char quote) {
  int c = SkipBlanks();
  // ReadChar gives 0 to 255 while char may be signed, so the quote is compared as an unsigned
  // byte.
  if (c == std::uint8_t(quote)) {
    TokenText text;
    for (;;) {
      c = ReadChar();
      if (c == -1) throw TokenException(TokenException::kOpenString, line_, text.CString());
      // Once 255 characters are stored, the next byte is consumed and ends the string, whether it
      // is the quote or not.
      if (c == std::uint8_t(quote) || text.Full()) break;
      text.Add(c);
    }
    text.StoreIn(string, token_);
    // An empty quoted string counts as found, unlike an empty word.
    return true;
  }
  return CollectFrom(c, string, IsWordChar);
}

// Skips everything outside the set, not just blanks: from "(x-12)" ReadNumberText takes "-12".
bool TokenFile::ReadCharSet(FWString& token, bool (*inSet)(int)) {
  int c;
  do {
    c = ReadChar();
  } while (c != -1 && !inSet(c));
  return CollectFrom(c, token, inSet);
}

bool TokenFile::ReadIdentifier(FWString& text) { return ReadCharSet(text, IsIdentifierChar); }
bool TokenFile::ReadNumberText(FWString& text) { return ReadCharSet(text, IsNumberChar); }

void TokenFile::ExpectToken(const FWString& expected) {
  FWStr<255> word;
  if (!ReadWord(word)) throw TokenException(TokenException::kTokenMissing, line_);
  if (!word.Compare(expected)) {
    const FWStr<255> wanted(expected);
    throw TokenException(TokenException::kUnexpectedToken, line_, word.CString(), wanted.CString());
  }
}

void TokenFile::ExpectToken(const char* expected) { ExpectToken(FWStr<255>(expected)); }

void TokenFile::ReadWordOrThrow(FWString& word) {
  if (!ReadWord(word)) throw TokenException(TokenException::kTokenMissing, line_);
}

void TokenFile::ReadWordOrLine(FWString& text, int character) {
  if (character == 13 || character == 10) {
    if (!ReadToLineEnd(text)) throw TokenException(TokenException::kTokenMissing, line_);
  } else {
    ReadWordOrThrow(text);
  }
}

std::int32_t TokenFile::ReadInteger() {
  FWStr<255> text;
  if (!ReadNumberText(text)) throw TokenException(TokenException::kTokenMissing, line_);
  return ParseInteger(text);
}

double TokenFile::ReadFloat() {
  FWStr<255> text;
  if (!ReadNumberText(text)) throw TokenException(TokenException::kTokenMissing, line_);
  return ParseFloat(text);
}

std::int32_t TokenFile::ParseInteger(const FWString& text) const {
  if (!GetNumberGrammar(kGrammarSignedInteger, false)->Matches(text)) {
    throw TokenException(TokenException::kNotAnInteger, line_, FWStr<255>(text).CString());
  }
  return text.ToLong();
}

double TokenFile::ParseFloat(const FWString& text) const {
  const NumberGrammar* grammar = GetNumberGrammar(kGrammarSignedReal, false);
  FWStr<255> number(text);
  if (!grammar->Matches(number)) {
    // Only text that the grammar refuses as it stands is swapped, so accepted text keeps its
    // meaning; a refused "3,5" is tried again as "3.5".
    SwapDecimalSeparators(number);
    if (!grammar->Matches(number)) {
      // Reports the text as it was read, not the swapped copy.
      throw TokenException(TokenException::kNotANumber, line_, FWStr<255>(text).CString());
    }
  }
  return number.ToDouble();
}

bool TokenFile::SkipWord() {
  FWStr<255> word;
  return ReadWord(word);
}

// The matching word is consumed, so reading goes on behind it. The search also ends with false at
// a token that starts with a byte above 127, where ReadWord finds nothing.
bool TokenFile::SkipUntilWord(const FWString& word) {
  FWStr<255> read;
  while (ReadWord(read)) {
    if (read.Compare(word)) return true;
  }
  return false;
}

bool TokenFile::SkipUntilWord(const char* word) { return SkipUntilWord(FWStr<255>(word)); }

// Maps through a local block, which leaves the caller's bytes unchanged: 600 bytes go out as 256,
// 256 and 88. Padding and line ends pass through the filter as well.
void TokenFile::WriteBytes(const char* bytes, std::uint32_t count) {
  if (count == 0) return;
  if (!outputFilter_) {
    stream_.Write(bytes, count);
    return;
  }
  char mapped[256];
  while (count > 0) {
    const std::uint32_t n = std::min<std::uint32_t>(count, sizeof mapped);
    for (std::uint32_t i = 0; i < n; ++i) mapped[i] = outputFilter_->Map(bytes[i]);
    stream_.Write(mapped, n);
    bytes += n;
    count -= n;
  }
}

void TokenFile::WriteText(const FWString& text) { WriteBytes(text.Data(), text.Length()); }
void TokenFile::WriteCString(const char* text) { WriteBytes(text, std::uint32_t(std::strlen(text))); }
void TokenFile::WriteChar(char character) { WriteBytes(&character, 1); }

void TokenFile::WriteQuoted(const FWString& text, char quote) {
  WriteChar(quote);
  WriteText(text);
  WriteChar(quote);
}

void TokenFile::WriteQuoted(const char* text, char quote) {
  WriteChar(quote);
  WriteCString(text);
  WriteChar(quote);
}

void TokenFile::NewLine(bool lineFeedOnly) { WriteCString(lineFeedOnly ? "\n" : "\r\n"); }

void TokenFile::Spaces(int count) {
  for (int i = 0; i < count; ++i) WriteChar(' ');
}

void TokenFile::Tabs(int count) {
  for (int i = 0; i < count; ++i) WriteChar('\t');
}

void TokenFile::WriteField(const FWString& text, int width, int alignment) {
  // Text longer than the width is written whole. "42" with width 5 and alignment 2 gives three
  // spaces, then 42.
  const int padding = width > int(text.Length()) ? width - int(text.Length()) : 0;
  if (alignment == 2) Spaces(padding);
  WriteText(text);
  if (alignment == 1) Spaces(padding);
}

void TokenFile::WriteToken(const char* text, int width, int alignment) {
  WriteField(FWStr<255>(text), width, alignment);
}

void TokenFile::WriteInteger(std::int32_t value) {
  FWStr<31> text;
  text.SetNumber(value);
  WriteText(text);
}

void TokenFile::WriteIntegerField(std::int32_t value, int width, int alignment) {
  FWStr<31> text;
  text.SetNumber(value);
  WriteField(text, width, alignment);
}

void TokenFile::WriteFloat(double value) { WriteFloatPrecision(value, FWFloatPrecision()); }

void TokenFile::WriteFloatPrecision(double value, int precision) { WriteFloatField(value, precision, 0, 1); }

void TokenFile::WriteFloatField(double value, int precision, int width, int alignment) {
  FWStr<255> text;
  text.SetFloat(value, 0, std::int16_t(precision), false);
  WriteField(text, width, alignment);
}
