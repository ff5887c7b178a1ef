#pragma once
// NURBS surface records: patches over one shared list of homogeneous control
// points, trim loops, and a pending tessellator whose outputs (edge table,
// vertices, normals, texture coordinates, polygons, parameters) a display
// mesh shows in place of its own geometry.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/display/drawing/edge_table.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/display/surface/nurb_services.h"
#include "animator/display/vertex/vertex_list.h"

// Where a tessellated vertex lies on the surface.
constexpr std::int32_t kNoPatch = -1;
struct ParameterRecord {
  std::int32_t patch = 0;
  float u = 0;
  float v = 0;
};

// A new array with a copy of the count records (empty for a count below 1
// or no records).
std::vector<ParameterRecord> CopySampleArray(const ParameterRecord* samples, std::int32_t count);

struct NURBSPatch {
  std::int32_t tag1 = 2;  // carried unchanged
  std::int32_t tag2 = 2;
  std::int32_t degreeU = 0;
  std::int32_t degreeV = 0;
  std::int32_t knotCountU = 0;  // count u + degree u + 1
  std::vector<double> knotsU;
  std::int32_t knotCountV = 0;
  std::vector<double> knotsV;
  std::int32_t countU = 0;  // rows
  std::int32_t countV = 0;  // columns
  // Row-major indices into the surface's control points: (r, c) is entry
  // c + r * count v.
  std::vector<std::int32_t> grid;

  void Reset();
  // Stores the six values, every knot 1.0 and the grid 0, 1, ... count u x
  // count v - 1 (none when that is 0 or less).
  void Setup(std::int32_t tag1, std::int32_t degreeU, std::int32_t countU, std::int32_t tag2, std::int32_t degreeV,
             std::int32_t countV);
  // The grid entry; 0 without a grid or outside it.
  std::int32_t ControlIndex(std::int32_t row, std::int32_t column) const;
  // Degrees, counts and knot counts above 0, each count above its degree,
  // each knot count equal to count + degree + 1 and held whole, and every
  // grid entry one of the surface's `controlPointCount` points: only such a
  // patch can be evaluated.
  bool IsValid(std::int32_t controlPointCount) const;
  std::unique_ptr<NURBSPatch> Copy() const { return std::make_unique<NURBSPatch>(*this); }
};

struct NURBSCurve {
  std::int32_t tag = 0;
  std::int32_t degree = 0;
  std::int32_t knotCount = 0;
  std::vector<double> knots;
  std::int32_t count = 0;
  std::vector<std::int32_t> indices;
  std::unique_ptr<NURBSCurve> Copy() const { return std::make_unique<NURBSCurve>(*this); }
};

struct TrimLoop {
  std::vector<std::unique_ptr<NURBSCurve>> curves;
  std::unique_ptr<VertexList> controlPoints;
  std::unique_ptr<TrimLoop> Copy() const;
  void Free();
};

struct NURBSurfaceData {
  std::vector<std::unique_ptr<NURBSPatch>> patches;
  std::unique_ptr<VertexList> controlPoints;  // (x, y, z, w), shared by the patches
  std::vector<std::unique_ptr<TrimLoop>> trimLoops;
  std::unique_ptr<NURBTesselator> pendingTessellator;
  std::unique_ptr<EdgeTable> edgeTable;
  std::unique_ptr<VertexList> vertices;
  std::unique_ptr<VertexList> normals;
  std::unique_ptr<VertexList> textureCoordinates;
  std::unique_ptr<PolygonSet> polygons;
  std::int32_t parameterCount = 0;
  std::vector<ParameterRecord> parameters;
  // The records the count names that are held (a count is never trusted
  // past them).
  std::int32_t HeldParameterCount() const;

  void Clear();
  // A deep copy of everything but the pending tessellator: a copy has none.
  void Copy(const NURBSurfaceData& source);
  void Free();
  // Takes both; a later patch's grid is shifted past the points already held
  // and its points appended.
  void AddPatch(std::unique_ptr<NURBSPatch> patch, std::unique_ptr<VertexList> points);
  // Runs and deletes the pending tessellator, builds the edge table of its
  // polygons and re-evaluates the vertices of valid patches; false, with
  // nothing changed, when none is pending.  A tessellation too large to hold
  // is dropped and answers false, the surface keeping what it had.
  bool Regenerate();
};
