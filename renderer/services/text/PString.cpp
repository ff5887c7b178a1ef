/*
 * Compares, searches, cuts and builds counted strings. Index 0 holds the length, so characters and
 * positions run from 1, and the loops here read lengths through Len, which takes null as an empty
 * string. Functions that make a new string fill a temporary from PStrNext and return it, so the
 * result lasts only until the ring comes round to it again.
 */
#include "renderer/services/text/PString.h"

#include <cstring>

#include "base/pstring_ring.h"

// The ring and the conversions, copies and appends are the base library's
// (one ring per thread); the renderer's names stay, and a temporary it hands
// out starts empty.

namespace {

int Len(const unsigned char* s) { return s ? s[0] : 0; }

}  // namespace

// The zero length matters to PStrSub, which returns the fresh temporary as its empty result.
unsigned char* PStrNext() {
  auto* buffer = static_cast<unsigned char*>(PStringRingSlot());
  buffer[0] = 0;
  return buffer;
}

unsigned char* PStrCToP(const char* c, unsigned char* dest) { return CToPString(c, dest); }

unsigned char* PS(const char* c) { return PStrCToP(c, nullptr); }

char* PStrPToC(const unsigned char* p, char* dest) { return PToCString(p, dest); }

char* CS(const unsigned char* p) { return PStrPToC(p, nullptr); }

std::int32_t CStrLength(const char* c) { return c ? static_cast<std::int32_t>(std::strlen(c)) : 0; }

// Returns the bytes written, terminator included: "abc" gives 4, and a null source writes just the
// terminator and gives 1. The caller must provide that much room.
std::int32_t CStrCpy(char* dest, const char* src) {
  std::int32_t n = CStrLength(src);
  if (n) std::memmove(dest, src, n);
  dest[n] = '\0';
  return n + 1;
}

unsigned char* PStrCpy(unsigned char* dest, const unsigned char* src) { return PStringCopyTemp(dest, src); }

unsigned char* PStrCharStr(char c) {
  unsigned char* r = PStrNext();
  r[0] = 1;
  r[1] = static_cast<unsigned char>(c);
  return r;
}

unsigned char* PStrType(std::uint32_t code) {
  unsigned char* r = PStrNext();
  r[0] = 4;
  for (int i = 0; i < 4; ++i) r[1 + i] = static_cast<unsigned char>(code >> (24 - 8 * i));
  return r;
}

void PStrUpperCase(unsigned char* s) {
  for (int i = 1; i <= Len(s); ++i)
    if (s[i] >= 'a' && s[i] <= 'z') s[i] = static_cast<unsigned char>(s[i] - 'a' + 'A');
}

std::int32_t PStrCompare(const unsigned char* a, const unsigned char* b) {
  int la = Len(a), lb = Len(b);
  int n = la < lb ? la : lb;
  for (int i = 1; i <= n; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  // With equal leading characters the shorter string sorts first. The result is the difference in
  // length, "ab" against "abcd" giving -2, so callers should test only its sign.
  return la - lb;
}

std::int32_t PStrIn(char c, const unsigned char* s) {
  for (int i = 1; i <= Len(s); ++i)
    if (s[i] == static_cast<unsigned char>(c)) return i;
  return 0;
}

std::int32_t PStrPos(const unsigned char* pattern, const unsigned char* s) {
  int lp = Len(pattern), ls = Len(s);
  // An empty pattern is found at 1 in any string that has characters, and is absent from an empty
  // one.
  if (lp == 0) return ls > 0 ? 1 : 0;
  for (int start = 1; start + lp - 1 <= ls; ++start) {
    if (std::memcmp(s + start, pattern + 1, lp) == 0) return start;
  }
  return 0;
}

unsigned char* PStrSub(const unsigned char* s, std::int32_t start, std::int32_t count) {
  unsigned char* r = PStrNext();
  int ls = Len(s);
  if (start < 1 || start > ls || count <= 0) return r;
  // Summed in 64 bits so that a huge count cannot overflow. On a string of 5, start 3 and count 10
  // give an end of 12, cut to 5, and three characters are copied.
  std::int64_t end = std::int64_t(start) + count - 1;
  if (end > ls) end = ls;
  int n = static_cast<int>(end - start + 1);
  std::memmove(r + 1, s + start, n);
  r[0] = static_cast<unsigned char>(n);
  return r;
}

unsigned char* PStrAppend(unsigned char* dest, const unsigned char* src) { return PStringAppendTemp(dest, src); }

unsigned char* PStrConcatList(std::initializer_list<const unsigned char*> parts) {
  return PStringConcatTempList(parts);
}

// Inserts the suffix before the last dot, or at the end when there is none: "photo.tif" with "-1"
// becomes "photo-1.tif". The 255-character cap on appending means an overlong result loses
// characters from its end, the extension first.
unsigned char* AppendSuffix2FileName(const unsigned char* name, const unsigned char* suffix) {
  unsigned char* r = PStrNext();
  int ln = Len(name);
  int dot = 0;
  for (int i = ln; i >= 1; --i) {
    if (name[i] == '.') {
      dot = i;
      break;
    }
  }
  if (dot == 0) {
    PStrCpy(r, name);
    return PStrAppend(r, suffix);
  }
  unsigned char tail[256];
  tail[0] = static_cast<unsigned char>(ln - dot + 1);
  std::memcpy(tail + 1, name + dot, tail[0]);
  r[0] = static_cast<unsigned char>(dot - 1);
  std::memcpy(r + 1, name + 1, dot - 1);
  PStrAppend(r, suffix);
  return PStrAppend(r, tail);
}
