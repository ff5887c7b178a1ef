#pragma once
// The fixed colour tables of the 8-bit and 4-bit icons, as 0xAARRGGBB words
// with alpha 255.
#include <array>
#include <cstdint>

const std::array<std::uint32_t, 256>& FWIconPalette256();
// Entry 0 is black and the blue of entry 5 is 0x41: the programs' icons were
// drawn with this table, not with the published 4-bit system table.
const std::array<std::uint32_t, 16>& FWIconPalette16();
