#pragma once
// Vertex normals by smoothing angle: the facets around a vertex that meet
// within the angle share one normal, each sharper cluster gets its own.
#include <list>
#include <vector>

#include "animator/translators/mesh/poly_mesh.h"

// Replaces pointMaps slot 0 by the computed normals.
void MeshCalcVertexNormals(PolyMesh& mesh, float smoothingAngleDegrees);
// Splits the facets around one vertex into clusters; the list is consumed.
int ClusterFacets(std::list<int>& facets, float cosLimit, const std::vector<MeshPoint3>& facetNormals,
                  std::vector<std::list<int>>& clusters);
