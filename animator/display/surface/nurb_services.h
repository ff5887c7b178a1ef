#pragma once
// The tessellation methods of the NURBS surface records (control net,
// uniform u x v grid, trimmed) behind one base; the methods themselves are in
// surface/nurbs_tessellators.h.
#include <memory>
#include <vector>

struct NURBSurfaceData;
struct ParameterRecord;
struct PolygonSet;
struct VertexList;

class NURBTesselator {
 public:
  virtual ~NURBTesselator() = default;
  // Fills the outputs it produces from the surface's valid patches: vertex
  // positions, normals, the (u, v, 0) of each vertex, the polygons and, when
  // a second step is due, the samples NurbsEvaluateSamples evaluates.
  // Outputs it does not produce stay null or empty; false when it produces
  // nothing at all.
  virtual bool Tesselate(NURBSurfaceData* surface, std::unique_ptr<VertexList>* positions,
                         std::unique_ptr<VertexList>* normals, std::unique_ptr<VertexList>* parameters,
                         std::unique_ptr<PolygonSet>* polygons, std::vector<ParameterRecord>* samples) = 0;
};
