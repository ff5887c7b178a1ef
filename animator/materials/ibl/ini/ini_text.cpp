/*
 * Turns the raw bytes of INI text into trimmed lines, keys, values and numbers, and formats
 * numbers and comments back into text. The number parsers and formatters share one C locale
 * object, so the process locale does not affect them. ParseColor builds on ParseIntegerList, while
 * the line reader and the key splitter trim with the same blank set. The counted texts carry
 * strings through a binary stream instead.
 */
#include "animator/materials/ibl/ini/ini_text.h"

#include <locale.h>
#include <stdlib.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"

namespace {

// Presets travel between machines: their numbers are always C-locale text.
locale_t CLocale() {
  // Built on first use and kept for the life of the process; the conversions here borrow it, so it
  // must not be freed.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return c;
}

// strchr also finds the terminating NUL, so without the first test TrimInPlace would walk past the
// end of its text.
bool InSet(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

std::int32_t Held32(long v) {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return std::int32_t(v);
}

}  // namespace

char* TrimInPlace(char* text, const char* set) {
  while (InSet(*text, set)) ++text;
  for (std::size_t n = std::strlen(text); n > 0 && InSet(text[n - 1], set); --n) text[n - 1] = '\0';
  return text;
}

std::string Trimmed(const std::string& text, const char* set) {
  std::size_t first = 0, last = text.size();
  while (first < last && InSet(text[first], set)) ++first;
  while (last > first && InSet(text[last - 1], set)) --last;
  return text.substr(first, last - first);
}

bool ParseInteger(const std::string& text, std::int32_t* out, int base) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = strtol_l(text.c_str(), &end, base, CLocale());
  if (end == text.c_str()) return false;
  *out = Held32(v);
  // Two kinds of failure leave a value behind: "12x" stores 12 but stops before the end, and
  // 3000000000 stores 2147483647, which differs from v. The size comparison also rejects a NUL
  // inside the string, where the conversion stops early.
  return end == text.c_str() + text.size() && v == *out;
}

bool ParseReal(const std::string& text, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = strtod_l(text.c_str(), &end, CLocale());
  if (end == text.c_str()) return false;
  // "nan", "inf" and overflows would reach light intensities, map opacities
  // and angles: a preset's numbers are finite.
  if (!std::isfinite(v)) return false;
  *out = v;
  return end == text.c_str() + text.size();
}

bool ParseIntegerList(const std::string& text, std::int32_t* out, int count, int base, const char* separators) {
  // A NUL byte of a damaged file would end the text early.
  if (text.empty() || text.find('\0') != std::string::npos) return false;
  const char* p = text.c_str();
  for (int i = 0; i < count; ++i) {
    char* end = nullptr;
    const long v = strtol_l(p, &end, base, CLocale());
    if (end == p) return false;
    out[i] = Held32(v);
    p = end;
    // With count 3, "1,2" ends here at i = 1 and fails with two elements already written. Other
    // text right after the last number, as in "1,2,3x", is accepted.
    if (!InSet(*p, separators)) return i == count - 1;
    while (InSet(*p, separators)) ++p;
    // A trailing separator adds no value: "1,2,3," gets here at i = 2 and succeeds, "1,2," at i =
    // 1 and fails.
    if (*p == '\0') return i == count - 1;
  }
  return true;
}

bool ParseColor(const std::string& text, std::int32_t* out) {
  // Parsed into a local array so that a list with too few numbers leaves *out as it was.
  std::int32_t c[3];
  if (!ParseIntegerList(text, c, 3, 10, " ,\t")) return false;
  bool inRange = true;
  for (std::int32_t& v : c) {
    // Clamping comes before packing so that no component spills into its neighbours: a green of -4
    // would otherwise take 1024 off the sum.
    if (v > 255 || v < 0) inRange = false;
    v = v > 255 ? 255 : v < 0 ? 0 : v;
  }
  *out = c[0] + 256 * c[1] + 65536 * c[2];
  return inRange;
}

namespace {

template <typename T>
std::string FormatInC(const char* format, T value) {
  // snprintf takes no locale, so the calling thread's own locale is switched around it and put
  // back; other threads are unaffected.
  const locale_t previous = uselocale(CLocale());
  // Longer results are cut to 63 characters, and the format's conversion must match T, a double or
  // a long.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  uselocale(previous);
  return buffer;
}

}  // namespace

std::string FormatC(const char* format, double value) { return FormatInC(format, value); }
std::string FormatC(const char* format, long value) { return FormatInC(format, value); }

bool SplitKeyValue(const std::string& line, std::string* key, std::string* value, char separator) {
  const std::size_t at = line.find(separator);
  if (at == std::string::npos) {
    *key = Trimmed(line, kINIBlanks);
    value->clear();
    return false;
  }
  *key = Trimmed(line.substr(0, at), kINIBlanks);
  *value = Trimmed(line.substr(at + 1), kINIBlanks);
  return true;
}

std::string UpperCased(const std::string& text) {
  std::string up = text;
  for (char& c : up) c = char(std::toupper(static_cast<unsigned char>(c)));
  return up;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && UpperCased(a) == UpperCased(b);
}

bool StartsWith(const std::string& text, const std::string& prefix, bool ignoreCase) {
  if (text.size() < prefix.size()) return false;
  const std::string head = text.substr(0, prefix.size());
  return ignoreCase ? EqualsNoCase(head, prefix) : head == prefix;
}

bool StripEnclosing(std::string& text, char opening, char closing) {
  // The size check comes first because a lone quote would be both front and back, and size() - 2
  // would wrap around.
  if (text.size() < 2 || text.front() != opening || text.back() != closing) return false;
  text = text.substr(1, text.size() - 2);
  return true;
}

bool StripQuotes(std::string& text, bool legacyQuotes) {
  auto quote = [&](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b == '"' || (legacyQuotes && (b == 0xD2 || b == 0xD3));
  };
  // The ends need not be the same byte: with legacyQuotes, 0xD2 may open and 0xD3 close.
  if (text.size() < 2 || !quote(text.front()) || !quote(text.back())) return false;
  text = text.substr(1, text.size() - 2);
  return true;
}

std::string TextAfterLast(const std::string& text, char c) {
  const std::size_t at = text.rfind(c);
  return at == std::string::npos ? text : text.substr(at + 1);
}

bool IsValidUTF8(const std::string& bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    int follow = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    // The length test keeps the loop below inside the string: a last byte of 0xE9 asks for two
    // more bytes, so the text is refused. A single-byte character cannot fail it.
    if (follow < 0 || b == 0xC0 || b == 0xC1 || b > 0xF4 || i + std::size_t(follow) >= bytes.size() + (follow == 0 ? 1 : 0))
      return false;
    for (int k = 1; k <= follow; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    i += std::size_t(follow) + 1;
  }
  return true;
}

void WriteCountedText(Atlas::Strm_Stream& s, const std::string& text) {
  Atlas::Strm_Write32(s, std::uint32_t(text.size()));
  if (!text.empty()) s.Write(text.data(), std::uint32_t(text.size()));
}

void ReadCountedText(Atlas::Strm_Stream& s, std::string* out) {
  const auto n = std::int32_t(Atlas::Strm_Read32(s));
  const std::uint32_t left = s.GetSize() - s.GetPosition();
  // Read as signed, a count of 0xFFFFFFFE is -2 and is refused.
  if (n < 0 || std::uint32_t(n) > left) throw Atlas::FS_EndOfDataX();
  out->assign(std::size_t(n), '\0');
  if (n > 0) s.Read(out->data(), std::uint32_t(n));
}

INILine ReadTrimmedLine(std::istream& in, std::string* out) {
  std::streambuf* buffer = in.rdbuf();
  out->clear();
  // Tells an empty line, which is answered kLine with no text, from the end of the input.
  bool any = false, tooLong = false;
  for (;;) {
    const int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      // Reading the buffer directly bypasses the stream's state, so the end is marked by hand.
      in.setstate(std::ios::eofbit);
      break;
    }
    any = true;
    if (c == '\n') break;
    if (c == '\r') {
      if (buffer->sgetc() == '\n') buffer->sbumpc();
      break;
    }
    // Bytes past the limit are still consumed, so the next call starts on the next line. Blanks
    // that trimming would remove count towards the limit.
    if (out->size() < kINILineMax) out->push_back(char(c));
    else tooLong = true;
  }
  if (!any) return INILine::kEnd;
  if (tooLong) {
    out->clear();
    return INILine::kTooLong;
  }
  *out = Trimmed(*out, kINIBlanks);
  return INILine::kLine;
}

void WriteCommentLines(std::string& out, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) out += "; " + OnOneLine(line) + "\r\n";
}

std::string OnOneLine(std::string text) {
  // CR LF becomes two blanks, one for each byte.
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}
