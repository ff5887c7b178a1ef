#pragma once
// Counted strings: a length byte (0-255) followed by that many characters, no
// terminator, in 256-byte buffers unless a caller says otherwise.  Positions
// are 1-based; a null pointer reads as the empty string; every operation that
// builds a string stops at 255 characters.
#include <cstdint>

#include "base/pstring_ring.h"

class FWString;

int PStringLength(const PStr* s);
void ClearPString(PStr* s);
bool IsEmptyPString(const PStr* s);
PStr* PStringFromChar(PStr* buffer, char c);
// Appends unless the string already holds 255 characters; the new length.
int PStringAppendChar(PStr* s, char c);
// Correct when the two overlap.
void CopyPString(const PStr* source, PStr* destination);
void PStringAppend(PStr* destination, const PStr* source);
// result = first + second; result may be either input.
void PStringConcat(PStr* result, const PStr* first, const PStr* second);
bool PStringEqual(const PStr* a, const PStr* b);
// 1-based position of the first occurrence; 0 when absent or either is empty.
int PStringFind(const PStr* text, const PStr* pattern);
void PStringUpper(PStr* result, const PStr* source);
// Characters first..last (clamped to the string).
void PStringSubstring(PStr* result, const PStr* source, int first, int last);
// Field editing with p = selection start + 1, q = selection end + 1: with
// p < q the characters p..q-1 are replaced (deleted); otherwise the insertion
// goes before p (the character before p is deleted, except at p <= 1 and at
// p == length + 1).
void PStringReplaceRange(PStr* s, int p, int q, const PStr* insertion);
void PStringDeleteRange(PStr* s, int p, int q);
void PStringStripSpaces(PStr* s);
// Search ignoring case; source unchanged when search is empty or absent.
void PStringReplaceFirst(PStr* result, const PStr* source, const PStr* search, const PStr* replacement);
void PStringReplaceAll(PStr* result, const PStr* source, const PStr* search, const PStr* replacement);
// Replaces the first "^n" placeholder (n a digit) with value.
void PStringSubstituteParam(PStr* result, const PStr* source, const PStr* value, int digit);
bool FWStrSubstituteParam(FWString& text, const PStr* value, int digit);
void TerminatedToPString(const char* text, PStr* result);
void PStringToFWString(const PStr* s, FWString& out);
// Copies at most limit (and 255) characters; the number copied.
int FWStringToPString(const FWString& text, PStr* buffer, int limit);
// The length byte and at most 255 (31) characters; the short form fills a
// 32-byte record.
void FWStringToPString255(const FWString& text, PStr* target);
void FWStringToPString31(const FWString& text, PStr* target);
std::int32_t PStringToInteger(const PStr* s);
double PStringToDouble(const PStr* s);
// 1-based position of the last non-zero byte among the first count; 0 when none.
int TrimmedLength(const std::uint8_t* bytes, int count);
void MoveBytes(void* destination, int count, const void* source);
