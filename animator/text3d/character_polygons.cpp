#include <algorithm>

#include "animator/text3d/character_parts.h"

namespace Glyphar {

namespace {

struct Nesting {
  Fnt_FlatContour* contour = nullptr;
  PointList loop;  // counter-clockwise
  bool wasCounterClockwise = false;
  std::vector<Nesting*> inside;
  int depth = 0;
};

// Each record's depth becomes the longest chain of records around it.
// Relaxed in rounds rather than by walking every chain, which is exponential
// in the nesting; the rounds stop after one per record even where crossing
// contours make the containment circular.
void SetDepths(std::vector<Nesting>& records) {
  for (std::size_t round = 0; round < records.size(); ++round) {
    bool changed = false;
    for (Nesting& r : records)
      for (Nesting* s : r.inside)
        if (s->depth < r.depth + 1) {
          s->depth = r.depth + 1;
          changed = true;
        }
    if (!changed) return;
  }
}

std::vector<Fnt_Shape> Regions(std::vector<Fnt_FlatContour>& contours) {
  std::vector<Nesting> records;
  for (Fnt_FlatContour& c : contours) {
    Nesting r;
    r.contour = &c;
    r.loop = ContourPoints(c);
    if (r.loop.empty()) continue;
    r.wasCounterClockwise = IsCounterClockwise(r.loop);
    if (!r.wasCounterClockwise) std::reverse(r.loop.begin(), r.loop.end());
    records.push_back(std::move(r));
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    for (std::size_t j = i + 1; j < records.size(); ++j) {
      Nesting &r = records[i], &s = records[j];
      if (PointInPolygon(r.loop, s.loop.front()))
        r.inside.push_back(&s);
      else if (PointInPolygon(s.loop, r.loop.front()))
        s.inside.push_back(&r);
    }
  }
  SetDepths(records);
  std::vector<Fnt_Shape> shapes;
  for (Nesting& r : records) {
    if (r.depth % 2 != 0) continue;
    Fnt_Shape shape;
    shape.outer = r.contour;
    if (r.wasCounterClockwise) ReverseContour(*r.contour);
    for (Nesting* h : r.inside) {
      if (h->depth != r.depth + 1) continue;
      shape.holes.push_back(h->contour);
      if (!h->wasCounterClockwise) ReverseContour(*h->contour);
    }
    shapes.push_back(std::move(shape));
  }
  return shapes;
}

}  // namespace

TextShapes BuildTextShapes(const Fnt_TextOutline& outline, double maxLength, double minAngle) {
  TextShapes result;
  result.contours.reserve(outline.size());
  for (const Fnt_GlyphOutline& glyph : outline) {
    std::vector<Fnt_FlatContour> flat;
    flat.reserve(glyph.size());
    for (const Fnt_Contour& c : glyph) flat.push_back(FlattenContour(c, maxLength, minAngle));
    result.contours.push_back(std::move(flat));
  }
  // The shapes point into contours, which no longer grow.
  for (auto& character : result.contours) result.shapes.push_back(Regions(character));
  return result;
}

}  // namespace Glyphar
