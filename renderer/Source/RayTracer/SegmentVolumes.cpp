// Light volumes along a ray segment.
#include "renderer/Source/RayTracer/SegmentVolumes.h"

#include <algorithm>

#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/services/errors/UError.h"

// Gathers what the lights' volumes and glows do to a ray segment, then applies the sum to a colour
// in one step. AddSegmentVolumes asks each light and feeds the answers to AddVolume and AddGlow;
// ApplyTo must come last, as it blends towards the fog colour first and puts the glow on top
// undimmed.
void SegmentVolumeSum::AddVolume(float a, const float c[3], bool opacityOnly) {
  // An answer of no amount would divide 0 by 0 while nothing is merged yet.
  if (!(a > 0)) return;
  volume = true;
  if (opacityOnly) {
    amount = std::min(1.0f, amount + a);
    return;
  }
  a = std::min(a, 1.0f);
  if (!merged) {
    std::copy(c, c + 3, colour);
    amount = a;
    merged = true;
    return;
  }
  // A mean weighted by amount: 0 at amount 0.6 and 1 at amount 0.2 give 0.25, with a summed amount
  // of 0.8.
  for (int k = 0; k < 3; ++k) colour[k] = (colour[k] * amount + c[k] * a) / (amount + a);
  amount = std::min(1.0f, amount + a);
}

void SegmentVolumeSum::AddGlow(float a, const float c[3], bool adds) {
  glowed = true;
  for (int k = 0; k < 3; ++k) glow[k] = adds ? glow[k] + c[k] * a : std::max(glow[k], c[k] * a);
}

void SegmentVolumeSum::ApplyTo(float c[3]) const {
  for (int k = 0; k < 3; ++k) {
    if (volume) c[k] += (colour[k] - c[k]) * amount;
    if (glowed) c[k] += glow[k];
  }
}

bool AddSegmentVolumes(LightRec* lights, const double start[3], const double end[3], std::int32_t mode,
                       bool opacityOnly, bool withGlows, std::uint32_t* seed, SegmentVolumeSum* sum) {
  bool found = false;
  for (LightRec* l = lights; l && !UEAborted(); l = l->next) {
    float a, c[3];
    if ((l->flags & kLightGlow2) && l->glow[1] &&
        CalcLightVolume(l, l->glow[1], mode, &a, &c[0], &c[1], &c[2], start, end, seed)) {
      found = true;
      sum->AddVolume(a, c, opacityOnly);
    }
    if (withGlows && (l->flags & kLightGlow1) && l->glow[0] &&
        CalcLightVolume(l, l->glow[0], mode, &a, &c[0], &c[1], &c[2], start, end, seed)) {
      found = true;
      // The sign test reads the top bit of the flags, which selects summing over the channel
      // maximum.
      sum->AddGlow(a, c, static_cast<std::int32_t>(l->glow[0]->flags) < 0);
    }
  }
  return found;
}
