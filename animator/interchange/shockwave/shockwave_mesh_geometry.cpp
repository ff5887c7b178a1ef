/*
 * Turns a polygon set into the faces, positions, normals and texture coordinates of an authored
 * mesh. A first walk counts the usable triangles and collects their colours; the mesh is allocated
 * from that count, and a second walk with the same test writes the faces. Both walks must split
 * and reject polygons alike, or the faces written would no longer match the space allocated.
 * Material indices come from the colour table, so it has to be filled before any face is set.
 */
#include "animator/interchange/shockwave/shockwave_mesh_geometry.h"

#include <cmath>
#include <iostream>

#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/interchange/shockwave/shockwave_engine_exception.h"

namespace {

constexpr double kSmallestArea = 1.1920928955078125e-05;  // 100 x 2^-23

// Byte 0, the alpha, is skipped. A polygon beyond the end of the colour list is white.
ShockWaveColourTable::Colour ColourOf(const PolygonSet& polygons, std::int32_t p) {
  if (std::size_t(p) >= polygons.colours.size()) return {255, 255, 255};
  const auto& argb = polygons.colours[std::size_t(p)];
  return {argb[1], argb[2], argb[3]};
}

// Calls take(k0, k1, k2) for each triangle of polygon p: a triangle, or the
// two halves (k0, k1, k2) and (k2, k3, k0) of a quad; other sizes give none.
template <class Take>
void TrianglesOf(const PolygonSet& polygons, std::int32_t p, Take take) {
  const std::int32_t n = polygons.VertexCountOf(p);
  const std::int32_t* k = polygons.IndicesOf(p);
  if (n == 3) {
    take(k[0], k[1], k[2]);
  } else if (n == 4) {
    take(k[0], k[1], k[2]);
    take(k[2], k[3], k[0]);
  }
}

// The indices are checked before any vertex is fetched, so a polygon naming a vertex outside the
// list is dropped like a degenerate one.
bool Counts(const VertexList& vertices, std::int32_t i, std::int32_t j, std::int32_t k) {
  const std::int32_t count = vertices.Count();
  if (i < 0 || j < 0 || k < 0 || i >= count || j >= count || k >= count) return false;
  double a[4], b[4], c[4];
  vertices.Get(i, a);
  vertices.Get(j, b);
  vertices.Get(k, c);
  return ShockWaveTriangleCounts(a, b, c);
}

}  // namespace

// A colour keeps the index it was first given, since new ones are only appended.
void ShockWaveColourTable::Add(const Colour& c) {
  for (const Colour& known : colours_)
    if (known == c) return;
  colours_.push_back(c);
}

std::uint32_t ShockWaveColourTable::IndexOf(const Colour& c) {
  // Neighbouring faces often share a colour, so the last hit saves the search. The range test also
  // covers an empty table, where last_ is 0 but there is no entry 0.
  if (last_ < colours_.size() && colours_[last_] == c) return last_;
  for (std::uint32_t i = 0; i < colours_.size(); ++i)
    if (colours_[i] == c) return last_ = i;
  return 0;
}

// The fourth component is ignored. A right triangle with legs of 0.004 has area 0.000008 and is
// dropped; legs of 0.005 give 0.0000125 and it counts. A NaN coordinate fails the comparison and
// drops the triangle too.
bool ShockWaveTriangleCounts(const double a[4], const double b[4], const double c[4]) {
  const double u[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  const double v[3] = {a[0] - c[0], a[1] - c[1], a[2] - c[2]};
  const double x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
  return std::sqrt(x * x + y * y + z * z) / 2 >= kSmallestArea;
}

std::uint32_t ShockWaveCountTriangles(const PolygonSet& polygons, const VertexList& vertices, bool singleColour,
                                      ShockWaveColourTable* table) {
  std::uint32_t count = 0;
  for (std::int32_t p = 0; p < polygons.PolygonCount(); ++p)
    TrianglesOf(polygons, p, [&](std::int32_t i, std::int32_t j, std::int32_t k) {
      // Returning before the colour is added keeps colours seen only on dropped triangles from
      // becoming unused materials.
      if (!Counts(vertices, i, j, k)) return;
      ++count;
      if (!singleColour && table) table->Add(ColourOf(polygons, p));
    });
  return count;
}

std::uint32_t ShockWaveBuildMesh(const ShockWaveMeshSources& s, ShockWaveColourTable& table, U3D::AuthorMesh& mesh) {
  const std::uint32_t faces = ShockWaveCountTriangles(*s.polygons, *s.ownVertices, s.singleColour, &table);
  if (faces == 0) return 0;
  const std::int32_t positions = s.positions->Count();
  // Positions come from the deformed list; a face naming a vertex it lacks
  // cannot be written.
  if (positions < s.ownVertices->Count()) throw ShockWaveEngineX(U3D::kCodeInvalidRange);
  const VertexList* reference = s.textureReference;
  // The own vertices serve as the replacement only if they cover every position; otherwise the
  // positions project themselves. Either way the coordinate loop at the end can read one reference
  // vertex per position.
  if (!s.layers.empty() && (!reference || reference->Count() < positions)) {
    if (reference) std::cerr << "WARNING: texture list shorter than vertices, projected from positions\n";
    reference = s.ownVertices->Count() >= positions ? s.ownVertices : s.positions;
  }
  U3D::MeshDescription d;
  d.faces = faces;
  d.positions = std::uint32_t(positions);
  // With crease each face gets three normals of its own, so 10 faces need 30; otherwise the given
  // list sets the number.
  d.normals = s.crease ? 3 * faces : std::uint32_t(s.normals ? s.normals->Count() : 0);
  // Layers beyond the mesh's limit are left out.
  d.layers = std::uint32_t(std::min<std::size_t>(s.layers.size(), U3D::kMaxLayers));
  for (std::uint32_t l = 0; l < d.layers; ++l) d.layerCoordinates[l] = std::uint32_t(positions);
  d.weights = s.weights;
  ShockWaveCheck(mesh.Allocate(d));

  // Counts written faces, not polygons: a quad can advance it by two and a dropped triangle not at
  // all.
  std::uint32_t k = 0;
  // Corner indices can serve as normal indices only when there is a normal for every position;
  // with fewer, the corners all name normal 0.
  const bool ownNormals = !s.crease && d.normals >= std::uint32_t(positions);
  for (std::int32_t p = 0; p < s.polygons->PolygonCount(); ++p)
    TrianglesOf(*s.polygons, p, [&](std::int32_t i, std::int32_t j, std::int32_t c) {
      if (!Counts(*s.ownVertices, i, j, c) || k >= faces) return;
      const std::uint32_t corners[3] = {std::uint32_t(i), std::uint32_t(j), std::uint32_t(c)};
      const std::uint32_t creased[3] = {3 * k, 3 * k + 1, 3 * k + 2};
      const std::uint32_t none[3] = {0, 0, 0};
      const std::uint32_t material = s.singleColour ? 0 : table.IndexOf(ColourOf(*s.polygons, p));
      ShockWaveCheck(mesh.SetFace(k, material, corners, s.crease ? creased : ownNormals ? corners : none));
      // Texture faces reuse the position indices, which is why each layer was described with as
      // many coordinates as positions.
      for (std::uint32_t l = 0; l < d.layers; ++l) ShockWaveCheck(mesh.SetTextureFace(l, k, corners));
      if (s.crease)
        for (int n = 0; n < 3; ++n) {
          double v[4];
          s.positions->Get(std::int32_t(corners[n]), v);
          const float xyz[3] = {float(v[0]), float(v[1]), float(v[2])};
          // The slot matches the creased indices given to SetFace: face 2 uses 6, 7 and 8.
          ShockWaveCheck(mesh.SetNormal(3 * k + n, xyz));
        }
      ++k;
    });
  for (std::int32_t i = 0; i < positions; ++i) {
    double v[4];
    s.positions->Get(i, v);
    const float xyz[3] = {float(v[0]), float(v[1]), float(v[2])};
    ShockWaveCheck(mesh.SetPosition(std::uint32_t(i), xyz));
  }
  if (!s.crease && s.normals)
    for (std::int32_t i = 0; i < s.normals->Count(); ++i) {
      double v[4];
      s.normals->Get(i, v);
      const float xyz[3] = {float(v[0]), float(v[1]), float(v[2])};
      ShockWaveCheck(mesh.SetNormal(std::uint32_t(i), xyz));
    }
  for (std::uint32_t l = 0; l < d.layers; ++l)
    for (std::int32_t i = 0; i < positions; ++i) {
      double v[4];
      // The vertex is fetched again for each layer, so one layer's projection never feeds the
      // next.
      reference->Get(i, v);
      s.layers[l].TextureCoordinates(0, v[0], v[1], v[2]);
      ShockWaveCheck(mesh.SetTextureCoordinate(l, std::uint32_t(i), float(v[0]), float(v[1])));
    }
  return faces;
}
