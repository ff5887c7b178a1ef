#include "render_loop_doubles.h"

#include <cstring>

#include "renderer/Source/BackgroundFill.h"
#include "renderer/Source/CalcColor.h"
#include "renderer/Source/FacetPainters.h"
#include "renderer/Source/FrameBuffer.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/ShadeContext.h"

RenderLoopDouble gLoop;

std::uint32_t DoubleShade(const void* facet, std::int32_t x, std::int32_t y) {
  std::uint32_t c;
  std::memcpy(&c, &static_cast<const Facet*>(facet)->color, 4);
  return (c & 0x00FFFFFFu) | (static_cast<std::uint32_t>((x * 7 + y * 13) & 0xFF) << 24);
}

void OpenOutput(UFFileRec*) { ++gLoop.opens; }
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

void ReadBackground(FrameBufferRec* frame) {
  ++gLoop.backgrounds;
  frame->backgroundDone = 1;
}

void InitUV(ShadeContext*) { ++gLoop.initUV; }

void CalcColor(ShadeContext* ctx, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t) {
  ++(ctx->vars.firstLayer ? gLoop.firstLayerColours : gLoop.laterLayerColours);
  ctx->outColour = DoubleShade(ctx->facet, x, y);
  ctx->outTransmission = 0x808080FFu;  // half the light passes (bytes 255, 128, 128, 128)
}

// The later-layer painter of single subpixels: marks the facet painted.
void PaintTransFacet1(ShadeContext* ctx) {
  ++gLoop.transPainter;
  const auto facet = reinterpret_cast<std::uintptr_t>(ctx->facet);
  for (std::int32_t i = 0; i < ctx->SubpixelRect.height; ++i)
    for (std::int32_t j = 0; j < ctx->SubpixelRect.width; ++j) {
      std::uintptr_t& cell = FacetRow(ctx->FacetRows, static_cast<std::uint32_t>(i))[j];
      if (cell == facet) cell |= 1;
    }
}
