// Effect buffer output of samples and ray hits.
#include "renderer/Source/RayTracer/RayEffect.h"

#include <algorithm>
#include <cstring>

#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RenderScene.h"

bool WriteEffectSample(std::int32_t row, std::int32_t column, const float values[4],
                       const ShaderVarsRec::EfxContribution efx[3], bool planes) {
  const EfxBuffers& e = gEfxBuffers;
  bool written = false;
  for (int k = 0; k < 3; ++k) {
    const EfxChannelSlot& slot = e.slot[k];
    const float weight = efx[k].weight;
    // Written as a negation so that a NaN weight is skipped too. The row and column are not
    // checked against the buffer's size; the caller must keep them inside.
    if (!(weight > 0) || !slot.scanA || !slot.scanA->rows || !slot.scanA->rows[row]) continue;
    unsigned char* cell = slot.scanA->rows[row] + 4 * std::size_t(column);
    // The luminance byte alone marks a cell as filled. At weight 1 a luminance of 0.0035 gives
    // 0.89, which truncates to 0, so the next sample replaces that cell instead of adding to it.
    const bool fresh = cell[0] == 0;
    for (int b = 0; b < 4; ++b) {
      const int add = static_cast<int>(std::clamp(values[b] * weight * 255.9f, 0.0f, 255.0f));
      cell[b] = static_cast<unsigned char>(fresh ? add : std::min(255, cell[b] + add));
    }
    written = true;
    if (fresh || planes) {
      for (int j = 0; j < 2; ++j) {
        DeepScanList* ids = j == 0 ? slot.scanB : slot.scanC;
        if (ids && ids->rows && ids->rows[row]) std::memcpy(ids->rows[row] + 4 * std::size_t(column), &efx[k].words[j], 4);
      }
    }
  }
  return written;
}

void AddRayEffect(RayRecord* r) {
  const RenderScene& s = gRenderScene;
  const ShaderVarsRec& v = r->shade;
  if (!(v.efx[0].weight + v.efx[1].weight + v.efx[2].weight > 0)) return;
  const std::int32_t shift = s.subsampleShift;
  // The shift turns sub-samples into cells: with shift 2, an offset of 7 lands in cell 1. An
  // offset of -1 stays -1 and is dropped below, where a division would have rounded it into cell
  // 0.
  const std::int32_t row = (r->sampleRow - v.slabRect.top) >> shift;
  const std::int32_t column = (r->sampleColumn - v.efxOrigin[1]) >> shift;
  if (row < 0 || column < 0) return;
  const float* w = v.attributes->word;
  const float scale = v.opacity * r->sampleWeight;
  float c[3], lead;
  if (s.EfxKind >= 9) {
    c[0] = c[1] = c[2] = lead = scale * r->weightMax;
  } else {
    // Blends the clamped colour towards white: 0.4 with g = 0.5 becomes 0.7, before opacity, tint
    // and ray weight scale it.
    const float g = w[34];
    for (int k = 0; k < 3; ++k)
      c[k] = (std::min(1.0f, w[21 + k] * v.efxScale[k]) * (1 - g) + g) * scale * r->effectTint[k] * r->weight[k];
    lead = std::min(1.0f, 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]);
  }
  if (!(lead >= 0.003f)) return;
  // Plane words of a filled cell are replaced only by a sample whose offsets are multiples of the
  // cell's step, 0, 4, 8 for a mask of 3.
  const bool onGrid = ((r->sampleColumn - v.efxOrigin[1]) & s.subsampleMask) == 0 &&
                      ((r->sampleRow - v.efxOrigin[0]) & s.subsampleMask) == 0;
  const float values[4] = {lead, c[0], c[1], c[2]};
  if (WriteEffectSample(row, column, values, v.efx, r->sampleWord != 0 && onGrid)) theRayFrame.effectWritten = 1;
}
