#pragma once
// The block painters: each rasterises the context's current facet over the
// band in blocks of the group's sampling grid, shades each block once with
// CalcColor and writes (or, with layered transparency, composites) it into
// the frame buffers.  The single-subpixel painters of the opaque and the
// first layer are the shading pass's own (ShadingPass.h).
#include <cstdint>

struct ShadeContext;

void PaintFacet(ShadeContext* ctx);
void PaintFacet4(ShadeContext* ctx);
void PaintDeepFacet(ShadeContext* ctx);
void PaintTransFacet1(ShadeContext* ctx);
void PaintTransDeepFacet(ShadeContext* ctx);
// The painters of transparency layers.
void PaintFirstFacet(ShadeContext* ctx);
void PaintFirstDeepFacet(ShadeContext* ctx);
void PaintTransFacet(ShadeContext* ctx);

// Composites a new layer (colour a, transmission t) behind what a subpixel
// holds (colour c, transmission T): what shows through the front layers is
// added, the transmissions multiply.  Nothing in the GI buffer pass or for a
// new colour of alpha 0.
void ApplyTransColor(std::uint32_t* c, std::uint32_t* T, std::uint32_t a, std::uint32_t t);
// Whether something behind a subpixel can still show: not behind an opaque
// transmission word, nor behind saturated white with a set transmission.
bool StillTransmits(std::uint32_t colour, std::uint32_t transmission);
// A painted subpixel's colour word without layered transparency: bit 0 set,
// one less in the odd columns of its block (the output stage reads the mark).
inline std::uint32_t MarkedColour(std::uint32_t c, std::int32_t blockColumn) {
  if (c == 0) return 0;
  return (blockColumn & 1) ? (c - 1) | 1 : c | 1;
}
