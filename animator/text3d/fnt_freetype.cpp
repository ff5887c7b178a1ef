/*
 * Converts FreeType outlines into the glyph records through FreeType's decomposition callbacks.
 * DecomposeOutline passes a Walk as user data; each callback maps its points, appends a segment to
 * the newest contour and moves the current point on.
 */
#include "animator/text3d/fnt_freetype.h"

namespace Glyphar {

FT_Library FreeTypeLibrary() {
  // Made once, on first use; a failure is kept too, so later calls return null without another
  // try.
  static FT_Library library = [] {
    FT_Library made = nullptr;
    return FT_Init_FreeType(&made) == 0 ? made : nullptr;
  }();
  return library;
}

namespace {

struct Walk {
  const Fnt_PointMap* map;
  Fnt_GlyphOutline outline;
  Point start, current;
  bool open = false;
  std::size_t segmentsHint = 0;

  void Close() {
    // Adds the closing line only when the contour ends away from its start, which avoids a segment
    // of zero length.
    if (open && (current.x != start.x || current.y != start.y)) outline.back().push_back(MakeLine(current, start));
    open = false;
  }
};

int MoveTo(const FT_Vector* to, void* user) {
  auto& w = *static_cast<Walk*>(user);
  // Must precede the new contour, since Close appends to the last one.
  w.Close();
  w.outline.emplace_back();
  w.outline.back().reserve(w.segmentsHint);
  w.start = w.current = (*w.map)(*to);
  w.open = true;
  // A nonzero result would stop the decomposition.
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  auto& w = *static_cast<Walk*>(user);
  const Point end = (*w.map)(*to);
  w.outline.back().push_back(MakeLine(w.current, end));
  w.current = end;
  return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto& w = *static_cast<Walk*>(user);
  const Point end = (*w.map)(*to);
  w.outline.back().push_back(MakeQuadratic(w.current, (*w.map)(*control), end));
  w.current = end;
  return 0;
}

int CubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
  auto& w = *static_cast<Walk*>(user);
  const Point end = (*w.map)(*to);
  w.outline.back().push_back(MakeCubic(w.current, (*w.map)(*control1), (*w.map)(*control2), end));
  w.current = end;
  return 0;
}

}  // namespace

Fnt_GlyphOutline DecomposeOutline(const FT_Outline& outline, const Fnt_PointMap& map) {
  static const FT_Outline_Funcs funcs = {MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  // Each contour gets about its share of the points as segments.
  const std::size_t share = outline.n_contours > 0 ? std::size_t(outline.n_points / outline.n_contours) + 2 : 0;
  Walk walk{&map, {}, {}, {}, false, share};
  walk.outline.reserve(std::size_t(outline.n_contours));
  FT_Outline copy = outline;
  FT_Outline_Decompose(&copy, &funcs, &walk);
  // No further MoveTo follows the last contour, so it is closed here.
  walk.Close();
  return std::move(walk.outline);
}

}  // namespace Glyphar
