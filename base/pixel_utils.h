#pragma once
// Pixel helpers: the four-byte shared-exponent encoding of high-dynamic-range
// RGB, and RGB <-> HSV.
#include <cstdint>

// Byte 0: bits 7, 6, 5 the ninth mantissa bits of red, green, blue and bits
// 0-4 the exponent field E (0 in the whole byte is black); bytes 1-3 the low
// mantissa bits. A channel is (m + 0.5) * 2^(E - 25).
void PackSharedExponentRGB(std::uint8_t out[4], float red, float green, float blue);
void UnpackSharedExponentRGB(const std::uint8_t in[4], float& red, float& green, float& blue);

// In place: (r, g, b) in [0, 1] becomes (hue in sixths of a turn, saturation,
// value); pure red has hue 6, so hues lie in (0, 6].
void RGBToHSV(float& r, float& g, float& b);
// In place: (h, s, v) becomes (r, g, b); hues from 0 to 12 are understood,
// others leave the three values as they were.
void HSVToRGB(float& h, float& s, float& v);
