// The indirect light of a shading sample: the computed point of its grid
// cell that stands for its surface, else the light interpolated from the
// corners of the quad around it, else a point computed on the spot.
// Runs on every render thread at once; only the thread's own state and a
// point on the stack are written.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/CellLayers.h"
#include "renderer/Source/GI/Interpolate.h"
#include "renderer/Source/GI/IrradianceCache.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/RayTracer.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"

namespace {

bool Lit(const CRPoint* p) {
  return p && (p->flags & (kPointComputed | kPointMeshMarked)) && !(p->flags & kPointIsolated);
}

std::int32_t FloorCell(double v) { return std::int32_t(v < 0 ? v - 0.999999999 : v); }

bool InterpolateInQuad(CBufferGI* b, CRPoint* p, double column, double row, std::int32_t col, std::int32_t r,
                       std::int32_t q, bool glossy) {
  const std::int32_t lastColumn = b->mNumCols - 1;
  const std::int32_t lastRow = std::min(b->mNumLines, std::int32_t(b->mLines.Count())) - 1;
  const std::int32_t col2 = std::min(col + q, lastColumn), row2 = std::min(r + q, lastRow);
  if (col2 <= col || row2 <= r) return false;
  GICellTest test;
  test.Init(col, r, col, r, q);
  return InterpQuad(b, p, &test, float(column), float(row), col, r, col2, row2, true, glossy);
}

// The size of the sub-quad around cell (x, y) where the quad tree's marks
// stopped, with its top-left cell; 0 when no level says.  A sub-quad that
// the marking split carries the level's bit on the point at its top-left
// corner, so the walk goes down while the corner that stands for the sample
// has the bit (or there is none) and stops at the first that lacks it:
// the corners of that sub-quad are the nearest points with light.
std::int32_t MarkedSubQuad(CBufferGI* b, const CRPoint* p, std::int32_t x, std::int32_t y, std::int32_t* col,
                           std::int32_t* r) {
  const std::int32_t rows = std::min(b->mNumLines, std::int32_t(b->mLines.Count()));
  std::int32_t s = b->mQuadSize, cx = s * FloorCell(double(x) / s), cy = s * FloorCell(double(y) / s);
  for (std::uint32_t bit = kPointFirstLevel; s > 1; s /= 2, bit *= 2) {
    if (cx + s < x) cx += s;
    if (cy + s < y) cy += s;
    if (cx < 0 || cy < 0 || cx >= b->mNumCols || cy >= rows) continue;
    GICellTest test;
    test.Init(cx, cy, cx, cy, s);
    CIData unused(false, false);
    const CRPoint* corner = FindBestCopy(p, b->mLines[std::uint32_t(cy)][cx], &test, &unused);
    if (corner && !(LoadFlags(corner) & bit)) {
      *col = cx, *r = cy;
      return s;
    }
  }
  return 0;
}

// The sample's light from the corners of the sub-quad the marks reached,
// else from the coarsest quad around it that has a point at a corner,
// halving the quad size down to 2.
bool InterpolateInQuads(CBufferGI* b, CRPoint* p, double column, double row, bool glossy) {
  std::int32_t col = 0, r = 0;
  const std::int32_t s = MarkedSubQuad(b, p, FloorCell(column), FloorCell(row), &col, &r);
  if (s > 0 && InterpolateInQuad(b, p, column, row, col, r, s, glossy)) return true;
  for (std::int32_t q = b->mQuadSize; q >= 2; q /= 2)
    if (InterpolateInQuad(b, p, column, row, q * FloorCell(column / q), q * FloorCell(row / q), q, glossy))
      return true;
  return false;
}

}  // namespace

void CBufferGI::EvalAtShadingPoint(float colour[3], ShaderVarsRec* v, bool* found, bool glossy, float* glossyOut) {
  *found = false;
  std::fill(colour, colour + 3, 0.0f);
  if (glossyOut) std::fill(glossyOut, glossyOut + 3, 0.0f);
  const std::uint32_t t = v->threadIndex;
  if (t >= mThreads.Count()) return;
  CThreadGI& th = mThreads[t];
  ++th.mStatistics[0];
  if (UEAborted() || !(v->opacity > 0.003921569f) || !v->facet) return;
  const std::int32_t mode = GetShaderShadeModeRT(v);
  if (mode == kShadeAllKinds) return;
  // Points seen through reflections and refractions come from the
  // secondary cache.
  if (mode == kShadeReflection || mode == kShadeRefraction) {
    EvalSecondaryPoint(*this, colour, v, found, glossy, glossyOut);
    return;
  }
  th.mShadeWeight = 1;
  if (!RaysActive(false)) return;
  if (!(mGlossySky || mGlossyReverse || mGlossyLights)) glossy = false;

  alignas(CRPoint) unsigned char storage[kSamplePointBytes] = {};
  auto* p = reinterpret_cast<CRPoint*>(storage);
  const float* shading = SamplePoint(*this, p, v, 0);
  ++th.mStatistics[1];

  const std::int32_t o = std::max(1, gRenderScene.SubsampleCount);
  const double column = (double(v->sampleX) - gGIWindow.left) / o;
  double row = (double(v->sampleY) - gGIWindow.top) / o;
  if (mFirstLine != 0) row += mRowOffset - mRowOffset0;
  const std::int32_t x = FloorCell(column), y = FloorCell(row);
  const bool inGrid = x >= 0 && x < mNumCols && y >= 0 && y < mNumLines && y < std::int32_t(mLines.Count());
  const CRPoint* best = nullptr;
  if (inGrid) {
    double weight = 0.5;
    best = Lookup(p, mLines[std::uint32_t(y)][x], &weight, nullptr, nullptr, 0);
  }
  if (settings.showSamples && best && (best->flags & kPointComputed) && !(best->flags & kPointIsolated)) {
    *found = true;
    std::copy(mSamplesColor, mSamplesColor + 3, colour);
    return;
  }
  if (Lit(best)) {
    ++th.mStatistics[12];
    BumpLgt(best, shading, colour, glossy && glossyOut ? glossyOut : nullptr);
    return;
  }
  if (inGrid && !m1x1 && InterpolateInQuads(this, p, column, row, glossy && glossyOut)) {
    ++th.mStatistics[12];
    BumpLgt(p, shading, colour, glossy && glossyOut ? glossyOut : nullptr);
    return;
  }
  // Nothing around the sample stands for it: its light is computed here.
  ++th.mStatistics[6];
  if (settings.showSamples) {
    *found = true;
    colBlue.CopyTo(colour);
    return;
  }
  p->flags |= kPointNoOctagon;
  CalcPt(p, true, std::int32_t(t));
  BumpLgt(p, shading, colour, glossy && glossyOut ? glossyOut : nullptr);
}

bool AddAmbientGI(ShaderVarsRec* v) {
  CBufferGI& b = theBufferGI;
  if (!v->facet || !v->attributes) return true;
  const bool glossyLights = gGILightsGlossy[0] || gGILightsGlossy[1];
  if (v->transmission[0] == 1 && v->transmission[1] == 1 && v->transmission[2] == 1 && !glossyLights) return true;
  float irradiance[3], glossy[3];
  bool found = false;
  b.EvalAtShadingPoint(irradiance, v, &found, true, glossy);
  if (found) {
    std::copy(irradiance, irradiance + 3, v->colour);
    return false;
  }
  // The glossy light joins the highlights, which the shading weighs by the
  // surface's specular colour.
  for (int k = 0; k < 3; ++k) v->specular[k] += glossy[k];
  // The light goes to the indirect sum, which the shading adds to the
  // direct light through the ambient colour when the surface has one: so
  // it is divided by that colour here, never by less than 1/256 (a
  // channel of 0 would give infinity).
  const float* w = v->attributes->word;
  const bool ambientColour = (v->groupFlags & 0x1) != 0;
  for (int k = 0; k < 3; ++k)
    v->indirect[k] += ambientColour ? irradiance[k] / std::max(w[3 + k], 1.0f / 256) : irradiance[k];
  return true;
}
