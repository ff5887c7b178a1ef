// The one triangulation of planar polygons with holes, shared by the mesh
// import pipeline, the vector-art importer and the text tool (outside the
// VUZ namespace, as those callers know it).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

struct TriangulationPoint {
  double x = 0;
  double y = 0;
};

struct TriangulationInput {
  std::vector<TriangulationPoint> points;
  // Loops of indices into points; each closes from its last index to its first.
  std::vector<std::int32_t> outer;
  std::vector<std::vector<std::int32_t>> holes;
};

struct TriangulationOutput {
  std::vector<TriangulationPoint> points;
  // Zero-based, counted from the first point this call appended; counter-clockwise.
  std::vector<std::array<std::int32_t, 3>> triangles;
};

// Appends the triangles of the region inside the outer loop and outside the
// holes (by nesting parity). Output points: the input points in input order,
// then the points added at crossings or by refinement. With quality no angle
// is below 15 degrees, at most 50000 points being added. A failure (fewer
// than three points, a bad index, a coordinate not finite) appends nothing.
void TriangulatePolygon(const TriangulationInput& input, TriangulationOutput& output, bool quality);

// A point strictly inside the loop: the centroid of the largest triangle of
// the loop's own quality triangulation.
std::optional<TriangulationPoint> FindHolePoint(const TriangulationInput& input,
                                                     const std::vector<std::int32_t>& loop);
