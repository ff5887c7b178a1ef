#pragma once
// A flat quad for the surface tests: the unit square in z = 0, normals +z,
// one four-sided polygon and its four edges.
#include <vector>

#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/rigging/surface_search.h"

struct UnitQuad {
  CVertexListVec<Fxyz> vertices{4};
  CVertexListVec<Fxyz> normals{4};
  PolygonSet polygons;
  std::vector<SurfaceEdge> edges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  UnitQuad() {
    const double corners[4][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0}};
    const double up[4] = {0, 0, 1, 0};
    for (int i = 0; i < 4; ++i) vertices.Set(i, corners[i]), normals.Set(i, up);
    polygons.indices.push_back({0, 1, 2, 3});
    polygons.normals.push_back(Fxyz{0, 0, 1});
    polygons.attributes.push_back(0);
    polygons.colours.push_back({});
  }
};
