// Shadows averaged over the sub-samples of a pixel that the facet covers:
// one ray at the far corner of each cell, the rest of the cell filled from
// it when the corners around the cell agree.  Corners are kept per thread,
// so the next cell, cell row and pixel reuse them.
#include <algorithm>
#include <cstring>

#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/ShadowRays.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"

namespace {

constexpr float kAgreement = 0.75f;

bool Covered(const std::uint8_t* mask, std::int32_t c, std::int32_t i, std::int32_t j) {
  if (i >= c || j >= c) return false;  // cells of an odd grid reach past the pixel
  const std::int32_t bit = i * c + j;
  return mask && (mask[bit >> 3] & (1u << (bit & 7))) != 0;
}

// The row slot `r` of the thread's cache; null without one.
ShadowCell* Row(std::uint32_t thread, std::uint32_t r) {
  const RayTracerFrame& f = theRayFrame;
  if (!f.shadowCellCache || f.cacheRows == 0 || r >= f.cacheRows) return nullptr;
  return f.shadowCellCache[thread * f.cacheRows + r];
}

// The smallest per-channel min / max over the four corner colours.
float Agreement(const ShadowCell* const q[4]) {
  float ratio = 1;
  for (int k = 0; k < 3; ++k) {
    float lo = q[0]->colour[k], hi = lo;
    for (int n = 1; n < 4; ++n) {
      lo = std::min(lo, q[n]->colour[k]);
      hi = std::max(hi, q[n]->colour[k]);
    }
    // A channel that is black at all four corners counts as agreement, so a cell wholly in shadow
    // can be filled too.
    ratio = std::min(ratio, hi > 0 ? lo / hi : 1.0f);
  }
  return ratio;
}

}  // namespace

void ResetShadowCells(std::uint32_t thread) {
  const RayTracerFrame& f = theRayFrame;
  if (!f.shadowCellCache || thread >= f.threadCount) return;
  // Each cell has one entry per ray-shadow source, so the row length must follow the same layout
  // as the index in AntialiasedShadowRay.
  const std::uint64_t cells = std::uint64_t(std::max(0, gRenderScene.frameWindow.endColumn -
                                                             gRenderScene.frameWindow.firstColumn)) /
                              2 * static_cast<std::uint64_t>(std::max(0, gRenderScene.rayShadowSources));
  for (std::uint32_t r = 0; r < f.cacheRows; ++r)
    if (ShadowCell* row = Row(thread, r)) std::memset(static_cast<void*>(row), 0, cells * sizeof(ShadowCell));
}

// Replaces the light's colour in this thread's slot by its average over the covered sub-samples.
// The result is false, with the colour set to black, when no ray reached the light.
bool AntialiasedShadowRay(ShaderVarsRec* v, LightRec* light) {
  const RenderScene& s = gRenderScene;
  const std::uint32_t thread = v->threadIndex;
  const std::int32_t c = v->group->samplingGrid;
  const std::int32_t k = c < 4 ? 2 : c / 2;
  double T[3];
  if (light->flags & kLightParallel) {
    // A parallel light has no position, so the rays aim at a point one scene diameter along its
    // direction. The target is taken once from the block's position and shared by all sub-samples.
    for (int n = 0; n < 3; ++n) T[n] = v->position[n] + light->direction[n] * theRayFrame.sceneDiameter;
  } else {
    for (int n = 0; n < 3; ++n) T[n] = light->position[n];
  }
  float* entryColour = light->threadSlots[thread].colour;
  // Each ray starts from this copy of the incoming colour; the slot itself is overwritten only at
  // the end.
  const float C0[3] = {entryColour[0], entryColour[1], entryColour[2]};
  float sum[3] = {0, 0, 0};
  std::int32_t samples = 0;
  bool result = false;

  // One sub-sample's own ray.
  auto trace = [&](std::int32_t column, std::int32_t row, float out[3]) {
    double p[3];
    ScreenToFacetPoint(v->facet, &p[0], &p[1], &p[2], column, row);
    std::copy(C0, C0 + 3, out);
    const bool lit = AliasedShadowRay(v, light, p, T, out);
    if (lit) {
      result = true;
      for (int n = 0; n < 3; ++n) sum[n] += out[n];
    }
    // Shadowed sub-samples add no colour but are counted, which is what darkens the average: three
    // of four lit at 1 give 0.75.
    ++samples;
    return lit;
  };

  const std::int32_t S = std::max(1, s.rayShadowSources);
  // rayShadowIndex counts from 1; a light with 0 gets slot -1, goes uncached and has every covered
  // sub-sample traced.
  const std::int32_t slot = light->rayShadowIndex - 1;
  const std::int32_t left = s.frameWindow.firstColumn, top = s.frameWindow.firstRow;
  const std::int32_t over = std::max(1, s.SubsampleCount);
  const std::int64_t rowCells = std::int64_t(std::max(0, s.frameWindow.endColumn - left)) / 2;
  const std::int32_t firstCell = (v->blockX - left) / k;
  std::uint32_t prev =
      v->blockY == top ? 0u : static_cast<std::uint32_t>(((v->blockY - top) / k - 1) & (over - 1));
  // Masking with over - 1 wraps the ring only when SubsampleCount is a power of two.
  std::uint32_t cur = (prev + 1) & static_cast<std::uint32_t>(over - 1);
  const bool cached = slot >= 0 && slot < S;

  for (std::int32_t r0 = 0; r0 < c; r0 += k) {
    ShadowCell* prevRow = cached ? Row(thread, prev) : nullptr;
    ShadowCell* curRow = cached ? Row(thread, cur) : nullptr;
    std::int32_t cell = firstCell;
    for (std::int32_t c0 = 0; c0 < c; c0 += k, ++cell) {
      const std::int32_t ci = k - 1, cj = k - 1;
      const std::int32_t column = v->blockX + c0 + cj, row = v->blockY + r0 + ci;
      bool filled = false;
      if (Covered(v->sampleMask, c, r0 + ci, c0 + cj)) {
        float corner[3];
        const bool lit = trace(column, row, corner);
        const bool inRow = curRow && prevRow && cell >= 0 && cell < rowCells;
        if (inRow) {
          // The sources of one cell lie side by side: with S = 3 and slot 1, cell 4 uses entry 13
          // and its left neighbour entry 10. In the first column the corner stands in for its own
          // left neighbour.
          const std::int64_t g = std::int64_t(cell) * S + slot;
          const std::int64_t gl = cell == 0 ? g : g - S;
          ShadowCell& mine = curRow[g];
          // A blocked ray is stored as black, whatever it left in its colour.
          for (int n = 0; n < 3; ++n) mine.colour[n] = lit ? corner[n] : 0;
          mine.facet = v->facet;
          mine.row = row;
          const ShadowCell* q[4] = {&mine, &curRow[gl], &prevRow[g], &prevRow[gl]};
          // Slots are reused, so the stored rows must show that the upper corners come from the
          // cell row directly above and the left one from this row.
          const std::int32_t above = v->blockY + r0 - 1;
          const bool comparable = q[1]->facet == v->facet && q[2]->facet == v->facet && q[3]->facet == v->facet &&
                                  q[2]->row == above && q[3]->row == above && q[1]->row == row;
          if (comparable && Agreement(q) >= kAgreement) {
            for (std::int32_t i = 0; i < k; ++i)
              for (std::int32_t j = 0; j < k; ++j) {
                // i + j reaches 2k - 2 only at i = j = k - 1, the corner already traced; for k = 2
                // that is 1 + 1 = 2.
                if (i + j >= 2 * k - 2 || !Covered(v->sampleMask, c, r0 + i, c0 + j)) continue;
                for (int n = 0; n < 3; ++n) sum[n] += mine.colour[n];
                ++samples;
              }
            filled = true;
          }
        }
      }
      // Also reached when the corner is uncovered, since other sub-samples of the cell may still
      // be covered.
      if (!filled) {
        for (std::int32_t i = 0; i < k; ++i)
          for (std::int32_t j = 0; j < k; ++j) {
            if (i + j >= 2 * k - 2 || !Covered(v->sampleMask, c, r0 + i, c0 + j)) continue;
            float out[3];
            trace(v->blockX + c0 + j, v->blockY + r0 + i, out);
          }
      }
    }
    prev = cur;
    cur = (cur + 1) & static_cast<std::uint32_t>(over - 1);
  }
  // This return comes before the division because samples can be 0 here; a lit ray guarantees at
  // least one.
  if (!result) {
    std::fill(entryColour, entryColour + 3, 0.0f);
    return false;
  }
  for (int n = 0; n < 3; ++n) entryColour[n] = sum[n] / static_cast<float>(samples);
  return true;
}
