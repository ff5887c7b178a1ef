/*
 * Samples lattice noise from a table of pseudo-random floats. Lattice turns a point into a hash of
 * its cell and the fractions within it, and the quadratic and linear samplers blend the table
 * entries of neighbouring cells. FractalNoise and MarbleNoise sum octaves of these, smooth ones
 * first. The overloads without a table argument use the shared one, so NoiseTableCreate has to
 * succeed before they are called.
 */
#include "base/noise.h"

#include <cmath>
#include <stdexcept>

namespace Atlas {

namespace {

// Owned here between NoiseTableCreate and NoiseTableFree. Access is not locked.
float* gTable = nullptr;

// Index steps of the lattice hash h = 74809041 i + 113448903 j + 184734183 k
// (mod 2^32) for one more i, j or k: only the low twelve bits index the table.
constexpr std::uint32_t kStepI = 74809041u, kStepJ = 113448903u, kStepK = 184734183u;

// The low 32 bits of a lattice coordinate; out-of-range values (and NaN) give 0.
std::uint32_t Cell(float v) {
  // Going through 64 bits keeps negative cells in step: -1 becomes 0xFFFFFFFF, so the hash still
  // changes by one step across zero. The bound lies below 2^63, beyond which the conversion is
  // undefined.
  return std::fabs(v) < 9.0e18f ? static_cast<std::uint32_t>(static_cast<std::int64_t>(v)) : 0u;
}

struct Lattice {
  std::uint32_t hash;
  float fx, fy, fz;
  Lattice(float x, float y, float z) {
    // Floor, not truncation, so -0.25 lies in cell -1 with fraction 0.75.
    const float flx = std::floor(x), fly = std::floor(y), flz = std::floor(z);
    hash = Cell(flx) * kStepI + Cell(fly) * kStepJ + Cell(flz) * kStepK;
    fx = x - flx;
    fy = y - fly;
    fz = z - flz;
  }
};

// The mask allows indices up to 4095, so a table passed in needs 4096 entries.
float At(const float* table, std::uint32_t h) { return table[h & 4095]; }

// Quadratic B-spline weights of the lattice points at offsets 0, 1 and 2.
void Weights(float f, float w[3]) {
  // The three weights add up to 1 for every f: 0.125, 0.75 and 0.125 at f = 0.5.
  w[0] = (1 - f) * (1 - f) / 2;
  w[1] = 0.5f + f - f * f;
  w[2] = f * f / 2;
}

const float* Required() {
  if (!gTable) throw std::logic_error("noise sampled before its table was made");
  return gTable;
}

}  // namespace

void NoiseTableFill(float* entries, std::uint32_t* seed) {
  std::uint32_t a = seed ? *seed : 1;
  for (int i = 0; i < kNoiseTableEntries; ++i) {
    a = a * 1103515245u + 12345u;
    const float v = static_cast<float>(a * 0x1p-32);  // 2.328306436e-10
    // Rounding to float must not reach 1.
    entries[i] = v < 1.0f ? v : std::nextafter(1.0f, 0.0f);
  }
  // Handing the state back lets a further table continue the sequence instead of repeating it.
  if (seed) *seed = a;
}

float QuadraticNoise(const float* table, float x, float y, float z) {
  const Lattice p(x, y, z);
  float wx[3], wy[3], wz[3];
  Weights(p.fx, wx);
  Weights(p.fy, wy);
  Weights(p.fz, wz);
  float n = 0;
  for (std::uint32_t k = 0; k < 3; ++k)
    for (std::uint32_t j = 0; j < 3; ++j)
      for (std::uint32_t i = 0; i < 3; ++i)
        n += wx[i] * wy[j] * wz[k] * At(table, p.hash + i * kStepI + j * kStepJ + k * kStepK);
  return n;
}

float LinearNoise(const float* table, float x, float y, float z) {
  const Lattice p(x, y, z);
  auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
  auto corner = [&](std::uint32_t i, std::uint32_t j, std::uint32_t k) {
    return At(table, p.hash + i * kStepI + j * kStepJ + k * kStepK);
  };
  // Blends the eight corners along x, then y, then z. At a lattice point the result is that
  // point's entry itself, which the quadratic sampler does not give.
  const float x00 = lerp(corner(0, 0, 0), corner(1, 0, 0), p.fx);
  const float x10 = lerp(corner(0, 1, 0), corner(1, 1, 0), p.fx);
  const float x01 = lerp(corner(0, 0, 1), corner(1, 0, 1), p.fx);
  const float x11 = lerp(corner(0, 1, 1), corner(1, 1, 1), p.fx);
  return lerp(lerp(x00, x10, p.fy), lerp(x01, x11, p.fy), p.fz);
}

float FractalNoise(const float* table, float x, float y, float z, float gain, float amplitude, int smoothOctaves,
                   int totalOctaves) {
  float value = 0.5f, a = amplitude;
  int taken = 0;
  for (; taken < smoothOctaves;) {
    // Centring each octave keeps the sum around 0.5, but nothing clamps it: amplitude 1 and gain
    // 0.5 over two octaves can reach from -0.25 to 1.25.
    value += (QuadraticNoise(table, x, y, z) - 0.5f) * a;
    a *= gain;
    if (++taken == totalOctaves) return value;
    x *= 2, y *= 2, z *= 2;
  }
  for (; taken < totalOctaves; ++taken) {
    value += (LinearNoise(table, x, y, z) - 0.5f) * a;
    a *= gain;
    x *= 2, y *= 2, z *= 2;
  }
  return value;
}

float MarbleNoise(const float* table, float x, float y, float z, float gain, float offset, float turbulence,
                  float frequency, int smoothOctaves, int totalOctaves) {
  float a = 6 * turbulence;
  // The octaves below are not centred, so their expected sum is taken off beforehand: at gain 0.5
  // the amplitudes approach 2a, and with entries averaging a half that comes to a.
  float s = offset - a;
  int taken = 0;
  for (; taken < smoothOctaves; ++taken) {
    s += QuadraticNoise(table, x, y, z) * a;
    x *= 2, y *= 2, z *= 2;
    a *= gain;
  }
  for (; taken < totalOctaves; ++taken) {
    s += LinearNoise(table, x, y, z) * a;
    a *= gain;
    x *= 2, y *= 2, z *= 2;
  }
  // The absolute value folds the sine into 0 to 1, with sharp creases where it crosses zero.
  return std::fabs(std::sin(s * frequency));
}

bool NoiseTableCreate(NoiseAllocator allocate, std::uint32_t* seed) {
  auto* table = static_cast<float*>(allocate(kNoiseTableEntries * sizeof(float)));
  if (!table) return false;
  // Filled before it is published in gTable. A failed allocation leaves both the seed and the
  // current table as they were.
  NoiseTableFill(table, seed);
  gTable = table;
  return true;
}

// The release function must match the allocator given to NoiseTableCreate. Without a table the
// call does nothing.
void NoiseTableFree(NoiseRelease release) {
  if (!gTable) return;
  release(gTable);
  gTable = nullptr;
}

// Null when there is no table, where the samplers throw.
const float* NoiseTable() { return gTable; }

float QuadraticNoise(float x, float y, float z) { return QuadraticNoise(Required(), x, y, z); }
float LinearNoise(float x, float y, float z) { return LinearNoise(Required(), x, y, z); }
float FractalNoise(float x, float y, float z, float gain, float amplitude, int smoothOctaves, int totalOctaves) {
  return FractalNoise(Required(), x, y, z, gain, amplitude, smoothOctaves, totalOctaves);
}
float MarbleNoise(float x, float y, float z, float gain, float offset, float turbulence, float frequency,
                  int smoothOctaves, int totalOctaves) {
  return MarbleNoise(Required(), x, y, z, gain, offset, turbulence, frequency, smoothOctaves, totalOctaves);
}

}  // namespace Atlas
