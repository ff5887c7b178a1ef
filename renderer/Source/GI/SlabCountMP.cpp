// The cost-balanced bands of the parallel shading pass.
#include <algorithm>
#include <cstring>
#include <vector>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/FunctionsGI.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/UMemory.h"

namespace {

constexpr double kBandTeam = 16;
// GetSlabCountMP cuts at most 4 x kBandTeam bands for cost and one for the
// rest: the bands the pass's reserve holds at once.
constexpr std::int32_t kReservedBands = 4 * static_cast<std::int32_t>(kBandTeam) + 2;
// The empty rows at either end of a slab: at most this many bands each, of
// at least this many pixel rows.
constexpr std::uint32_t kEmptyPieces = 16;
constexpr std::uint32_t kEmptyPieceRows = 8;

bool Positive(const float pair[2]) { return pair[0] * pair[1] > 0; }

void CalcAllGroupCalcFactor() {
  for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next) g->calcFactor = GetGroupCalcFactor(g);
}

// What the shading pass takes for n bands: their contexts and sample masks.
std::uint64_t BandsNeed(std::int32_t n) {
  return GetAllocationSize(std::uint64_t(n) * sizeof(ShadeContext)) + GetAllocationSize(std::uint64_t(n + 1) * ShadingBandMaskStride());
}

// Whether the subpixel rows [first, end) of the slab hold no facet.
bool EmptyRows(const ShadeContext& ctx, std::uint32_t first, std::uint32_t end) {
  const std::uint32_t width = static_cast<std::uint32_t>(std::max(ctx.SubpixelRect.width, 0));
  for (std::uint32_t i = first; i < end; ++i) {
    const std::uintptr_t* row = FacetRow(ctx.FacetRows, i);
    for (std::uint32_t j = 0; j < width; ++j)
      if (row[j]) return false;
  }
  return true;
}

// Splits the first band's rows before the first pixel row the estimate
// costs, [0, lead), and the last band's after the last, [tail, end), into up
// to kEmptyPieces bands each: the pass still reads every cell of those rows,
// on one thread per band, and the output waits for the first band.  A cut
// goes only below a wholly empty pixel row, where no shared corner can reach
// across it, so the picture stays the same.  `ends` holds n band ends and
// room for one per pixel row; returns the new count.
std::int32_t CutEmptyEnds(const ShadeContext& ctx, std::uint32_t lead, std::uint32_t tail, float* ends,
                          std::int32_t n) {
  const std::uint32_t lines = static_cast<std::uint32_t>(std::max(ctx.SubpixelRect.height, 0));
  const std::uint32_t N = SubpixelsPerPixel();
  const std::uint32_t groups = (lines + N - 1) / N;
  auto groupEmpty = [&](std::uint32_t g) { return EmptyRows(ctx, g * N, std::min((g + 1) * N, lines)); };
  // The cuts between the pixel rows [from, to), as subpixel rows, top first.
  auto cuts = [&](std::uint32_t from, std::uint32_t to, std::vector<float>& out) {
    const std::uint32_t run = to - from;
    const std::uint32_t pieces = std::min<std::uint32_t>(kEmptyPieces, run / kEmptyPieceRows);
    for (std::uint32_t p = 1; p < pieces; ++p) {
      const std::uint32_t b = from + run * p / pieces;
      if (groupEmpty(b - 1)) out.push_back(static_cast<float>(b * N));
    }
  };
  std::vector<float> top, bottom;
  if (lead > 0) {
    cuts(0, lead, top);
    if (groupEmpty(lead - 1)) top.push_back(static_cast<float>(lead * N));
  }
  // Rows that cost more than a share each leave cuts for the rows after them.
  if (n >= 2) tail = std::max(tail, static_cast<std::uint32_t>(ends[n - 2]) / N);
  if (tail < groups) cuts(tail, groups, bottom);
  if (top.empty() && bottom.empty()) return n;
  // The pass's reserve holds the contexts of the bands cut for cost only:
  // the empty ends are cut when the budget holds theirs too, else left
  // whole, which draws the same picture; no job plans smaller slabs or
  // fails for them.
  if (BandsNeed(n + static_cast<std::int32_t>(top.size() + bottom.size())) > MaxFreeSize()) return n;
  std::memmove(ends + top.size(), ends, std::size_t(n) * sizeof(float));
  std::copy(top.begin(), top.end(), ends);
  n += static_cast<std::int32_t>(top.size());
  // The last end is the slab's bottom: the trailing cuts go before it.
  std::copy(bottom.begin(), bottom.end(), ends + n - 1);
  n += static_cast<std::int32_t>(bottom.size());
  ends[n - 1] = static_cast<float>(lines);
  return n;
}

}  // namespace

std::int32_t ShadingBandsHeld(std::int32_t n) {
  return n <= kReservedBands || BandsNeed(n) <= MaxFreeSize() ? n : kReservedBands;
}

std::uint64_t ShadingBandMaskStride() { return (std::uint64_t(SampleMaskBytes()) + 63) & ~std::uint64_t(63); }

float GetGroupCalcFactor(const GroupRec* g) {
  const RenderScene& s = gRenderScene;
  float shaders = 0;
  for (const GroupAttachment* a = g->attachments; a; a = a->next) {
    if (a->kind == kAttachTextureMap || a->kind == kAttachShader) shaders += 1;
    if (a->kind == kAttachReflectionMap) shaders += 1.5f;
  }
  float rays = 1;
  if (s.RayTracingActive) {
    const std::uint32_t af = g->attributeFlags;
    const bool reflective = (af & 0x2000000) != 0, refractive = (af & 0x4000000) != 0;
    if (reflective) rays = !(af & 0x1000000) && Positive(g->reflectionBlur) ? 4 : 2;
    if (refractive) {
      rays *= 2;
      if (Positive(g->refractionBlur)) rays *= 2;
    }
    if (Supersampling()) rays *= static_cast<float>(SubpixelsPerPixel() >> 1);
    // Secondary GI rays follow reflections and refractions.
    if ((reflective || refractive) && s.gActiveGI && theBufferGI.settings.secondaryRays != 0) rays *= 2;
  }
  return (shaders + rays) / 100;
}

std::int32_t GetSlabCountMP(ShadeContext* ctx, float** ends) {
  const std::uint32_t lines = static_cast<std::uint32_t>(std::max(ctx->SubpixelRect.height, 0));
  const std::uint64_t bytes = std::max<std::uint64_t>(lines, 1) * sizeof(float);
  auto* cost = static_cast<float*>(AllocateMemoryBlock(bytes));
  *ends = cost;
  if (!cost) {
    UEMemoryError(kRenderLoopTag, 33, static_cast<std::int64_t>(bytes), nullptr);
    return 0;
  }
  GroupRec* first = gRenderScene.firstGroup;
  if (first && first->calcFactor == 0) CalcAllGroupCalcFactor();

  const std::uint32_t width = static_cast<std::uint32_t>(std::max(ctx->SubpixelRect.width, 0));
  const std::int32_t team = std::max(RendererPreferences().threadCount, 1);
  const std::uint32_t N = SubpixelsPerPixel();
  // Bands end on whole pixel rows, so the first subpixel row of each pixel
  // row stands for all N of them: the estimate reads an N-th of the facet
  // rows, which the pass is about to read again.  The rows are shared out
  // over the render threads, and a run of subpixels of one facet costs one
  // look at the facet.
  const std::int64_t groups = (std::int64_t(lines) + N - 1) / N;
#pragma omp parallel for schedule(static) num_threads(team)
  for (std::int64_t group = 0; group < groups; ++group) {
    const auto first = static_cast<std::uint32_t>(group * N);
    const std::uintptr_t* row = FacetRow(ctx->FacetRows, first);
    float c = 0, each = 0;
    const Facet* last = nullptr;
    for (std::uint32_t j = 0; j < width; ++j) {
      const Facet* f = EntryFacet(row[j]);
      if (!f) continue;
      if (f != last) {
        last = f;
        // Points and lines cost a tenth of a surface.
        each = (f->flags & 2) ? f->group->calcFactor : f->group->calcFactor / 10;
      }
      c += each;
    }
    for (std::uint32_t i = first; i < std::min(first + N, lines); ++i) cost[i] = c;
  }
  double total = 0;
  for (std::uint32_t i = 0; i < lines; ++i) total += cost[i];
  // The bands are cut as for a fixed team, whatever the thread count: the
  // corners that antialiased shadows and rays share stay within a band, so
  // bands that followed the thread count would make the picture follow it.
  const double share = total / (4.0 * kBandTeam);
  // The pixel rows before the first one that costs and after the last.
  std::uint32_t lead = 0, tail = lines;
  while (lead < lines && cost[lead] == 0) ++lead;
  while (tail > lead && cost[tail - 1] == 0) --tail;
  double sum = 0;
  std::int32_t n = 0;
  for (std::uint32_t i = 0; i < lines; ++i) {
    sum += cost[i];  // read before an end may be written at or below i
    if (sum >= share && (i + 1) % N == 0) {
      cost[n++] = static_cast<float>(i + 1);
      sum -= share;
    }
  }
  if (n == 0 || cost[n - 1] < static_cast<float>(lines)) cost[n++] = static_cast<float>(lines);
  // The glow pass draws on empty rows too, its dither run from each band's
  // top: its bands stay whole.
  if (total > 0 && !gRenderScene.GlowPass) n = CutEmptyEnds(*ctx, lead / N, (tail + N - 1) / N, cost, n);
  return n;
}

std::uint64_t ShadingPassReserve() {
  // Each band held takes a context, a sample mask on its own cache line and
  // an end.
  const auto bands = static_cast<std::uint64_t>(kReservedBands);
  const std::uint64_t mask = ShadingBandMaskStride();
  return bands * (sizeof(ShadeContext) + mask + sizeof(float)) + mask;
}
