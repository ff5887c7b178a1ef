#pragma once
// Rounding, repeat and polynomial helpers the channel code shares.  They stand
// in for the base library's scalar functions, which are not in the tree yet;
// every use goes through this one file so the switch is one edit.
#include <cmath>
#include <cstdint>

namespace chmath {

// floor(x + 0.5), saturated to the 32-bit signed range.
inline std::int32_t RoundToInt(double x) {
  if (x > 2147483647.0) return 2147483647;
  if (x < -2147483648.0) return -2147483647 - 1;
  double r = std::floor(x + 0.5);
  if (r > 2147483647.0) return 2147483647;
  if (r < -2147483648.0) return -2147483647 - 1;
  return std::int32_t(r);
}

// floor(x), saturated to the 32-bit signed range.
inline std::int32_t FloorToInt(double x) {
  if (x > 2147483647.0) return 2147483647;
  if (x < -2147483648.0) return -2147483647 - 1;
  return std::int32_t(std::floor(x));
}

// floor(x), saturated to 0..2147483647.
inline std::int32_t FloorToNonNegativeInt(double x) {
  if (x > 2147483647.0) return 2147483647;
  if (x < 0.0) return 0;
  return std::int32_t(std::floor(x));
}

// floor(x), saturated to 0..255: a curve value becomes a colour byte.
inline std::uint8_t ClampToByte(double x) {
  if (x > 255.0) return 255;
  if (x < 0.0) return 0;
  return std::uint8_t(std::floor(x));
}

// A curve's time mapped into [start, start + length] by its repeat modes
// before and after the keys: 0 cycle, 1 oscillate, 2 hold, others none.
inline double CurveRepeatTime(double t, double start, double length, int before, int after) {
  if (length <= 0) return t;
  double end = start + length;
  int mode;
  if (t < start) {
    mode = before;
  } else if (t > end) {
    mode = after;
  } else {
    return t;
  }
  double k = (t - start) / length;
  switch (mode) {
    case 0:
      return start + length * (k - std::floor(k));
    case 1: {
      double m = std::floor(k);
      double f = k - m;
      double half = m / 2;
      return (half - std::floor(half) >= 0.5) ? start + length * (1 - f) : start + length * f;
    }
    case 2:
      return t < start ? start : end;
    default:
      return t;
  }
}

// C(n, i) t^i (1 - t)^(n - i), for the small degrees of cubic segments.
inline double BernsteinBasis(int n, int i, double t) {
  double c = 1;
  for (int j = 1; j <= i; ++j) c = c * (n - i + j) / j;
  return c * std::pow(t, i) * std::pow(1 - t, n - i);
}

}  // namespace chmath
