#pragma once
// Group display meshes: the reference-counted geometry that groups showing
// one object share, with the record of the model-file chunks it was read
// from, so that a re-read of the file can tell whether it is still valid.
// Every mesh is in one global list.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "animator/display/polygons/polygon_set.h"
#include "animator/display/mesh/uv_list_map.h"
#include "animator/display/surface/nurbs_surface.h"
#include "animator/display/vertex/vertex_color_list.h"
#include "animator/display/vertex/vertex_list.h"
#include "base/fourcc.h"
#include "base/object_list.h"

struct Element;

constexpr std::uint16_t kDisplayMeshKind = 7;

// Bits of the held-parts mask.
enum MeshPartBit : std::uint32_t {
  kMeshHoldsVertices = 1u << 0,
  kMeshHoldsFaceList = 1u << 1,
  kMeshHoldsFaceSet = 1u << 2,
  kMeshHoldsVertexNormals = 1u << 3,
  kMeshHoldsColours = 1u << 4,
  kMeshHoldsTextureVertices = 1u << 5,
};
// Bits of the flip words.
constexpr std::uint32_t kMeshFlipFaces = 1u << 0;
constexpr std::uint32_t kMeshFlipNormals = 1u << 2;

// Which chunk of the model file a part came from: slot 1 vertex coordinates,
// 2 faces, 3 vertex normals, 4 vertex colours, 5 texture vertices; slot 6 is
// kept and compared but filled by no loader.
// The id of a slot whose chunk the file does not hold.
inline constexpr Atlas::FourCC kMeshSlotAbsent = Atlas::MakeFourCC("????");
struct MeshSourceSlot {
  Atlas::FourCC id = 0;
  std::uint32_t position = 0;
  std::uint32_t size = 0;
};
struct MeshSourceRecord {
  Element* modelFile = nullptr;
  std::int32_t slotValue = 0;  // the group's slot record value
  std::array<MeshSourceSlot, 6> slots;
};

// A face of the face list: up to four vertex indices (a triangle repeats its
// last) and the polygon it was built from.
struct MeshFace {
  std::int32_t words[5] = {};
};

struct GroupDisplayMesh : Atlas::ObjectNode {
  std::int32_t words[2] = {};  // copied with the mesh, not transferred
  MeshSourceRecord source;
  std::unique_ptr<VertexColorList> colours;
  std::unique_ptr<PolygonSet> faceSet;
  std::unique_ptr<VertexList> vertexNormals;
  std::unique_ptr<VertexList> vertices;
  UVListMap textureVertices;  // map 0: the file's 'TVRT', 1: the plug-ins' set
  // NURBS surface data: its tessellated output, where set, is drawn in
  // place of the mesh's own lists.
  std::unique_ptr<NURBSurfaceData> overrideCopy;
  std::unique_ptr<std::vector<MeshFace>> faces;
  std::unique_ptr<VertexList> faceNormals;
  std::int32_t overrideMark = 0;  // non-zero: never loaded from its file
  std::uint32_t heldParts = 0;
  std::int32_t useCount = 0;
  std::uint32_t requestedFlips = 0;
  std::uint32_t appliedFlips = 0;
  // The project file's identity of the mesh: its place in the list ('dlst'),
  // its revision ('rvsv'), the revision its parts were built at, and a mark
  // that its geometry must be rebuilt from its model file.
  std::int32_t number = 0;
  std::int32_t revision = 0;
  std::int32_t builtRevision = 0;
  bool needsRebuild = false;

  // Empty: a new temporary id, kind 7, class 0, slots 1 to 5 with the id
  // '????'.
  GroupDisplayMesh();
};

// Newell's normal of a polygon over the vertices (0-based indices); zero
// when degenerate.
Fxyz PolygonNormal(const VertexList& vertices, const std::vector<std::int32_t>& indices);

void MeshFreeParts(GroupDisplayMesh* mesh);
// Frees the mesh whatever its use count; the caller takes it off the list.
void MeshDelete(GroupDisplayMesh* mesh);
// Everything but the use count; may throw std::bad_alloc, leaving the target
// without parts.
void MeshCopy(const GroupDisplayMesh* source, GroupDisplayMesh* target);
// After the vertices changed (a model plug-in replaced them): face normals
// recomputed, lists trimmed, what no longer fits dropped, the face list
// rebuilt.  A mesh without vertices or faces loses every part.
void MeshRefreshDerived(GroupDisplayMesh* mesh);
// The face list rebuilt from the face set.
void MeshRebuildFaceList(GroupDisplayMesh* mesh);

// The global list.
void MeshListAdd(GroupDisplayMesh* after, GroupDisplayMesh* mesh);
void MeshListRemove(GroupDisplayMesh* mesh);
GroupDisplayMesh* MeshListFind(std::int32_t id);
GroupDisplayMesh* MeshListFirst();
// Makes the chain the list and answers the old one (a merge sets the open
// project's meshes aside while another file's are read).
GroupDisplayMesh* MeshListReplace(GroupDisplayMesh* head);
void MeshListFreeAll();

// The source record.
// Zeroes the whole record.
void MeshSourceClear(MeshSourceRecord* record);
void MeshSourceSetOwner(MeshSourceRecord* record, Element* modelFile, std::int32_t slotValue);
void MeshSourceSetSlot(MeshSourceRecord* record, int slot, Atlas::FourCC id, std::uint32_t position,
                       std::uint32_t size);
bool MeshSourceOwnerDiffers(const MeshSourceRecord* record, std::int32_t slotValue);
// Id or size differ (the position is not compared); false for other slots.
bool MeshSourceSlotDiffers(const MeshSourceRecord* record, int slot, Atlas::FourCC id, std::uint32_t size);
