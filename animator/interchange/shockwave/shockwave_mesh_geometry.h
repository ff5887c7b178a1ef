#pragma once
// A group's display mesh as an authored mesh: the face colour table, the
// triangle count (triangles and quads split along their first diagonal,
// degenerate ones dropped), positions, normals (given, or the corners'
// positions for the compiler's crease normals), per-face materials and the
// texture layers' projected coordinates.
#include <array>
#include <cstdint>
#include <vector>

#include "animator/display/drawing/projection_params.h"
#include "animator/interchange/u3d/u3d_author.h"

struct PolygonSet;
struct VertexList;

// Distinct face colours (R, G, B) in first-seen order, the default colour
// and the index found last.
class ShockWaveColourTable {
 public:
  using Colour = std::array<std::uint8_t, 3>;
  Colour defaultColour{255, 255, 255};

  void Add(const Colour& c);
  // Its index (the last found tried first); 0 for a colour not there.
  std::uint32_t IndexOf(const Colour& c);
  std::uint32_t Size() const { return std::uint32_t(colours_.size()); }
  const Colour& At(std::uint32_t i) const { return i < colours_.size() ? colours_[i] : defaultColour; }
  // At least one material.
  std::uint32_t MaterialCount() const { return std::max<std::uint32_t>(1, Size()); }

 private:
  std::vector<Colour> colours_;
  std::uint32_t last_ = 0;
};

// Half the length of (a - b) x (a - c) against 100 x 2^-23, in doubles.
bool ShockWaveTriangleCounts(const double a[4], const double b[4], const double c[4]);

// The triangles of the polygon set that count on the vertex list; each
// polygon's colour goes into the table unless the group has one colour.
std::uint32_t ShockWaveCountTriangles(const PolygonSet& polygons, const VertexList& vertices, bool singleColour,
                                      ShockWaveColourTable* table);

struct ShockWaveMeshSources {
  const PolygonSet* polygons = nullptr;
  // The display mesh's own vertices: the triangle count and the degenerate
  // test of the face walk both use them, so the faces never exceed the count.
  const VertexList* ownVertices = nullptr;
  // What the positions and normals are taken from (deformed, or the own).
  const VertexList* positions = nullptr;
  const VertexList* normals = nullptr;
  // Texture-reference list; one shorter than the positions is not read past
  // its end: the coordinates are then projected from the own vertices.
  const VertexList* textureReference = nullptr;
  std::vector<ProjectionParams> layers;
  bool crease = false;
  bool singleColour = false;
  bool weights = false;  // room for per-vertex bone weights
};

// Describes, allocates and fills the mesh; the triangle count is returned
// (0: nothing was allocated).
std::uint32_t ShockWaveBuildMesh(const ShockWaveMeshSources& sources, ShockWaveColourTable& table,
                                 U3D::AuthorMesh& mesh);
