// The shading pass of one band: the light glow, then either the facets'
// pre-shaded colours or the facets painted by the painter that suits the
// frame, the group and the transparency layer.
#include <omp.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "renderer/Source/CalcColor.h"
#include "renderer/Source/CalcColorStages.h"
#include "renderer/Source/FacetPainters.h"
#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/GlowPass.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ScanConvert.h"
#include "renderer/Source/ShadingPass.h"
#include "renderer/services/errors/UError.h"

std::atomic<std::uint32_t> gShadedRows{0};

namespace {

using Painter = void (*)(ShadeContext*);

void Paint1(ShadeContext* ctx) { PaintFacet1(*ctx); }
void PaintFirst1(ShadeContext* ctx) { PaintFirstFacet1(*ctx); }

void DepthLayerFacet(ShadeContext* ctx);

// The painter for the context's facet, whose group shades in blocks of b.
Painter ChoosePainter(std::int32_t b, bool first) {
  const RenderScene& s = gRenderScene;
  const bool extras = s.EfxOutput || s.RayTracingActive || s.LayersOutput;
  if (!s.LayeredTransparency) {
    if (b <= 1) return Paint1;
    if (extras) return PaintDeepFacet;
    return SubpixelsPerPixel() == 4 && b == 4 ? PaintFacet4 : PaintFacet;
  }
  if (s.DepthOutput) return DepthLayerFacet;
  if (first && !s.GlowPass) {
    if (b <= 1) return PaintFirst1;
    return extras ? PaintFirstDeepFacet : PaintFirstFacet;
  }
  if (b <= 1) return PaintTransFacet1;
  return extras ? PaintTransDeepFacet : PaintTransFacet;
}

// The rows of the context's facet within the band.
struct RowSpan {
  std::int32_t first, last;
};
RowSpan RowsOf(const ShadeContext& ctx) {
  const Facet* f = ctx.facet;
  return {std::max(f->firstRow, ctx.SubpixelRect.top), std::min(f->lastRow, ctx.SubpixelRect.bottom - 1)};
}

// Calls `paint`(x, y, facet cell) for every subpixel of the facet's spans that
// still holds the facet; polls the host after each row.
template <class Paint>
void WalkFacet(ShadeContext& ctx, Paint paint) {
  const RowSpan rows = RowsOf(ctx);
  const auto facet = reinterpret_cast<std::uintptr_t>(ctx.facet);
  for (std::int32_t y = rows.first; y <= rows.last && !UEAborted(); ++y) {
    std::int32_t x0, x1;
    if (SliceEdges(&ctx.screenFacet, y, &x0, &x1)) {
      const auto k = static_cast<std::uint32_t>(y - ctx.SubpixelRect.top);
      std::uintptr_t* cells = FacetRow(ctx.FacetRows, k);
      for (std::int32_t x = x0; x <= x1; ++x) {
        const std::uint32_t j = static_cast<std::uint32_t>(x - ctx.SubpixelRect.left);
        if (LoadFacetCell(cells[j]) == facet) paint(x, y, k, j, cells[j]);
      }
    }
    PollHost(gShadedRows.load(std::memory_order_relaxed));
  }
}

// The context takes the render thread's stepper array and row cache.
void UseThreadStorage(ShadeContext& ctx, std::uint32_t thread) {
  const FrameBuffers& b = gRenderScene.buffers;
  ctx.vars.threadIndex = thread;
  const bool owned = thread < static_cast<std::uint32_t>(std::max(b.threadCount, 0));
  ctx.steppers = owned && b.slotRows ? reinterpret_cast<Stepper*>(b.slotRows[thread]) : nullptr;
  ctx.stepperLimit = ctx.steppers ? b.maxSlots : 0;
  ctx.rowCache = owned && b.sampleRows ? b.sampleRows[thread] : nullptr;
  ctx.rowCacheEntryBytes = static_cast<std::uint32_t>(44 + 12 * std::max(b.maxLayers, 0));
  ctx.rowCacheSlots = (ctx.rowCacheEntryBytes - 16) / 12;
}

// A single subpixel shades alone: its own mask bit, its own weight.
void SetupSingleSample(ShadeContext& ctx) {
  const float N = static_cast<float>(SubpixelsPerPixel());
  ctx.vars.sampleMask[0] = 1;
  ctx.vars.coverage = 1.0f / (N * N);
  for (float& w : ctx.vars.transmissionWeights) w = 1;
}

// With layered transparency and depth output the colour rows hold the facet
// of each layer for the depth writer; the facet rows are emptied behind it.
void DepthLayerFacet(ShadeContext* ctx) {
  // Clipping shaders and maps test each subpixel first: a subpixel clipped
  // away keeps its facet, marked, so that the next layer looks behind it.
  const bool clips = ctx->perSampleMaps && ctx->facet->group->attachments;
  const auto facet = reinterpret_cast<std::uintptr_t>(ctx->facet);
  WalkFacet(*ctx, [&](std::int32_t x, std::int32_t y, std::uint32_t k, std::uint32_t j, std::uintptr_t& cell) {
    if (clips && ClipSample(ctx, x, y)) {
      StoreFacetCell(cell, facet | 1);
      return;
    }
    FacetRow(ctx->ColorRows, k)[j] = facet;
    StoreFacetCell(cell, 0);
  });
}

// Each subpixel with a facet takes the facet's pre-shaded colour.
void FlatColours(ShadeContext& ctx) {
  const auto height = static_cast<std::uint32_t>(ctx.SubpixelRect.height);
  const auto width = static_cast<std::uint32_t>(ctx.SubpixelRect.width);
  for (std::uint32_t i = 0; i < height && !UEAborted(); ++i) {
    const std::uintptr_t* cells = FacetRow(ctx.FacetRows, i);
    unsigned char* colours = ctx.ColorRows[i];
    for (std::uint32_t j = 0; j < width; ++j) {
      const Facet* f = EntryFacet(cells[j]);
      if (f) std::memcpy(colours + 4 * std::size_t(j), &f->color, 4);
    }
    PollHost(i);
  }
}

}  // namespace

void PaintFacet1(ShadeContext& ctx) {
  SetupSingleSample(ctx);
  const auto marked = reinterpret_cast<std::uintptr_t>(ctx.facet) | 1;
  WalkFacet(ctx, [&](std::int32_t x, std::int32_t y, std::uint32_t k, std::uint32_t j, std::uintptr_t& cell) {
    CalcColor(&ctx, x, y, x, y);
    ColorRow(ctx.ColorRows, k)[j] = MarkedColour(ctx.outColour, 0);
    StoreFacetCell(cell, marked);
  });
}

void PaintFirstFacet1(ShadeContext& ctx) {
  SetupSingleSample(ctx);
  const bool pseudo = gRenderScene.LayersOutput && StageReady(IsPseudoTrans) && IsPseudoTrans(ctx.facet->group);
  const auto marked = reinterpret_cast<std::uintptr_t>(ctx.facet) | 1;
  WalkFacet(ctx, [&](std::int32_t x, std::int32_t y, std::uint32_t k, std::uint32_t j, std::uintptr_t& cell) {
    CalcColor(&ctx, x, y, x, y);
    ColorRow(ctx.ColorRows, k)[j] = ctx.outColour;
    ColorRow(ctx.TransmissionRows, k)[j] = ctx.outTransmission;
    StoreFacetCell(cell, pseudo || StillTransmits(ctx.outColour, ctx.outTransmission) ? marked : 0);
  });
}

void PaintBandFacet(ShadeContext& ctx, Facet* f, bool first) {
  const LRect& band = ctx.SubpixelRect;
  const std::int32_t bandRect[6] = {band.top, band.left, band.bottom, band.right, band.width, band.height};
  ctx.facet = f;
  ctx.vars.facet = f;
  ctx.vars.firstLayer = first ? 1 : 0;
  InitUV(&ctx);
  BuildScreenFacet(f, &ctx.screenFacet, bandRect);
  CalcEdges(f, &ctx.screenFacet);
  ChoosePainter(f->group->samplingGrid, first)(&ctx);
}

void DrawFacets(ShadeContext& ctx, bool first) {
  const auto height = static_cast<std::uint32_t>(ctx.SubpixelRect.height);
  const auto width = static_cast<std::uint32_t>(ctx.SubpixelRect.width);
  for (std::uint32_t i = 0; i < height && !UEAborted(); ++i) {
    for (std::uint32_t j = 0; j < width && !UEAborted(); ++j) {
      const std::uintptr_t e = FacetRow(ctx.FacetRows, i)[j];
      if (e == 0 || (e & 1)) continue;
      PaintBandFacet(ctx, EntryFacet(e), first);
    }
    AtomicIncC(&gShadedRows);
    PollHost(gShadedRows.load(std::memory_order_relaxed));
  }
}

void ListBandFacets(const ShadeContext& ctx, std::vector<Facet*>& out) {
  out.clear();
  // An open-addressed set of the facets met, at most half full.
  std::vector<std::uintptr_t> seen(1024, 0);
  std::size_t mask = seen.size() - 1, held = 0;
  auto insert = [&](std::uintptr_t e) {
    std::size_t h = static_cast<std::size_t>((e >> 4) * 0x9E3779B97F4A7C15ull) & mask;
    for (; seen[h] != 0; h = (h + 1) & mask)
      if (seen[h] == e) return false;
    seen[h] = e;
    return true;
  };
  const auto height = static_cast<std::uint32_t>(std::max(ctx.SubpixelRect.height, 0));
  const auto width = static_cast<std::uint32_t>(std::max(ctx.SubpixelRect.width, 0));
  // A facet DrawFacets meets again after painting it (a cell its walk did
  // not reach) paints nothing more, so each is listed once.
  std::uintptr_t last = 0;
  for (std::uint32_t i = 0; i < height && !UEAborted(); ++i) {
    const std::uintptr_t* cells = FacetRow(ctx.FacetRows, i);
    for (std::uint32_t j = 0; j < width; ++j) {
      const std::uintptr_t e = cells[j];
      if (e == 0 || (e & 1) || e == last) continue;
      last = e;
      Facet* f = EntryFacet(e);
      if (!insert(reinterpret_cast<std::uintptr_t>(f))) continue;
      out.push_back(f);
      if (2 * ++held > seen.size()) {
        const std::vector<std::uintptr_t> before = std::move(seen);
        seen.assign(2 * before.size(), 0);
        mask = seen.size() - 1;
        for (const std::uintptr_t x : before)
          if (x) insert(x);
      }
    }
  }
}

bool PaintsFacetByFacet(const ShadeContext& ctx) {
  const RenderScene& s = gRenderScene;
  return !s.GlowPass && ctx.HasFacets && s.anyShadingOption && !(s.DepthOutput && !s.LayeredTransparency);
}

void UseRenderThreadStorage(ShadeContext& ctx) {
  UseThreadStorage(ctx, static_cast<std::uint32_t>(omp_get_thread_num()));
}

void SecondPass(ShadeContext& ctx, bool first) {
  const RenderScene& s = gRenderScene;
  UseRenderThreadStorage(ctx);
  if (s.GlowPass) {
    const bool single = SubpixelsPerPixel() == 1;
    const Painter glow =
        single ? (first ? PaintFirstGlow1 : PaintTransGlow1) : (first ? PaintFirstGlow : PaintTransGlow);
    glow(&ctx);
  }
  if (!ctx.HasFacets || UEAborted()) {
    if (s.GlowPass) ctx.HasFacets = true;
    return;
  }
  if (s.anyShadingOption) {
    if (!s.DepthOutput || s.LayeredTransparency) DrawFacets(ctx, first);
  } else if (!s.DepthOutput && s.RenderKind != 0) {
    FlatColours(ctx);
  }
}
