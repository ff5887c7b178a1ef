#pragma once
// The PackBits run-length scheme of picture rows: a flag byte n of 0..127 is
// followed by n + 1 literal units, -127..-1 by one unit repeated 1 - n times,
// -128 is no operation.  Units are bytes, or 16-bit words for 16-bit pixels.
#include <cstdint>
#include <span>
#include <vector>

// Unpacks `packed` into `out`, which is filled from its start.  Output beyond
// `out` is dropped and a literal run cut short by the end of the input stops
// the row: the data come from files.  Returns the number of bytes written.
std::size_t UnpackBits(std::span<const std::uint8_t> packed, std::span<std::uint8_t> out, int unitBytes = 1);

// Packs bytes (the encoders' side).
std::vector<std::uint8_t> PackBits(std::span<const std::uint8_t> bytes);
