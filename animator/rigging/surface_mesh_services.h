#pragma once
// The mesh of a group as the Geometry and Normal constraints search it: its
// current (deformed) vertex and normal lists, polygon set and edges in the
// group's own space, with the matrices that take points and normals to the
// world.  While nothing is installed no group offers a surface.
#include <vector>

#include "animator/rigging/surface_search.h"
#include "base/math/matrix4.h"
#include "base/service_slot.h"

struct Element;
struct PolygonSet;
struct VertexList;

struct SurfaceMesh {
  const VertexList* vertices = nullptr;
  const VertexList* normals = nullptr;
  PolygonSet* polygons = nullptr;
  std::vector<SurfaceEdge> edges;
  Atlas::Matrix4 pointMatrix;   // group space to world
  Atlas::Matrix4 normalMatrix;  // the inverse transpose of its rotation part
};

class SurfaceMeshServices {
 public:
  virtual ~SurfaceMeshServices() = default;
  // False for anything that is not a shown group with a mesh.
  virtual bool SurfaceMeshOf(Element* group, SurfaceMesh& out) = 0;
};

using SurfaceMeshes = ServiceSlot<SurfaceMeshServices>;

// The surface point of the target nearest to the world point q and the unit
// normal there (world); false when the target offers no surface or the
// search type is 0.
bool FindSurfacePoint(Element* target, int type, const Atlas::Vector3& q, Atlas::Vector3& point,
                      Atlas::Vector3& normal);
