// The indirect light of points seen in mirrors and through glass.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/IrradianceCache.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RayTracer/RayShading.h"
#include "renderer/Source/RayTracer/RayTracer.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"

namespace {

// Lies above the low byte, which SamplePoint fills with the pass number, so the two never overlap.
constexpr std::uint32_t kSecondaryNoGlossy = 0x10000;

// Null counts as unlit, so the result of a failed lookup can be passed straight in.
bool Lit(const CRPoint* p) {
  return p && (p->flags & (kPointComputed | kPointMeshMarked)) && !(p->flags & kPointIsolated);
}

// The cast truncates toward zero, so negatives first move down by just under one: -0.5 becomes
// -1.499999999 and gives -1, while an exact -2 still gives -2.
std::int32_t FloorCell(double v) { return std::int32_t(v < 0 ? v - 0.999999999 : v); }

// Halves away from zero.
double Nearest(double v) { return v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5); }

}  // namespace

// Fills p from the shading sample and returns the normal to shade with, or null when it lies
// within a cosine of 0.999 (about 2.6 degrees for unit vectors) of the base normal. The returned
// pointer points into v, so it must not outlive it.
const float* SamplePoint(const CBufferGI& b, CRPoint* p, const ShaderVarsRec* v, std::uint32_t flags) {
  p->flags = (std::uint32_t(b.mPassId) & 0xFF) | flags;
  p->facet = v->facet;
  std::memcpy(p->position, v->position, sizeof p->position);
  std::memcpy(p->normal, v->baseNormal, sizeof p->normal);
  std::memcpy(p->lightDirection, v->view, sizeof p->lightDirection);
  p->radius = 1000000;
  const float dot = v->normal[0] * v->baseNormal[0] + v->normal[1] * v->baseNormal[1] + v->normal[2] * v->baseNormal[2];
  return dot < 0.999f ? v->normal : nullptr;
}

// Finds where p falls in the camera's grid and how far a grid point there can stand for it. On
// false the weight is not set and the position must not be used.
bool ProjectSecondary(const CBufferGI& b, const CRPoint* p, const ShaderVarsRec* v, double* column, double* row,
                      float* weight) {
  if (b.settings.secondaryRays == 0) return false;
  // Copies, because PointPerspective changes its arguments in place and the unprojected position
  // is still needed for the distance below.
  double x = p->position[0], y = p->position[1], z = p->position[2];
  PointPerspective(&x, &y, &z);
  const std::int32_t o = std::max(1, gRenderScene.SubsampleCount);
  *column = (Nearest(x) - gGIWindow.left) / o;
  *row = (Nearest(y) - gGIWindow.top) / o;
  if (b.mFirstLine != 0) *row += b.mRowOffset - b.mRowOffset0;
  // Written as a negated range so that a NaN fails too. The last column and row are excluded, so a
  // cell that passes has a further column and row after it.
  if (!(*column >= 0 && *column < b.mNumCols - 1 && *row >= 0 && *row < b.mNumLines - 1)) return false;
  const double l = std::sqrt(p->position[0] * p->position[0] + p->position[1] * p->position[1] +
                             p->position[2] * p->position[2]);
  if (!(l > 0)) return false;
  // E points from p to the eye at the origin, c is its cosine with the normal, and nv is the same
  // cosine for the ray's own view. A ray along the camera's line gets weight 1. Otherwise the
  // weight is c^2 / (nv^2 + c^2): equal cosines give 0.5, while c = 0.5 against nv = 1 gives 0.25
  // / 1.25 = 0.2.
  double E[3], c = 0, ev = 0, nv = 0;
  for (int k = 0; k < 3; ++k) {
    E[k] = -p->position[k] / l;
    c += p->normal[k] * E[k];
    ev += E[k] * v->view[k];
    nv += p->normal[k] * v->view[k];
  }
  if (c <= 0) return false;
  *weight = std::abs(ev) >= 0.999 ? 1.0f : float(c * c / (nv * nv + c * c));
  return true;
}

// Takes the light from the nearest source that has it: a lit grid point, blended with the
// secondary cache when seen at a slant, then the cache alone, then a fresh computation. The early
// returns leave the colour as the caller set it.
void EvalSecondaryPoint(CBufferGI& b, float colour[3], ShaderVarsRec* v, bool* found, bool glossy, float* glossyOut) {
  const std::uint32_t t = v->threadIndex;
  CThreadGI& th = b.mThreads[t];
  // The traces that fill the cache use no light of their hits.
  if (gICacheCapture.load(std::memory_order_relaxed)) return;
  const float B = std::clamp(SampleWeightMax(v), 0.0f, 1.0f);
  // Counters 20 to 29 form a histogram of the weight in tenths: 0.35 goes to 23, and the cap at
  // 0.99 keeps a weight of 1 in 29.
  ++th.mStatistics[20 + std::min(std::int32_t(std::min(B, 0.99f) * 10), 9)];
  th.mShadeWeight = B;
  if (!b.RaysActive(true)) return;
  if (!(b.mGlossySky || b.mGlossyReverse || b.mGlossyLights)) glossy = false;
  float* glossyTarget = glossy && glossyOut ? glossyOut : nullptr;
  // The sample point lives in this buffer on the stack, so nothing may keep p after the return.
  alignas(CRPoint) unsigned char storage[kSamplePointBytes] = {};
  auto* p = reinterpret_cast<CRPoint*>(storage);
  const std::int32_t mode = GetShaderShadeModeRT(v);
  const float* shading =
      SamplePoint(b, p, v, (mode == kShadeReflection ? kIPointReflected : kIPointRefracted) | kSecondaryNoGlossy);
  ++th.mStatistics[2];

  // A hit leaves its result in p; the marker tells whether p's irradiance is already the finished
  // colour.
  auto fromCache = [&](bool* final) {
    bool marker = false;
    const bool hit = LookupIrradPoints(b, p, v, &marker);
    *final = marker;
    return hit;
  };
  auto computeHere = [&]() {
    ++th.mStatistics[8];
    std::copy(v->view, v->view + 3, th.mViewDir);
    p->flags |= kPointNoOctagon;
    b.CalcPt(p, false, std::int32_t(t));
  };
  auto answer = [&](const CRPoint* q) { BumpLgt(q, shading, colour, glossyTarget); };

  double column = 0, row = 0;
  float w = 0;
  const bool placed = ProjectSecondary(b, p, v, &column, &row, &w);
  const CRPoint* best = nullptr;
  if (placed) {
    const std::int32_t x = FloorCell(column), y = FloorCell(row);
    // The row is checked against the lines really held, because the projection tested it only
    // against the grid's line count.
    if (y < std::int32_t(b.mLines.Count())) {
      double weight = 0.5;
      best = Lookup(p, b.mLines[std::uint32_t(y)][x], &weight, nullptr, nullptr, 0);
    }
  }
  bool final = false;
  if (Lit(best)) {
    ++th.mStatistics[12];
    if (w >= 1) {
      answer(best);
      return;
    }
    // A grid point the camera sees at a slant stands for the point only in part.
    float grid[3], gridGlossy[3] = {};
    // Kept in locals because the cache's answer is written to colour before the two are mixed.
    BumpLgt(best, shading, grid, glossyTarget ? gridGlossy : nullptr);
    // Without a cache hit the grid's light is used in full, since even a slanted grid point spares
    // a computation here.
    if (!fromCache(&final)) {
      std::copy(grid, grid + 3, colour);
      if (glossyTarget) std::copy(gridGlossy, gridGlossy + 3, glossyTarget);
      return;
    }
    if (final) {
      *found = true;
      std::copy(p->irradiance, p->irradiance + 3, colour);
      return;
    }
    // The cache fills what the grid's weight leaves: with w = 0.2, a grid value of 1 and a cache
    // value of 0.5 give 0.2 + 0.4 = 0.6.
    answer(p);
    for (int k = 0; k < 3; ++k) {
      colour[k] = w * grid[k] + (1 - w) * colour[k];
      if (glossyTarget) glossyTarget[k] = w * gridGlossy[k] + (1 - w) * glossyTarget[k];
    }
    return;
  }
  if (fromCache(&final)) {
    if (final) {
      *found = true;
      std::copy(p->irradiance, p->irradiance + 3, colour);
      return;
    }
  } else {
    computeHere();
  }
  answer(p);
}
