#pragma once
// The light glow along the view rays of a slab, for the first layer or a
// later one, with one subpixel per pixel (1) or more.
#include "renderer/Source/LaterStage.h"

struct ShadeContext;

LATER_STAGE void PaintFirstGlow1(ShadeContext* ctx);
LATER_STAGE void PaintTransGlow1(ShadeContext* ctx);
LATER_STAGE void PaintFirstGlow(ShadeContext* ctx);
LATER_STAGE void PaintTransGlow(ShadeContext* ctx);
