#pragma once
// The meshes the sides and bevels are made of: a strip of positions,
// normals and corners (a corner pairs a position with a normal, so a sharp
// crease can give one position two normals), and lists of such meshes that
// number their vertices and facets one after the other.
#include <cstdint>
#include <utility>
#include <vector>

#include "animator/text3d/bvl_quad_curve.h"
#include "animator/text3d/glyph_outline.h"

namespace Glyphar {

using IndexList = std::vector<std::int32_t>;

struct Mod_StripMesh {
  std::vector<Bvl_Point> positions;
  std::vector<Bvl_Point> normals;  // unit length
  std::vector<std::pair<std::int32_t, std::int32_t>> corners;  // position, normal
  std::vector<IndexList> faces;  // corner indices, three or four

  std::int32_t VertexCount() const { return std::int32_t(corners.size()); }
  std::int32_t FacetCount() const { return std::int32_t(faces.size()); }
  Bvl_Point Position(std::int32_t vertex) const { return positions[std::size_t(corners[std::size_t(vertex)].first)]; }
  Bvl_Point Normal(std::int32_t vertex) const { return normals[std::size_t(corners[std::size_t(vertex)].second)]; }
  void AppendFacet(std::int32_t facet, IndexList& out, std::int32_t offset) const {
    for (std::int32_t c : faces[std::size_t(facet)]) out.push_back(c + offset);
  }
};

// Meshes numbered one after the other: a facet's indices are its mesh's own
// plus the vertex counts of the meshes before it.  Indices must be in range.
template <class Mesh>
struct Mod_MeshList {
  std::vector<Mesh> items;

  std::int32_t VertexCount() const {
    std::int32_t n = 0;
    for (const Mesh& m : items) n += m.VertexCount();
    return n;
  }
  std::int32_t FacetCount() const {
    std::int32_t n = 0;
    for (const Mesh& m : items) n += m.FacetCount();
    return n;
  }
  Bvl_Point Position(std::int32_t vertex) const {
    const auto [mesh, local] = Holding(vertex);
    return mesh->Position(local);
  }
  Bvl_Point Normal(std::int32_t vertex) const {
    const auto [mesh, local] = Holding(vertex);
    return mesh->Normal(local);
  }
  void AppendFacet(std::int32_t facet, IndexList& out, std::int32_t offset) const {
    for (const Mesh& m : items) {
      if (facet < m.FacetCount()) return m.AppendFacet(facet, out, offset);
      facet -= m.FacetCount();
      offset += m.VertexCount();
    }
  }

 private:
  std::pair<const Mesh*, std::int32_t> Holding(std::int32_t vertex) const {
    for (const Mesh& m : items) {
      if (vertex < m.VertexCount()) return {&m, vertex};
      vertex -= m.VertexCount();
    }
    return {&items.back(), vertex};
  }
};

// The bevel between a loop and its offset ring: per link a column from the
// outline point at depth a to the ring corner at depth b along a quadratic
// profile, sampled in stepCount + 1 steps; neighbouring columns stitched,
// the last to the first.
class Bvl_ProfileStrip : public Mod_StripMesh {
 public:
  // Profile flag clear.  The smooth flag and angle are not used by bevels.
  Bvl_ProfileStrip(const Bvl_Loop& loop, float depthA, float depthB, bool smooth, double smoothingAngle,
                   std::uint16_t stepCount);
  // With the flag clear the faces are turned over, for the back.
  Bvl_ProfileStrip(const Bvl_Loop& loop, float depthA, float depthB, bool smooth, double smoothingAngle,
                   std::uint16_t stepCount, bool profileFlag);

 private:
  void Build(const Bvl_Loop& loop, float depthA, float depthB, std::uint16_t stepCount, bool profileFlag);
};

// A band of quadrilaterals along a run of points between two depths.  With
// smooth set, interior points that turn by more than smoothingAngle keep a
// normal on each side.
class Mod_SideStrip : public Mod_StripMesh {
 public:
  Mod_SideStrip(const PointList& run, float depthA, float depthB, bool smooth, double smoothingAngle);
  std::int32_t baseNormalCount = 0;
};

// The side of one closed loop: one strip per flattened piece, or one over a
// bevel loop's ring; the seams between strips are smoothed unless smooth is
// set and they turn by more than smoothingAngle.
class Mod_LoopSide : public Mod_MeshList<Mod_SideStrip> {
 public:
  Mod_LoopSide(const Fnt_FlatContour& contour, float depthA, float depthB, bool smooth, double smoothingAngle);
  Mod_LoopSide(const Bvl_Loop& loop, float depthA, float depthB, bool smooth, double smoothingAngle);

 private:
  void SmoothSeams(bool smooth, double smoothingAngle);
};

// The angle in degrees between two directions, 0 for a straight run.
double TurnAngle(const Point& u, const Point& w);

}  // namespace Glyphar
