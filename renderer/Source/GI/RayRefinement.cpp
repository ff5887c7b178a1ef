// The adaptive refinement of a point's ray grid: more rays where small
// bright patches of bounce light would otherwise make the point noisy.
#include <algorithm>
#include <cstring>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/FunctionsGI.h"
#include "renderer/Source/GI/RayArray.h"
#include "renderer/Source/lights/LightCustomize.h"
#include "renderer/services/errors/UError.h"

namespace {

float Largest(const float c[3]) { return std::max({c[0], c[1], c[2]}); }
float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The mean colour of a cell's valid children; false when none is valid.
bool MeanOfChildren(const CRayCell* cell, float mean[3]) {
  float sum[3] = {0, 0, 0};
  int n = 0;
  for (const CRayCell* x : cell->children) {
    if (!x || x->rejected) continue;
    for (int k = 0; k < 3; ++k) sum[k] += x->colour[k];
    ++n;
  }
  for (int k = 0; k < 3; ++k) mean[k] = n ? sum[k] / float(n) : 0.0f;
  return n > 0;
}

class Refinement {
 public:
  Refinement(CRayArray& a, const CCellCalcInfo& info, float threshold)
      : a_(a), info_(info), threshold_(threshold), bounced_(CustomBouncedActive()) {}

  void Queue(CRayCell* c) {
    c->stamp = a_.stamp;
    c->next = list_;
    list_ = c;
  }

  void Run() {
    while (list_ && !UEAborted()) {
      CRayCell* c = list_;
      list_ = c->next;
      CRayInfo& ray = a_.rays[c->index];
      if (ray.rejected) continue;  // the result leaves it out whatever it gets
      std::memcpy(c->colour, ray.reverseLight, sizeof c->colour);
      c->hitDistance = ray.hitDistance;
      c->rejected = 0;
      // The lights' shares of the new rays join the ray's own, and the ray's
      // share becomes their mean as its colour does: each ray the cell casts
      // stands for one leaf of its mean.
      if (bounced_) SelectCustomRevIllumRayIndex(c->index, info_.thread);
      std::int32_t leaves = 1;
      for (int q = 0; q < 4; ++q) leaves += CastChild(c, q);
      MarkNeighbours(c);
      if (IsBigDiff(c, threshold_)) {
        for (CRayCell* x : c->children) {
          for (int q = 0; q < 4; ++q) leaves += CastChild(x, q);
          MeanOfChildren(x, x->colour);
        }
      }
      if (bounced_) ScaleCustomRevIllumRayIndex(c->index, info_.thread, 1.0f / float(leaves));
      // The own quadrant is never rejected here, so the mean is never empty.
      MeanOfChildren(c, ray.reverseLight);
    }
  }

 private:
  // Whether a ray was cast for the child (not its parent's own quadrant,
  // not below the horizon).
  std::int32_t CastChild(CRayCell* parent, int q) {
    CRayCell* x = parent->children[q];
    if (q == parent->ownQuadrant) {
      std::memcpy(x->colour, parent->colour, sizeof x->colour);
      x->hitDistance = parent->hitDistance;
      x->rejected = parent->rejected;
      return 0;
    }
    float world[3];
    for (int k = 0; k < 3; ++k)
      world[k] = x->direction[0] * a_.frame[0][k] + x->direction[1] * a_.frame[1][k] + x->direction[2] * a_.frame[2][k];
    x->rejected = Dot(world, a_.geometricNormal) < 0.03f;
    float out[6] = {0, 0, 0, 0, 0, 0};
    if (!x->rejected) {
      CastRayGI(info_.castFlags, info_.start, info_.origin, world, info_.castParameter, out, &x->hitDistance,
                info_.thread);
    }
    std::memcpy(x->colour, out + 3, sizeof x->colour);
    return x->rejected ? 0 : 1;
  }

  // The neighbours beside a bright child's quadrant, in ring then sector
  // order; the last one queued is refined next.
  void MarkNeighbours(const CRayCell* c) {
    const std::int32_t R = std::int32_t(a_.rings.Count());
    const std::int32_t S = std::int32_t(a_.rings[0].Count());
    const std::int32_t r = c->index / S, s = c->index % S;
    for (int q = 0; q < 4; ++q) {
      if (Largest(c->children[q]->colour) <= threshold_) continue;
      const int ringSide = q < 2 ? -1 : 1, sectorSide = (q == 0 || q == 3) ? -1 : 1;
      for (int dr = -1; dr <= 1; ++dr) {
        if (dr != 0 && dr != ringSide) continue;
        if (r + dr < 0 || r + dr >= R) continue;
        for (int ds = -1; ds <= 1; ++ds) {
          if (ds != sectorSide && !(ds == 0 && dr != 0)) continue;
          CRayCell& n = a_.rings[std::uint32_t(r + dr)][std::uint32_t(((s + ds) % S + S) % S)];
          if (n.stamp != a_.stamp) Queue(&n);
        }
      }
    }
  }

  CRayArray& a_;
  const CCellCalcInfo& info_;
  float threshold_;
  bool bounced_;
  CRayCell* list_ = nullptr;
};

}  // namespace

bool IsBigDiff(const CRayCell* cell, float threshold) {
  if (cell->rejected) return false;
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  int n = 0;
  for (const CRayCell* x : cell->children) {
    if (!x || x->rejected) continue;
    for (int k = 0; k < 3; ++k) {
      lo[k] = n ? std::min(lo[k], x->colour[k]) : x->colour[k];
      hi[k] = n ? std::max(hi[k], x->colour[k]) : x->colour[k];
    }
    ++n;
  }
  if (n < 2) return false;
  const float t = 1 / (gAccuracyScale * gAccuracyScale);
  for (int k = 0; k < 3; ++k)
    if (hi[k] > threshold && lo[k] / hi[k] < t) return true;
  return false;
}

void CRayArray::AdaptiveReversed(const CCellCalcInfo& info) {
  if (hdriMode || baseCount <= 0 || rings.Count() == 0) return;
  float mean[3] = {0, 0, 0};
  for (std::int32_t i = 0; i < baseCount; ++i) {
    const CRayInfo& r = rays[i];
    if (r.rejected) continue;
    for (int k = 0; k < 3; ++k) mean[k] += r.skyLight[k] + r.reverseLight[k];
  }
  for (float& m : mean) m /= float(baseCount);
  const float threshold = Largest(mean) * gAccuracyScale;
  Refinement refinement(*this, info, threshold);
  const std::int32_t S = std::int32_t(rings[0].Count());
  for (std::int32_t i = 0; i < baseCount; ++i) {
    const CRayInfo& r = rays[i];
    if (r.rejected || Largest(r.reverseLight) < threshold) continue;
    refinement.Queue(&rings[std::uint32_t(i / S)][std::uint32_t(i % S)]);
  }
  refinement.Run();
}
