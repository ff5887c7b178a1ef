#include "render_loop_doubles.h"

#include "later_stage_doubles.h"

#include <cstring>

#include "renderer/Source/CalcColor.h"
#include "renderer/Source/FacetPainters.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/ShadeContext.h"

RenderLoopDouble gLoop;

std::uint32_t DoubleShade(const void* facet, std::int32_t x, std::int32_t y) {
  std::uint32_t c;
  std::memcpy(&c, &static_cast<const Facet*>(facet)->color, 4);
  return (c & 0x00FFFFFFu) | (static_cast<std::uint32_t>((x * 7 + y * 13) & 0xFF) << 24);
}

// The frame is complete when its output opens: frame tests look at it there.
void OpenOutput(UFFileRec* output) {
  ++gLoop.opens;
  if (gRenderFrame) gRenderFrame(output);
}
void CloseOutput(UFFileRec*) { ++gLoop.closes; }

void WriteImage(UFFileRec*, unsigned char**, const LRect* band, bool, bool) {
  gLoop.written.emplace_back(band->top, band->bottom);
  if (gLoop.afterWrite) gLoop.afterWrite();
}

void ThirdPass(ShadeContext* ctx, const unsigned char*) {
  ++gLoop.thirdPasses;
  const LRect& r = ctx->SubpixelRect;
  gLoop.slabs.emplace_back(r.top, r.height);
  const std::size_t bytes = std::size_t(r.width) * 4;
  for (std::int32_t i = 0; i < r.height; ++i) {
    std::vector<std::uint8_t> row(ctx->ColorRows[i], ctx->ColorRows[i] + bytes);
    auto [at, fresh] = gLoop.colourRows.emplace(r.top + i, row);
    if (!fresh && at->second != row) ++gLoop.overlapMismatches;
    if (!gLoop.checkFlat) continue;
    const std::uintptr_t* cells = FacetRow(ctx->FacetRows, static_cast<std::uint32_t>(i));
    for (std::int32_t j = 0; j < r.width; ++j) {
      const Facet* f = EntryFacet(cells[j]);
      if (!f) continue;
      if (!gLoop.facets.count(f)) {
        ++gLoop.flatMismatches;  // the facet row was written over
      } else if (std::memcmp(row.data() + 4 * j, &f->color, 4) != 0) ++gLoop.flatMismatches;
    }
  }
}

void InitUV(ShadeContext*) { ++gLoop.initUV; }

void CalcColor(ShadeContext* ctx, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t) {
  ++(ctx->vars.firstLayer ? gLoop.firstLayerColours : gLoop.laterLayerColours);
  ctx->outColour = DoubleShade(ctx->facet, x, y);
  ctx->outTransmission = 0x808080FFu;  // half the light passes (bytes 255, 128, 128, 128)
}

// The later-layer painter of single subpixels: marks the facet painted.
void PaintTransFacet1(ShadeContext* ctx);

// The block painters: mark the facet painted where it is still in front.
namespace {
void MarkPainted(ShadeContext* ctx) {
  const auto facet = reinterpret_cast<std::uintptr_t>(ctx->facet);
  for (std::int32_t i = 0; i < ctx->SubpixelRect.height; ++i)
    for (std::int32_t j = 0; j < ctx->SubpixelRect.width; ++j) {
      std::uintptr_t& cell = FacetRow(ctx->FacetRows, static_cast<std::uint32_t>(i))[j];
      if (cell == facet) cell |= 1;
    }
}
}  // namespace

void PaintFacet(ShadeContext* ctx) { MarkPainted(ctx); }
void PaintFacet4(ShadeContext* ctx) { MarkPainted(ctx); }
void PaintDeepFacet(ShadeContext* ctx) { MarkPainted(ctx); }
void PaintTransDeepFacet(ShadeContext* ctx) { MarkPainted(ctx); }
void PaintFirstFacet(ShadeContext* ctx) { MarkPainted(ctx); }
void PaintFirstDeepFacet(ShadeContext* ctx) { MarkPainted(ctx); }
void PaintTransFacet(ShadeContext* ctx) { MarkPainted(ctx); }

void PaintTransFacet1(ShadeContext* ctx) {
  ++gLoop.transPainter;
  MarkPainted(ctx);
}
