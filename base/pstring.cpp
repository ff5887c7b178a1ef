/*
 * Edits and searches length-prefixed strings, mostly by copying the inputs into std::string with
 * Text, working there, and writing back through Store. Because the inputs are copied before
 * anything is written, a result buffer may also be an input in those operations. Store applies the
 * 255-character cut. Numbers and placeholders go through FWString instead. Lengths and positions
 * count bytes, so a cut can fall inside a UTF-8 character.
 */
#include "base/pstring.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/fw_string.h"
#include "base/platform_text.h"

namespace {

constexpr int kMax = 255;

std::string Text(const PStr* s) {
  return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string();
}

// Stores text (cut at 255 characters) into a counted-string buffer.
void Store(PStr* out, const std::string& text) {
  if (!out) return;
  const std::size_t n = std::min<std::size_t>(text.size(), kMax);
  // The count is stored in one byte, so a longer text has to be cut before it is written: 200 +
  // 100 characters become 255, not 300 modulo 256.
  std::memmove(out + 1, text.data(), n);
  out[0] = std::uint8_t(n);
}

std::string Lowered(std::string text) {
  // FWCharLower never changes the byte count, which FindIgnoringCase relies on: a position found
  // in the lowered copy is valid in the original text.
  FWCharLower(text.data(), std::uint32_t(text.size()));
  return text;
}

// Position (0-based) of pattern in text at or after from, ignoring case.
std::size_t FindIgnoringCase(const std::string& text, const std::string& pattern, std::size_t from) {
  return Lowered(text).find(Lowered(pattern), from);
}

}  // namespace

int PStringLength(const PStr* s) { return s ? s[0] : 0; }

void ClearPString(PStr* s) {
  if (s) s[0] = 0;
}

bool IsEmptyPString(const PStr* s) { return PStringLength(s) == 0; }

PStr* PStringFromChar(PStr* buffer, char c) {
  if (buffer) {
    buffer[0] = 1;
    buffer[1] = std::uint8_t(c);
  }
  return buffer;
}

int PStringAppendChar(PStr* s, char c) {
  if (!s) return 0;
  // The length grows first and then serves as the index of the new last character. At 255 another
  // increment would wrap it to 0 and empty the string.
  if (s[0] < kMax) s[++s[0]] = std::uint8_t(c);
  return s[0];
}

void CopyPString(const PStr* source, PStr* destination) {
  if (!destination) return;
  if (!source) {
    destination[0] = 0;
    return;
  }
  // One more than the count, to take the length byte along.
  std::memmove(destination, source, std::size_t(source[0]) + 1);
}

void PStringAppend(PStr* destination, const PStr* source) {
  if (destination) Store(destination, Text(destination) + Text(source));
}

void PStringConcat(PStr* result, const PStr* first, const PStr* second) { Store(result, Text(first) + Text(second)); }

bool PStringEqual(const PStr* a, const PStr* b) { return Text(a) == Text(b); }

int PStringFind(const PStr* text, const PStr* pattern) {
  const std::string t = Text(text), p = Text(pattern);
  // std::string finds an empty pattern at 0, which would be reported as position 1.
  if (t.empty() || p.empty()) return 0;
  const std::size_t at = t.find(p);
  return at == std::string::npos ? 0 : int(at) + 1;
}

void PStringUpper(PStr* result, const PStr* source) {
  std::string text = Text(source);
  FWCharUpper(text.data(), std::uint32_t(text.size()));
  Store(result, text);
}

void PStringSubstring(PStr* result, const PStr* source, int first, int last) {
  const std::string text = Text(source);
  const int length = int(text.size());
  first = std::max(first, 1);
  last = std::min(last, length);
  // Tested after clamping, so a range wholly outside the string or in reverse order gives an empty
  // result. For "abcde", 2 to 4 takes three characters from offset 1: "bcd".
  if (first > length || last < 1 || last < first) return Store(result, "");
  Store(result, text.substr(std::size_t(first - 1), std::size_t(last - first + 1)));
}

void PStringReplaceRange(PStr* s, int p, int q, const PStr* insertion) {
  if (!s) return;
  const std::string text = Text(s);
  // One past the last character is a valid position and means appending.
  const int end = int(text.size()) + 1;
  p = std::clamp(p, 1, end);
  q = std::clamp(q, 1, end);
  // Text continues at q after a replacement, or at p itself when nothing is selected. In "abcd"
  // with p = 2, q = 4 and insertion "X" the result is "aXd"; with q = 2 it is "aXbcd".
  const int resume = p < q ? q : p;
  Store(s, text.substr(0, std::size_t(p - 1)) + Text(insertion) + text.substr(std::size_t(resume - 1)));
}

void PStringDeleteRange(PStr* s, int p, int q) {
  if (!s) return;
  const std::string text = Text(s);
  const int length = int(text.size());
  if (p < q) {
    p = std::clamp(p, 1, length + 1);
    q = std::min(q, length + 1);
    return Store(s, text.substr(0, std::size_t(p - 1)) + text.substr(std::size_t(q - 1)));
  }
  // Backspace: the character before p; a p beyond the end counts as the length.
  if (p == length + 1) return;
  if (p > length + 1) p = length;
  if (p <= 1) return;
  // With "abcd" and p = 3 this joins "a" and "cd", removing "b".
  Store(s, text.substr(0, std::size_t(p - 2)) + text.substr(std::size_t(p - 1)));
}

void PStringStripSpaces(PStr* s) {
  if (!s) return;
  std::string text = Text(s);
  // Removes spaces, tabs, line feeds, vertical tabs, form feeds and carriage returns everywhere,
  // not just at the ends.
  std::erase_if(text, [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
  Store(s, text);
}

void PStringReplaceFirst(PStr* result, const PStr* source, const PStr* search, const PStr* replacement) {
  std::string text = Text(source);
  const std::string pattern = Text(search);
  // An empty pattern would be found at 0 and put the replacement in front of the text, so it
  // counts as absent.
  const std::size_t at = pattern.empty() ? std::string::npos : FindIgnoringCase(text, pattern, 0);
  if (at != std::string::npos) text.replace(at, pattern.size(), Text(replacement));
  Store(result, text);
}

void PStringReplaceAll(PStr* result, const PStr* source, const PStr* search, const PStr* replacement) {
  std::string text = Text(source);
  const std::string pattern = Text(search), with = Text(replacement);
  if (!pattern.empty()) {
    std::size_t from = 0;
    while (text.size() <= std::size_t(kMax)) {
      const std::size_t at = FindIgnoringCase(text, pattern, from);
      if (at == std::string::npos) break;
      text.replace(at, pattern.size(), with);
      // Searching resumes behind the inserted text, so a replacement that contains the pattern
      // isn't replaced again: "a" to "aa" turns "aa" into "aaaa" and stops.
      from = at + with.size();
    }
  }
  Store(result, text);
}

void PStringSubstituteParam(PStr* result, const PStr* source, const PStr* value, int digit) {
  FWStr<255> text;
  PStringToFWString(source, text);
  FWStrSubstituteParam(text, value, digit);
  FWStringToPString(text, result, kMax);
}

bool FWStrSubstituteParam(FWString& text, const PStr* value, int digit) {
  FWStr<255> with;
  PStringToFWString(value, with);
  return text.SubstituteParam(with, digit);
}

void TerminatedToPString(const char* text, PStr* result) {
  // Given a null target, CToCountedString would write into a slot of the temporary ring, using up
  // a slot for a text nobody receives.
  if (result) CToCountedString(result, text);
}

void PStringToFWString(const PStr* s, FWString& out) {
  if (s) out.Set(s + 1, s[0]);
  else out.SetLength(0);
}

int FWStringToPString(const FWString& text, PStr* buffer, int limit) {
  if (!buffer) return 0;
  // The unsigned length is reduced to 255 before the cast, so a huge one can't turn negative, and
  // a negative limit becomes 0. A text of 300 with limit 31 copies 31 characters; the buffer needs
  // one byte more for the count.
  const int n = std::clamp(std::min<int>(int(std::min<std::uint32_t>(text.Length(), kMax)), limit), 0, kMax);
  std::memmove(buffer + 1, text.Data(), std::size_t(n));
  buffer[0] = std::uint8_t(n);
  return n;
}

void FWStringToPString255(const FWString& text, PStr* target) { FWStringToPString(text, target, 255); }

void FWStringToPString31(const FWString& text, PStr* target) { FWStringToPString(text, target, 31); }

std::int32_t PStringToInteger(const PStr* s) {
  FWStr<255> text;
  PStringToFWString(s, text);
  return text.ToLong();
}

double PStringToDouble(const PStr* s) {
  FWStr<255> text;
  PStringToFWString(s, text);
  return text.ToDouble();
}

int TrimmedLength(const std::uint8_t* bytes, int count) {
  // Scans from the end, so zeros between other bytes are kept: 65, 0, 66, 0 gives 3.
  for (int i = count; i > 0; --i)
    if (bytes[i - 1] != 0) return i;
  return 0;
}

void MoveBytes(void* destination, int count, const void* source) {
  // A negative count would become an enormous size_t, so it is ignored like 0. The two areas may
  // overlap.
  if (count > 0) std::memmove(destination, source, std::size_t(count));
}
