#pragma once
// The kit's counted string: a length byte and up to 255 characters in a
// fixed 256-byte buffer, the shape of the host records' counted strings.
// Built texts stop at 254 characters and keep a zero after the last one, so
// the characters can be handed on as a terminated text.  Positions are
// 1-based.  Number text is locale-free: "0.5" in every locale.
#include <cstdint>

#include "plugins/abi/plugin_records.h"

struct PStr255 {
  std::uint8_t bytes[256] = {};
  std::uint8_t Length() const { return bytes[0]; }
};
static_assert(sizeof(PStr255) == sizeof(PlugInCountedString));

inline constexpr int kPStrBuiltMax = 254;

void PStrSetLength(PStr255& s, int n);
void PStrClear(PStr255& s);
char* PStrChars(PStr255& s);
const char* PStrChars(const PStr255& s);
// A null text appends nothing.
void PStrAppend(PStr255& s, const char* text);
// format is the caller's constant text, never outside text.
PStr255& PStrPrintf(PStr255& s, const char* format, ...) __attribute__((format(printf, 2, 3)));
void PStrCopy(PStr255& dst, const PStr255& src, int size);
void PStrDelete(PStr255& s, int pos, int count);
void PStrInsert(PStr255& s, const char* text, int pos);
PStr255 PStrMid(const PStr255& s, int start, int count);
void PStrTrimLeft(PStr255& s, const char* set);
void PStrTrimRight(PStr255& s, const char* set);

// mode 0 as stored, 1 lower case, 2 upper case; 0 out of range.
std::uint8_t PStrCharAt(const PStr255& s, int index, int mode);
int PStrFindLast(const PStr255& s, std::uint8_t ch);
bool PStrEqualNoCase(const PStr255& a, const PStr255& b);
int PStrEndsWith(const PStr255& s, const char* suffix, int mode);
bool PStrRemoveSuffix(PStr255& s, const char* suffix, int mode);
void PStrSetExtension(PStr255& s, PStr255 ext);

bool PStrToLong(const PStr255& s, std::int32_t& out);
bool PStrToDouble(const PStr255& s, double& out);
void PStrFromDouble(PStr255& s, double value, int precision);

// A counted string from a terminated text, cut at 255 characters.
PStr255 PStrFrom(const char* text);
