#pragma once
// Welding, the edge table with facet adjacency, connected pieces, unused
// vertices and map values, and duplicate map values.
#include <vector>

#include "animator/translators/mesh/poly_mesh.h"

// Positions within tolerance (each coordinate strictly) merge into the
// lowest-index vertex of their sorted run; keptOut receives the old index
// of every kept vertex in new order.
bool MeshWeldVertices(PolyMesh& mesh, float tolerance, std::vector<int>* keptOut = nullptr);
// sharedCount: how often a facet met an edge that already had two facets.
bool MeshBuildEdges(PolyMesh& mesh, int* sharedCount = nullptr);
bool MeshWindingOpposite(const PolyMesh& mesh, int i, int j);
// Labels 1, 2, ... per facet (0 for facets of fewer than 3 corners); the
// number of pieces.  Needs the edge table.
int MeshLabelPieces(const PolyMesh& mesh, std::vector<int>& pieceOfFacet, bool bySeams);
int MeshRemoveOrphans(PolyMesh& mesh);
void MeshCompactMaps(PolyMesh& mesh);
bool MeshSeamFree(const PolyMesh& mesh, int edge, const PointMap* map);
// The facet across the edge from the given one, -1 when none.
int MeshEdgeOtherFacet(const MeshEdge& edge, int facet);
