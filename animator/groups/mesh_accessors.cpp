/*
 * Chooses, list by list, between the NURBS surface's output and the mesh's own data, and hands
 * back pointers that the mesh or its surface still owns. Polygon counts are taken from the chosen
 * set, while the flip functions work on the mesh's own lists alone and compare a requested word
 * with an applied one.
 */
#include "animator/groups/mesh_accessors.h"

#include "animator/display/drawing/edge_table.h"

NURBSurfaceData* MeshGetSurface(GroupDisplayMesh* mesh) { return mesh ? mesh->overrideCopy.get() : nullptr; }

namespace {

bool SurfaceHasEdges(GroupDisplayMesh* mesh) {
  const NURBSurfaceData* surface = MeshGetSurface(mesh);
  return surface && surface->edgeTable;
}

}  // namespace

VertexList* MeshGetVertices(GroupDisplayMesh* mesh) {
  if (!mesh) return nullptr;
  NURBSurfaceData* surface = MeshGetSurface(mesh);
  // A surface without this output falls back to the mesh's list, so vertices and normals can come
  // from different sources.
  return surface && surface->vertices ? surface->vertices.get() : mesh->vertices.get();
}

VertexList* MeshGetVertexNormals(GroupDisplayMesh* mesh) {
  if (!mesh) return nullptr;
  NURBSurfaceData* surface = MeshGetSurface(mesh);
  return surface && surface->normals ? surface->normals.get() : mesh->vertexNormals.get();
}

PolygonSet* MeshGetPolygonSet(GroupDisplayMesh* mesh) {
  if (!mesh) return nullptr;
  NURBSurfaceData* surface = MeshGetSurface(mesh);
  return surface && surface->polygons ? surface->polygons.get() : mesh->faceSet.get();
}

std::vector<MeshFace>* MeshGetFaceVector(GroupDisplayMesh* mesh) {
  return mesh && !SurfaceHasEdges(mesh) ? mesh->faces.get() : nullptr;
}

VertexList* MeshGetFaceNormals(GroupDisplayMesh* mesh) {
  return mesh && !SurfaceHasEdges(mesh) ? mesh->faceNormals.get() : nullptr;
}

VertexColorList* MeshGetVertexColors(GroupDisplayMesh* mesh) {
  if (!mesh || mesh->overrideCopy) return nullptr;
  return mesh->colours.get();
}

VertexList* MeshGetUVList(GroupDisplayMesh* mesh, std::int32_t n) {
  if (!mesh) return nullptr;
  NURBSurfaceData* surface = MeshGetSurface(mesh);
  if (surface && surface->textureCoordinates) return surface->textureCoordinates.get();
  return UVListMapList(mesh->textureVertices, n);
}

void MeshSetUVList(GroupDisplayMesh* mesh, std::unique_ptr<VertexList> list, std::int32_t n) {
  if (!mesh) return;
  // Indexing creates entry n when the map lacks it.
  if (list) UVListEntrySetList(mesh->textureVertices[n], std::move(list));
  else UVListMapErase(mesh->textureVertices, n);
}

void MeshCountPolygonSizes(GroupDisplayMesh* mesh, std::int32_t counts[4]) {
  for (int k = 0; k < 4; ++k) counts[k] = 0;
  const PolygonSet* set = MeshGetPolygonSet(mesh);
  if (!set) return;
  // Sizes are shifted down by one, so a triangle adds to counts[2]. Empty polygons are skipped, as
  // they would index -1.
  for (const auto& indices : set->indices)
    if (!indices.empty() && indices.size() <= 4) ++counts[indices.size() - 1];
}

std::int32_t MeshPolygonCount(GroupDisplayMesh* mesh) {
  const PolygonSet* set = MeshGetPolygonSet(mesh);
  return set ? set->PolygonCount() : 0;
}

void MeshSetRequestedFlags(GroupDisplayMesh* mesh, bool on) {
  if (mesh) mesh->requestedFlips = on ? kMeshFlipFaces | kMeshFlipNormals : 0;
}

bool MeshGetFlag(GroupDisplayMesh* mesh, std::int32_t bit) {
  // The range test comes first because a shift by a negative count or by the full width is
  // undefined.
  return mesh && bit >= 0 && bit < 32 && (mesh->requestedFlips >> bit & 1u);
}

bool MeshHasRequestedFlags(GroupDisplayMesh* mesh) { return mesh && mesh->requestedFlips != 0; }

bool MeshHasGeometry(GroupDisplayMesh* mesh) { return mesh && mesh->faceSet && mesh->vertices; }

void MeshApplyNormalFlips(GroupDisplayMesh* mesh) {
  if (!mesh || mesh->appliedFlips == mesh->requestedFlips) return;
  // Only the difference is applied, since each flip undoes itself: applied 1 and requested 5 give
  // 4, so the vertex normals alone are negated. A second call finds the words equal and does
  // nothing.
  const std::uint32_t changed = mesh->appliedFlips ^ mesh->requestedFlips;
  if (changed & kMeshFlipFaces) {
    if (PolygonSet* set = mesh->faceSet.get()) set->FlipAll();
    // Face normals follow the winding, so both turn under the same bit.
    if (mesh->faceNormals) VertexListNegate(mesh->faceNormals.get());
  }
  if ((changed & kMeshFlipNormals) && mesh->vertexNormals) VertexListNegate(mesh->vertexNormals.get());
  mesh->appliedFlips = mesh->requestedFlips;
}
