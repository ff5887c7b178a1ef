// The smoothing of a node's computed points along their fans, and the
// lookup of a shading sample in the finished cache.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/IrradianceCache.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/UMemory.h"

namespace {

// Smooths the computed points of a node and answers shading samples from them. The list form of
// IrradAverage averages each point with its fan into scratch blocks, then stores irradiance and
// glossy colour; it needs the ordered angles that Delaunay writes. LookupIrradPoints sends a
// SampleCover through the octree, which sums the points around the sample, and accepts the sum
// only when the total weight reaches a threshold. A false result tells the caller that the cache
// gives no answer for this sample.
constexpr std::int32_t kMaxMeanLinks = 1024;
constexpr std::int32_t kMaxEntries = 64;

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The computed points whose octagons hold a sample, weighted.
struct SampleCover {
  const CRPoint* s;
  const float* view;
  double W = 0, Wg = 0;
  double irradiance[3] = {}, direction[3] = {}, glossy[3] = {}, plainGlossy[3] = {};
  float largestGlossy = 0;
  std::int32_t entries = 0;
  bool near = false;

  bool Found(const float*, CIPoint* p) {
    if (!(LoadFlags(p) & kPointComputed)) return false;
    const double e = JoinWeight(static_cast<const CAPoint*>(s), p, s->radius, p->radius);
    if (!(e > 0.5)) return false;
    const double t = p->RelRadius(s->position);
    if (t > 1) return false;
    // Falls to zero at the octagon's rim and at a join weight of 0.5: t = 0.2 and e = 0.9 give 0.8
    // * 0.4 * 2 = 0.64.
    const double w = (1 - t) * (e - 0.5) * 2;
    double wg = w;
    if (gGlossyGI) wg *= GlossyDotWeight(Dot(p->view, view));
    W += w;
    Wg += wg;
    for (int k = 0; k < 3; ++k) {
      irradiance[k] += w * p->irradiance[k];
      direction[k] += w * p->lightDirection[k];
      glossy[k] += wg * p->glossy[k];
      plainGlossy[k] += w * p->glossy[k];
    }
    largestGlossy = std::max({largestGlossy, p->glossy[0], p->glossy[1], p->glossy[2]});
    if (t < 0.05) near = true;
    // True once the entry limit is reached; until then the points found keep adding up.
    return ++entries >= kMaxEntries;
  }
};

}  // namespace

void IrradAverage(const CIPoint* o, float irradiance[3], float direction[3], float* glossy) {
  std::copy(o->irradiance, o->irradiance + 3, irradiance);
  std::copy(o->lightDirection, o->lightDirection + 3, direction);
  if (glossy) std::copy(o->glossy, o->glossy + 3, glossy);
  if (UEAborted()) return;
  const CILink* links[kMaxMeanLinks];
  std::int32_t n = 0;
  for (const CILink* l = o->mILink; l && n < kMaxMeanLinks; l = l->mNext) links[n++] = l;
  // The point itself counts with weight one, so neither divisor can reach zero.
  double W = 1, Wg = 1;
  double sum[3], dir[3], gl[3];
  for (int k = 0; k < 3; ++k) {
    sum[k] = irradiance[k];
    dir[k] = direction[k];
    gl[k] = glossy ? glossy[k] : 0;
  }
  constexpr double kTwoPi = 2 * std::numbers::pi;
  for (std::int32_t j = 0; j < n; ++j) {
    const CIPoint* N = links[j]->mPoint;
    // Such a neighbour adds nothing, but its angle still bounds the spans of the links beside it.
    if (IsBigColorDiff(o, N)) continue;
    // The span from the previous link to the next, forwards.
    double before = links[j]->mAngle - links[(j + n - 1) % n]->mAngle;
    double after = links[(j + 1) % n]->mAngle - links[j]->mAngle;
    if (before < 0) before += kTwoPi;
    if (after < 0) after += kTwoPi;
    if (n == 1) before = after = 0;
    if (n == 2) before = after = std::numbers::pi;
    // A link counts by the angle it covers, up to 60 degrees, so crowded directions do not
    // dominate: links 15 degrees apart span 30 and weigh 0.5, those 30 or more apart weigh 1. A
    // lone link spans zero and adds nothing.
    double m = std::min((before + after) * 180 / std::numbers::pi, 60.0) / 60;
    for (int k = 0; k < 3; ++k) {
      sum[k] += m * N->irradiance[k];
      dir[k] += m * N->lightDirection[k];
    }
    W += m;
    if (glossy) {
      // Scales m only after W has taken it, so differing gloss lowers the glossy share and leaves
      // the irradiance mean alone.
      if (!(o->flags & kIPointNoGlossy)) m *= GlossyCompatible(o, N);
      for (int k = 0; k < 3; ++k) gl[k] += m * N->glossy[k];
      Wg += m;
    }
  }
  for (int k = 0; k < 3; ++k) {
    irradiance[k] = float(sum[k] / W);
    direction[k] = float(dir[k] / W);
    if (glossy) glossy[k] = float(gl[k] / Wg);
  }
}

std::int32_t IrradAverage(CBufferGI&, CIPointList& list) {
  const std::uint32_t n = list.Count();
  if (n == 0) return UEAborted() ? 0 : 1;
  const std::uint64_t bytes = std::uint64_t(n) * 12;
  // Results wait in scratch memory because each average reads the unsmoothed values of its
  // neighbours; writing in place would make them depend on list order.
  auto* irradiance = static_cast<float*>(AllocateMemoryBlock(bytes));
  auto* direction = irradiance ? static_cast<float*>(AllocateMemoryBlock(bytes)) : nullptr;
  auto* glossy = direction && gGlossyGI ? static_cast<float*>(AllocateMemoryBlock(bytes)) : nullptr;
  // Frees whatever was obtained on every return, including a partly failed allocation.
  struct Release {
    float* a[3];
    ~Release() {
      for (float* p : a)
        if (p) ReleaseMemoryBlock(p);
    }
  } release{{irradiance, direction, glossy}};
  if (!irradiance || !direction || (gGlossyGI && !glossy)) return GIMemoryError(-11, std::int64_t(bytes));
  for (std::uint32_t i = 0; i < n; ++i)
    IrradAverage(list[i], irradiance + 3 * i, direction + 3 * i, glossy ? glossy + 3 * i : nullptr);
  // An abort leaves the points with their unsmoothed values.
  if (UEAborted()) return 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    std::copy(irradiance + 3 * i, irradiance + 3 * i + 3, list[i]->irradiance);
    if (glossy) std::copy(glossy + 3 * i, glossy + 3 * i + 3, list[i]->glossy);
  }
  return 1;
}

bool LookupIrradPoints(CBufferGI& b, CRPoint* S, const ShaderVarsRec* v, bool* marker) {
  IrradianceCacheState& c = b.mCache;
  if (c.computed == 0) return false;
  const std::uint32_t t = v->threadIndex;
  float shade = t < b.mThreads.Count() ? b.mThreads[t].mShadeWeight : 0;
  if (ThreadFlag(BlurRayActive, t)) shade = 0;
  // The weight needed runs from 0.1 at shade 0 to 0.25 at shade 1; blurred rays count as shade 0
  // and so accept thinner cover.
  const double T = 0.25 * shade + 0.1 * (1 - shade);
  std::fill(S->irradiance, S->irradiance + 3, 0.0f);
  std::fill(S->lightDirection, S->lightDirection + 3, 0.0f);
  if (gGlossyGI) std::fill(GlossyColour(S), GlossyColour(S) + 3, 0.0f);
  SampleCover cover{S, v->view};
  const float at[3] = {float(S->position[0]), float(S->position[1]), float(S->position[2])};
  c.octree.Lookup(at, cover);
  if (cover.entries == 0 || cover.W < T) return false;
  for (int k = 0; k < 3; ++k) {
    S->irradiance[k] = float(cover.irradiance[k] / cover.W);
    S->lightDirection[k] = float(cover.direction[k] / cover.W);
  }
  if (gGlossyGI) {
    float* g = GlossyColour(S);
    if (cover.Wg >= T) {
      for (int k = 0; k < 3; ++k) g[k] = float(cover.glossy[k] / cover.Wg);
    } else if (shade > 0 && cover.largestGlossy > GlossyThreshold(shade)) {
      // The irradiance in S is already filled here, so only the return value tells whether the
      // sample is usable.
      return false;
    } else {
      for (int k = 0; k < 3; ++k)
        g[k] = float((cover.glossy[k] + cover.plainGlossy[k] / cover.W * (T - cover.Wg)) / T);
    }
  }
  if (cover.near && b.settings.showSamples) {
    *marker = true;
    std::copy(b.mSamplesColor, b.mSamplesColor + 3, S->irradiance);
  }
  return true;
}
