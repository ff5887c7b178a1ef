/*
 * Keeps rectangles consistent, packs colours into four bytes, converts between RGB and HSV, and
 * filters special floating-point values. The rectangle helpers rely on the stored width and
 * height, which SetLRect derives from the edges. PackRGB and UnpackRGB share one byte layout and
 * must change together, as must the two hue conversions with their sextant numbering.
 */
#include "renderer/services/math/ValueHelpers.h"

#include <bit>
#include <cmath>

void SetLRect(LRect* r, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  r->top = top;
  r->left = left;
  r->bottom = bottom;
  r->right = right;
  r->width = right - left;
  r->height = bottom - top;
}

void SRectToLRect(const SRect* s, LRect* d) { SetLRect(d, s->left, s->top, s->right, s->bottom); }

// Both edges of a pair move equally, so width and height stay valid.
void OffsetLRect(LRect* r, std::int32_t dh, std::int32_t dv) {
  r->left += dh;
  r->right += dh;
  r->top += dv;
  r->bottom += dv;
}

bool EmptyLRect(const LRect* r) { return r->width < 1 || r->height < 1; }

// Empty inputs are left out, so an empty rectangle at the origin does not stretch the result.
// Horizontal spans 0 to 10 and 20 to 30 give 0 to 30, gap included.
void UnionLRect(const LRect* a, const LRect* b, LRect* d) {
  bool ea = EmptyLRect(a), eb = EmptyLRect(b);
  if (ea && eb) {
    *d = LRect{0, 0, 0, 0, 0, 0};
  } else if (ea) {
    *d = *b;
  } else if (eb) {
    *d = *a;
  } else {
    LRect u;
    SetLRect(&u, a->left < b->left ? a->left : b->left, a->top < b->top ? a->top : b->top,
             a->right > b->right ? a->right : b->right, a->bottom > b->bottom ? a->bottom : b->bottom);
    *d = u;
  }
}

// The largest component sets the shared exponent. For (1, 0.5, 0.25), e is 1 and the scale 256, so
// the mantissas are 256, 128 and 64 and the bytes 145, 0, 128, 64. Negative and NaN components
// become 0.
void PackRGB(unsigned char d[4], float red, float green, float blue) {
  float c[3] = {red, green, blue};
  float m = std::fmax(c[0], std::fmax(c[1], c[2]));
  if (m > 32767.0f) {
    for (float& v : c)
      if (v > 32767.0f) v = 32767.0f;
    m = 32767.0f;
  }
  int e = 0;
  double f = std::frexp(static_cast<double>(m), &e);
  // Below 2^-16 the exponent code e + 16 would drop under 1. Code 0 is kept for black, and the
  // limit of 32767 holds the code to 31, which fits five bits.
  if (!(m > 0) || e <= -16) {
    d[0] = d[1] = d[2] = d[3] = 0;
    return;
  }
  float scale = static_cast<float>(f * 512.0 / m);
  int mant[3];
  for (int i = 0; i < 3; ++i) {
    float v = c[i] * scale;
    mant[i] = v > 0 ? static_cast<int>(v) : 0;
    if (mant[i] > 511) mant[i] = 511;
  }
  d[0] = static_cast<unsigned char>((e + 16) + 128 * ((mant[0] >> 8) & 1) + 64 * ((mant[1] >> 8) & 1) +
                                    32 * ((mant[2] >> 8) & 1));
  for (int i = 0; i < 3; ++i) d[1 + i] = static_cast<unsigned char>(mant[i] & 255);
}

void UnpackRGB(const unsigned char s[4], float* red, float* green, float* blue) {
  if (s[0] == 0) {
    *red = *green = *blue = 0.0f;
    return;
  }
  // Undoes the scale of PackRGB, 2^(9 - e) with e + 16 stored. The added 0.5 lands in the middle
  // of the truncated step, so a packed 1.0 returns as 256.5 / 256.
  float factor = std::ldexp(1.0f, (s[0] & 31) - 25);
  *red = ((((s[0] >> 7) & 1) << 8 | s[1]) + 0.5f) * factor;
  *green = ((((s[0] >> 6) & 1) << 8 | s[2]) + 0.5f) * factor;
  *blue = ((((s[0] >> 5) & 1) << 8 | s[3]) + 0.5f) * factor;
}

void HSVToRGBR(float* h, float* s, float* v) {
  if (*v == 0) {
    *h = *s = 0;
    return;
  }
  if (*s == 0) {
    *h = *s = *v;
    return;
  }
  double hd = *h;
  // Rounds negative hues down, except those above about -1e-9, which count as 0.
  double ip = hd >= 0 ? std::trunc(hd) : std::trunc(hd - 0.999999999);
  // Two turns are accepted; for any other hue, NaN included, the three values stay in HSV.
  if (!(ip >= 0 && ip <= 11)) return;
  int i = static_cast<int>(ip);
  float f = static_cast<float>(hd - ip);
  float val = *v, sat = *s;
  float p = val * (1 - sat), q = val * (1 - sat * f), t = val * (1 - sat * (1 - f));
  float r, g, b;
  switch (i % 6) {
    case 0: r = val, g = t, b = p; break;
    case 1: r = q, g = val, b = p; break;
    case 2: r = p, g = val, b = t; break;
    case 3: r = p, g = q, b = val; break;
    case 4: r = t, g = p, b = val; break;
    default: r = val, g = p, b = q; break;
  }
  *h = r;
  *s = g;
  *v = b;
}

void RGBToHSVR(float* r, float* g, float* b) {
  float red = *r, green = *g, blue = *b;
  float mx = red > green ? red : green;
  if (blue > mx) mx = blue;
  float mn = red < green ? red : green;
  if (blue < mn) mn = blue;
  if (mx == 0) {
    *r = *g = *b = 0;
    return;
  }
  if (mx == mn) {
    *r = 0;
    *g = 0;
    *b = mx;
    return;
  }
  float sat = (mx - mn) / mx;
  float k = 1 / (mx - mn);
  float hue;
  if (red == mx) {
    // Adding 6 keeps the hue positive: (1, 0, 0.5) gives 5.5. Pure red gives 6, which HSVToRGBR
    // folds back to sextant 0.
    hue = green > blue ? (green - blue) * k : (green - blue) * k + 6;
  } else if (green == mx) {
    hue = (blue - red) * k + 2;
  } else {
    hue = (red - green) * k + 4;
  }
  *r = hue;
  *g = sat;
  *b = mx;
}

float HexFloat(std::uint32_t bits) { return std::bit_cast<float>(bits); }

bool ValidateDouble(double* value) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(*value);
  if (bits == 0x8000000000000000ull) {
    *value = 0.0;
    return true;
  }
  // An exponent field of all ones marks an infinity or a NaN; such a value is left in place.
  return (bits & 0x7FF0000000000000ull) != 0x7FF0000000000000ull;
}

double FixDouble(double value) { return std::isfinite(value) && value != 0.0 ? value : 0.0; }
