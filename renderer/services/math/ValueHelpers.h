#pragma once
// Rectangles of records and images, the packed high-dynamic-range colour,
// RGB/HSV conversion on floats and guards on floating-point values read from files.
#include <cstdint>

struct SRect {
  std::int16_t top, left, bottom, right;
};

// width = right - left and height = bottom - top are kept by every helper;
// empty when either is below 1.
struct LRect {
  std::int32_t top, left, bottom, right, width, height;
};

void SetLRect(LRect* r, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
void SRectToLRect(const SRect* source, LRect* destination);
void OffsetLRect(LRect* r, std::int32_t dh, std::int32_t dv);
bool EmptyLRect(const LRect* r);
// The destination may be a or b.
void UnionLRect(const LRect* a, const LRect* b, LRect* destination);

// Four bytes: shared exponent code and ninth mantissa bits, then the low
// mantissa bytes of red, green and blue.
void PackRGB(unsigned char destination[4], float red, float green, float blue);
void UnpackRGB(const unsigned char source[4], float* red, float* green, float* blue);
// Hue in sextants (one unit per 60 degrees); both work in place.
void HSVToRGBR(float* h, float* s, float* v);
void RGBToHSVR(float* r, float* g, float* b);

float HexFloat(std::uint32_t bits);
// Turns -0.0 into +0.0 (true); otherwise true when the value is finite.
bool ValidateDouble(double* value);
// 0.0 for a negative zero, an infinity or a NaN; else the value.
double FixDouble(double value);
