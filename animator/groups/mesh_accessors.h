#pragma once
// Every reader of a group display mesh goes through these: they pick the
// effective geometry (a surface's output where it has one, the mesh's own
// otherwise, component by component), keep the texture-coordinate lists by
// map index and bring the stored lists in line with the requested flips.
// All accept a null mesh and answer null or 0; none allocates but
// MeshSetUVList.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/display/mesh/display_mesh.h"

// Texture-coordinate maps: 0 the model's own ('TVRT'), 1 the plug-ins' set.
constexpr std::int32_t kMeshUVOwn = 0;
constexpr std::int32_t kMeshUVPlugIn = 1;

// The NURBS surface data whose outputs override the mesh's own lists; null
// when none.
NURBSurfaceData* MeshGetSurface(GroupDisplayMesh* mesh);
VertexList* MeshGetVertices(GroupDisplayMesh* mesh);
VertexList* MeshGetVertexNormals(GroupDisplayMesh* mesh);
PolygonSet* MeshGetPolygonSet(GroupDisplayMesh* mesh);
// The mesh's own face list and face normals; both null once the surface
// has an edge table, which then stands for them (MeshGetSurface).
std::vector<MeshFace>* MeshGetFaceVector(GroupDisplayMesh* mesh);
VertexList* MeshGetFaceNormals(GroupDisplayMesh* mesh);
// Null whenever the mesh has surface data at all.
VertexColorList* MeshGetVertexColors(GroupDisplayMesh* mesh);
// The surface's list whatever n is, else map n's, null without entry n.
VertexList* MeshGetUVList(GroupDisplayMesh* mesh, std::int32_t n);
// Stores the list as map n (the mesh takes it, the old one is freed); null
// removes entry n.  The surface is not consulted.
void MeshSetUVList(GroupDisplayMesh* mesh, std::unique_ptr<VertexList> list, std::int32_t n);

// counts[k - 1] = polygons of k vertices, k = 1 to 4, of the effective
// polygon set; a polygon of more vertices is counted in none.
void MeshCountPolygonSizes(GroupDisplayMesh* mesh, std::int32_t counts[4]);
std::int32_t MeshPolygonCount(GroupDisplayMesh* mesh);

// Requested flips: 5 (winding and vertex normals) when on, 0 when off.
void MeshSetRequestedFlags(GroupDisplayMesh* mesh, bool on);
bool MeshGetFlag(GroupDisplayMesh* mesh, std::int32_t bit);
bool MeshHasRequestedFlags(GroupDisplayMesh* mesh);
// A polygon set and a vertex list of its own.
bool MeshHasGeometry(GroupDisplayMesh* mesh);
// Brings the mesh's own polygon set, face normals and vertex normals to the
// requested flips (bit 0 winding, bit 2 vertex normals); called before the
// lists are copied out or written.
void MeshApplyNormalFlips(GroupDisplayMesh* mesh);
