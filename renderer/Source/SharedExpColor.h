#pragma once
// Colour words with a shared exponent: three 9-bit mantissas (red in the
// low bits) and a 5-bit exponent in the top bits, biased by 15.
#include <cstdint>

void UnpackSharedExpColor(std::uint32_t word, float colour[3]);
// The word of a colour: the exponent of its largest channel, each channel
// rounded down to 9 bits under it.  Negative and non-finite channels count
// as 0; channels beyond the largest exponent are clipped.
std::uint32_t PackSharedExpColor(const float colour[3]);
