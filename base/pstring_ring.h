#pragma once
// Counted strings (a length byte and up to 255 characters) to and from C
// strings, and the ring of twenty 256-byte buffers that hands out temporary
// results. Each thread has its own ring; a result stays valid until the same
// thread has taken twenty more.
#include <cstdint>
#include <initializer_list>

using PStr = unsigned char;  // a counted string: PStr[256]

void CToCountedString(PStr* dst, const char* text);
// dst (or a new ring slot when null) := the counted string; dst may be the C
// string's own buffer.
PStr* CToPString(const char* text, PStr* dst);
// dst (or a new ring slot) := the characters and a 0 byte; dst may be the
// counted string's own buffer.
char* PToCString(const PStr* text, char* dst);
PStr* CToPStringTemp(const char* text);
char* PToCStringTemp(const PStr* text);
PStr* PStringCopyTemp(PStr* dst, const PStr* text);
// Appends as much of text as fits in 255 characters; without dst, a ring copy.
PStr* PStringAppendTemp(PStr* dst, const PStr* text);
// A ring slot holding the strings one after the other, up to the first null.
PStr* PStringConcatTempList(std::initializer_list<const PStr*> parts);
template <class... More>
PStr* PStringConcatTemp(const PStr* first, More... more) {
  return PStringConcatTempList({first, static_cast<const PStr*>(more)...});
}
PStr* IntToPStringTemp(std::int32_t value);
// The next ring slot.
void* PStringRingSlot();
