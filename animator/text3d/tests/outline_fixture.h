#pragma once
// Synthetic glyph outlines read from tests/data: lines "M x y" start a
// contour, "L x y", "Q cx cy x y" and "C c1x c1y c2x c2y x y" add segments,
// "Z" (or the next M, or the end) closes it with a line when it is open.
#include <string>

#include "animator/text3d/bvl_quad_curve.h"
#include "animator/text3d/glyph_outline.h"
#include "animator/text3d/mod_part.h"

namespace Glyphar::testing {

Fnt_GlyphOutline ReadOutline(const std::string& name);

// The first contour of a fixture, flattened with the default settings.
Fnt_FlatContour FlatFixture(const std::string& name);

// A flattened contour of one line piece per edge of the loop.
Fnt_FlatContour FlatLoop(const PointList& loop);

// Every vertex and facet of a part, facets as lists of positions.
struct PartMesh {
  std::vector<Bvl_Point> vertices;
  std::vector<IndexList> facets;
};
PartMesh ReadPart(const Mod_Part& part);

// The parts welded by position (within 1e-6): true when every edge is used
// by exactly two facets, once in each direction; volume is the signed volume.
struct SolidCheck {
  bool closed = false;
  double volume = 0;
  std::string problem;
};
SolidCheck CheckSolid(const std::vector<const Mod_Part*>& parts);

}  // namespace Glyphar::testing
