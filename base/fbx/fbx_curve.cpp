#include "base/fbx/fbx_curve.h"

#include <algorithm>

namespace Atlas {

double FbxCurve::Evaluate(FbxTime t) const {
  if (keys.empty()) return defaultValue;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  const auto next = std::upper_bound(keys.begin(), keys.end(), t, [](FbxTime x, const FbxKey& k) { return x < k.time; });
  const FbxKey& a = *(next - 1);
  const FbxKey& b = *next;
  // In doubles: the difference of two times from a file may not fit 64 bits.
  const double span = static_cast<double>(b.time.ticks) - static_cast<double>(a.time.ticks);
  if (span <= 0) return b.value;
  const double s = (static_cast<double>(t.ticks) - static_cast<double>(a.time.ticks)) / span;
  switch (a.interpolation) {
    case FbxInterpolation::kConstant: return a.value;
    case FbxInterpolation::kConstantNext: return b.value;
    case FbxInterpolation::kLinear: return a.value + (b.value - a.value) * s;
    case FbxInterpolation::kCubic: {
      // Hermite between the two keys, slopes scaled to the segment's length.
      const double seconds = span / static_cast<double>(kFbxTicksPerSecond);
      const double s2 = s * s, s3 = s2 * s;
      return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * a.rightSlope * seconds +
             (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * a.nextLeftSlope * seconds;
    }
  }
  return a.value;
}

}  // namespace Atlas
