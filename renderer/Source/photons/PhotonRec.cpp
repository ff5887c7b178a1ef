/*
 * Packs photon colours and directions into bytes and unpacks them again through lookup tables.
 * FillDirectionTables has to run before PhotonDirection is used, since the direction tables are
 * zero until then; the power table is built during static initialisation. Once filled, the tables
 * are only read, so searching threads share them without a lock. Long loops also report their
 * progress to the host here and learn whether to stop.
 */
#include "renderer/Source/photons/PhotonRec.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "renderer/Source/StatusReport.h"
#include "renderer/services/errors/UError.h"

namespace {

// Factor of a mantissa byte for each exponent byte: 2^(e - 128) / 255, 0 for 0.
const std::array<float, 256> kPowerFactor = [] {
  std::array<float, 256> t{};
  for (int e = 1; e < 256; ++e) t[e] = static_cast<float>(std::ldexp(1.0, e - 128) / 255.0);
  return t;
}();

float gCosTheta[256], gSinTheta[256], gCosPhi[256], gSinPhi[256];

}  // namespace

void EncodePower(const float c[3], std::uint8_t out[4]) {
  const double m = std::max({double(c[0]), double(c[1]), double(c[2])});
  if (!(m > 0)) {
    out[0] = out[1] = out[2] = 0;
    out[3] = 128;
    return;
  }
  // frexp splits m into f in [0.5, 1) times 2^e, so the largest channel lands in 128 to 255. For
  // (1, 0.5, 0) f is 0.5 and e is 1, which gives mantissas 128, 64, 0 and exponent byte 129; they
  // decode to about 1.004, 0.502, 0.
  int e = 0;
  const double f = std::frexp(m, &e);
  for (int k = 0; k < 3; ++k) {
    const double v = std::max(0.0, double(c[k])) / m * 255.0 * f + 0.5;
    out[k] = static_cast<std::uint8_t>(std::min(255.0, v));
  }
  out[3] = static_cast<std::uint8_t>((e + 128) & 0xff);
}

void DecodePower(const std::uint8_t p[4], float c[3]) {
  const float f = kPowerFactor[p[3]];
  for (int k = 0; k < 3; ++k) c[k] = p[k] * f;
}

std::uint32_t DirectionBits(double x, double y, double z) {
  const double cz = std::clamp(z, -1.0, 1.0);
  double theta = std::acos(cz) * (256.0 / std::numbers::pi);
  double phi = std::atan2(y, x) * (128.0 / std::numbers::pi);
  if (!(theta >= 0)) theta = 0;  // NaN from a damaged vector
  if (!(phi == phi)) phi = 0;
  std::int32_t t = static_cast<std::int32_t>(std::min(theta, 255.0));
  std::int32_t p = static_cast<std::int32_t>(phi);
  // Negative angles wrap into the upper half of the byte: (0, -1, 0) has phi -64, stored as 192.
  if (p < 0) p += 256;
  t = std::clamp(t, 0, 255);
  p = std::clamp(p, 0, 255);
  return (std::uint32_t(t) << 24) | (std::uint32_t(p) << 16);
}

void PhotonDirection(std::uint32_t word, float out[3]) {
  const std::uint32_t t = word >> 24, p = (word >> 16) & 0xff;
  out[0] = gSinTheta[t] * gCosPhi[p];
  out[1] = gSinTheta[t] * gSinPhi[p];
  out[2] = gCosTheta[t];
}

void FillDirectionTables() {
#pragma omp parallel for schedule(static)
  for (int i = 0; i < 256; ++i) {
    const double a = i * (std::numbers::pi / 256.0);
    gCosTheta[i] = static_cast<float>(std::cos(a));
    gSinTheta[i] = static_cast<float>(std::sin(a));
    // Phi spans a full circle in 256 steps and theta half of one, hence the doubled angle.
    gCosPhi[i] = static_cast<float>(std::cos(2 * a));
    gSinPhi[i] = static_cast<float>(std::sin(2 * a));
  }
}

bool ProgressTick(ProgressCounter* c) {
  // A loop with nothing to do has no share to show (0 / 0 is no value).
  if (c->total == 0) return !UEAborted();
  const double shown = std::floor(double(c->scale) * double(c->current) / double(c->total));
  const std::uint64_t value = shown > 0 ? static_cast<std::uint64_t>(std::min(shown, 4294967295.0)) : 0;
  if (value == c->lastShown) return true;
  c->lastShown = value;
  // The host is served from the thread that talks to it.
  if (omp_get_thread_num() == 0 && !UEAborted())
    StatusCheckpoint(static_cast<std::uint32_t>(value), static_cast<std::int32_t>(value));
  return !UEAborted();
}
