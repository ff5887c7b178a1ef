/*
 * Keeps the geometry of group display meshes: frees, copies and re-derives their parts, holds the
 * meshes in one linked list, and compares the source records that tell where the parts were read
 * from. After a change of vertices, MeshRefreshDerived recomputes the face normals, drops lists
 * that no longer fit and ends by rebuilding the face list. The list functions share one head
 * pointer and pass no ownership on removal, so a mesh is taken off the list first and deleted
 * afterwards.
 */
#include "animator/display/mesh/display_mesh.h"

#include <cmath>

namespace {

// Head of the list, null when empty. The casts down to GroupDisplayMesh rely on the chain holding
// nothing but meshes.
Atlas::ObjectNode* gMeshList = nullptr;

template <class T>
void TrimVector(std::vector<T>& v) {
  // Reallocates when more than 5% of the capacity is spare: 94 of 100 gives 9400 < 9500 and
  // shrinks, 95 of 100 stays. Shrinking can move the elements, so pointers into the vector do not
  // survive it.
  if (v.size() * 100 < v.capacity() * 95) v.shrink_to_fit();
}

// Null stays null here and in the two helpers below, so a part the source lacks is lacking in the
// copy too.
std::unique_ptr<VertexList> CloneList(const std::unique_ptr<VertexList>& list) {
  return list ? list->Clone() : nullptr;
}

template <class T>
std::unique_ptr<T> CopyOf(const std::unique_ptr<T>& p) {
  return p ? std::make_unique<T>(*p) : nullptr;
}

std::unique_ptr<NURBSurfaceData> CopySurface(const std::unique_ptr<NURBSurfaceData>& surface) {
  if (!surface) return nullptr;
  auto copy = std::make_unique<NURBSurfaceData>();
  copy->Copy(*surface);
  return copy;
}

}  // namespace

Fxyz PolygonNormal(const VertexList& vertices, const std::vector<std::int32_t>& indices) {
  double n[3] = {0, 0, 0};
  const std::size_t count = indices.size();
  // Sums over the edges, the closing one included through the modulo. For the unit square (0,0),
  // (1,0), (1,1), (0,1) at z 0 only the third edge adds to n[2], (1 - 0) * (1 + 1) = 2, which
  // normalises to (0, 0, 1): counter-clockwise seen from +z faces +z.
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t a = indices[i], b = indices[(i + 1) % count];
    // An index outside the vertex list drops the two edges that touch it; the remaining edges
    // still count.
    if (a < 0 || b < 0 || a >= vertices.Count() || b >= vertices.Count()) continue;
    double p[4], q[4];
    vertices.Get(a, p);
    vertices.Get(b, q);
    n[0] += (p[1] - q[1]) * (p[2] + q[2]);
    n[1] += (p[2] - q[2]) * (p[0] + q[0]);
    n[2] += (p[0] - q[0]) * (p[1] + q[1]);
  }
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // Reached by an empty polygon, or by one of one or two vertices, whose edges cancel; dividing
  // would give NaN.
  if (length == 0) return {};
  return {float(n[0] / length), float(n[1] / length), float(n[2] / length)};
}

GroupDisplayMesh::GroupDisplayMesh() {
  Atlas::ObjectNodeInit(this, kDisplayMeshKind, 0);
  // Slot 6 keeps the id 0, which is not the same as the absent mark; MeshSourceClear likewise
  // leaves 0 in all six.
  for (int slot = 1; slot <= 5; ++slot) MeshSourceSetSlot(&source, slot, kMeshSlotAbsent, 0, 0);
}

void MeshFreeParts(GroupDisplayMesh* mesh) {
  if (!mesh) return;
  mesh->faces.reset();
  mesh->faceNormals.reset();
  mesh->colours.reset();
  mesh->faceSet.reset();
  mesh->vertexNormals.reset();
  mesh->vertices.reset();
  // Frees what the entries hold but leaves the entries in the map; a caller that wants it empty
  // must clear it as well. The source record, heldParts and requestedFlips are not touched either.
  for (auto& entry : mesh->textureVertices) UVListEntryFree(entry.second);
  if (mesh->overrideCopy) mesh->overrideCopy->Free();
  mesh->overrideCopy.reset();
  mesh->appliedFlips = 0;
}

void MeshDelete(GroupDisplayMesh* mesh) {
  if (!mesh) return;
  MeshFreeParts(mesh);
  delete mesh;
}

void MeshCopy(const GroupDisplayMesh* source, GroupDisplayMesh* target) {
  // Copying a mesh onto itself has to stop here, because the target's parts are freed before the
  // source is read. The target keeps its own id, list links, use count and revision fields.
  if (!source || !target || source == target) return;
  MeshFreeParts(target);
  target->textureVertices.clear();
  target->words[0] = source->words[0];
  target->words[1] = source->words[1];
  target->source = source->source;
  target->textureVertices = source->textureVertices;
  target->vertices = CloneList(source->vertices);
  target->vertexNormals = CloneList(source->vertexNormals);
  target->colours = CopyOf(source->colours);
  target->faceSet = CopyOf(source->faceSet);
  target->overrideCopy = CopySurface(source->overrideCopy);
  target->faces = CopyOf(source->faces);
  target->faceNormals = CloneList(source->faceNormals);
  target->overrideMark = source->overrideMark;
  target->heldParts = source->heldParts;
  target->requestedFlips = source->requestedFlips;
  target->appliedFlips = source->appliedFlips;
}

void MeshRebuildFaceList(GroupDisplayMesh* mesh) {
  if (!mesh || !mesh->faceSet) {
    if (mesh) mesh->faces.reset();
    return;
  }
  auto faces = std::make_unique<std::vector<MeshFace>>();
  faces->reserve(mesh->faceSet->indices.size());
  std::int32_t polygon = 0;
  for (const std::vector<std::int32_t>& indices : mesh->faceSet->indices) {
    MeshFace face;
    // Short polygons repeat their last index: {5, 6, 7} becomes 5, 6, 7, 7. A longer one
    // contributes its first four, and an empty one leaves zeros but still takes a number, so that
    // words[4] stays the polygon's index in the face set.
    for (std::size_t k = 0; k < 4 && !indices.empty(); ++k)
      face.words[k] = indices[k < indices.size() ? k : indices.size() - 1];
    face.words[4] = polygon++;
    faces->push_back(face);
  }
  // Built aside and moved in at the end, so a failed allocation leaves the mesh's previous list in
  // place.
  mesh->faces = std::move(faces);
}

void MeshRefreshDerived(GroupDisplayMesh* mesh) {
  if (!mesh) return;
  if (!mesh->vertices || mesh->vertices->Count() < 1 || !mesh->faceSet || mesh->faceSet->PolygonCount() < 1) {
    MeshFreeParts(mesh);
    return;
  }
  PolygonSet& set = *mesh->faceSet;
  // Relies on normals being as long as indices, as it is written by index without resizing.
  for (std::size_t i = 0; i < set.indices.size(); ++i) set.normals[i] = PolygonNormal(*mesh->vertices, set.indices[i]);
  set.Compact();
  mesh->vertices->Compact();
  if (mesh->vertexNormals && mesh->vertexNormals->Count() >= 1) mesh->vertexNormals->Compact();
  else mesh->vertexNormals.reset();
  // Map 1 pairs its entries with the vertices one to one, so a differing count, say 8 against 10,
  // makes it useless and it is dropped. Other maps are not held to this.
  auto first = mesh->textureVertices.find(1);
  if (first != mesh->textureVertices.end() &&
      (!first->second.list || first->second.list->Count() != mesh->vertices->Count()))
    mesh->textureVertices.erase(first);
  UVListMapCompact(mesh->textureVertices);
  if (mesh->colours && mesh->colours->colours.empty()) mesh->colours.reset();
  else if (mesh->colours) TrimVector(mesh->colours->colours);
  mesh->faces.reset();
  if (mesh->faceNormals && mesh->faceNormals->Count() >= 1) mesh->faceNormals->Compact();
  else mesh->faceNormals.reset();
  MeshRebuildFaceList(mesh);
  mesh->appliedFlips = 0;
}

void MeshListAdd(GroupDisplayMesh* after, GroupDisplayMesh* mesh) {
  if (!mesh) return;
  // Clears links left from an earlier chain. In an empty list the mesh becomes the head and after
  // is ignored; otherwise a null after appends at the end.
  Atlas::ObjectNodeClearLinks(mesh);
  if (!gMeshList) {
    gMeshList = mesh;
    return;
  }
  Atlas::ObjectNodeInsertAfter(after ? after : Atlas::ObjectNodeLast(gMeshList), mesh);
}

void MeshListRemove(GroupDisplayMesh* mesh) {
  if (!mesh || !gMeshList) return;
  if (mesh != gMeshList && !mesh->previous) return;  // not in the list
  // Unlinking answers the head, which changes when the first mesh is the one removed. The mesh
  // itself is not freed.
  gMeshList = Atlas::ObjectNodeUnlink(gMeshList, mesh);
}

GroupDisplayMesh* MeshListFind(std::int32_t id) {
  return static_cast<GroupDisplayMesh*>(Atlas::ObjectNodeFindID(gMeshList, id));
}

GroupDisplayMesh* MeshListFirst() { return static_cast<GroupDisplayMesh*>(gMeshList); }

GroupDisplayMesh* MeshListReplace(GroupDisplayMesh* head) {
  // The caller now holds the old chain: neither MeshListFind nor MeshListFreeAll reaches it until
  // it is put back. A null head starts an empty list.
  GroupDisplayMesh* old = MeshListFirst();
  gMeshList = head;
  return old;
}

void MeshListFreeAll() {
  while (gMeshList) {
    GroupDisplayMesh* mesh = static_cast<GroupDisplayMesh*>(gMeshList);
    // The head moves on before the mesh is deleted, so the list does not point at freed memory.
    // Use counts are not consulted.
    gMeshList = Atlas::ObjectNodeUnlink(gMeshList, mesh);
    MeshDelete(mesh);
  }
}

void MeshSourceClear(MeshSourceRecord* record) {
  record->modelFile = nullptr;
  record->slotValue = 0;
  for (MeshSourceSlot& slot : record->slots) slot = MeshSourceSlot();
}

void MeshSourceSetOwner(MeshSourceRecord* record, Element* modelFile, std::int32_t slotValue) {
  record->modelFile = modelFile;
  record->slotValue = slotValue;
}

void MeshSourceSetSlot(MeshSourceRecord* record, int slot, Atlas::FourCC id, std::uint32_t position,
                       std::uint32_t size) {
  // Slots count from 1, so slot 5 is stored at index 4; numbers outside 1 to 6 are ignored without
  // notice.
  if (slot < 1 || slot > 6) return;
  record->slots[std::size_t(slot - 1)] = {id, position, size};
}

bool MeshSourceOwnerDiffers(const MeshSourceRecord* record, std::int32_t slotValue) {
  // Compares the slot value alone; a different modelFile pointer does not count as a difference.
  return record->slotValue != slotValue;
}

bool MeshSourceSlotDiffers(const MeshSourceRecord* record, int slot, Atlas::FourCC id, std::uint32_t size) {
  if (slot < 1 || slot > 6) return false;
  const MeshSourceSlot& s = record->slots[std::size_t(slot - 1)];
  return s.id != id || s.size != size;
}
