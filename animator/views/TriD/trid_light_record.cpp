/*
 * Keeps a light's links to its engines consistent through copying, detaching and destruction, and
 * turns its falloff settings into a quadratic factor and a lookup table. Registrations belong to
 * the object rather than to its value, so assignment leaves them alone, while destruction calls
 * back into each engine still listed.
 */
#include "animator/views/TriD/trid_light_record.h"

#include <algorithm>
#include <cmath>

#include "animator/views/TriD/trid_engine.h"

namespace Engine3D {

TriD_LightRecord::~TriD_LightRecord() {
  // Each engine drops every occurrence at once; take them one by one, as
  // an engine may appear several times.
  while (!engines_.empty()) {
    TriD_Engine* engine = engines_.back();
    // The entries go before the call, so the list shrinks on every pass and a Detach made during
    // DropLight would find nothing to erase.
    engines_.erase(std::remove(engines_.begin(), engines_.end(), engine), engines_.end());
    engine->DropLight(this);
  }
}

TriD_LightRecord::TriD_LightRecord(const TriD_LightRecord& other) { *this = other; }

TriD_LightRecord& TriD_LightRecord::operator=(const TriD_LightRecord& other) {
  if (this == &other) return *this;
  // Set aside and put back at the end: the target stays registered where it was, and a
  // copy-constructed record keeps its empty list.
  std::vector<TriD_Engine*> keep = std::move(engines_);
  type = other.type, flags = other.flags, colour = other.colour, position = other.position;
  direction = other.direction, intensity = other.intensity;
  std::copy(other.extra, other.extra + 2, extra);
  extraWord = other.extraWord, spotExponent = other.spotExponent;
  innerCone = other.innerCone, outerCone = other.outerCone;
  colours[0] = other.colours[0], colours[1] = other.colours[1];
  falloffDistance = other.falloffDistance, falloffKind = other.falloffKind;
  std::copy(other.falloff, other.falloff + 3, falloff);
  shadow = other.shadow;
  std::copy(other.reserved, other.reserved + 6, reserved);
  std::copy(other.areaParameters, other.areaParameters + 2, areaParameters);
  engines_ = std::move(keep);
  return *this;
}

// Removes one entry, matching one Attach; an engine that is not listed is ignored.
void TriD_LightRecord::Detach(TriD_Engine* engine) {
  const auto it = std::find(engines_.begin(), engines_.end(), engine);
  if (it != engines_.end()) engines_.erase(it);
}

float TriD_LightRecord::Attenuation() const {
  // The negated test also sends NaN to 0.
  if (!(falloffDistance > 0.0f)) return 0.0f;
  if (falloffKind == 0) return 10.0f / (falloffDistance * falloffDistance);
  if (falloffKind == 1) {
    const float r = std::max(falloff[0], 0.00001f);
    // Unclamped, this makes 1 + factor * r * r equal falloff[1]: r = 2 and 1.5 give 0.125.
    return (std::max(falloff[1], 1.1f) - 1.0f) / (r * r);
  }
  return 0.0f;
}

void TriD_LightRecord::FalloffTable(float table[65]) const {
  const double s = falloff[1], h = falloff[2];
  // Cubic Hermite curves of t: X from 0 to 1 (tangents 3h, 1), Y from s to
  // 1 (tangents 0, -2).
  auto hermite = [](double t, double p0, double p1, double m0, double m1) {
    const double t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * p1 + (t3 - t2) * m1;
  };
  auto X = [&](double t) { return hermite(t, 0.0, 1.0, 3.0 * h, 1.0); };
  auto Y = [&](double t) { return hermite(t, s, 1.0, 0.0, -2.0); };
  table[0] = float(s);
  table[64] = 1.0f;
  int step = 0;
  double previousX = X(0.0), previousY = Y(0.0), currentX = previousX, currentY = previousY;
  for (int i = 1; i < 64; ++i) {
    const double x = i / 64.0;
    // x only grows, so the walk along the curve resumes from the last segment instead of
    // restarting.
    while (currentX < x && step < 64) {
      previousX = currentX, previousY = currentY;
      ++step;
      currentX = X(step / 64.0), currentY = Y(step / 64.0);
    }
    double y;
    // A segment with almost no width in X would divide by nearly zero, so its midpoint is used.
    if (std::fabs(currentX - previousX) < 1e-8)
      y = 0.5 * (currentY + previousY);
    else
      y = previousY + (currentY - previousY) * (x - previousX) / (currentX - previousX);
    // The Y curve can overshoot its start: for s = 1.5, Y(0.3) is about 1.518 and is cut to 1.5.
    table[i] = float(std::min(y, s));
  }
}

}  // namespace Engine3D
