/*
 * Owns the renderer's noise table and passes it to the base library's noise functions, and hashes
 * positions into seeds. InitNoise must succeed before noise is evaluated, and FinishNoise must
 * come before another InitNoise, which overwrites the pointer. The position hash does not use the
 * table.
 */
#include "renderer/services/math/Noise.h"

#include <cmath>
#include <limits>

#include "base/noise.h"

namespace {

float* gTable = nullptr;

std::uint32_t SeedOf(double v) {
  double scaled = std::trunc(v * 10000.0);
  std::int64_t i;
  // Out-of-range coordinates saturate instead of overflowing the conversion.
  if (std::isnan(scaled)) {
    i = 0;
  } else if (scaled >= 9.2233720368547758e18) {
    i = std::numeric_limits<std::int64_t>::max();
  } else if (scaled <= -9.2233720368547758e18) {
    i = std::numeric_limits<std::int64_t>::min();
  } else {
    i = static_cast<std::int64_t>(scaled);
  }
  return static_cast<std::uint32_t>(i) * 1103515245u + 12345u;
}

}  // namespace

int InitNoise(NoiseAllocator allocate, std::uint32_t* seed) {
  auto* table = static_cast<float*>(allocate(kNoiseTableEntries * sizeof(float)));
  // On failure gTable keeps its earlier value.
  if (!table) return 0;
  Atlas::NoiseTableFill(table, seed);
  gTable = table;
  return 1;
}

void FinishNoise(NoiseRelease release) {
  if (!gTable) return;
  release(gTable);
  gTable = nullptr;
}

const float* NoiseTable() { return gTable; }

float FractalNoise(float x, float y, float z, float persistence, float amplitude, int smoothOctaves, int octaves) {
  // The renderer's octave count bounds the smooth octaves too.
  if (octaves <= 0) return 0.5f;
  return Atlas::FractalNoise(gTable, x, y, z, persistence, amplitude, smoothOctaves, octaves);
}

float MarbleNoise(float x, float y, float z, float persistence, float phase, float turbulence, float frequency,
                  int smoothOctaves, int octaves) {
  return Atlas::MarbleNoise(gTable, x, y, z, persistence, phase, turbulence, frequency, smoothOctaves, octaves);
}

// XOR ignores order, so (1, 2, 3) and (3, 2, 1) give the same seed.
std::uint32_t XYZ2Seed(double x, double y, double z) { return SeedOf(x) ^ SeedOf(y) ^ SeedOf(z); }
