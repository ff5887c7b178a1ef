#pragma once
// Colour words with a shared exponent: three 9-bit mantissas (red in the
// low bits) and a 5-bit exponent in the top bits, biased by 15.
#include <cstdint>

void UnpackSharedExpColor(std::uint32_t word, float colour[3]);
