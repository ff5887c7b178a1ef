#pragma once
// Between an imported group and its working mesh: reading points and
// polygons (n-gons triangulated), turning face-varying normals and texture
// coordinates into point maps, and writing a processed mesh back, one group
// point per distinct combination of corner attributes.
#include <vector>

#include "animator/translators/group.h"
#include "animator/translators/mesh/face_triangulation.h"
#include "animator/translators/mesh/poly_mesh.h"

// The triangles of each polygon of more than four corners, in polygon order.
using TriangulationList = std::vector<std::vector<FaceTriangle>>;

bool ImportReadPoints(GroupSpace::Group& group, PolyMesh& mesh);
// Every polygon index must lie in the group's points (GroupPolygonsInRange).
void ImportTriangulateFacets(GroupSpace::Group& group, PolyMesh& mesh, TriangulationList& triangulations);
void ImportAddTriangulationPoints(GroupSpace::Group& group, int polygon, const std::vector<MeshPoint3>& points,
                                  PolyMesh& mesh);
// False when the corner index runs do not match the polygons they index.
bool ImportReadCornerMaps(GroupSpace::Group& group, PolyMesh& mesh, const TriangulationList& triangulations);
void ImportWriteGroup(GroupSpace::Group& group, const PolyMesh& mesh);
// Whether every polygon corner names one of the group's points.
bool GroupPolygonsInRange(const GroupSpace::Group& group);
