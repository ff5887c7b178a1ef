#pragma once
// The classic colour constants (33 black, 30 white, 205 red, 341 green,
// 409 blue, 273 cyan, 137 magenta, 69 yellow) as 16-bit channels; only the
// low 16 bits of the code count.
#include <cstdint>

struct RGB16;

// False, and black in out, for a number that names no constant.
bool LookupStencilEntry(std::int32_t code, RGB16& out);
