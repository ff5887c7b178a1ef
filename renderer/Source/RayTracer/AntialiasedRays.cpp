// Antialiased reflection and refraction rays of a camera sample: rays at
// the corners of cells of sub-samples, shared with the neighbouring cells
// through a per-thread ring of cell rows; a cell whose corners agree is
// filled from its own corner.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/Source/CalcShade.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayShading.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RenderScene.h"

namespace {

constexpr std::uint32_t kLightAfterRays = 0x200;
constexpr std::uint32_t kRefraction = 0x4000000;
constexpr std::uint32_t kReflectionModes = 0x3000000;
constexpr std::uint32_t kMapMode = 0x1000000;
constexpr float kReflectionAgreement = 0.75f;
constexpr float kRefractionAgreement = 0.9375f;
constexpr float kBlurAlone = 0.75f;

// The mask holds one bit per sub-sample, row by row and lowest bit first: with n = 4, row 2 and
// column 1 make bit 9, which is bit 1 of byte 1. Cells of an odd grid reach past the block, so
// indices from n on count as uncovered, and so does everything under a null mask.
bool Covered(const std::uint8_t* mask, std::int32_t n, std::int32_t row, std::int32_t column) {
  if (row >= n || column >= n) return false;
  const std::int32_t bit = row * n + column;
  return mask && (mask[bit >> 3] & (1u << (bit & 7))) != 0;
}

// The smallest cell is 2 sub-samples wide, so half the window width is enough for every cell size;
// larger cells use only the front of the row.
std::uint64_t RowCells() {
  const FrameWindow& w = gRenderScene.frameWindow;
  return std::uint64_t(std::max(0, w.endColumn - w.firstColumn)) / 2;
}

// Null means there is no such row, and the cells then trace every covered sub-sample instead of
// comparing corners.
SampleCorner* Row(std::uint32_t thread, std::uint32_t r) {
  const RayTracerFrame& f = theRayFrame;
  if (!f.sampleRowCache || f.cacheRows == 0 || r >= f.cacheRows) return nullptr;
  return f.sampleRowCache[thread * f.cacheRows + r];
}

// Which rays are still wanted, with their sums and counts. The counts are kept apart because a
// cell may fill one kind from its corner while it traces the other.
struct Targets {
  bool reflection = false, refraction = false;
  float reflectionSum[3] = {0, 0, 0}, refractionSum[3] = {0, 0, 0};
  std::int32_t reflectionCount = 0, refractionCount = 0;
};

// One sub-sample's rays from the facet's point at (x, y), added into the
// accumulators.
void TraceSubSample(RayRecord* r, ShaderVarsRec* v, const Targets& t, std::int32_t x, std::int32_t y,
                    float reflection[3], float refraction[3]) {
  // The ray functions read the sample from v, so v is moved to the sub-sample and put back at the
  // end. Without that, the next sub-sample would extrapolate from a shifted block position and
  // normal.
  double position[3];
  float view[3], normal[3];
  std::memcpy(position, v->position, sizeof position);
  std::memcpy(view, v->view, sizeof view);
  std::memcpy(normal, v->normal, sizeof normal);
  const std::int32_t bx = v->blockX, by = v->blockY;
  const float distance = v->distance, depth = v->depth;

  v->blockX = x;
  v->blockY = y;
  ScreenToFacetPoint(v->facet, &v->position[0], &v->position[1], &v->position[2], x, y);
  const double* p = v->position;
  const double d = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  v->distance = v->depth = static_cast<float>(d);
  // With perspective, or for a sample that has a parent, the view vector points from the facet
  // point back to the origin and so differs per sub-sample. Otherwise the block's own view vector
  // stays in use.
  if ((gRenderScene.camera.projection.perspective || v->parent) && d > 0)
    for (int k = 0; k < 3; ++k) v->view[k] = static_cast<float>(-p[k] / d);
  const float scale = v->group->samplingGridInverse;
  float n[3];
  // Extends the normal's change from the left and upper neighbours across the block, in proportion
  // to the offset from the block's origin; at x = bx and y = by the normal is unchanged.
  for (int k = 0; k < 3; ++k)
    n[k] = normal[k] + (normal[k] - v->leftNormal[k]) * float(x - bx) * scale +
           (normal[k] - v->upNormal[k]) * float(y - by) * scale;
  const float a = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
  // A zero or non-finite sum cannot be normalised, so the block's normal is kept.
  if (a > 0 && std::isfinite(a)) {
    float q = 1 / std::sqrt(a);
    // One Newton step refines the reciprocal square root.
    q = q * (3 - a * q * q) * 0.5f;
    for (int k = 0; k < 3; ++k) v->normal[k] = n[k] * q;
  }
  if (t.refraction) RefractionRay(r, v, refraction);
  if (t.reflection) ReflectionRay(r, v, reflection);

  std::memcpy(v->position, position, sizeof position);
  std::memcpy(v->view, view, sizeof view);
  std::memcpy(v->normal, normal, sizeof normal);
  v->blockX = bx;
  v->blockY = by;
  v->distance = distance;
  v->depth = depth;
}

void Count(float sum[3], std::int32_t* count, const float c[3]) {
  for (int k = 0; k < 3; ++k) sum[k] += c[k];
  ++*count;
}

// The antialiased part, steps 3 to 5.
void CellRays(ShaderVarsRec* v, Targets* t) {
  // Without a ray record both counts stay 0, and the caller then leaves its colours as they are.
  RayRecord* r = NewRay2(static_cast<std::int32_t>(v->threadIndex));
  if (!r) return;
  const RenderScene& s = gRenderScene;
  const std::uint32_t thread = v->threadIndex;
  const std::int32_t n = v->group->samplingGrid;
  const std::int32_t c = static_cast<std::int32_t>(AntialiasedCellSize(static_cast<std::uint32_t>(n)));
  const std::int32_t x0 = s.frameWindow.firstColumn, y0 = s.frameWindow.firstRow;
  // Used as a bit mask for the row slots, which wraps correctly only when SubsampleCount is a
  // power of two.
  const std::uint32_t ring = static_cast<std::uint32_t>(std::max(1, s.SubsampleCount)) - 1;
  const std::int64_t cells = static_cast<std::int64_t>(RowCells());
  const std::int32_t firstCell = (v->blockX - x0) / c;
  // Cell rows take ring slots in turn. With y0 = 0, c = 2 and SubsampleCount = 4, blockY = 8 is
  // cell row 4, so prev is slot 3 and cur wraps to slot 0. The window's first row has nothing
  // above it and starts at slot 0; the row numbers stored in the corners decide whether a slot
  // really holds the row above.
  std::uint32_t prev = v->blockY == y0 ? 0u : static_cast<std::uint32_t>(((v->blockY - y0) / c - 1)) & ring;
  std::uint32_t cur = (prev + 1) & ring;
  // Whether effect output is written is known for the whole frame: a cell
  // filled from its corner would write no effect share for its sub-samples.
  const bool effectFrame = s.EfxOutput;
  // Every ray shaded now stands for one sub-sample.
  const float savedWeight = v->raySampleWeight;
  v->raySampleWeight = 1.0f / float(n * n);

  for (std::int32_t M = 0; M < n; M += c) {
    SampleCorner* prevRow = Row(thread, prev);
    SampleCorner* curRow = Row(thread, cur);
    std::int32_t j = firstCell;
    for (std::int32_t P = 0; P < n; P += c, ++j) {
      // The corner is the cell's last row and column, so the corners of the left, upper and
      // upper-left cells enclose this cell. With n = 4 and c = 2 the corners lie at 1 and 3.
      const std::int32_t ci = M + c - 1, cj = P + c - 1;
      const std::int32_t row = v->blockY + ci, column = v->blockX + cj;
      const bool cornerCovered = Covered(v->sampleMask, n, ci, cj);
      float Kr[3] = {0, 0, 0}, Kt[3] = {0, 0, 0};
      // Stays null when the corner is uncovered or has no place in the cache; the cell is then not
      // comparable and is traced.
      SampleCorner* mine = nullptr;
      if (cornerCovered) {
        TraceSubSample(r, v, *t, column, row, Kr, Kt);
        if (curRow && j >= 0 && j < cells) {
          mine = &curRow[j];
          std::copy(Kr, Kr + 3, mine->reflection);
          std::copy(Kt, Kt + 3, mine->refraction);
          // Slots are reused as the ring turns, so each corner carries its facet and row. A later
          // cell accepts it only if both match.
          mine->facet = v->facet;
          mine->row = row;
        }
      }
      const SampleCorner* q[4] = {mine, nullptr, nullptr, nullptr};
      bool comparable = !effectFrame && mine && prevRow;
      if (comparable) {
        // The region's first column compares its left corner with itself.
        const std::int32_t left = j == 0 ? 0 : j - 1;
        q[1] = &curRow[left];
        q[2] = &prevRow[j];
        q[3] = &prevRow[left];
        // The corner row of the cell row above: for blockY = 8 it is 7 at M = 0 and 9 at M = 2.
        const std::int32_t above = v->blockY + M - 1;
        comparable = q[1]->facet == v->facet && q[1]->row == row && q[2]->facet == v->facet &&
                     q[2]->row == above && q[3]->facet == v->facet && q[3]->row == above;
      }
      bool fillReflection = false, fillRefraction = false;
      if (comparable) {
        const float* rc[4] = {q[0]->reflection, q[1]->reflection, q[2]->reflection, q[3]->reflection};
        const float* tc[4] = {q[0]->refraction, q[1]->refraction, q[2]->refraction, q[3]->refraction};
        // Refraction needs closer agreement than reflection. If one channel reads 0.8, 1, 0.9 and
        // 0.85 at the corners and the others are equal, the ratio is 0.8, so reflection is filled
        // and refraction is traced.
        fillReflection = t->reflection && CornerRatio(rc) >= kReflectionAgreement;
        fillRefraction = t->refraction && CornerRatio(tc) >= kRefractionAgreement;
      }
      // The cell's other covered sub-samples: from the corner, or traced.
      Targets rest = *t;
      // Only the flags of this copy are used; the sums and counts go on in t.
      rest.reflection = t->reflection && !fillReflection;
      rest.refraction = t->refraction && !fillRefraction;
      float tracedR[3] = {0, 0, 0}, tracedT[3] = {0, 0, 0};
      std::int32_t traced = 0;
      for (std::int32_t i = M; i < M + c; ++i)
        for (std::int32_t k = P; k < P + c; ++k) {
          // The corner was traced above and is counted once after the loops.
          if ((i == ci && k == cj) || !Covered(v->sampleMask, n, i, k)) continue;
          if (fillReflection) Count(t->reflectionSum, &t->reflectionCount, Kr);
          if (fillRefraction) Count(t->refractionSum, &t->refractionCount, Kt);
          if (rest.reflection || rest.refraction) {
            TraceSubSample(r, v, rest, v->blockX + k, v->blockY + i, tracedR, tracedT);
            ++traced;
          }
        }
      if (cornerCovered) {
        if (t->reflection) Count(t->reflectionSum, &t->reflectionCount, Kr);
        if (t->refraction) Count(t->refractionSum, &t->refractionCount, Kt);
      }
      // tracedR and tracedT gather all of the cell's traced rays, so they are added once here,
      // with the number of sub-samples traced added to the counts below.
      for (int k = 0; k < 3; ++k) {
        if (rest.reflection) t->reflectionSum[k] += tracedR[k];
        if (rest.refraction) t->refractionSum[k] += tracedT[k];
      }
      if (rest.reflection) t->reflectionCount += traced;
      if (rest.refraction) t->refractionCount += traced;
    }
    // The row just written becomes the upper neighbour of the next cell row.
    prev = cur;
    cur = (cur + 1) & ring;
  }
  v->raySampleWeight = savedWeight;
  DisposeRay(r);
}

}  // namespace

// From 4 up a block is two cells wide, or three when n is odd: 8 gives cells of 4, while 5 gives
// cells of 2 starting at 0, 2 and 4.
std::uint32_t AntialiasedCellSize(std::uint32_t n) { return n < 4 ? 2 : n / 2; }

// Takes the lowest min / max over the three channels, so one differing channel is enough to
// prevent a fill. A channel that is 0 at all four corners counts as full agreement and avoids a
// division by 0.
float CornerRatio(const float* const q[4]) {
  float ratio = 1;
  for (int k = 0; k < 3; ++k) {
    float lo = q[0][k], hi = lo;
    for (int i = 1; i < 4; ++i) {
      lo = std::min(lo, q[i][k]);
      hi = std::max(hi, q[i][k]);
    }
    ratio = std::min(ratio, hi > 0 ? lo / hi : 1.0f);
  }
  return ratio;
}

// Clears the thread's rows so that corners left from earlier work match no facet. The thread
// number is checked here because Row checks only the row.
void ResetRayCells(std::uint32_t thread) {
  const RayTracerFrame& f = theRayFrame;
  if (!f.sampleRowCache || thread >= f.threadCount) return;
  for (std::uint32_t r = 0; r < f.cacheRows; ++r)
    if (SampleCorner* row = Row(thread, r)) std::memset(static_cast<void*>(row), 0, RowCells() * sizeof(SampleCorner));
}

// Traces the blurred rays first, then the cell rays, and blends the two where the blur is weak.
// The result is true only for a visible sample whose group has kLightAfterRays set.
bool AntialiasedRays(ShaderVarsRec* v) {
  const float* w = v->attributes->word;
  const GroupRec* g = v->group;
  const bool visible = CalcTransparency(v);
  Targets t;
  bool answer = false;
  if (visible) {
    t.refraction = (v->groupFlags & kRefraction) && v->transmission[0] + v->transmission[1] + v->transmission[2] > 0;
    t.reflection = (v->groupFlags & kReflectionModes) && w[12] + w[13] + w[14] > 0;
    answer = (g->flags & kLightAfterRays) != 0;
  } else {
    // When CalcTransparency returns false, reflection is dropped and refraction depends on the
    // group flag alone, without the transmission test.
    t.refraction = (v->groupFlags & kRefraction) != 0;
  }

  // The blurred part first; a weak blur is blended with the antialiased rays.
  const std::uint32_t thread = v->threadIndex;
  float blurredR[3] = {0, 0, 0}, blurredT[3] = {0, 0, 0};
  float br = 0, bt = 0;
  const bool blurR = t.reflection && !(v->groupFlags & kMapMode) && g->reflectionBlur[0] * g->reflectionBlur[1] > 0;
  const bool blurT = t.refraction && g->refractionBlur[0] * g->refractionBlur[1] > 0;
  if (blurR || blurT) {
    if (RayRecord* r = NewRay2(static_cast<std::int32_t>(thread))) {
      if (blurR) {
        ReflectionRay(r, v, v->reflection);
        br = g->reflectionBlur[0] * g->reflectionBlur[1];
        // From a blur product of 0.75 up the blurred colour stands alone and no cell rays follow.
        // Below that it is set aside and the field cleared, so that the cell rays' average can be
        // blended with it later.
        t.reflection = br < kBlurAlone;
        if (t.reflection) {
          std::copy(v->reflection, v->reflection + 3, blurredR);
          std::fill(v->reflection, v->reflection + 3, 0.0f);
        }
      }
      if (blurT) {
        RefractionRay(r, v, v->transmitted);
        bt = g->refractionBlur[0] * g->refractionBlur[1];
        t.refraction = bt < kBlurAlone;
        if (t.refraction) {
          std::copy(v->transmitted, v->transmitted + 3, blurredT);
          std::fill(v->transmitted, v->transmitted + 3, 0.0f);
        }
      }
      DisposeRay(r);
    }
  }
  // If no ray record was available for the blur, br and bt are still 0; the weights below then
  // become 0 and the cell rays count in full.
  const bool blendR = blurR && t.reflection, blendT = blurT && t.refraction;
  // Set only while the cell rays of a blend are traced. The reset below is tied to the same two
  // flags, so the thread's mark does not outlast this call.
  if ((blendR || blendT) && BlurRayActive) BlurRayActive[thread] = 1;

  if (t.reflection || t.refraction) {
    CellRays(v, &t);
    // The reflection is replaced by the average, while the refraction is added to what
    // v->transmitted already holds. A count of 0 leaves either one alone.
    if (t.reflectionCount > 0)
      for (int k = 0; k < 3; ++k) v->reflection[k] = t.reflectionSum[k] / float(t.reflectionCount);
    if (t.refractionCount > 0)
      for (int k = 0; k < 3; ++k) v->transmitted[k] += t.refractionSum[k] / float(t.refractionCount);
  }

  if (blendR || blendT) {
    if (BlurRayActive) BlurRayActive[thread] = 0;
    // The weight rises from 0 to 1 as the product nears 0.75: blur factors 0.6 and 0.5 give 0.3,
    // so the result is 40% blurred and 60% antialiased.
    const float wr = br / kBlurAlone, wt = bt / kBlurAlone;
    if (blendR)
      for (int k = 0; k < 3; ++k) v->reflection[k] = blurredR[k] * wr + v->reflection[k] * (1 - wr);
    if (blendT)
      for (int k = 0; k < 3; ++k) v->transmitted[k] = blurredT[k] * wt + v->transmitted[k] * (1 - wt);
  }
  return answer;
}
