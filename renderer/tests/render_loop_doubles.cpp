#include "render_loop_doubles.h"

#include "later_stage_doubles.h"

#include <cstring>

#include "renderer/Source/OutputStage.h"
#include "renderer/Source/ShadeContext.h"

RenderLoopDouble gLoop;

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
