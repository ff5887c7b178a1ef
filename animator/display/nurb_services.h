#pragma once
// What the NURBS surface records ask of the display: the tessellation
// methods (control points, uniform u x v, trimmed) behind one base, and the
// re-evaluation of tessellated vertices and normals from their parameters.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/service_slot.h"

struct NURBSurfaceData;
struct ParameterRecord;
struct PolygonSet;
struct VertexList;

class NURBTesselator {
 public:
  virtual ~NURBTesselator() = default;
  // Fills the outputs it produces from the surface's patches; outputs it
  // does not produce stay null or empty.
  virtual void Tessellate(NURBSurfaceData* surface, std::unique_ptr<VertexList>* vertices,
                          std::unique_ptr<VertexList>* normals, std::unique_ptr<VertexList>* textureCoordinates,
                          std::unique_ptr<PolygonSet>* polygons, std::vector<ParameterRecord>* parameters) = 0;
};

class NURBServices {
 public:
  virtual ~NURBServices() = default;
  // Re-evaluates tessellated vertex and normal i of the surface at record
  // i's (patch, u, v); a record whose patch is -1 (a patch that cannot be
  // evaluated) leaves its vertex as tessellated.
  virtual void NURBReevaluate(const ParameterRecord* records, std::int32_t count, NURBSurfaceData* surface) = 0;
};

using NURBs = ServiceSlot<NURBServices>;
