#include "renderer/services/math/Noise.h"

#include <cmath>
#include <limits>

namespace {

float* gTable = nullptr;

float T(std::uint32_t k) { return gTable[k & 4095]; }

// The low 32 bits of a lattice coordinate; out-of-range values (and NaN) give 0.
std::uint32_t Cell(float v) {
  return std::fabs(v) < 9.0e18f ? static_cast<std::uint32_t>(static_cast<std::int64_t>(v)) : 0u;
}

struct Lattice {
  std::uint32_t ix, iy, iz;
  float fx, fy, fz;
  Lattice(float x, float y, float z) {
    float flx = std::floor(x), fly = std::floor(y), flz = std::floor(z);
    ix = Cell(flx);
    iy = Cell(fly);
    iz = Cell(flz);
    fx = x - flx;
    fy = y - fly;
    fz = z - flz;
  }
};

void Weights(float f, float w[3]) {
  w[0] = (1 - f) * (1 - f) / 2;
  w[1] = 0.5f + f - f * f;
  w[2] = f * f / 2;
}

// 27 taps weighted by the quadratic B-spline.
float SmoothNoise(float x, float y, float z) {
  Lattice p(x, y, z);
  std::uint32_t h = p.iz * 184734183u + p.iy * 113448903u + p.ix * 74809041u;
  static const std::int32_t xo[3] = {0, -303, -606}, yo[3] = {0, 1991, -114}, zo[3] = {0, 487, 974};
  float wx[3], wy[3], wz[3];
  Weights(p.fx, wx);
  Weights(p.fy, wy);
  Weights(p.fz, wz);
  float n = 0;
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        n += wx[i] * wy[j] * wz[k] * T(h + std::uint32_t(xo[i] + yo[j] + zo[k]));
  return n;
}

// 8 taps, trilinear.
float LinearNoise(float x, float y, float z) {
  Lattice p(x, y, z);
  std::uint32_t h = p.iz * 184734183u + p.iy * 113448903u - 303u * p.ix;
  auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
  auto corner = [&](int dx, int dy, int dz) {
    return T(h + std::uint32_t(-303 * dx + 1991 * dy + 487 * dz));
  };
  float x00 = lerp(corner(0, 0, 0), corner(1, 0, 0), p.fx);
  float x10 = lerp(corner(0, 1, 0), corner(1, 1, 0), p.fx);
  float x01 = lerp(corner(0, 0, 1), corner(1, 0, 1), p.fx);
  float x11 = lerp(corner(0, 1, 1), corner(1, 1, 1), p.fx);
  return lerp(lerp(x00, x10, p.fy), lerp(x01, x11, p.fy), p.fz);
}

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
  if (!table) return 0;
  std::uint32_t g = seed ? *seed : 1;
  for (int i = 0; i < kNoiseTableEntries; ++i) {
    g = g * 1103515245u + 12345u;
    float v = static_cast<float>(g * 0x1p-32);
    // Rounding to float must not reach 1.
    table[i] = v < 1.0f ? v : std::nextafter(1.0f, 0.0f);
  }
  if (seed) *seed = g;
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
  float r = 0.5f;
  for (int k = 0; k < octaves; ++k) {
    float n = k < smoothOctaves ? SmoothNoise(x, y, z) : LinearNoise(x, y, z);
    r += amplitude * (n - 0.5f);
    x *= 2;
    y *= 2;
    z *= 2;
    amplitude *= persistence;
  }
  return r;
}

float MarbleNoise(float x, float y, float z, float persistence, float phase, float turbulence, float frequency,
                  int smoothOctaves, int octaves) {
  float h = 6 * turbulence;
  float p = phase - h;
  auto octave = [&](float n) {
    p += n * h;
    x *= 2;
    y *= 2;
    z *= 2;
    h *= persistence;
  };
  int k = 0;
  for (; k < smoothOctaves; ++k) octave(SmoothNoise(x, y, z));
  for (; k < octaves; ++k) octave(LinearNoise(x, y, z));
  return std::fabs(std::sin(p * frequency));
}

std::uint32_t XYZ2Seed(double x, double y, double z) { return SeedOf(x) ^ SeedOf(y) ^ SeedOf(z); }
