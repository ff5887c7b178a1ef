// The cost-balanced bands of the parallel shading pass.
#include <algorithm>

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

bool Positive(const float pair[2]) { return pair[0] * pair[1] > 0; }

void CalcAllGroupCalcFactor() {
  for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next) g->calcFactor = GetGroupCalcFactor(g);
}

}  // namespace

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
  return n;
}

std::uint64_t ShadingPassReserve() {
  // GetSlabCountMP cuts at most 4 x kBandTeam bands and one for the rest;
  // each takes a context, a sample mask on its own cache line and an end.
  const std::uint64_t bands = std::uint64_t(4 * kBandTeam) + 2;
  const std::uint64_t mask = (std::uint64_t(SampleMaskBytes()) + 63) & ~std::uint64_t(63);
  return bands * (sizeof(ShadeContext) + mask + sizeof(float)) + mask;
}
