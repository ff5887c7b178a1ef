#pragma once
// Counted strings: a length byte (0-255) followed by that many characters, no
// terminator, in 256-byte buffers unless a caller says otherwise.  Positions
// are 1-based; a null pointer reads as the empty string; every operation that
// builds a string stops at 255 characters.
#include <cstdint>

class FWString;

using PString = std::uint8_t*;
using ConstPString = const std::uint8_t*;

int PStringLength(ConstPString s);
void ClearPString(PString s);
bool IsEmptyPString(ConstPString s);
PString PStringFromChar(PString buffer, char c);
// Appends unless the string already holds 255 characters; the new length.
int PStringAppendChar(PString s, char c);
// Correct when the two overlap.
void CopyPString(ConstPString source, PString destination);
void PStringAppend(PString destination, ConstPString source);
// result = first + second; result may be either input.
void PStringConcat(PString result, ConstPString first, ConstPString second);
bool PStringEqual(ConstPString a, ConstPString b);
// 1-based position of the first occurrence; 0 when absent or either is empty.
int PStringFind(ConstPString text, ConstPString pattern);
void PStringUpper(PString result, ConstPString source);
// Characters first..last (clamped to the string).
void PStringSubstring(PString result, ConstPString source, int first, int last);
// Field editing with p = selection start + 1, q = selection end + 1: with
// p < q the characters p..q-1 are replaced (deleted); otherwise the insertion
// goes before p (the character before p is deleted, except at p <= 1 and at
// p == length + 1).
void PStringReplaceRange(PString s, int p, int q, ConstPString insertion);
void PStringDeleteRange(PString s, int p, int q);
void PStringStripSpaces(PString s);
// Search ignoring case; source unchanged when search is empty or absent.
void PStringReplaceFirst(PString result, ConstPString source, ConstPString search, ConstPString replacement);
void PStringReplaceAll(PString result, ConstPString source, ConstPString search, ConstPString replacement);
// Replaces the first "^n" placeholder (n a digit) with value.
void PStringSubstituteParam(PString result, ConstPString source, ConstPString value, int digit);
bool FWStrSubstituteParam(FWString& text, ConstPString value, int digit);
void TerminatedToPString(const char* text, PString result);
void PStringToFWString(ConstPString s, FWString& out);
// Copies at most limit (and 255) characters; the number copied.
int FWStringToPString(const FWString& text, PString buffer, int limit);
std::int32_t PStringToInteger(ConstPString s);
double PStringToDouble(ConstPString s);
// 1-based position of the last non-zero byte among the first count; 0 when none.
int TrimmedLength(const std::uint8_t* bytes, int count);
void MoveBytes(void* destination, int count, const void* source);
