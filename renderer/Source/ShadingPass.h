#pragma once
// The passes of a slab: the hidden-surface pass that finds the front facet of
// every subpixel (in depth layers for transparency), the shading pass that
// paints the facets (on one band, or on all threads in bands of about equal
// cost), and the slab driver with its progress display.
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "renderer/Source/ShadeContext.h"

// Facet flags the passes read and write.
constexpr std::uint32_t kGroupCoplanarRule = 0x40000;  // group: a later equal-depth facet does not win

// Fills FacetRows for the slab; true when a later transparency layer may
// hold something.  A later layer draws only marked facets, and only behind
// the previous layer's surface in FrontFacetRows.
bool FirstPass(ShadeContext& ctx, bool first);

// Subpixel rows shaded in the running pass (all threads), for the status.
extern std::atomic<std::uint32_t> gShadedRows;

// The shading pass of one band (or of the whole slab on one thread).
void SecondPass(ShadeContext& ctx, bool first);
// Paints every unpainted facet of the band's rows, each over all of them,
// in the order the rows first show it.
void DrawFacets(ShadeContext& ctx, bool first);
// One facet of DrawFacets.  What it paints depends on the facet and the band
// alone, not on the facets painted before it, so long as the thread's corner
// caches were reset since it last worked on another band: the cached corners
// that a facet reuses are only those it wrote itself.
void PaintBandFacet(ShadeContext& ctx, Facet* f, bool first);
// The facets DrawFacets would paint, in its order.
void ListBandFacets(const ShadeContext& ctx, std::vector<Facet*>& out);
// Whether the band's shading pass is DrawFacets alone (no glow, facets,
// something to shade).
bool PaintsFacetByFacet(const ShadeContext& ctx);
// The context takes the calling render thread's stepper array and row cache.
void UseRenderThreadStorage(ShadeContext& ctx);
// The single-subpixel painters (block edge 1): opaque, and the first layer
// of layered transparency.
void PaintFacet1(ShadeContext& ctx);
void PaintFirstFacet1(ShadeContext& ctx);
// The shading pass of the slab on the frame's render threads.  With
// `shaded`, the thread that ends a band says how many of the slab's sample
// rows from the top are shaded, when more than before; calls on several
// threads may overlap, and one may bring a smaller count than one before it.
// The last rows are not told: the pass has ended then.
using RowsShaded = std::function<void(std::int32_t rows)>;
void SecondPass_MP(ShadeContext& ctx, bool first, const RowsShaded* shaded = nullptr);
// For tests: the thread dealt a band only lists its facets, and every facet
// is painted, one a take, by a thread that joined the band, as the last
// bands' facets are; the pictures must not change.
void SetEveryBandFacetJoined(bool on);

// The passes of the slab set in the context, up to its pixel rows.
void RenderProcess(ShadeContext& ctx);
// The same up to the slab's samples: the hidden surfaces and the shading
// (once, or per transparency layer), without the third pass.  `shaded` is
// told of the shaded rows of a slab without transparency layers as the
// shading pass goes on (see SecondPass_MP).
void ShadeProcess(ShadeContext& ctx, const RowsShaded* shaded = nullptr);
// Opens the progress display of a shading pass; resets gShadedRows.
void StatusSecondPass(ShadeContext& ctx);
