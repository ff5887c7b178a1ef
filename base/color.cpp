/*
 * Packs, scales and converts byte colours, working in fractions of 1 and truncating when going
 * back to bytes. HueToColor reduces degrees to a hue byte and passes it to HSVToColor, so its hues
 * come in steps of about 1.4 degrees.
 */
#include "base/color.h"

#include <algorithm>
#include <cmath>

namespace Atlas {

namespace {

std::uint8_t ClampComponent(std::int32_t v) { return std::uint8_t(std::clamp(v, 0, 255)); }

// x limited to at most 1 and truncated to a byte.
std::uint8_t UnitToByte(double x) { return std::uint8_t(std::clamp(x, 0.0, 1.0) * 255.0); }

}  // namespace

void PackARGB(ColorARGB& destination, std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t alpha) {
  destination.alpha = ClampComponent(alpha);
  destination.red = ClampComponent(red);
  destination.green = ClampComponent(green);
  destination.blue = ClampComponent(blue);
}

void ScaleColor(ColorARGB& color, double factor) {
  if (factor >= 1.0) return;
  // Written as a negation so that NaN also gives black.
  if (!(factor > 0.0)) {
    color.red = color.green = color.blue = 0;
    return;
  }
  color.red = std::uint8_t(color.red * factor);
  color.green = std::uint8_t(color.green * factor);
  color.blue = std::uint8_t(color.blue * factor);
}

double ColorHue(const ColorARGB& color) {
  const double r = color.red / 255.0, g = color.green / 255.0, b = color.blue / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  // Greys leave here, before the division by a zero spread.
  if (mx == 0.0 || mx == mn) return 0.0;
  const double d = mx - mn;
  const double rc = (mx - r) / d, gc = (mx - g) / d, bc = (mx - b) / d;
  double h;
  // The largest component picks the base, 0, 2 or 4 in units of 60 degrees, and the other two
  // shift it by up to one unit. Red 255, green 128, blue 0 gives 0.502, about 30 degrees.
  if (r == mx)
    h = bc - gc;
  else if (g == mx)
    h = 2.0 + rc - bc;
  else
    h = 4.0 + gc - rc;
  h *= 60.0;
  // Red largest with blue above green gives a negative hue: -30 becomes 330.
  if (h < 0.0) h += 360.0;
  return std::clamp(h, 0.0, 360.0);
}

void HSVToColor(const ColorHSV& hsv, ColorARGB& destination) {
  const double s = hsv.saturation / 255.0, v = hsv.value / 255.0;
  destination.alpha = hsv.alpha;
  if (s == 0.0) {
    destination.red = destination.green = destination.blue = UnitToByte(v);
    return;
  }
  double hue = hsv.hue / 255.0 * 360.0;
  // Hue byte 255 means 360 degrees, which would give sector 6 and fall to the white default; it
  // wraps to red.
  if (hue == 360.0) hue = 0.0;
  const double h = hue / 60.0;
  const int sector = int(h);
  const double f = h - sector;
  // Across a sector q falls and t rises, while p and w stay fixed. Hue byte 64 gives h of about
  // 1.51: sector 1, green at w and red at q.
  const std::uint8_t p = UnitToByte(v * (1.0 - s)), q = UnitToByte(v * (1.0 - s * f)),
                     t = UnitToByte(v * (1.0 - s * (1.0 - f))), w = UnitToByte(v);
  std::uint8_t rgb[3];
  switch (sector) {
    case 0: rgb[0] = w, rgb[1] = t, rgb[2] = p; break;
    case 1: rgb[0] = q, rgb[1] = w, rgb[2] = p; break;
    case 2: rgb[0] = p, rgb[1] = w, rgb[2] = t; break;
    case 3: rgb[0] = p, rgb[1] = q, rgb[2] = w; break;
    case 4: rgb[0] = t, rgb[1] = p, rgb[2] = w; break;
    case 5: rgb[0] = w, rgb[1] = p, rgb[2] = q; break;
    default: rgb[0] = rgb[1] = rgb[2] = 255; break;
  }
  destination.red = rgb[0];
  destination.green = rgb[1];
  destination.blue = rgb[2];
}

void HueToColor(ColorARGB& destination, double hue) {
  ColorHSV hsv;
  // The end tests keep the cast within a byte; 180 degrees gives 127.5, stored as 127.
  hsv.hue = hue <= 0.0 ? 0 : hue >= 360.0 ? 255 : std::uint8_t(hue / 360.0 * 255.0);
  hsv.saturation = 255;
  HSVToColor(hsv, destination);
}

}  // namespace Atlas
