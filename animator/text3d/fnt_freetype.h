#pragma once
// What the system and Type 1 fonts share of FreeType: the library, and the
// walk of a glyph's outline into contours through a point mapping.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <functional>

#include "animator/text3d/glyph_outline.h"

namespace Glyphar {

// Made on first use, kept for the program run; null when FreeType fails.
FT_Library FreeTypeLibrary();

// Lines, quadratics and cubics as FreeType gives them (the implied on-curve
// points of TrueType already in); a contour that does not end at its start
// gets a closing line, one that does gets none.
Fnt_GlyphOutline DecomposeOutline(const FT_Outline& outline, const std::function<Point(const FT_Vector&)>& map);

}  // namespace Glyphar
