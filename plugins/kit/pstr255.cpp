/*
 * Edits counted strings in place and converts them to and from numbers. PStrSetLength clamps a
 * length and places the closing zero; the editing functions end in it, while PStrCopy does its own
 * within its size limit. Larger edits combine smaller ones: PStrSetExtension tests the suffix,
 * cuts at the last dot and appends. Text is handled byte by byte, and case folding covers ASCII
 * letters only.
 */
#include "plugins/kit/pstr255.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace {

std::uint8_t Lower(std::uint8_t c) { return c >= 'A' && c <= 'Z' ? std::uint8_t(c + 32) : c; }
std::uint8_t Upper(std::uint8_t c) { return c >= 'a' && c <= 'z' ? std::uint8_t(c - 32) : c; }

}  // namespace

void PStrSetLength(PStr255& s, int n) {
  n = n < 0 ? 0 : n > 255 ? 255 : n;
  s.bytes[0] = std::uint8_t(n);
  // At length 255 the last character fills bytes[255], leaving no room for the zero; text meant
  // for PStrChars must stay within kPStrBuiltMax.
  if (n < 255) s.bytes[n + 1] = 0;
}

void PStrClear(PStr255& s) { PStrSetLength(s, 0); }

char* PStrChars(PStr255& s) { return reinterpret_cast<char*>(s.bytes + 1); }
const char* PStrChars(const PStr255& s) { return reinterpret_cast<const char*>(s.bytes + 1); }

void PStrAppend(PStr255& s, const char* text) {
  if (!text) return;
  const int length = s.Length();
  if (length >= kPStrBuiltMax) return;
  const int room = kPStrBuiltMax - length;
  const int n = int(strnlen(text, std::size_t(room)));
  std::memcpy(s.bytes + 1 + length, text, std::size_t(n));
  PStrSetLength(s, length + n);
}

PStr255& PStrPrintf(PStr255& s, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  PStrClear(s);
  if (n > 0) PStrAppend(s, text);
  return s;
}

void PStrCopy(PStr255& dst, const PStr255& src, int size) {
  const int whole = src.Length() + 1;
  // size counts the length byte: size 5 takes at most 4 characters. Nothing is written at or past
  // dst.bytes[size], so with size equal to whole no closing zero is added.
  const int n = size < whole ? (size < 0 ? 0 : size) : whole;
  if (n == 0) return;
  std::memmove(dst.bytes, src.bytes, std::size_t(n));
  dst.bytes[0] = std::uint8_t(n - 1);
  if (size > whole && n < 256) dst.bytes[n] = 0;
}

void PStrDelete(PStr255& s, int pos, int count) {
  const int length = s.Length();
  if (pos < 1) pos = 1;
  if (count < 0) count = 255;
  if (pos > length) return;
  // "abcdef" with pos 2 and count 3 has end 5: "ef" moves to position 2 and the length becomes 3.
  const int end = pos + count < length + 1 ? pos + count : length + 1;
  std::memmove(s.bytes + pos, s.bytes + end, std::size_t(length + 1 - end));
  PStrSetLength(s, length - (end - pos));
}

void PStrInsert(PStr255& s, const char* text, int pos) {
  // The tail is saved before the cut. text must not point into s, and a result over 254 characters
  // loses its end.
  PStr255 tail = PStrMid(s, pos, -1);
  PStrDelete(s, pos, -1);
  PStrAppend(s, text);
  PStrAppend(s, PStrChars(tail));
}

PStr255 PStrMid(const PStr255& s, int start, int count) {
  PStr255 out;
  const int length = s.Length();
  if (start < 1 || start > length + 1) return out;
  int n = length + 1 - start;
  if (count >= 0 && count < n) n = count;
  std::memcpy(out.bytes + 1, s.bytes + start, std::size_t(n));
  PStrSetLength(out, n);
  return out;
}

void PStrTrimLeft(PStr255& s, const char* set) {
  // strchr also finds the zero that ends set, so a zero byte in the text is ruled out separately.
  int n = 0;
  while (n < s.Length() && std::strchr(set, s.bytes[1 + n]) && s.bytes[1 + n] != 0) ++n;
  if (n > 0) PStrDelete(s, 1, n);
}

void PStrTrimRight(PStr255& s, const char* set) {
  int length = s.Length();
  while (length > 0 && s.bytes[length] != 0 && std::strchr(set, s.bytes[length])) --length;
  if (length != s.Length()) PStrSetLength(s, length);
}

std::uint8_t PStrCharAt(const PStr255& s, int index, int mode) {
  if (index < 1 || index > s.Length() || mode < 0 || mode > 2) return 0;
  const std::uint8_t c = s.bytes[index];
  return mode == 1 ? Lower(c) : mode == 2 ? Upper(c) : c;
}

int PStrFindLast(const PStr255& s, std::uint8_t ch) {
  for (int i = s.Length(); i >= 1; --i)
    if (s.bytes[i] == ch) return i;
  return 0;
}

bool PStrEqualNoCase(const PStr255& a, const PStr255& b) {
  if (a.Length() != b.Length()) return false;
  for (int i = 1; i <= a.Length(); ++i)
    if (Lower(a.bytes[i]) != Lower(b.bytes[i])) return false;
  return true;
}

int PStrEndsWith(const PStr255& s, const char* suffix, int mode) {
  const int n = suffix ? int(std::strlen(suffix)) : 0;
  if (n == 0 || n > s.Length()) return 0;
  // "photo.JPG" with ".jpg" and mode 1 gives 9 - 4 + 1 = 6, the position where PStrRemoveSuffix
  // cuts.
  const int at = s.Length() - n + 1;
  PStr255 other = PStrFrom(suffix);
  for (int i = 0; i < n; ++i)
    if (PStrCharAt(s, at + i, mode) != PStrCharAt(other, i + 1, mode)) return 0;
  return at;
}

bool PStrRemoveSuffix(PStr255& s, const char* suffix, int mode) {
  const int at = PStrEndsWith(s, suffix, mode);
  if (at == 0) return false;
  PStrDelete(s, at, -1);
  return true;
}

// ext is a copy, so the dot can be added to it: "a.txt" with "png" becomes "a.png", while "A.PNG"
// already matches and stays.
void PStrSetExtension(PStr255& s, PStr255 ext) {
  if (ext.Length() == 0) return;
  if (ext.bytes[1] != '.') PStrInsert(ext, ".", 1);
  if (PStrEndsWith(s, PStrChars(ext), 1)) return;
  if (const int dot = PStrFindLast(s, '.')) PStrDelete(s, dot, -1);
  PStrAppend(s, PStrChars(ext));
}

bool PStrToLong(const PStr255& s, std::int32_t& out) {
  out = 0;
  const int length = s.Length();
  if (length == 0) return false;
  if (length == 1 && s.bytes[1] == '-') return true;
  // strtol's grammar: leading space, a sign, digits; overflow clamps.
  char text[256];
  std::memcpy(text, s.bytes + 1, std::size_t(length));
  text[length] = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  // "3000000000" gives 2147483647 and true; "12ab" gives 12 but false.
  out = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : std::int32_t(value);
  return end == text + length && std::strlen(text) == std::size_t(length);
}

// An empty string leaves out unchanged, whereas a bad character leaves the unsigned part read so
// far. Exponents are refused.
bool PStrToDouble(const PStr255& s, double& out) {
  const int length = s.Length();
  if (length == 0) return false;
  out = 0;
  double divisor = 10;
  bool negative = false, point = false;
  for (int i = 1; i <= length; ++i) {
    const std::uint8_t c = s.bytes[i];
    if (c >= '0' && c <= '9') {
      if (!point) {
        out = out * 10 + (c - '0');
      } else {
        // "-1.25" adds 2 / 10 and then 5 / 100 to 1; the sign is applied at the end.
        out += (c - '0') / divisor;
        divisor *= 10;
      }
    } else if ((c == '+' || c == '-') && i == 1) {
      negative = c == '-';
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (negative) out = -out;
  return true;
}

void PStrFromDouble(PStr255& s, double value, int precision) {
  // to_chars is locale-free: a German locale still writes "0.5".
  char text[400];
  const auto put = [&](std::to_chars_result r) {
    PStrClear(s);
    if (r.ec != std::errc()) return;
    *r.ptr = 0;
    PStrAppend(s, text);
  };
  if (!std::isfinite(value) || std::fabs(value) > 1000000.0) {
    put(std::to_chars(text, text + sizeof text - 1, value, std::chars_format::general, 6));
    return;
  }
  // A negative precision tries 4 to 10 decimals and stops at the first text that PStrToDouble
  // reads back as value; 1.0 / 3 runs through to 10.
  const int first = precision >= 0 ? precision : 4;
  const int last = precision >= 0 ? precision : 10;
  for (int p = first; p <= last; ++p) {
    put(std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, p));
    double back = 0;
    if (PStrToDouble(s, back) && back == value) break;
  }
  // Without a point the zeros are part of the number, as in "100". Otherwise "0.5000" becomes
  // "0.5" and "2.0000" stops at "2.0".
  if (PStrFindLast(s, '.') == 0) return;
  while (s.Length() > 2 && s.bytes[s.Length()] == '0' && s.bytes[s.Length() - 1] != '.')
    PStrSetLength(s, s.Length() - 1);
}

PStr255 PStrFrom(const char* text) {
  PStr255 s;
  // Up to 255 characters are taken, one more than PStrAppend allows, and then no zero follows the
  // last.
  const std::size_t n = text ? strnlen(text, 255) : 0;
  std::memcpy(s.bytes + 1, text, n);
  PStrSetLength(s, int(n));
  return s;
}
