#pragma once
// Text helpers of the INI files: trimming, whole-text number parsing in the
// C locale whatever the user's locale, key lines, quotes, counted texts of
// the stream form, and the line reader.
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace Atlas {
class Strm_Stream;
}

// The set the reader trims with.
inline constexpr const char* kINIBlanks = " \t\r\n";

// Skips the leading characters of the set and overwrites the trailing ones
// with NULs; answers the first character kept.
char* TrimInPlace(char* text, const char* set);
std::string Trimmed(const std::string& text, const char* set);

// False for an empty text or one the conversion does not consume whole; the
// value is written whenever a conversion ran.  An integer outside 32 bits
// fails with the nearest 32-bit value written.
bool ParseInteger(const std::string& text, std::int32_t* out, int base);
bool ParseReal(const std::string& text, double* out);
// Count integers separated by runs of the separators; true once all count
// values are converted, whatever follows.
bool ParseIntegerList(const std::string& text, std::int32_t* out, int count, int base, const char* separators);
// Three components, blank, comma or tab between; each held to 0..255 (and
// then false); integer = red + 256 green + 65536 blue.
bool ParseColor(const std::string& text, std::int32_t* out);

// Numbers as text in the C locale.
std::string FormatC(const char* format, double value);
std::string FormatC(const char* format, long value);

// Splits at the first separator, both halves trimmed; false (key the whole
// line, value empty) without one.
bool SplitKeyValue(const std::string& line, std::string* key, std::string* value, char separator);

bool EqualsNoCase(const std::string& a, const std::string& b);
bool StartsWith(const std::string& text, const std::string& prefix, bool ignoreCase);
// Removes the first and last characters when they are the two given ones.
bool StripEnclosing(std::string& text, char opening, char closing);
// Removes one enclosing pair of double quotes; with legacyQuotes, the bytes
// 0xD2 and 0xD3 (typographic quotes of files older than UTF-8) count too.
bool StripQuotes(std::string& text, bool legacyQuotes);
std::string TextAfterLast(const std::string& text, char c);
std::string UpperCased(const std::string& text);

// Whether the bytes form valid UTF-8.
bool IsValidUTF8(const std::string& bytes);

// A big-endian signed 32-bit byte count, then the bytes.  The reader refuses
// a count the stream cannot hold (FS_EndOfDataX) before allocating.
void WriteCountedText(Atlas::Strm_Stream& s, const std::string& text);
void ReadCountedText(Atlas::Strm_Stream& s, std::string* out);

// Lines end with LF, CR LF or CR; the last needs no line end.
enum class INILine { kLine, kTooLong, kEnd };
inline constexpr std::size_t kINILineMax = 65536;
// One line, trimmed; a line longer than kINILineMax is consumed and answered
// kTooLong with nothing stored.
INILine ReadTrimmedLine(std::istream& in, std::string* out);

// Each comment as "; " and the text, CR LF after it.
void WriteCommentLines(std::string& out, const std::vector<std::string>& lines);
// The text with each line break made a space: a value or comment written to
// a file stays on its own line.
std::string OnOneLine(std::string text);
