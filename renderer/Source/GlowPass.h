#pragma once
// The light glow along the view rays of a slab, for the first layer or a
// later one, with one subpixel per pixel (1) or more.
#include <cstdint>

struct Facet;
struct ShadeContext;

void PaintFirstGlow1(ShadeContext* ctx);
void PaintTransGlow1(ShadeContext* ctx);
void PaintFirstGlow(ShadeContext* ctx);
void PaintTransGlow(ShadeContext* ctx);

// The glow of subpixel (x, y) between the previous layer's surface (the
// front entry's facet) and the facet's (or the far end of the view ray
// without one): packed colour and transmission words, false (both 0) when
// no light contributed.  The dither seed advances for a found glow.
bool CalcTransGlow(const Facet* facet, std::uintptr_t frontEntry, std::int32_t x, std::int32_t y,
                   std::uint32_t* colour, std::uint32_t* transmission, std::uint32_t* seed);
// The same from the eye.
bool CalcFirstGlow(const Facet* facet, std::int32_t x, std::int32_t y, std::uint32_t* colour,
                   std::uint32_t* transmission, std::uint32_t* seed);
