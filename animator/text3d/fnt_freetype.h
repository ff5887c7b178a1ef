#pragma once
// What the system and Type 1 fonts share of FreeType: the library, and the
// walk of a glyph's outline into contours through a point mapping.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "animator/text3d/glyph_outline.h"

namespace Glyphar {

// Made on first use, kept for the program run; null when FreeType fails.
FT_Library FreeTypeLibrary();

// An affine map of FreeType's points: x' = xx x + xy y + dx, y' = yx x + yy y + dy.
struct Fnt_PointMap {
  double xx = 1, xy = 0, yx = 0, yy = 1, dx = 0, dy = 0;
  Point operator()(const FT_Vector& v) const {
    const double x = double(v.x), y = double(v.y);
    return Point(xx * x + xy * y + dx, yx * x + yy * y + dy);
  }
};

// Lines, quadratics and cubics as FreeType gives them (the implied on-curve
// points of TrueType already in); a contour that does not end at its start
// gets a closing line, one that does gets none.
Fnt_GlyphOutline DecomposeOutline(const FT_Outline& outline, const Fnt_PointMap& map);

}  // namespace Glyphar
