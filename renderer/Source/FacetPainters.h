#pragma once
// The block painters: each rasterises the context's current facet over the
// band in blocks of the group's sampling grid, shades each block once with
// CalcColor and writes (or, with layered transparency, composites) it into
// the frame buffers.  The single-subpixel painters of the opaque and the
// first layer are the shading pass's own (ShadingPass.h).
#include "renderer/Source/LaterStage.h"

struct ShadeContext;

LATER_STAGE void PaintFacet(ShadeContext* ctx);
LATER_STAGE void PaintFacet4(ShadeContext* ctx);
LATER_STAGE void PaintDeepFacet(ShadeContext* ctx);
LATER_STAGE void PaintTransFacet1(ShadeContext* ctx);
LATER_STAGE void PaintTransDeepFacet(ShadeContext* ctx);
// The painters of transparency layers.
LATER_STAGE void PaintFirstFacet(ShadeContext* ctx);
LATER_STAGE void PaintFirstDeepFacet(ShadeContext* ctx);
LATER_STAGE void PaintTransFacet(ShadeContext* ctx);
