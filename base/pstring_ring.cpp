#include "base/pstring_ring.h"

#include <cstdio>
#include <cstring>

// Each thread has a ring of its own: worker threads compose texts too (the
// renderer's error messages), and a shared ring would hand one thread's
// temporary to another before twenty takes of its own have passed.
void* PStringRingSlot() {
  thread_local unsigned char ring[20][256];
  thread_local int next = 0;
  if (next == 20) next = 0;
  return ring[next++];
}

void CToCountedString(PStr* dst, const char* text) { CToPString(text, dst); }

PStr* CToPString(const char* text, PStr* dst) {
  if (!dst) dst = static_cast<PStr*>(PStringRingSlot());
  std::size_t n = text ? std::strlen(text) : 0;
  if (n > 255) n = 255;
  for (std::size_t i = n; i > 0; --i) dst[i] = PStr(text[i - 1]);  // last to first: dst may be text
  dst[0] = PStr(n);
  return dst;
}

char* PToCString(const PStr* text, char* dst) {
  if (!dst) dst = static_cast<char*>(PStringRingSlot());
  std::size_t n = text ? text[0] : 0;
  for (std::size_t i = 0; i < n; ++i) dst[i] = char(text[i + 1]);  // first to last: dst may be text
  dst[n] = '\0';
  return dst;
}

PStr* CToPStringTemp(const char* text) { return CToPString(text, nullptr); }

char* PToCStringTemp(const PStr* text) { return PToCString(text, nullptr); }

PStr* PStringCopyTemp(PStr* dst, const PStr* text) {
  if (!dst) dst = static_cast<PStr*>(PStringRingSlot());
  if (!text) {
    dst[0] = 0;
    return dst;
  }
  for (std::size_t i = std::size_t(text[0]) + 1; i > 0; --i) dst[i - 1] = text[i - 1];
  return dst;
}

PStr* PStringAppendTemp(PStr* dst, const PStr* text) {
  if (!dst) return PStringCopyTemp(nullptr, text);
  if (!text) return dst;
  std::size_t have = dst[0], add = text[0];
  if (have + add > 255) add = 255 - have;
  std::memmove(dst + 1 + have, text + 1, add);
  dst[0] = PStr(have + add);
  return dst;
}

PStr* PStringConcatTempList(std::initializer_list<const PStr*> parts) {
  auto* slot = static_cast<PStr*>(PStringRingSlot());
  slot[0] = 0;
  for (const PStr* part : parts) {
    if (!part) break;
    PStringAppendTemp(slot, part);
  }
  return slot;
}

PStr* IntToPStringTemp(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", int(value));
  return CToPString(text, nullptr);
}
