/*
 * Converts resource source text to tokens, reads tokens back as typed values, and writes bytes out
 * as source text again. TokenizeResourceSource stamps each token with its line, and
 * ResourceSourceCursor then consumes the tokens strictly forward. Its reads go through Take, which
 * records the line that Fail later reports, so a token must be taken before an error about it is
 * raised. Quote and FormatHexLines work in the opposite direction and must emit only what the
 * tokenizer and the cursor accept.
 */
#include "base/files/resource_source.h"

#include <cstdio>

#include "base/platform_text.h"

namespace Atlas {

namespace {

// Sign and dot count as word characters, so "-12" and "1.5" each arrive as one token; so does
// "a-b".
bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '+' || c == '-';
}

// Accepts hexadecimal digits whatever the caller's base; TakeInteger rejects A-F in decimal
// numbers by comparing the result with its base.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The body of a quoted string or code, from just after the opening quote;
// leaves pos after the closing quote.
std::string ReadQuoted(const std::string& text, std::size_t& pos, char quote, const std::string& file, int line) {
  std::string out;
  while (true) {
    // A raw newline is refused inside quotes, even after a backslash (an unknown escape), so the
    // tokenizer's line count stays right without looking inside strings.
    if (pos >= text.size() || text[pos] == '\n')
      throw ResourceSourceError(file, line, quote == '"' ? "unterminated string" : "unterminated code");
    const char c = text[pos++];
    if (c == quote) return out;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (pos >= text.size()) throw ResourceSourceError(file, line, "unterminated escape");
    const char e = text[pos++];
    switch (e) {
      case '\\': case '"': case '\'': out += e; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        // Exactly two digits are consumed: \x41 gives 4 * 16 + 1 = 65, and in \x414 the last 4 is
        // an ordinary character.
        const int hi = pos < text.size() ? HexValue(text[pos]) : -1;
        const int lo = pos + 1 < text.size() ? HexValue(text[pos + 1]) : -1;
        if (hi < 0 || lo < 0) throw ResourceSourceError(file, line, "\\x needs two hexadecimal digits");
        out += char(hi * 16 + lo);
        pos += 2;
        break;
      }
      default:
        throw ResourceSourceError(file, line, std::string("unknown escape \\") + e);
    }
  }
}

std::string Quote(std::string_view bytes, char quote) {
  std::string out(1, quote);
  for (std::size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    const auto b = std::uint8_t(c);
    // Only the enclosing quote needs a backslash; the other kind of quote passes through as
    // printable text, and ReadQuoted takes it literally.
    if (c == quote || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else if (const std::uint32_t n = FWCharLength(bytes.data() + i, std::uint32_t(bytes.size() - i)); n > 1) {
      // A multi-byte character is copied whole and unescaped; continue skips the single-byte step
      // below, since i has already moved past it.
      out.append(bytes.substr(i, n));
      i += n;
      continue;
    } else {
      // Room for backslash, x, two digits and the terminator. The fixed two digits keep a
      // following character apart: byte 01 then "A" becomes \x01A, which ReadQuoted reads back as
      // the same two bytes.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
    ++i;
  }
  out += quote;
  return out;
}

}  // namespace

ResourceSourceError::ResourceSourceError(const std::string& file, int line, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + message), file_(file), line_(line), message_(message) {}

// Tokens need no space between them: {"a"'TEXT'} gives four. A "#" directly after a word ends the
// word and starts a comment.
std::vector<ResourceToken> TokenizeResourceSource(const std::string& text, const std::string& file) {
  std::vector<ResourceToken> tokens;
  int line = 1;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '\n') {
      ++line;
      ++pos;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++pos;
    } else if (c == '#') {
      while (pos < text.size() && text[pos] != '\n') ++pos;
    } else if (c == '{' || c == '}') {
      tokens.push_back({c == '{' ? ResourceToken::Kind::Open : ResourceToken::Kind::Close, std::string(1, c), line});
      ++pos;
    } else if (c == '"') {
      ++pos;
      tokens.push_back({ResourceToken::Kind::String, ReadQuoted(text, pos, '"', file, line), line});
    } else if (c == '\'') {
      ++pos;
      std::string code = ReadQuoted(text, pos, '\'', file, line);
      // The size is counted in bytes after escapes, so '\x00\x00\x00\x01' is valid and a two-byte
      // UTF-8 character counts as two. TakeCode indexes four bytes relying on this check.
      if (code.size() != 4) throw ResourceSourceError(file, line, "a code has exactly four characters");
      tokens.push_back({ResourceToken::Kind::Code, std::move(code), line});
    } else if (IsWordChar(c)) {
      const std::size_t start = pos;
      while (pos < text.size() && IsWordChar(text[pos])) ++pos;
      tokens.push_back({ResourceToken::Kind::Word, text.substr(start, pos - start), line});
    } else {
      char shown[8];
      // Going through std::uint8_t keeps a byte such as C3 from being sign-extended, so it prints
      // as 0xC3 and fits the buffer.
      std::snprintf(shown, sizeof shown, std::uint8_t(c) >= 0x21 && std::uint8_t(c) < 0x7F ? "'%c'" : "0x%02X",
                    std::uint8_t(c));
      throw ResourceSourceError(file, line, std::string("unexpected character ") + shown);
    }
  }
  return tokens;
}

ResourceSourceCursor::ResourceSourceCursor(std::vector<ResourceToken> tokens, std::string file, int headerLine)
    : tokens_(std::move(tokens)), file_(std::move(file)), headerLine_(headerLine), lastLine_(headerLine) {}

// No method changes tokens_ after construction, so the returned reference stays good while later
// tokens are taken.
const ResourceToken& ResourceSourceCursor::Peek() const {
  if (AtEnd()) Fail("unexpected end of the resource body");
  return tokens_[next_];
}

// The line is recorded before the caller looks at the token, so a complaint about its kind points
// at the token itself.
const ResourceToken& ResourceSourceCursor::Take() {
  const ResourceToken& token = Peek();
  lastLine_ = token.line;
  ++next_;
  return token;
}

bool ResourceSourceCursor::TakeIf(const std::string& word) {
  // The kind is compared as well as the text, so a quoted "end" does not match the word end. On a
  // mismatch nothing is consumed.
  if (AtEnd() || tokens_[next_].kind != ResourceToken::Kind::Word || tokens_[next_].text != word) return false;
  Take();
  return true;
}

void ResourceSourceCursor::Expect(const std::string& word) {
  if (!TakeIf(word)) {
    // Taking the unwanted token moves lastLine_ to it, so Fail names its line; at the end of the
    // body the line of the last token stands.
    const std::string found = AtEnd() ? "the end of the body" : "\"" + Take().text + "\"";
    Fail("expected \"" + word + "\", found " + found);
  }
}

std::string ResourceSourceCursor::TakeWord() {
  const ResourceToken& token = Take();
  if (token.kind != ResourceToken::Kind::Word) Fail("expected a word, found \"" + token.text + "\"");
  return token.text;
}

std::string ResourceSourceCursor::TakeString() {
  const ResourceToken& token = Take();
  if (token.kind != ResourceToken::Kind::String) Fail("expected a quoted string, found \"" + token.text + "\"");
  return token.text;
}

FourCC ResourceSourceCursor::TakeCode() {
  const ResourceToken& token = Take();
  if (token.kind != ResourceToken::Kind::Code) Fail("expected a four-character code in single quotes");
  // The first character lands in the highest byte: 'ABCD' gives 0x41424344. The unsigned casts
  // stop bytes from 0x80 up from setting the bits above them.
  return (FourCC(std::uint8_t(token.text[0])) << 24) | (FourCC(std::uint8_t(token.text[1])) << 16) |
         (FourCC(std::uint8_t(token.text[2])) << 8) | FourCC(std::uint8_t(token.text[3]));
}

std::int64_t ResourceSourceCursor::TakeInteger(std::int64_t min, std::int64_t max) {
  const ResourceToken& token = Take();
  const std::string range = "expected an integer from " + std::to_string(min) + " to " + std::to_string(max);
  if (token.kind != ResourceToken::Kind::Word) Fail(range + ", found \"" + token.text + "\"");
  const std::string& w = token.text;
  std::size_t i = 0;
  const bool negative = !w.empty() && w[0] == '-';
  if (negative) ++i;
  int base = 10;
  // At least one digit must follow the prefix; a bare "0x" is parsed as decimal and fails at the
  // x. The sign comes first, so "-0x10" is -16.
  if (w.size() > i + 2 && w[i] == '0' && (w[i + 1] == 'x' || w[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= w.size()) Fail(range + ", found \"" + w + "\"");
  std::uint64_t magnitude = 0;
  for (; i < w.size(); ++i) {
    const int d = HexValue(w[i]);
    if (d < 0 || d >= base) Fail(range + ", found \"" + w + "\"");
    magnitude = magnitude * std::uint64_t(base) + std::uint64_t(d);
    // Checked after every digit, so the next multiplication starts from at most 2^40 and cannot
    // overflow 64 bits. Bounds beyond 2^40 in either direction can therefore not be reached.
    if (magnitude > (std::uint64_t(1) << 40)) Fail(range + ", found \"" + w + "\"");
  }
  const std::int64_t value = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
  if (value < min || value > max) Fail(range + ", found " + w);
  return value;
}

// Pairs may not straddle words: "0A1B 2C" gives three bytes, while "0A1 B2C" fails on its first
// word. An empty body gives an empty vector.
std::vector<std::uint8_t> ResourceSourceCursor::TakeHexBytesToEnd() {
  std::vector<std::uint8_t> bytes;
  while (!AtEnd()) {
    const ResourceToken& token = Take();
    const std::string& w = token.text;
    if (token.kind != ResourceToken::Kind::Word || w.size() % 2 != 0)
      Fail("expected hexadecimal bytes (pairs of digits), found \"" + w + "\"");
    for (std::size_t i = 0; i < w.size(); i += 2) {
      const int hi = HexValue(w[i]), lo = HexValue(w[i + 1]);
      if (hi < 0 || lo < 0) Fail("expected hexadecimal bytes (pairs of digits), found \"" + w + "\"");
      bytes.push_back(std::uint8_t(hi * 16 + lo));
    }
  }
  return bytes;
}

void ResourceSourceCursor::ExpectEnd() {
  if (!AtEnd()) Fail("unexpected \"" + Take().text + "\"");
}

// An absolute argument replaces the folder altogether, as the path operator / defines it.
std::filesystem::path ResourceSourceCursor::ResolvePath(const std::string& relative) const {
  return std::filesystem::path(file_).parent_path() / relative;
}

void ResourceSourceCursor::Fail(const std::string& message) const {
  throw ResourceSourceError(file_, lastLine_, message);
}

void ResourceEncoderRegistry::Register(ResourceEncoder encoder) {
  // Copied first because encoder is moved from in the next statement, and the error text still
  // needs the type.
  const FourCC type = encoder.type;
  if (!encoders_.emplace(type, std::move(encoder)).second)
    throw std::logic_error("two encoders for resource type '" + FourCCText(type) + "'");
}

// Null when the type has no encoder. The pointer refers into a std::map, so registering further
// types does not invalidate it.
const ResourceEncoder* ResourceEncoderRegistry::Find(FourCC type) const {
  const auto it = encoders_.find(type);
  return it == encoders_.end() ? nullptr : &it->second;
}

std::string QuoteResourceString(std::string_view bytes) { return Quote(bytes, '"'); }

std::string QuoteResourceCode(FourCC code) { return Quote(FourCCText(code), '\''); }

// Bytes are grouped in fours, so five bytes 01 to 05 become "01020304 05". Each word has an even
// number of digits, which TakeHexBytesToEnd requires to read the text back.
std::string FormatHexLines(std::span<const std::uint8_t> bytes, const std::string& indent) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 32) {
    out += indent;
    for (std::size_t j = i; j < bytes.size() && j < i + 32; ++j) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", bytes[j]);
      if (j > i && (j - i) % 4 == 0) out += ' ';
      out += hex;
    }
    out += '\n';
  }
  return out;
}

}  // namespace Atlas
