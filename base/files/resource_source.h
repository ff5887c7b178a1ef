#pragma once
// The readable text form of resources, shared by the resource compiler and
// by the encoders that each subsystem keeps beside the classes that read its
// resource types.
//
// Source text is a sequence of tokens: words (runs of letters, digits and
// "_ . + -"), double-quoted strings, single-quoted four-character codes and
// braces; "#" outside quotes begins a comment to the end of the line.
// Strings and codes take the escapes \\ \" \' \n \r \t and \xHH, and hold
// bytes (UTF-8 text as it stands).
//
// An encoder turns the tokens of one resource body into its bytes and, for
// dumps, the bytes back into body text.  Encoders are registered explicitly:
// each subsystem offers a registration function, and the compiler calls them.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/fourcc.h"

namespace Atlas {

// An error in a source, naming its file and line ("file:line: message").
class ResourceSourceError : public std::runtime_error {
 public:
  ResourceSourceError(const std::string& file, int line, const std::string& message);
  const std::string& File() const { return file_; }
  int Line() const { return line_; }
  const std::string& Message() const { return message_; }

 private:
  std::string file_;
  int line_;
  std::string message_;
};

struct ResourceToken {
  enum class Kind { Word, String, Code, Open, Close };
  Kind kind = Kind::Word;
  std::string text;  // the word, or the string's or code's bytes after escapes
  int line = 0;
};

// Splits source text into tokens; throws ResourceSourceError on an
// unterminated string, a bad escape, a code that is not four bytes or a
// character that starts no token.
std::vector<ResourceToken> TokenizeResourceSource(const std::string& text, const std::string& file);

// Reads the tokens of one resource body, reporting errors at the line of the
// token taken last (the resource's header line before the first).
class ResourceSourceCursor {
 public:
  ResourceSourceCursor(std::vector<ResourceToken> tokens, std::string file, int headerLine);

  bool AtEnd() const { return next_ >= tokens_.size(); }
  const ResourceToken& Peek() const;
  const ResourceToken& Take();
  // True (and consumes it) when the next token is this word.
  bool TakeIf(const std::string& word);
  void Expect(const std::string& word);
  std::string TakeWord();
  std::string TakeString();
  FourCC TakeCode();
  // A decimal or 0x-hexadecimal integer, optionally negative, within [min, max].
  std::int64_t TakeInteger(std::int64_t min, std::int64_t max);
  // Words of hexadecimal digit pairs up to the end of the body.
  std::vector<std::uint8_t> TakeHexBytesToEnd();
  void ExpectEnd();

  // A path named in the source, taken relative to the source file's folder.
  std::filesystem::path ResolvePath(const std::string& relative) const;
  const std::string& File() const { return file_; }
  [[noreturn]] void Fail(const std::string& message) const;

 private:
  std::vector<ResourceToken> tokens_;
  std::string file_;
  int headerLine_;
  std::size_t next_ = 0;
  int lastLine_;
};

struct ResourceEncoder {
  FourCC type = 0;
  // Consumes the whole body and gives the resource's bytes; reports errors
  // through the cursor.
  std::function<std::vector<std::uint8_t>(ResourceSourceCursor&)> encode;
  // The body text for these bytes (lines without the enclosing braces), or no
  // value when they have no readable form; the dump then writes raw bytes.
  std::function<std::optional<std::string>(std::span<const std::uint8_t>)> decode;
};

class ResourceEncoderRegistry {
 public:
  // Throws std::logic_error when the type already has an encoder.
  void Register(ResourceEncoder encoder);
  const ResourceEncoder* Find(FourCC type) const;

 private:
  std::map<FourCC, ResourceEncoder> encoders_;
};

// Source text for bytes: a quoted string with escapes for '"', '\' and bytes
// that are not printable ASCII or part of valid UTF-8; a quoted code.
std::string QuoteResourceString(std::string_view bytes);
std::string QuoteResourceCode(FourCC code);
// Bytes as lines of hexadecimal words, 32 bytes per line, each line indented.
std::string FormatHexLines(std::span<const std::uint8_t> bytes, const std::string& indent);

}  // namespace Atlas
