#pragma once
// Key values near the double's range: the curve arithmetic takes their
// differences and sums, which can pass it.  Such values are worked on scaled
// down by a power of two, which is exact in float and double alike, and the
// result is scaled back, held within the double's range.
#include <algorithm>
#include <cfloat>
#include <cmath>

// Past this the spline's single-precision solve and the TCB weights could
// overflow; below it every result stays as the plain arithmetic gives it.
constexpr double kValueRoomLimit = 0x1p100;

// The power of two to scale down by for values up to `largest` (0 when they
// need none), bringing them to about 2^60.
inline int ValueRoom_Shift(double largest) {
  largest = std::fabs(largest);
  return largest > kValueRoomLimit && std::isfinite(largest) ? std::ilogb(largest) - 60 : 0;
}

inline double ValueRoom_Down(double x, int shift) { return shift ? std::ldexp(x, -shift) : x; }

inline double ValueRoom_Up(double x, int shift) {
  return shift ? std::clamp(std::ldexp(x, shift), -DBL_MAX, DBL_MAX) : x;
}

inline float ValueRoom_UpFloat(float x, int shift) {
  return shift ? float(std::clamp(std::ldexp(double(x), shift), -double(FLT_MAX), double(FLT_MAX))) : x;
}
