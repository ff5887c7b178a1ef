#pragma once
// Four-character codes: 32-bit values whose first character is the most
// significant byte.  They name chunks, records, resource types, selectors,
// messages and error modules throughout the suite.
#include <cstdint>
#include <string>

namespace Atlas {

using FourCC = std::uint32_t;

// MakeFourCC("FORM") == 0x464F524D.  Usable in constant expressions and case labels.
constexpr FourCC MakeFourCC(const char (&text)[5]) {
  return (FourCC(std::uint8_t(text[0])) << 24) | (FourCC(std::uint8_t(text[1])) << 16) |
         (FourCC(std::uint8_t(text[2])) << 8) | FourCC(std::uint8_t(text[3]));
}

// The four characters in text order; bytes outside printable ASCII are kept as they are.
inline std::string FourCCText(FourCC code) {
  return std::string{char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

}  // namespace Atlas
