/*
 * Compares, classifies and converts UTF-8 text held as pointer and length. Decode decides what a
 * valid sequence is, and case conversion, character classification and the conversion to UTF-16
 * all build on it, so they agree on where characters begin. A byte it rejects counts as one byte
 * long, which keeps the loops moving and lets them resume at the next byte. Collation and case
 * conversion each use a locale created on first use and kept from then on.
 */
#include "base/platform_text.h"

#include <langinfo.h>
#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cstring>

namespace {

// The empty name takes the locale from the environment. newlocale fails when that names a locale
// the system lacks, and the fallback then applies.
locale_t UserLocale(int mask, const char* fallback) {
  locale_t loc = newlocale(mask, "", locale_t(0));
  if (!loc) loc = newlocale(mask, fallback, locale_t(0));
  return loc;
}

locale_t CollateLocale() {
  static locale_t loc = UserLocale(LC_COLLATE_MASK, "C");
  return loc;
}

// Case conversion works on Unicode code points, so it needs a UTF-8 ctype
// locale even when the user runs under plain "C".
locale_t CtypeLocale() {
  // Runs once, at the first call. A user locale with another codeset is freed and replaced,
  // because its towupper_l need not accept Unicode code points; plain "C" is the last resort and
  // converts ASCII letters only.
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "", locale_t(0));
    if (l) {
      std::string codeset = nl_langinfo_l(CODESET, l);
      if (codeset == "UTF-8" || codeset == "utf8") return l;
      freelocale(l);
    }
    l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return l ? l : newlocale(LC_CTYPE_MASK, "C", locale_t(0));
  }();
  return loc;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes one character; returns its length and the code point, or length 1 and
// U+FFFD for a byte that starts no valid sequence.
std::uint32_t Decode(const unsigned char* s, std::uint32_t available, char32_t& cp) {
  // Reads s[0] unconditionally, so available must be at least 1.
  unsigned char b = s[0];
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  std::uint32_t n;
  char32_t min;
  // 0xC0 and 0xC1 could only begin overlong forms of ASCII, and lead bytes above 0xF4 would pass
  // U+10FFFF, so neither is accepted. min is the smallest code point that needs n bytes.
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2, cp = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3, cp = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4, cp = b & 0x07, min = 0x10000;
  } else {
    cp = 0xFFFD;
    return 1;
  }
  if (available < n) {
    cp = 0xFFFD;
    return 1;
  }
  for (std::uint32_t i = 1; i < n; ++i) {
    if (!IsContinuation(s[i])) {
      cp = 0xFFFD;
      return 1;
    }
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  // Refuses what the lead byte alone can't rule out: overlong forms such as E0 80 80, whose value
  // 0 is below 0x800, surrogates, and F4 sequences past the last code point.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    cp = 0xFFFD;
    return 1;
  }
  return n;
}

// Writes one to four bytes without a terminator, so out needs room for four. Surrogates aren't
// checked here; FWUtf16ToUtf8 replaces unpaired ones before calling.
std::uint32_t Encode(char32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = char(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = char(0xC0 | (cp >> 6));
    out[1] = char(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = char(0xE0 | (cp >> 12));
    out[1] = char(0x80 | ((cp >> 6) & 0x3F));
    out[2] = char(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = char(0xF0 | (cp >> 18));
  out[1] = char(0x80 | ((cp >> 12) & 0x3F));
  out[2] = char(0x80 | ((cp >> 6) & 0x3F));
  out[3] = char(0x80 | (cp & 0x3F));
  return 4;
}

template <class Convert>
void ConvertCase(char* buffer, std::uint32_t length, Convert convert) {
  auto* s = reinterpret_cast<unsigned char*>(buffer);
  for (std::uint32_t i = 0; i < length;) {
    char32_t cp;
    std::uint32_t n = Decode(s + i, length - i, cp);
    if (n == 1 && s[i] >= 0x80) {  // not a character: leave the byte
      ++i;
      continue;
    }
    char32_t to = convert(cp);
    char encoded[4];
    if (to != cp && Encode(to, encoded) == n) std::memcpy(s + i, encoded, n);
    i += n;
  }
}

// Compares NUL-free runs with the collation, one run after another, so that
// characters after an embedded NUL still count.
int CollateRuns(const char* a, std::uint32_t la, const char* b, std::uint32_t lb) {
  std::uint32_t ia = 0, ib = 0;
  std::string ra, rb;
  for (;;) {
    std::uint32_t ea = ia, eb = ib;
    while (ea < la && a[ea] != '\0') ++ea;
    while (eb < lb && b[eb] != '\0') ++eb;
    // strcoll_l stops at a NUL and needs one at the end, hence the copies of each run.
    ra.assign(a + ia, ea - ia);
    rb.assign(b + ib, eb - ib);
    int c = strcoll_l(ra.c_str(), rb.c_str(), CollateLocale());
    if (c != 0) return c < 0 ? -1 : 1;
    bool doneA = ea >= la, doneB = eb >= lb;
    // All runs so far were equal. The text that runs out first sorts first: "a" comes before "a"
    // followed by a NUL, which still has an empty run to compare.
    if (doneA || doneB) return doneA == doneB ? 0 : (doneA ? -1 : 1);
    ia = ea + 1;
    ib = eb + 1;
  }
}

}  // namespace

bool FWCompareStrings(const char* a, std::uint32_t lengthA, const char* b, std::uint32_t lengthB) {
  // With both lengths 0 the pointers aren't touched, so they may be null.
  return lengthA == lengthB && (lengthA == 0 || std::memcmp(a, b, lengthA) == 0);
}

int FWCollate(const char* a, std::uint32_t lengthA, const char* b, std::uint32_t lengthB) {
  if (FWCompareStrings(a, lengthA, b, lengthB)) return 0;
  // Collation can rate different texts as equal, so zero here isn't yet an answer; the bytes
  // decide next, then the length. At the last return the lengths must differ, since identical
  // texts left at the top.
  if (int c = CollateRuns(a, lengthA, b, lengthB)) return c;
  int m = std::memcmp(a, b, std::min(lengthA, lengthB));
  if (m != 0) return m < 0 ? -1 : 1;
  return lengthA < lengthB ? -1 : 1;
}

bool FWStringLess(const char* a, std::uint32_t lengthA, const char* b, std::uint32_t lengthB) {
  return FWCollate(a, lengthA, b, lengthB) < 0;
}

void FWCharUpper(char* buffer, std::uint32_t length) {
  ConvertCase(buffer, length, [](char32_t c) { return char32_t(towupper_l(wint_t(c), CtypeLocale())); });
}

void FWCharLower(char* buffer, std::uint32_t length) {
  ConvertCase(buffer, length, [](char32_t c) { return char32_t(towlower_l(wint_t(c), CtypeLocale())); });
}

bool FWIsNotControlChar(char c) {
  // Where char is signed, bytes from 0x80 up would be negative and pass for control characters;
  // the cast keeps the parts of UTF-8 characters out of that range.
  auto b = static_cast<unsigned char>(c);
  return !(b < 0x20 || b == 0x7F);
}

std::uint32_t FWCharLength(const char* text, std::uint32_t available) {
  if (available == 0) return 0;
  char32_t cp;
  return Decode(reinterpret_cast<const unsigned char*>(text), available, cp);
}

namespace {

// Start of the character holding position, looking at the first length bytes only.
std::uint32_t CharStartWithin(const char* text, std::uint32_t length, std::uint32_t position) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  // UTF-8 synchronises itself: a lead byte is at most three bytes back, and a
  // byte that is not a continuation byte always starts a character.
  std::uint32_t start = position;
  for (int back = 0; back < 3 && start > 0 && IsContinuation(s[start]); ++back) --start;
  if (start == position || IsContinuation(s[start])) return position;
  // The lead byte found must really reach position. In E2 82 AC position 2 belongs to the
  // character at 0, but in C3 A9 A9 the character at 0 ends before position 2, so that stray byte
  // stands for itself.
  return start + FWCharLength(text + start, length - start) > position ? start : position;
}

}  // namespace

std::uint32_t FWCharStart(const char* text, std::uint32_t position) {
  // A character holding position ends at most three bytes after it, so looking four bytes ahead is
  // enough and avoids measuring the whole text. position must not lie past the terminator.
  return CharStartWithin(text, position + std::uint32_t(strnlen(text + position, 4)), position);
}

std::uint32_t FWWholeCharsWithin(const char* text, std::uint32_t length, std::uint32_t capacity) {
  // The character holding the byte at index capacity is the first that doesn't fit, so its start
  // is the cut. For "a" followed by C3 A9 and a capacity of 2 the answer is 1.
  return length <= capacity ? length : CharStartWithin(text, length, capacity);
}

int FWCharKindAt(const char* text, std::uint32_t length, std::uint32_t position) {
  if (position >= length) return kCharBeyondText;
  std::uint32_t start = CharStartWithin(text, length, position);
  if (start != position) return position - start == 1 ? kCharSecondByte : kCharLaterByte;
  return FWCharLength(text + position, length - position) > 1 ? kCharLeadByte : kCharSingleByte;
}

bool FWIsSingleByteCharAt(const char* text, std::uint32_t position) {
  return FWCharKindAt(text, position + std::uint32_t(strnlen(text + position, 4)), position) == kCharSingleByte;
}

bool FWHasDoubleByteChars(const char* text, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count;) {
    std::uint32_t n = FWCharLength(text + i, count - i);
    if (n > 1) return true;
    i += n;
  }
  return false;
}

std::u16string FWUtf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp;
    // The remainder is limited to 4 before it is narrowed to 32 bits; otherwise a remainder of
    // exactly 4 GiB would become 0.
    i += Decode(s + i, std::uint32_t(std::min<std::size_t>(text.size() - i, 4)), cp);
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper ten bits 0x3D give D83D and lower ten bits 0x200 give
      // DE00.
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(char16_t(cp));
    }
  }
  return out;
}

std::string FWUtf16ToUtf8(std::u16string_view text) {
  std::string out;
  // Three bytes per unit is the upper bound: a surrogate pair uses two units for four bytes.
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // unpaired surrogate
    }
    char encoded[4];
    out.append(encoded, Encode(cp, encoded));
  }
  return out;
}

bool WideToMultiByte(const char16_t* wide, std::uint32_t byteLength, char* out, std::uint32_t& outCount,
                     std::uint32_t capacity) {
  outCount = 0;
  // byteLength counts bytes, and an odd last byte is ignored.
  std::string text = FWUtf16ToUtf8(std::u16string_view(wide, byteLength / 2));
  if (text.empty()) return false;
  const std::uint32_t n = FWWholeCharsWithin(text.data(), std::uint32_t(text.size()), capacity);
  std::memcpy(out, text.data(), n);
  outCount = n;
  // True means there was text to convert, not that it all fitted: outCount is 0 when even the
  // first character exceeds capacity. No terminator is written.
  return true;
}

bool MultiByteToWide(const char* text, std::uint32_t length, char16_t* out, std::uint32_t& outBytes,
                     std::uint32_t capacity) {
  outBytes = 0;
  std::u16string wide = FWUtf8ToUtf16(std::string_view(text, length));
  if (wide.empty()) return false;
  std::uint32_t units = std::min<std::uint32_t>(std::uint32_t(wide.size()), capacity / 2);
  // A high surrogate in last place has lost its partner to the cut, so it is dropped too.
  if (units > 0 && units < wide.size() && wide[units - 1] >= 0xD800 && wide[units - 1] <= 0xDBFF) --units;
  std::memcpy(out, wide.data(), units * 2);
  outBytes = units * 2;
  return true;
}

std::string FWWholeUtf8(std::string_view text, std::uint32_t capacity) {
  // The round trip turns each rejected byte into the three bytes of U+FFFD, so the text can grow;
  // the cut therefore has to come afterwards.
  std::string whole = FWUtf16ToUtf8(FWUtf8ToUtf16(text));
  whole.resize(FWWholeCharsWithin(whole.data(), std::uint32_t(whole.size()), capacity));
  return whole;
}

std::string FWFirstCharacters(std::string_view text, std::size_t characters) {
  std::size_t bytes = 0;
  // Takes one byte and then the continuation bytes behind it, without validating the sequence, so
  // stray continuation bytes go with the character before them.
  for (std::size_t n = 0; bytes < text.size() && n < characters; ++n)
    do ++bytes;
    while (bytes < text.size() && IsContinuation(static_cast<unsigned char>(text[bytes])));
  return std::string(text.substr(0, bytes));
}
