#pragma once
// Colour words with a shared exponent, as the photon-map files and baked
// vertex colours keep them.  The word's four bytes, most significant first:
// byte 0 holds bit 8 of the red, green and blue mantissas in bits 7, 6 and 5
// and the exponent plus 16 in bits 0-4; bytes 1-3 hold the low eight bits of
// the red, green and blue mantissas.  Written big-endian, a word's bytes
// appear in that order.
#include <cstdint>

// Byte 0 of 0 is black; otherwise each channel is (mantissa + 0.5) x 2^(e - 25).
void UnpackSharedExpColor(std::uint32_t word, float colour[3]);
// Channels above 32767 (infinity too) are limited to it; negative and NaN
// channels count as 0.  Black, and a colour whose largest channel is below 2^-16,
// packs to 0 (which unpacks to black).
std::uint32_t PackSharedExpColor(const float colour[3]);
