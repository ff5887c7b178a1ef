#include "renderer/Source/lights/LightSmoke.h"

#include <algorithm>
#include <cmath>

#include "renderer/services/math/Noise.h"

namespace {

void Transform(const SmokeRecord* s, double x, double y, double z, double out[3]) {
  const auto& m = s->transform;
  for (int k = 0; k < 3; ++k) out[k] = x * m[0][k] + y * m[1][k] + z * m[2][k] + m[3][k];
}

float Raw(const SmokeRecord* s, double x, double y, double z) {
  const auto fx = static_cast<float>(x), fy = static_cast<float>(y), fz = static_cast<float>(z);
  if (s->flags & kSmokeMarble)
    return MarbleNoise(fx, fy, fz, s->gain, s->frequency + fy, s->marbleTurbulence, s->amplitude, s->octaves,
                       s->lastOctave);
  return FractalNoise(fx, fy, fz, s->gain, s->amplitude, s->octaves, s->lastOctave);
}

float Floor(const SmokeRecord* s, float m) { return s->flags & kSmokeFloor ? m + (1 - m) * s->floor : m; }

}  // namespace

void SetupSmoke(SmokeRecord* s) {
  const float density = s->lowThreshold;
  if (density > 0) {
    const float d = std::min(density, 1.0f);
    s->lowThreshold = 1 - d;
    s->scale = 1 / d;
  } else {
    s->lowThreshold = 1;
    s->scale = 1;
  }
  s->flags &= ~(kSmokeSampled | kSmokeFloor | kSmokePowerCurve | kSmokeNegativeExponent | kSmokeMinusOne);
  if (!(s->amplitude > 0)) s->flags &= ~kSmokeMarble;
  if (s->samplesPerUnit != 1 && s->samplesPerUnit != -1) s->flags |= kSmokeSampled;
  if (s->samplesPerUnit == -1) s->flags |= kSmokeMinusOne;
  s->samplesPerUnit = s->samplesPerUnit < 0 ? -s->samplesPerUnit : s->samplesPerUnit;
  if (s->exponent < 0) {
    s->flags |= kSmokeNegativeExponent;
    s->exponent = -s->exponent;
  }
  if (s->exponent > 0 && s->exponent != 1) s->flags |= kSmokePowerCurve;
  if (s->floor != 0) s->flags |= kSmokeFloor;
  s->floor = std::clamp(s->floor, 0.0f, 1.0f);
  s->frequency *= 6.2831855f;
}

float ShapeSmoke(const SmokeRecord* s, float raw) {
  float v = raw - s->lowThreshold;
  if (!(v > 0)) return 0;
  v *= s->scale;
  if (v > 1) return 1;
  if (s->flags & kSmokePowerCurve)
    v = s->flags & kSmokeNegativeExponent ? std::pow(v, s->exponent) : 1 - std::pow(1 - v, s->exponent);
  return v;
}

float CalcSmokePoint(const SmokeRecord* s, double x, double y, double z) { return ShapeSmoke(s, Raw(s, x, y, z)); }

float CalcSmoke2D(const SmokeRecord* s, double x, double y, double z) {
  double p[3];
  Transform(s, x, y, z, p);
  return Floor(s, CalcSmokePoint(s, p[0], p[1], p[2]));
}

float CalcSmoke3D(const SmokeRecord* s, double x0, double y0, double z0, double x1, double y1, double z1) {
  double a[3], b[3];
  Transform(s, x0, y0, z0, a);
  Transform(s, x1, y1, z1, b);
  const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) * s->samplesPerUnit;
  if (!(L > 1)) return Floor(s, CalcSmokePoint(s, a[0], a[1], a[2]));
  // A limit of 0 or less would divide by zero or count down.
  const std::int64_t M = std::max(1, s->maxSamples);
  auto k = static_cast<std::int64_t>(L);
  const double f = L - double(k);
  double norm = 1 / L;
  if (k > M) {
    norm = 1 / (L - double(k - M));
    k = M;
  }
  const double step[3] = {d[0] / L, d[1] / L, d[2] / L};
  double sum = 0;
  for (std::int64_t i = 0; i < k; ++i)
    sum += CalcSmokePoint(s, a[0] + double(i) * step[0], a[1] + double(i) * step[1], a[2] + double(i) * step[2]);
  sum += f * CalcSmokePoint(s, a[0] + double(k) * step[0], a[1] + double(k) * step[1], a[2] + double(k) * step[2]);
  return Floor(s, static_cast<float>(sum * norm));
}

SmokeMarch::SmokeMarch(const SmokeRecord* s, const double a[3], const double b[3], std::int32_t samples)
    : smoke_(s), samples_(std::max(0, samples)) {
  double e[3];
  Transform(s, a[0], a[1], a[2], start_);
  Transform(s, b[0], b[1], b[2], e);
  const double d[3] = {e[0] - start_[0], e[1] - start_[1], e[2] - start_[2]};
  const double L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) * s->samplesPerUnit;
  // Shorter than a step (or NaN): one density at the start serves all.
  steps_ = L >= 1 ? static_cast<std::int32_t>(std::min<double>(L, samples_)) : 0;
  for (int k = 0; k < 3; ++k) step_[k] = steps_ > 0 ? d[k] / steps_ : 0;
}

double SmokeMarch::StepDensity(std::int32_t j) const {
  return CalcSmokePoint(smoke_, start_[0] + j * step_[0], start_[1] + j * step_[1], start_[2] + j * step_[2]);
}

bool SmokeMarch::At(std::int64_t i, double* density) {
  const double x = samples_ > 0 ? double(i) * steps_ / samples_ : 0;
  const std::int32_t j = std::clamp(static_cast<std::int32_t>(x), 0, std::max(0, steps_ - 1));
  if (j != left_) {
    const bool next = j == left_ + 1 && left_ >= 0;
    dl_ = next ? dr_ : StepDensity(j);
    dr_ = steps_ > 0 ? StepDensity(j + 1) : dl_;
    left_ = j;
  }
  const bool floored = (smoke_->flags & kSmokeFloor) != 0;
  if (!floored && dl_ == 0 && dr_ == 0) return false;
  const double l = Floor(smoke_, static_cast<float>(dl_)), r = Floor(smoke_, static_cast<float>(dr_));
  *density = l + (r - l) * std::min(1.0, x - j);
  return true;
}
