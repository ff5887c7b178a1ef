#pragma once
// Plain-text files of blank-separated tokens, numbers and lines over a byte
// stream.  Reading is buffered, counts lines and reports every syntax
// problem as a TokenException with its code and line; writing puts out
// tokens, numbers, padded fields, tabs and line ends, optionally passing each
// character through an output filter.  Importers and exporters of text
// formats build on it.
#include <cstdint>
#include <memory>

#include "base/fw_string.h"

namespace Atlas {
class Strm_Stream;
}

// Told about every character read.
class TokenInputFilter {
 public:
  virtual ~TokenInputFilter() = default;
  virtual bool Observe(int character) { return (void)character, true; }
};

// Maps every character written.
class TokenOutputFilter {
 public:
  virtual ~TokenOutputFilter() = default;
  virtual char Map(char character) { return character; }
};

class TokenException {
 public:
  enum Code : std::int32_t {
    kStreamFailed = 1,     // the stream failed while the buffer was refilled
    kTokenMissing = 2,     // a token was required and none was found
    kUnexpectedToken = 3,  // text: the token read, secondText: the one expected
    kNotAnInteger = 5,     // text: the token
    kNotANumber = 6,       // text: the token
    kOpenString = 7,       // text: the characters read before the data ended
  };

  TokenException(std::int32_t code, std::int32_t line, const char* text = nullptr, const char* secondText = nullptr)
      : code(code), line(line), text(text ? text : ""), secondText(secondText ? secondText : "") {}
  TokenException(const TokenException&) = default;
  virtual ~TokenException() = default;

  std::int32_t code;
  std::int32_t line;
  FWStr<255> text;
  FWStr<255> secondText;
};

class TokenFile {
 public:
  static constexpr std::uint32_t kBufferSize = 65536;

  explicit TokenFile(Atlas::Strm_Stream& stream);
  ~TokenFile();
  TokenFile(const TokenFile&) = delete;
  TokenFile& operator=(const TokenFile&) = delete;

  // The file takes ownership of its filters.
  void SetInputFilter(std::unique_ptr<TokenInputFilter> filter);
  void SetOutputFilter(std::unique_ptr<TokenOutputFilter> filter);

  std::int32_t Line() const { return line_; }
  const FWString& Token() const { return token_; }

  // Reading.
  int ReadChar();  // 0 to 255, or -1 at the end of the data
  std::uint32_t Position() const;
  bool AtEnd() const;
  int SkipTo(int character);
  void SkipLine();
  bool ReadWord(FWString& word);
  bool ReadToLineEnd(FWString& text);
  bool ReadDelimited(FWString& text, const char* delimiters);
  bool ReadString(FWString& text, char quote);
  bool ReadIdentifier(FWString& text);
  bool ReadNumberText(FWString& text);
  void ExpectToken(const FWString& expected);
  void ExpectToken(const char* expected);
  void ReadWordOrThrow(FWString& word);
  void ReadWordOrLine(FWString& text, int character);
  std::int32_t ReadInteger();
  double ReadFloat();
  std::int32_t ParseInteger(const FWString& text) const;
  double ParseFloat(const FWString& text) const;
  bool SkipWord();
  bool SkipUntilWord(const FWString& word);
  bool SkipUntilWord(const char* word);

  // Writing.
  void WriteText(const FWString& text);
  void WriteCString(const char* text);
  void WriteChar(char character);
  void WriteQuoted(const FWString& text, char quote);
  void WriteQuoted(const char* text, char quote);
  void NewLine(bool lineFeedOnly);
  void Spaces(int count);
  void Tabs(int count);
  // Alignment 1 pads after the text, 2 before it; width 0 writes the text alone.
  void WriteField(const FWString& text, int width, int alignment);
  void WriteToken(const char* text, int width, int alignment);
  void WriteInteger(std::int32_t value);
  void WriteIntegerField(std::int32_t value, int width, int alignment);
  // Trailing zeros removed; WriteFloat uses the process-wide real precision.
  void WriteFloat(double value);
  void WriteFloatPrecision(double value, int precision);
  void WriteFloatField(double value, int precision, int width, int alignment);

 private:
  void UnreadChar();
  int SkipBlanks();  // bytes 0 to 32; the first other byte or -1
  bool CollectFrom(int first, FWString& out, bool (*inSet)(int));
  bool ReadCharSet(FWString& text, bool (*inSet)(int));
  void WriteBytes(const char* bytes, std::uint32_t count);

  Atlas::Strm_Stream& stream_;
  std::unique_ptr<unsigned char[]> buffer_;
  std::uint32_t fill_ = 0;
  std::uint32_t index_ = 0;
  std::uint32_t bufferPosition_ = 0;
  bool replay_ = false;  // the last character read is to be read again
  std::int32_t line_ = 0;
  FWStr<255> token_;
  int lineEnd_ = 0;
  std::unique_ptr<TokenInputFilter> inputFilter_;
  std::unique_ptr<TokenOutputFilter> outputFilter_;
};
