// The Run Wave's noise table and sampler.
#include "renderer/DeformMgr/source/DeformNoise.h"

#include <array>
#include <cstdint>

#include "base/noise.h"

namespace {

const float* RunWaveTable() {
  // Made on first use, once, whichever thread asks first.
  static const std::array<float, Atlas::kNoiseTableEntries> table = [] {
    std::array<float, Atlas::kNoiseTableEntries> t{};
    std::uint32_t seed = 1;
    Atlas::NoiseTableFill(t.data(), &seed);
    return t;
  }();
  return table.data();
}

}  // namespace

float RunWaveNoise(float x, float y, float z) { return Atlas::QuadraticNoise(RunWaveTable(), x, y, z); }
