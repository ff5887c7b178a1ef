#pragma once
// Repeat modes of a curve before its first and after its last key.  A stand-in
// for the base library's curve repeat time, which is not in the tree yet.
#include <cmath>

namespace chmath {

// t mapped into [start, start + length] by the repeat mode of its side:
// 0 cycle, 1 oscillate, 2 hold, others none.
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

}  // namespace chmath
