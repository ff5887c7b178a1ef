#pragma once
// Counted strings: a length byte and at most 255 characters, no terminator.
// Most operations hand back one of 20 rotating 256-byte temporaries of the
// calling thread, so calls nest in one expression and nothing is freed; a
// caller copies a temporary it keeps (PStrCpy) before 20 more are taken.
#include <cstdint>
#include <initializer_list>

// A buffer that holds any counted string.
using PString = unsigned char[256];

constexpr int kPStrMax = 255;
constexpr int kPStrRingSize = 20;

// Conversions and access.
unsigned char* PStrNext();
unsigned char* PS(const char* c);
char* CS(const unsigned char* p);
unsigned char* PStrCToP(const char* c, unsigned char* dest);
char* PStrPToC(const unsigned char* p, char* dest);
std::int32_t CStrLength(const char* c);
std::int32_t CStrCpy(char* dest, const char* src);
unsigned char* PStrCpy(unsigned char* dest, const unsigned char* src);
unsigned char* PStrCharStr(char c);
unsigned char* PStrType(std::uint32_t code);
void PStrUpperCase(unsigned char* s);

// Comparison and search; positions count from 1, 0 means absent.
std::int32_t PStrCompare(const unsigned char* a, const unsigned char* b);
std::int32_t PStrIn(char c, const unsigned char* s);
std::int32_t PStrPos(const unsigned char* pattern, const unsigned char* s);
unsigned char* PStrSub(const unsigned char* s, std::int32_t start, std::int32_t count);

// Building; appending is capped at 255 characters.
unsigned char* PStrConcatList(std::initializer_list<const unsigned char*> parts);
// PStrConcat(a, b, ..., nullptr): the strings up to the first null.
template <class... More>
unsigned char* PStrConcat(const unsigned char* first, More... more) {
  return PStrConcatList({first, static_cast<const unsigned char*>(more)...});
}
unsigned char* PStrAppend(unsigned char* dest, const unsigned char* src);
unsigned char* AppendSuffix2FileName(const unsigned char* name, const unsigned char* suffix);

// Numbers, sizes, durations and dates (all temporaries).
unsigned char* PStrNum(std::int64_t n);
unsigned char* PStrLongStr(std::int32_t n);
unsigned char* PStrNumericalStr(std::int32_t n);
unsigned char* PStrFloatStr(double x, std::int32_t precision);
unsigned char* PStrKStr(std::int64_t bytes);
unsigned char* PStrKSStr(std::int64_t count);
unsigned char* PStrTimeStr(std::int32_t seconds);
unsigned char* PStrDateStr(std::int64_t t, std::int64_t reference);
