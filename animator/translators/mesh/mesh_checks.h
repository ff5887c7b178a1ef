#pragma once
// The clean-up checks of an imported mesh; each answers the count the
// import report shows.
#include "animator/translators/mesh/poly_mesh.h"

void MeshSetAsideFrameQuad(PolyMesh& mesh);
// The map facets whose corners all share one value; the map is made to
// have one map facet per facet.
int MeshCheckTexCoords(PolyMesh& mesh, int slot);
void MeshBreakQuads(PolyMesh& mesh, bool breakNonPlanar, int& concaveCount, int& nonPlanarCount);
// "Remove Invalid Polygons": repeated and coincident corners, degenerate facets.
int MeshCheckPlanar(PolyMesh& mesh, bool weldOn, int& coincidentCount, int& repeatedCount, int& degenerateCount);
// "Remove Double-Sided Polygons": later facets on an earlier facet's vertex set.
int MeshRemoveDoubleSided(PolyMesh& mesh);
// "Fix Wind Order": the facets reversed by the walk, -1 when the edge table
// could not be built.
int MeshFixWinding(PolyMesh& mesh, bool useNormals, int& sharedCount);
bool MeshNormalAgrees(const PolyMesh& mesh, int facet, const PointMap& normals);
