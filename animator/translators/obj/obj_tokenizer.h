#pragma once
// The line tokenizer of Wavefront OBJ and MTL text: words, integers, reals,
// single characters and line ends, one line at a time through a fixed window
// of the file.  A line longer than the window is handed out in pieces of the
// window's size.  Numbers are read in the C locale whatever the user's.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Atlas {
class Strm_Stream;
}

namespace BabelLib {

struct ObjToken {
  enum Kind { None, Integer, Character, Real, Word, EndOfLine, EndOfFile };

  Kind kind = None;
  std::uint32_t start = 0;  // in the current line
  std::uint32_t length = 0;
  char character = 0;
  double realValue = 0;
  std::int32_t intValue = 0;
  // The token's characters; valid until the next line is loaded.
  std::string_view text;

  bool Is(char c) const { return kind == Character && character == c; }
};

class ObjTokenizer {
 public:
  static constexpr std::uint32_t kWindow = 32768;

  ObjTokenizer() = default;
  ObjTokenizer(const ObjTokenizer&) = delete;
  ObjTokenizer& operator=(const ObjTokenizer&) = delete;

  void Open(Atlas::Strm_Stream& stream);
  // Reading past a line's last token loads the next line; at the end of the
  // data every call answers EndOfFile.
  void NextToken(ObjToken& token);
  void UngetToken();
  // Drops the rest of the line; false at the end of the data.
  bool SkipLine();
  // The line's raw text from the next token to the line end, then SkipLine.
  void RestOfLine(std::string& text, bool trim);
  std::int32_t LineNumber() const { return line_; }
  // The stream's position after the text read so far.
  std::uint32_t Position() const;
  std::uint32_t Size() const { return size_; }

  bool ReadFloat(float& out);
  // One to three values, stopping at the first failure; the count read.
  int ReadFloats(float* a, float* b = nullptr, float* c = nullptr);
  bool ReadWord(std::string& out);
  // Within one statement: false at its end; a "\" before the line end goes
  // on with the next line.
  bool NextStatementToken(ObjToken& token);

  [[noreturn]] void ObjFormatError(const char* message) const;

 private:
  bool LoadLine();
  bool Refill();
  void Tokenize();

  Atlas::Strm_Stream* stream_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t read_ = 0;  // bytes taken from the stream
  std::vector<char> buffer_;
  std::uint32_t fill_ = 0;
  std::uint32_t unsplit_ = 0;
  std::uint32_t lineStart_ = 0;
  std::uint32_t lineLength_ = 0;   // the line end included
  std::uint32_t textLength_ = 0;   // without the line end
  std::int32_t line_ = 0;
  std::int32_t nextLine_ = 1;
  bool atEnd_ = false;
  std::vector<ObjToken> tokens_;
  std::size_t next_ = 0;
};

}  // namespace BabelLib
