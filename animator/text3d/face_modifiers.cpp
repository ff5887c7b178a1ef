/*
 * Builds the flat front and back faces of a character as triangle meshes, one piece per shape.
 * Each shape's outer loop and holes go into one point list, are triangulated and placed at a
 * single depth. The queries then present the pieces as one mesh by running through them in order
 * and shifting vertex numbers. A shape that can't be meshed raises an exception, which ends the
 * face's construction.
 */
#include "animator/text3d/mod_part.h"

#include "animator/vectorart/triangulation.h"

namespace Glyphar {

// The value holds red in bits 16 to 23, then green, then blue; higher bits are ignored. 0xFF8000
// gives 1, about 0.502 and 0.
RGBColor PartColorFromControl(std::uint32_t value) {
  return {float((value >> 16) & 0xFF) / 255.0f, float((value >> 8) & 0xFF) / 255.0f, float(value & 0xFF) / 255.0f};
}

namespace {

// Loops share one point list and keep only indices into it: after an outer loop of 4 points, a
// hole of 3 gets 4, 5 and 6.
void AppendLoop(TriangulationInput& input, const PointList& loop, IndexList& indices) {
  for (const Point& p : loop) {
    indices.push_back(std::int32_t(input.points.size()));
    input.points.push_back({p.x, p.y});
  }
}

// Triangulates without refinement; a front piece turns the triangles over.
Mod_FacePiece Triangulate(const TriangulationInput& input, float z, bool front) {
  TriangulationOutput output;
  TriangulatePolygon(input, output, false);
  // An empty result is the triangulation's failure: the face would be open.
  if (input.points.size() >= 3 && output.triangles.empty()) throw Mod_CantTriangulateX();
  Mod_FacePiece piece;
  piece.vertices.reserve(output.points.size());
  // Vertices come from the output's points, not the input's, because the facets take the output's
  // indices.
  for (const TriangulationPoint& p : output.points) piece.vertices.push_back({p.x, p.y, double(z)});
  piece.facets.reserve(output.triangles.size());
  for (const auto& t : output.triangles)
    piece.facets.push_back(front ? IndexList{t[2], t[1], t[0]} : IndexList{t[0], t[1], t[2]});
  return piece;
}

Mod_FacePiece ShapePiece(const Fnt_Shape& shape, float z, bool front) {
  if (ContourSelfIntersects(*shape.outer)) throw Mod_SelfIntersectingX();
  TriangulationInput input;
  AppendLoop(input, ContourPoints(*shape.outer), input.outer);
  // Sized before the loop, which fills each hole's entry by index.
  input.holes.resize(shape.holes.size());
  for (std::size_t k = 0; k < shape.holes.size(); ++k) {
    const Fnt_FlatContour& hole = *shape.holes[k];
    if (ContourSelfIntersects(hole)) throw Mod_SelfIntersectingX();
    if (!HoleStartsInside(*shape.outer, hole)) throw Mod_InvalidCurvesX();
    AppendLoop(input, ContourPoints(hole), input.holes[k]);
  }
  return Triangulate(input, z, front);
}

// Drops the loop's first offsetStart points: with 10 points and a start of 6, the last 4 form the
// ring.
PointList RingOf(const Bvl_Loop& loop) { return PointList(loop.points.begin() + loop.offsetStart, loop.points.end()); }

Mod_FacePiece RingPiece(const Bvl_Shape& shape, float z) {
  const PointList outer = RingOf(shape.outer);
  if (LoopSelfIntersects(outer)) throw Mod_SelfIntersectingX();
  TriangulationInput input;
  AppendLoop(input, outer, input.outer);
  input.holes.resize(shape.holes.size());
  for (std::size_t k = 0; k < shape.holes.size(); ++k) AppendLoop(input, RingOf(shape.holes[k]), input.holes[k]);
  return Triangulate(input, z, false);
}

}  // namespace

std::int32_t Mod_Face::NumVertices() const {
  std::size_t n = 0;
  for (const auto& p : pieces_) n += p.vertices.size();
  return std::int32_t(n);
}

std::int32_t Mod_Face::NumFacets() const {
  std::size_t n = 0;
  for (const auto& p : pieces_) n += p.facets.size();
  return std::int32_t(n);
}

void Mod_Face::GetVertex(std::int32_t index, Bvl_Point& position) const {
  if (index < 0) return;
  auto i = std::size_t(index);
  for (const auto& p : pieces_) {
    if (i < p.vertices.size()) {
      position = p.vertices[i];
      return;
    }
    i -= p.vertices.size();
  }
}

void Mod_Face::GetFacet(std::int32_t index, IndexList& vertices) const {
  // Cleared before the range checks, so an index out of range yields an empty list.
  vertices.clear();
  if (index < 0) return;
  auto f = std::size_t(index);
  std::int32_t offset = 0;
  for (const auto& p : pieces_) {
    if (f < p.facets.size()) {
      // Each piece numbers its vertices from 0; the offset is the vertex count of the pieces
      // before it.
      for (std::int32_t v : p.facets[f]) vertices.push_back(v + offset);
      return;
    }
    f -= p.facets.size();
    offset += std::int32_t(p.vertices.size());
  }
}

void Mod_Face::GetVertexNormal(std::int32_t index, Bvl_Point& normal) const {
  // The normal is the same for the whole face, so no piece is looked up and the range needs its
  // own test.
  if (index < 0 || index >= NumVertices()) return;
  normal = {0, 0, normalZ_};
}

Mod_FrontFace::Mod_FrontFace(const std::vector<Fnt_Shape>& shapes, float z, const RGBColor& color)
    : Mod_Face(color, -1) {
  // The reversed triangles go with the normal of -1 given above; change both together or neither.
  for (const Fnt_Shape& s : shapes) pieces_.push_back(ShapePiece(s, z, true));
}

Mod_BackFace::Mod_BackFace(const std::vector<Fnt_Shape>& shapes, float z, const RGBColor& color)
    : Mod_Face(color, 1) {
  for (const Fnt_Shape& s : shapes) pieces_.push_back(ShapePiece(s, z, false));
}

Mod_BackFace::Mod_BackFace(const std::vector<Bvl_Shape>& shapes, float z, const RGBColor& color)
    : Mod_Face(color, 1) {
  for (const Bvl_Shape& s : shapes) pieces_.push_back(RingPiece(s, z));
}

}  // namespace Glyphar
