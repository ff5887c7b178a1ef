#pragma once
// An animation curve: keys of time, value and interpolation (constant,
// linear, cubic with the slopes leaving a key and entering the next, in value
// per second), evaluated at a time.  Before the first key the first value
// holds, after the last the last; a curve without keys is its default.
#include <cstdint>
#include <vector>

#include "base/fbx/fbx_time.h"

namespace Atlas {

enum class FbxInterpolation : std::uint8_t { kConstant, kConstantNext, kLinear, kCubic };

struct FbxKey {
  FbxTime time;
  double value = 0;
  FbxInterpolation interpolation = FbxInterpolation::kLinear;
  double rightSlope = 0;
  double nextLeftSlope = 0;
};

struct FbxCurve {
  double defaultValue = 0;
  std::vector<FbxKey> keys;  // by time, never decreasing

  double Evaluate(FbxTime t) const;
};

}  // namespace Atlas
