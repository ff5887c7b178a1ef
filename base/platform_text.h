#pragma once
// Text services the strings and file layers need from the platform: locale
// comparison and case conversion, UTF-8 character classification (UTF-8 takes
// the place of the multi-byte code page), and UTF-16 <-> UTF-8 conversion.
#include <cstdint>
#include <string>
#include <string_view>

// Equality: the bytes are equal over both explicit lengths (case-sensitive;
// characters after an embedded NUL count).
bool FWCompareStrings(const char* a, std::uint32_t lengthA, const char* b, std::uint32_t lengthB);
// Order: the user's locale collation, with a bytewise tie-break so that unequal
// texts never compare equal.
bool FWStringLess(const char* a, std::uint32_t lengthA, const char* b, std::uint32_t lengthB);
// Three-way form of the same order (-1, 0, 1).
int FWCollate(const char* a, std::uint32_t lengthA, const char* b, std::uint32_t lengthB);

// In-place case conversion in the user's locale; a character whose converted
// form needs a different number of bytes is left as it is.
void FWCharUpper(char* buffer, std::uint32_t length);
void FWCharLower(char* buffer, std::uint32_t length);

// False for the control characters (C0 controls and DEL).
bool FWIsNotControlChar(char c);

// Character kinds answered by FWCharKindAt.
enum FWCharKind : int {
  kCharBeyondText = 0,   // position at or past the length
  kCharSingleByte = 1,   // a one-byte character (ASCII, or a byte that is no valid sequence)
  kCharLeadByte = 2,     // first byte of a multi-byte character
  kCharSecondByte = 3,   // the byte right after the lead byte
  kCharLaterByte = 4     // a later continuation byte
};

// Number of bytes of the character that starts at text (1 for ASCII and for
// bytes that do not begin a complete, valid sequence within available bytes).
std::uint32_t FWCharLength(const char* text, std::uint32_t available);
// The start of the character holding position (text is NUL-terminated).
std::uint32_t FWCharStart(const char* text, std::uint32_t position);
// The longest head of the first length bytes that fits capacity bytes and
// ends on a whole character.
std::uint32_t FWWholeCharsWithin(const char* text, std::uint32_t length, std::uint32_t capacity);
bool FWIsSingleByteCharAt(const char* text, std::uint32_t position);
bool FWHasDoubleByteChars(const char* text, std::uint32_t count);
int FWCharKindAt(const char* text, std::uint32_t length, std::uint32_t position);

// UTF-16 (host order) -> UTF-8. Copies at most capacity bytes, never cutting a
// character, and stores the count copied; false for an empty result.
bool WideToMultiByte(const char16_t* wide, std::uint32_t byteLength, char* out, std::uint32_t& outCount,
                     std::uint32_t capacity);
// UTF-8 -> UTF-16 (host order). Copies at most capacity / 2 code units, never
// splitting a surrogate pair, and stores the number of bytes copied.
bool MultiByteToWide(const char* text, std::uint32_t length, char16_t* out, std::uint32_t& outBytes,
                     std::uint32_t capacity);

// Whole-text forms of the two conversions; invalid input becomes U+FFFD.
std::u16string FWUtf8ToUtf16(std::string_view text);
std::string FWUtf16ToUtf8(std::u16string_view text);
// Text read from a file made whole UTF-8: bytes of no UTF-8 become U+FFFD,
// and the result is cut to capacity bytes on a character boundary.
std::string FWWholeUtf8(std::string_view text, std::uint32_t capacity);
// The first characters (not bytes) of UTF-8 text, never cut inside one.
std::string FWFirstCharacters(std::string_view text, std::size_t characters);
