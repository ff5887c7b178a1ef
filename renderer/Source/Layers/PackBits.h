#pragma once
// The PSD's PackBits row coding.  The encoder makes every pair of equal
// bytes a repeat run, so a row can grow: 4 bytes out per 3 in, plus 2.
#include <cstdint>

constexpr std::uint64_t PackBitsBound(std::uint64_t n) { return n / 3 * 4 + 4 + 2; }
// Encodes n >= 1 bytes; out holds PackBitsBound(n) bytes.  Returns the packed length.
std::uint32_t PackBitsCompress(const std::uint8_t* row, std::uint32_t n, std::uint8_t* out);
// Decodes into n bytes; false when the input is short or overruns the row.
bool PackBitsDecode(const std::uint8_t* in, std::uint32_t length, std::uint8_t* row, std::uint32_t n);
