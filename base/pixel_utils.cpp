/*
 * Converts single pixels between float RGB and two other forms. The packing pair scales all three
 * channels by one power of two taken from the largest, so dimmer channels keep fewer significant
 * bits. The HSV pair overwrites its arguments, so a caller that still needs the old values copies
 * them first.
 */
#include "base/pixel_utils.h"

#include <algorithm>
#include <cmath>

void PackSharedExponentRGB(std::uint8_t out[4], float red, float green, float blue) {
  red = std::max(red, 0.0f), green = std::max(green, 0.0f), blue = std::max(blue, 0.0f);
  float m = std::max({red, green, blue});
  // Below 32768 frexp gives an exponent of at most 15, so e + 16 fits the five-bit field; a larger
  // one would spill into blue's ninth bit.
  if (m > 32767.0f) {
    m = 32767.0f;
    red = std::min(red, m), green = std::min(green, m), blue = std::min(blue, m);
  }
  int e = 0;
  double f = std::frexp(double(m), &e);
  if (m <= 0.0f || e <= -16) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return;
  }
  // k equals 2^(9 - e), which puts the largest channel in 256..511. Red 1.0 gives f = 0.5, e = 1,
  // k = 256 and mr = 256, so byte 0 is 0x80 + 17 and byte 1 is 0.
  float k = float(f * 512.0 / m);
  auto mantissa = [k](float c) { return int(std::trunc(float(k * c))); };
  int mr = mantissa(red), mg = mantissa(green), mb = mantissa(blue);
  out[0] = std::uint8_t(((mg >> 2) & 0xC0) + ((mb >> 3) & 0xE0) + ((mr >> 1) & 0x80) + (e + 16));
  out[1] = std::uint8_t(mr);
  out[2] = std::uint8_t(mg);
  out[3] = std::uint8_t(mb);
}

void UnpackSharedExponentRGB(const std::uint8_t in[4], float& red, float& green, float& blue) {
  if (in[0] == 0) {
    red = green = blue = 0.0f;
    return;
  }
  float scale = std::ldexp(1.0f, (in[0] & 0x1F) - 25);
  red = scale * (float(in[1]) + ((in[0] & 0x80) ? 256.0f : 0.0f) + 0.5f);
  green = scale * (float(in[2]) + ((in[0] & 0x40) ? 256.0f : 0.0f) + 0.5f);
  blue = scale * (float(in[3]) + ((in[0] & 0x20) ? 256.0f : 0.0f) + 0.5f);
}

void RGBToHSV(float& r, float& g, float& b) {
  float max = r > g ? r : g, min = r > g ? g : r;
  if (b > max) max = b;
  if (b < min) min = b;
  if (max == 0.0f) {
    r = g = b = 0.0f;
    return;
  }
  if (max == min) {
    r = g = 0.0f;
    b = max;
    return;
  }
  float d = max - min, h;
  if (r == max) {
    h = b < g ? (g - b) / d : (g - b) / d + 6.0f;
  } else if (g == max) {
    h = (b - r) / d + 2.0f;
  } else {
    h = (r - g) / d + 4.0f;
  }
  r = h;
  g = d / max;
  b = max;
}

void HSVToRGB(float& h, float& s, float& v) {
  if (v == 0.0f) {
    h = s = 0.0f;
    return;
  }
  if (s == 0.0f) {
    h = s = v;
    return;
  }
  // The subtraction rounds negative hues down: -0.5 becomes sector -1 and reaches the default case
  // instead of truncating to sector 0.
  int i = int(h < 0.0f ? h - 0.999999999f : h);
  float f = h - float(i);
  float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  float rgb[3];
  switch (i) {
    case 0: case 6: rgb[0] = v, rgb[1] = t, rgb[2] = p; break;
    case 1: case 7: rgb[0] = q, rgb[1] = v, rgb[2] = p; break;
    case 2: case 8: rgb[0] = p, rgb[1] = v, rgb[2] = t; break;
    case 3: case 9: rgb[0] = p, rgb[1] = q, rgb[2] = v; break;
    case 4: case 10: rgb[0] = t, rgb[1] = p, rgb[2] = v; break;
    case 5: case 11: rgb[0] = v, rgb[1] = p, rgb[2] = q; break;
    default: return;
  }
  h = rgb[0], s = rgb[1], v = rgb[2];
}
