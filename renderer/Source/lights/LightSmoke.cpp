/*
 * Turns a smoke record's noise into densities: at points, as means along segments, and marched in
 * step with a volume's shadow samples. Segment ends are taken to smoke space first, the points
 * between them are evaluated there without a further transform, and the floor is applied last. A
 * SmokeMarch serves one segment, keeps only a pointer to its record, which must outlive it, and
 * caches two neighbouring densities between calls.
 */
#include "renderer/Source/lights/LightSmoke.h"

#include <algorithm>
#include <cmath>

#include "base/smoke_texture.h"
#include "renderer/services/math/Noise.h"

namespace {

void Transform(const SmokeRecord* s, double x, double y, double z, double out[3]) {
  Atlas::SmokeTextureTransform(s, x, y, z, out);
}

float Floor(const SmokeRecord* s, float m) { return Atlas::SmokeTextureFloor(s, m); }

}  // namespace

void SetupSmoke(SmokeRecord* s) { Atlas::SmokeTextureNormalise(s); }

float ShapeSmoke(const SmokeRecord* s, float raw) { return Atlas::SmokeTextureShape(s, raw); }

float CalcSmokePoint(const SmokeRecord* s, double x, double y, double z) {
  return ShapeSmoke(s, Atlas::SmokeTextureNoise(NoiseTable(), s, x, y, z));
}

float CalcSmoke2D(const SmokeRecord* s, double x, double y, double z) {
  return Atlas::SmokeTextureAt(NoiseTable(), s, x, y, z);
}

float CalcSmoke3D(const SmokeRecord* s, double x0, double y0, double z0, double x1, double y1, double z1) {
  double a[3], b[3];
  Transform(s, x0, y0, z0, a);
  Transform(s, x1, y1, z1, b);
  const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) * s->samplesPerUnit;
  // Written negated so that a NaN length also ends here, before the cast to an integer.
  if (!(L > 1)) return Floor(s, CalcSmokePoint(s, a[0], a[1], a[2]));
  // A limit of 0 or less would divide by zero or count down.
  const std::int64_t M = std::max(1, s->maxSamples);
  auto k = static_cast<std::int64_t>(L);
  const double f = L - double(k);
  double norm = 1 / L;
  // The divisor must match the weights summed: with L = 10.5 and M = 4, four whole samples and one
  // of weight 0.5 give 1 / 4.5.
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
  // The step count was cut to a whole number, so the stride is stretched to end on b.
  for (int k = 0; k < 3; ++k) step_[k] = steps_ > 0 ? d[k] / steps_ : 0;
}

double SmokeMarch::StepDensity(std::int32_t j) const {
  return CalcSmokePoint(smoke_, start_[0] + j * step_[0], start_[1] + j * step_[1], start_[2] + j * step_[2]);
}

bool SmokeMarch::At(std::int64_t i, double* density) {
  const double x = samples_ > 0 ? double(i) * steps_ / samples_ : 0;
  // The last sample has x = steps_; the clamp keeps j one below, so the blend ends fully on dr_.
  // With 8 samples and 4 steps, i = 3 gives x = 1.5, halfway between steps 1 and 2.
  const std::int32_t j = std::clamp(static_cast<std::int32_t>(x), 0, std::max(0, steps_ - 1));
  if (j != left_) {
    // Since steps_ never exceeds samples_, consecutive samples advance j by at most one and dr_
    // can be reused.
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
