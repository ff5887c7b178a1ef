#pragma once
// The unit cube centred on the origin the preview pictures show: its faces
// run clockwise seen from outside and carry their normals; the group's
// bounds are its box.
#include <memory>

#include "animator/display/drawing/region.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/scene/group_element.h"

namespace preview_test {

inline void MakeCube(GroupElement* group, GroupDisplayMesh* mesh) {
  auto vertices = std::make_unique<CVertexListVec<Fxyz>>();
  for (int c = 0; c < 8; ++c) {
    const double p[3] = {(c & 1) ? 0.5 : -0.5, (c & 2) ? 0.5 : -0.5, (c & 4) ? 0.5 : -0.5};
    vertices->PushBack(p);
  }
  auto faces = std::make_unique<PolygonSet>();
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : quads) PolygonSetAddPolygonWithNormal(faces.get(), q[0], q[1], q[2], q[3], *vertices);
  mesh->vertices = std::move(vertices);
  mesh->faceSet = std::move(faces);
  group->mesh = mesh;
  RegionInit(&group->source.extent, 0);
  RegionSetBox(&group->source.extent, -0.5, -0.5, -0.5, 0.5, 0.5, 0.5);
}

}  // namespace preview_test
