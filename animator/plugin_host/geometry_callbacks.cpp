/*
 * Lets plug-ins build, read and inspect the geometry of group elements through parameter blocks.
 * Opening a block yields the plug-in instance, whose element is the group that the building
 * callbacks change. RSET empties its mesh, ADDG settles which optional vertex data is kept, then
 * vertices go in, and after them the faces that name them. GETV and GARV return vertices moved
 * into the space of the instance's element. The record callbacks at the end fill scratch memory
 * and hand back its address. Vertex and face numbers are 1-based in the blocks and 0-based in the
 * mesh lists.
 */
#include "animator/plugin_host/geometry_callbacks.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "animator/display/mesh/display_mesh.h"
#include "animator/plugin_host/group_plugin_services.h"
#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/plugin_protocol.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/display_mesh_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_records.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/groups_services.h"
#include "base/fw_string.h"
#include "base/math/matrix.h"

namespace {

using Fxyz3 = CVertexListVec<Fxyz>;

bool IsGroup(const Element* element) { return element && element->kind == kKindGroup; }

// The group a reading callback names: null when the instance's element or
// the object is not a group.
Element* ReadTarget(PlugInInstance* instance, PlugInObjectId id) {
  if (!IsGroup(instance->element)) return nullptr;
  Element* group = PlugInObjectOf(instance, id);
  return IsGroup(group) ? group : nullptr;
}

// Without the group services the word is 0, and AppendVertex then keeps positions only.
std::uint32_t GeometryWord(const Element* group) {
  GroupPlugInServices* groups = GroupPlugIns::Get();
  return groups ? groups->Group_GeometryWord(group) : 0;
}

bool TextureSwitch(const Element* group) {
  GroupPlugInServices* groups = GroupPlugIns::Get();
  return groups && groups->Group_TextureCoordinateSwitch(group);
}

// A missing list counts as empty, so range checks against it refuse every index without a null
// test of their own.
std::int32_t Count(const VertexList* list) { return list ? list->Count() : 0; }

// The lists a plug-in builds, emptied.
void EmptyGeometry(GroupDisplayMesh* mesh) {
  mesh->vertices.reset();
  mesh->vertexNormals.reset();
  mesh->colours.reset();
  mesh->faceSet.reset();
  mesh->faces.reset();
  mesh->faceNormals.reset();
  UVListMapClear(mesh->textureVertices);
  // The bits tell which lists the mesh holds, so they are cleared together with the lists; the
  // append functions set them again one by one.
  mesh->heldParts = 0;
}

// The group's mesh, made when it has none; a mesh other groups share is
// left to them and the group gets its own.
GroupDisplayMesh* OwnMesh(Element* group) {
  GroupDisplayMesh* mesh = Group_GetModel(group);
  DisplayMeshServices& meshes = DisplayMeshes::Require("display meshes");
  // A mesh with a use count of 2 or more also belongs to another group, and writing to it would
  // change that group too. Nothing is copied over from the shared mesh. Callers that are about to
  // write must come through here and not through Group_GetModel.
  if (mesh && meshes.MeshUseCount(mesh) <= 1) return mesh;
  GroupDisplayMesh* made = meshes.GroupDisplayMesh_New();
  meshes.MeshListAdd(nullptr, made);
  Group_SetModel(group, made);
  return made;
}

// A list of the mesh kept as long as the vertex list: made on first use and
// padded to the vertices before it.
VertexList* AlignedList(std::unique_ptr<VertexList>& list, std::int32_t before) {
  if (!list) list = std::make_unique<Fxyz3>();
  // Entry i of an optional list belongs to vertex i. If three vertices came without a normal and
  // the fourth has one, before is 3: the list is padded to three entries and the new normal lands
  // at index 3.
  if (list->Count() < before) list->Resize(before);
  return list.get();
}

VertexList* TextureList(GroupDisplayMesh* mesh, int n) {
  return UVListMapList(mesh->textureVertices, n);
}

// Appends one vertex under the group's geometry word; the index (1-based).
std::int32_t AppendVertex(Element* group, GroupDisplayMesh* mesh, const double position[3], const std::uint8_t* colour,
                          const double* normal, const double* texture, int textureList) {
  // The word decides what is stored. A normal, texture coordinate or colour whose bit is not set
  // is dropped without an error, and so is a set bit without data.
  const std::uint32_t word = GeometryWord(group);
  if (!mesh->vertices) mesh->vertices = std::make_unique<Fxyz3>();
  // Taken before the position is appended: this is the 0-based index of the new vertex and the
  // length the optional lists are padded to.
  const std::int32_t before = mesh->vertices->Count();
  mesh->vertices->PushBack(position);
  mesh->heldParts |= kMeshHoldsVertices;
  if ((word & kGeometryNormals) && normal) {
    double n[3] = {normal[0], normal[1], normal[2]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Normals are stored at unit length: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). One of
    // nearly zero length is stored as given, which avoids dividing by zero.
    if (length > 0.00001)
      for (double& c : n) c /= length;
    AlignedList(mesh->vertexNormals, before)->PushBack(n);
    mesh->heldParts |= kMeshHoldsVertexNormals;
  }
  if ((word & kGeometryTexture) && texture) {
    AlignedList(mesh->textureVertices[textureList].list, before)->PushBack(texture);
    mesh->heldParts |= kMeshHoldsTextureVertices;
  }
  if ((word & kGeometryColours) && colour) {
    if (!mesh->colours) mesh->colours = std::make_unique<VertexColorList>();
    // Fills in entries for earlier vertices that came without a colour, so that the new colour
    // gets the index of its vertex.
    mesh->colours->colours.resize(std::size_t(before));
    mesh->colours->colours.push_back(VertexColourFromARGB(colour));
    mesh->heldParts |= kMeshHoldsColours;
  }
  return before + 1;
}

// Checks a face against the vertices: 11002 for a count outside 1 to 4 or
// an index outside the list.
std::int16_t CheckFace(std::int32_t count, const std::int32_t* indices, std::int32_t vertices) {
  // The count is tested before any index is read, since the index arrays and the buffer in
  // AppendFace have four slots.
  if (count < 1 || count > 4) return kHostNoGeometryErr;
  for (std::int32_t i = 0; i < count; ++i)
    if (indices[i] < 1 || indices[i] > vertices) return kHostNoGeometryErr;
  return kPlugInNoErr;
}

void AppendFace(GroupDisplayMesh* mesh, const std::uint8_t colour[4], std::int32_t count,
                const std::int32_t* indices) {
  if (!mesh->faceSet) mesh->faceSet = std::make_unique<PolygonSet>();
  // Holds four indices and has no check of its own, so CheckFace must have passed before this is
  // called. Indices 1, 2, 3 from the plug-in are stored as 0, 1, 2.
  std::int32_t zeroBased[4];
  for (std::int32_t i = 0; i < count; ++i) zeroBased[i] = indices[i] - 1;
  PolygonSetAddPolygonIndices(mesh->faceSet.get(), zeroBased, count, {colour[0], colour[1], colour[2], colour[3]});
  mesh->heldParts |= kMeshHoldsFaceSet;
}

// The group's placement relative to the instance's element: the group's
// matrices 1 and 6 times the inverse of the element's matrix 6.
Atlas::Matrix4 GroupToInstance(const Element* group, const Element* instanceElement) {
  Atlas::Matrix4 placement;
  // Points are row vectors here, so the left matrix applies first: the group's own, then its
  // matrix 6, then the inverse from the instance's element. For the instance's own group the last
  // two cancel and the first matrix remains.
  Atlas::Matrix4::Multiply(placement, group->transform.m[0], group->transform.m[kWorldMatrixIndex]);
  Atlas::Matrix4 inverse;
  // If the inversion fails, the placement stays the product of the group's two matrices.
  if (MatrixInvert(instanceElement->transform.m[kWorldMatrixIndex], inverse)) placement.PostMultiply(inverse);
  return placement;
}

// Multiplies a row vector by the matrix, with the translation in row 3. If that row is (10, 0, 0)
// and the rest is the identity, (1, 2, 3) becomes (11, 2, 3), or stays (1, 2, 3) when translate is
// false, as directions need.
void TransformPoint(const Atlas::Matrix4& m, const double in[3], double out[3], bool translate) {
  double r[3];
  for (int j = 0; j < 3; ++j)
    r[j] = in[0] * m.m[0][j] + in[1] * m.m[1][j] + in[2] * m.m[2][j] + (translate ? m.m[3][j] : 0);
  // The result is built aside, so in and out may be the same array.
  std::memcpy(out, r, sizeof r);
}

// What the vertex reads see of a group: the deformed lists when it has them.
struct VertexSource {
  // These pointers are borrowed from the mesh and its services. Build the source anew in each
  // callback and do not hold it across a change to the mesh.
  const VertexList* positions = nullptr;
  const VertexList* normals = nullptr;
  const VertexList* texture = nullptr;
  const VertexColorList* colours = nullptr;
  Atlas::Matrix4 placement;
  Atlas::Matrix4 normalMatrix;
  // The leading :: is needed because this member hides the free function of the same name.
  std::int32_t Count() const { return ::Count(positions); }
};

VertexSource SourceOf(Element* group, const Element* instanceElement) {
  VertexSource s;
  GroupDisplayMesh* mesh = Group_GetModel(group);
  // Without a mesh the lists stay null and Count() is 0, so vertex reads are refused by their
  // range check. The matrices are not computed in that case.
  if (!mesh) return s;
  GroupsServices* groups = Groups::Get();
  s.positions = groups ? groups->MeshGetVertices(mesh) : mesh->vertices.get();
  s.normals = groups ? groups->MeshGetVertexNormals(mesh) : mesh->vertexNormals.get();
  // Without the list a read would use, coordinates read as zeros.
  s.texture = TextureList(mesh, TextureSwitch(group) ? 0 : 1);
  s.colours = mesh->colours.get();
  s.placement = GroupToInstance(group, instanceElement);
  // Normals get a matrix of their own, because under uneven scaling the placement itself would
  // tilt them away from the surface.
  MatrixNormalMatrix(s.placement, s.normalMatrix);
  return s;
}

// Vertex i (0-based) into the three outputs; null outputs are skipped.
void ReadVertex(const VertexSource& s, std::int32_t i, double* normal, double* position, double* texture) {
  double v[4] = {};
  if (position) {
    // The index is not checked here: callers must keep i below s.Count(), and positions must not
    // be null.
    s.positions->Get(i, v);
    TransformPoint(s.placement, v, position, true);
  }
  if (normal) {
    double n[4] = {};
    // The normal and texture lists may be shorter than the vertex list; vertices past their end
    // read as zeros.
    if (s.normals && i < s.normals->Count()) s.normals->Get(i, n);
    TransformPoint(s.normalMatrix, n, normal, false);
  }
  if (texture) {
    double t[4] = {};
    if (s.texture && i < s.texture->Count()) s.texture->Get(i, t);
    std::memcpy(texture, t, 3 * sizeof(double));
  }
}

// Returns false and leaves the output untouched when the vertex has no colour, so the caller
// decides what stands in for it.
bool VertexColour(const VertexSource& s, std::int32_t i, std::uint8_t out[4]) {
  if (!s.colours || i >= std::int32_t(s.colours->colours.size())) return false;
  VertexColourToARGB(s.colours->colours[std::size_t(i)], out);
  return true;
}

// Face i (0-based): its count and its four indices (1-based, in reading
// order, zeros after the count).
std::int16_t ReadFace(const PolygonSet& set, std::int32_t i, std::int32_t out[4]) {
  const std::int32_t count = set.VertexCountOf(i);
  const std::int32_t* indices = set.IndicesOf(i);
  // Bit 1 of a face's attributes means its indices are handed out last to first. Stored indices 4,
  // 7, 9 read as 5, 8, 10, 0 without the bit and as 10, 8, 5, 0 with it.
  const bool reversed = set.attributes[std::size_t(i)] & (1u << 1);
  for (std::int32_t k = 0; k < 4; ++k)
    out[k] = k < count ? (reversed ? indices[count - 1 - k] : indices[k]) + 1 : 0;
  return std::int16_t(count);
}

const PolygonSet* FacesOf(Element* group) {
  GroupDisplayMesh* mesh = Group_GetModel(group);
  return mesh ? mesh->faceSet.get() : nullptr;
}

}  // namespace

std::int16_t PlugInCallbackRSET(std::uint32_t, void* block) {
  PlugInInstance* instance;
  if (!PlugInOpenBlock<HostResetBlock>(block, &instance)) return kPlugInBadRecordErr;
  Element* group = instance->element;
  // An instance on something other than a group is not an error here or in the building callbacks:
  // they do nothing and answer with success.
  if (!IsGroup(group)) return kPlugInNoErr;
  // Done before the geometry test, so the transforms are marked stale even when the geometry
  // already is.
  if (instance->capabilityFlags & (1u << 4)) instance->stateFlags |= 1u << kPlugInTransformsStale;
  // While the bit is set a repeated reset returns here, which keeps vertices and faces added since
  // the first one.
  if (instance->stateFlags & (1u << kPlugInGeometryStale)) return kPlugInNoErr;
  // Nothing changes unless the new geometry can be started.
  GroupPlugInServices& groups = GroupPlugIns::Require("group plug-ins");
  Group_ClearPlugInParentRefs(group);
  try {
    // Emptying goes through OwnMesh, so a mesh shared with other groups keeps its lists and this
    // group gets a new one.
    EmptyGeometry(OwnMesh(group));
  } catch (...) {
    // No exception from this step reaches the plug-in. The stale bit is still unset at this point,
    // so a later reset tries again.
    return kHostGeometryMemoryErr;
  }
  instance->stateFlags |= 1u << kPlugInGeometryStale;
  // A starting choice taken from the group's own options. kGeometrySet is left out on purpose of
  // the test in ADDG, which can then still replace the word.
  std::uint32_t word = 0;
  if (Group_Option15(group)) word |= kGeometryColours;
  if (Group_Option13(group)) word |= kGeometryNormals;
  if (TextureSwitch(group)) word |= kGeometryTexture;
  groups.Group_SetGeometryWord(group, word);
  PlugInStatusArm();
  Element_PostChange(1, nullptr, 0x7fffff00);
  return kPlugInNoErr;
}

// Settles which optional data the vertices carry. The first call after a reset wins, and later
// ones leave the word alone until RSET clears kGeometrySet again. It has to come before the
// vertices, because AppendVertex consults the word for each of them.
std::int16_t PlugInCallbackADDG(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostGeometryFlagsBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Element* group = instance->element;
  if (!IsGroup(group)) return kPlugInNoErr;
  GroupPlugInServices& groups = GroupPlugIns::Require("group plug-ins");
  std::uint32_t word = groups.Group_GeometryWord(group);
  if (!(word & kGeometrySet)) {
    // Replaces the options RSET put in and does not add to them. With bits 31 and 29 set, colours
    // and texture coordinates are kept and normals passed to ADDV are dropped.
    word = kGeometrySet;
    if (b->flags & (1u << 31)) word |= kGeometryColours;
    if (b->flags & (1u << 30)) word |= kGeometryNormals;
    if (b->flags & (1u << 29)) word |= kGeometryTexture;
    if (b->flags & (1u << 27)) word |= kGeometryTexture | kGeometryTextureList1;
    groups.Group_SetGeometryWord(group, word);
  }
  b->out = 0;
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackADDV(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostAddVertexBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Element* group = instance->element;
  if (!IsGroup(group)) return kPlugInNoErr;
  // List 1 is used only when ADDG asked for it and the group's texture switch is off. SourceOf
  // likewise reads list 1 when the switch is off and list 0 when it is on.
  const int list = (GeometryWord(group) & kGeometryTextureList1) && !TextureSwitch(group) ? 1 : 0;
  b->index = AppendVertex(group, OwnMesh(group), b->position, b->colour, b->normal, b->texture, list);
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackAARV(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostAddVertexArrayBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  // An empty array is fine without positions; a negative count or missing positions are refused
  // before the group is looked at.
  if (b->count < 0 || (b->count > 0 && !b->positions)) return kPlugInBadRecordErr;
  Element* group = instance->element;
  if (!IsGroup(group)) return kPlugInNoErr;
  GroupDisplayMesh* mesh = OwnMesh(group);
  // A mesh that already has list 0 goes on using it, whatever the word says; otherwise the choice
  // is the same as in ADDV.
  const int list = TextureList(mesh, 0) ? 0
                   : (GeometryWord(group) & kGeometryTextureList1) && !TextureSwitch(group) ? 1
                                                                                           : 0;
  // Worked out before the loop lengthens the list. With 8 vertices present and a count of 4, first
  // is 9 and the new vertices are 9 to 12.
  const std::int32_t first = Count(mesh->vertices.get()) + 1;
  // Positions, normals and texture coordinates advance by three values per vertex and colours by
  // four bytes. An array left out is passed on as null, which AppendVertex skips.
  for (std::int32_t i = 0; i < b->count; ++i)
    AppendVertex(group, mesh, b->positions + 3 * i, b->colours ? b->colours + 4 * i : nullptr,
                 b->normals ? b->normals + 3 * i : nullptr, b->texture ? b->texture + 3 * i : nullptr, list);
  b->first = first;
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackADDF(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostAddFaceBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Element* group = instance->element;
  if (!IsGroup(group)) return kPlugInNoErr;
  GroupDisplayMesh* mesh = OwnMesh(group);
  // The check is against vertices already in the mesh, so a face can only be added after all of
  // its vertices.
  if (const std::int16_t bad = CheckFace(b->vertexCount, b->index, Count(mesh->vertices.get()))) return bad;
  AppendFace(mesh, b->colour, b->vertexCount, b->index);
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackAARF(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostAddFaceArrayBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  if (b->count < 0 || (b->count > 0 && (!b->vertexCounts || !b->indices))) return kPlugInBadRecordErr;
  Element* group = instance->element;
  if (!IsGroup(group)) return kPlugInNoErr;
  GroupDisplayMesh* mesh = OwnMesh(group);
  // Read once, since adding faces does not change the vertex list.
  const std::int32_t vertices = Count(mesh->vertices.get());
  static constexpr std::uint8_t kWhite[4] = {255, 255, 255, 255};
  for (std::int32_t i = 0; i < b->count; ++i) {
    // Each face takes four index slots whatever its count. For i = 1 the indices start at slot 4,
    // and a triangle there uses 4, 5 and 6 and ignores 7.
    const std::int32_t* indices = b->indices + 4 * i;
    if (const std::int16_t bad = CheckFace(b->vertexCounts[i], indices, vertices)) return bad;
    AppendFace(mesh, b->colours ? b->colours + 4 * i : kWhite, b->vertexCounts[i], indices);
  }
  // Written only when every face was accepted.
  b->added = b->count;
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackCPYG(std::uint32_t, void* block) {
  PlugInInstance* instance;
  return PlugInOpenBlock<HostGeometryFlagsBlock>(block, &instance) ? kPlugInNoErr : kPlugInBadRecordErr;
}

// Records the instance's element as the generating element of the named group. An id of 0 or one
// that names no group changes nothing and still answers with success.
std::int16_t PlugInCallbackDELG(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostGeneratedGroupBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Element* group = PlugInObjectOf(instance, b->group);
  if (IsGroup(group) && b->group != 0)
    GroupPlugIns::Require("group plug-ins").Group_SetGeneratingElement(group, instance->element);
  return kPlugInNoErr;
}

// Describes one group: selector 0 is the instance's own, and a positive selector n is the nth of
// the enumeration that starts from it. The id put into the block is what the vertex and face
// callbacks take to name the group.
std::int16_t PlugInCallbackGETG(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostGroupBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Element* own = instance->element;
  if (!IsGroup(own)) return kHostNoGeometryErr;
  if (b->selector < 0) return kHostNoGeometryErr;
  Element* group = own;
  if (b->selector > 0) {
    GroupEnumerator* enumeration = GroupEnumeration::Get();
    group = enumeration ? enumeration->Nth(own, b->selector) : nullptr;
    // Has a code of its own, different from the one for a bad selector, so a plug-in can count
    // selectors up from 1 until it appears.
    if (!IsGroup(group)) return 12000;
  }
  const VertexSource s = SourceOf(group, own);
  const PolygonSet* faces = FacesOf(group);
  b->group = group->id;
  b->flags = 0;
  // The same bits as in the flags ADDG takes: 31 for colours and 30 for normals.
  if (s.colours && !s.colours->colours.empty()) b->flags |= 1u << 31;
  if (s.normals && s.normals->Count() > 0) b->flags |= 1u << 30;
  b->vertexCount = s.Count();
  b->faceCount = faces ? faces->PolygonCount() : 0;
  // Computed here and not taken from the source, because a group without a mesh is answered too
  // and SourceOf then returns before it has a placement.
  const Atlas::Matrix4 placement = GroupToInstance(group, own);
  Atlas::Matrix4 rotation;
  Atlas::Matrix4 normalPlacement;
  // Normals are described by the group's second matrix times its matrix 6, reduced to the
  // rotation; unlike the placement, this is not relative to the instance's element.
  Atlas::Matrix4::Multiply(normalPlacement, group->transform.m[1], group->transform.m[kWorldMatrixIndex]);
  MatrixRotationPart(normalPlacement, rotation);
  std::memcpy(b->placement, placement.m, sizeof b->placement);
  std::memcpy(b->normalRotation, rotation.m, sizeof b->normalRotation);
  std::memcpy(b->placementAgain, placement.m, sizeof b->placementAgain);
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackGETV(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostVertexBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Element* group = ReadTarget(instance, b->group);
  if (!group) return kHostNoGeometryErr;
  const VertexSource s = SourceOf(group, instance->element);
  // This range check is what keeps ReadVertex inside the position list.
  if (b->number < 1 || b->number > s.Count()) return kHostNoGeometryErr;
  const std::int32_t i = b->number - 1;
  ReadVertex(s, i, b->normal, b->position, b->texture);
  std::memcpy(b->positionAgain, b->position, sizeof b->position);
  // A vertex without a colour is answered as four bytes of 255.
  if (!VertexColour(s, i, b->colour)) std::memset(b->colour, 255, sizeof b->colour);
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackGARV(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostVertexArrayBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Element* group = ReadTarget(instance, b->group);
  if (!group) return kHostNoGeometryErr;
  if (b->count < 0) return kPlugInBadRecordErr;
  const VertexSource s = SourceOf(group, instance->element);
  if (b->first < 1 || b->first > s.Count()) return kHostNoGeometryErr;
  // Clips the request to the end of the list: with 10 vertices, first 8 and count 5, it is min(5,
  // 10 - 8 + 1) = 3. The block's count is set to this number, so the plug-in knows how many
  // entries were filled.
  const std::int32_t count = std::min(b->count, s.Count() - b->first + 1);
  for (std::int32_t k = 0; k < count; ++k) {
    const std::int32_t i = b->first - 1 + k;
    ReadVertex(s, i, b->normals ? b->normals + 3 * k : nullptr, b->positions ? b->positions + 3 * k : nullptr,
               b->texture ? b->texture + 3 * k : nullptr);
    if (b->positionsAgain) {
      // Read separately, because the plug-in may ask for this array without the first positions
      // array.
      double p[3];
      ReadVertex(s, i, nullptr, p, nullptr);
      std::memcpy(b->positionsAgain + 3 * k, p, sizeof p);
    }
    // Vertices without a colour leave their four bytes in the plug-in's array as they were.
    if (b->colours) VertexColour(s, i, b->colours + 4 * k);
  }
  b->count = count;
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackGETF(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostFaceBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Element* group = ReadTarget(instance, b->group);
  if (!group) return kHostNoGeometryErr;
  const PolygonSet* faces = FacesOf(group);
  if (!faces || b->number < 1 || b->number > faces->PolygonCount()) return kHostNoGeometryErr;
  const std::int32_t i = b->number - 1;
  b->vertexCount = ReadFace(*faces, i, b->index);
  const auto& colour = faces->colours[std::size_t(i)];
  // The first colour byte is answered as 255 whatever the face holds; GARF passes on all four
  // stored bytes.
  b->colour[0] = 255;
  b->colour[1] = colour[1];
  b->colour[2] = colour[2];
  b->colour[3] = colour[3];
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackGARF(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostFaceArrayBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Element* group = ReadTarget(instance, b->group);
  if (!group) return kHostNoGeometryErr;
  if (b->count < 0) return kPlugInBadRecordErr;
  const PolygonSet* faces = FacesOf(group);
  const std::int32_t total = faces ? faces->PolygonCount() : 0;
  if (b->first < 1 || b->first > total) return kHostNoGeometryErr;
  // Clipped to the last face in the same way as the vertices in GARV.
  const std::int32_t count = std::min(b->count, total - b->first + 1);
  for (std::int32_t k = 0; k < count; ++k) {
    const std::int32_t i = b->first - 1 + k;
    // Read into a local array, so that the counts can be asked for without the indices.
    std::int32_t indices[4];
    const std::int16_t n = ReadFace(*faces, i, indices);
    if (b->vertexCounts) b->vertexCounts[k] = n;
    // Four slots per face with zeros after the count, the same spacing AARF expects.
    if (b->indices) std::memcpy(b->indices + 4 * k, indices, sizeof indices);
    if (b->colours) std::memcpy(b->colours + 4 * k, faces->colours[std::size_t(i)].data(), 4);
  }
  b->count = count;
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackGETW(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostWeightMapBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Element* group = ReadTarget(instance, b->group);
  if (!group) return kPlugInBadRecordErr;
  GroupPlugInServices* groups = GroupPlugIns::Get();
  const std::int32_t count = groups ? groups->Group_WeightMapCount(group) : 0;
  // Number 0 asks how many weight maps there are, and the answer replaces it in the same field.
  // The maps are then read with the numbers 1 to count.
  if (b->number == 0) {
    b->number = count;
    return kPlugInNoErr;
  }
  // Without the services count is 0, so every number is refused here and the pointer below is not
  // null.
  if (b->number < 0 || b->number > count) return kPlugInBadRecordErr;
  FWStr<255> name;
  groups->Group_WeightMapName(group, b->number, name);
  PlugInSetCountedString(b->name, sizeof b->name, name);
  b->data = groups->Group_WeightMapData(group, b->number);
  return kPlugInNoErr;
}

// Works on the second texture set, list 1 of the mesh, in three ways: telling whether it exists,
// reading a run of coordinates, and storing one.
std::int16_t PlugInCallbackEXUV(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostTextureSetBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  const bool store = b->subCode == kTextureSetStore;
  // Storing always works on the instance's own group.
  Element* group = store ? instance->element : PlugInObjectOf(instance, b->group);
  if (!IsGroup(group)) return kPlugInBadRecordErr;
  if (b->subCode == kTextureSetCount) {
    GroupDisplayMesh* mesh = Group_GetModel(group);
    // Tells whether the second set has entries, as 1 or 0, and not how many.
    b->set = mesh && Count(TextureList(mesh, 1)) > 0 ? 1 : 0;
    return kPlugInNoErr;
  }
  // An unknown sub-code is ignored and answers with success.
  if (!store && b->subCode != kTextureSetRead) return kPlugInNoErr;
  // The texture switch must be on: ordinary reads then use list 0, which leaves list 1 as the
  // second set. The only set number accepted is 1.
  if (!TextureSwitch(group) || b->set != 1 || b->first < 1 || b->count < 0) return kPlugInBadRecordErr;
  if (b->count > 0 && !b->coordinates) return kPlugInBadRecordErr;
  if (store) {
    GroupDisplayMesh* mesh = OwnMesh(group);
    // The second set never grows past the group's vertices.
    const std::int64_t last = std::int64_t(b->first) + b->count - 1;
    // The sum is made in 64 bits because first and count come from the plug-in: 2000000000 and
    // 2000000000 give 3999999999, which no 32-bit signed value holds. Past this test it fits one
    // again.
    if (last > Count(mesh->vertices.get())) return kPlugInBadRecordErr;
    // The list must reach the last entry before Set is used. With first 5 and count 2, last is 6:
    // the list gets at least six entries, and indices 4 and 5 are written.
    VertexList* list = AlignedList(mesh->textureVertices[1].list, std::int32_t(last));
    for (std::int32_t k = 0; k < b->count; ++k) {
      const double t[4] = {b->coordinates[3 * k], b->coordinates[3 * k + 1], b->coordinates[3 * k + 2], 0};
      list->Set(b->first - 1 + k, t);
    }
    mesh->heldParts |= kMeshHoldsTextureVertices;
    return kPlugInNoErr;
  }
  GroupDisplayMesh* mesh = Group_GetModel(group);
  const VertexList* list = mesh ? TextureList(mesh, 1) : nullptr;
  std::int32_t read = 0;
  // Stops at the end of the list. With 6 entries, first 5 and count 4, two are read and count is
  // answered as 2; without a list it is 0.
  for (std::int32_t i = b->first - 1; list && read < b->count && i < list->Count(); ++i, ++read) {
    double t[4] = {};
    list->Get(i, t);
    for (int c = 0; c < 3; ++c) b->coordinates[3 * read + c] = float(t[c]);
  }
  b->count = read;
  return kPlugInNoErr;
}

namespace {

// The record callbacks: a record in the instance's scratch area, valid
// until the plug-in's call ends.
template <class Fill>
std::int16_t HandRecord(void* block, std::int32_t size, Fill fill) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostRecordBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  // The record field of the block is not written in this case, although the answer is success.
  if (!IsGroup(instance->element)) return kPlugInNoErr;
  // The object need not be a group, only the instance's element must be; fill functions that need
  // a group test for it themselves.
  Element* object = PlugInObjectOf(instance, b->object);
  void* record = PlugInScratchAlloc(instance, size);
  fill(object, record);
  b->record = record;
  return kPlugInNoErr;
}

// A record the group code fills.
template <class Fill>
std::int16_t HandGroupRecord(void* block, std::int32_t size, Fill fill) {
  // Capturing fill by reference is enough, since HandRecord calls the lambda before it returns.
  // The services are required only once the block and the instance have passed their checks.
  return HandRecord(block, size, [&fill](Element* object, void* record) {
    fill(GroupPlugIns::Require("group plug-ins"), object, record);
  });
}

// Byte sizes of the scratch records. The services receive a bare pointer without a size, so each
// number must cover all that the matching fill call writes.
constexpr std::int32_t kObjectHeaderSize = 608;
constexpr std::int32_t kAttributesSize = 264;
constexpr std::int32_t kBlurSize = 144;
constexpr std::int32_t kMapSize = 720;

std::int16_t MapRecordCallback(void* block, std::int32_t kind) {
  return HandGroupRecord(block, kMapSize, [kind](GroupPlugInServices& groups, Element* object, void* record) {
    groups.FillMapRecord(object, kind, record);
  });
}

std::int16_t MapAttributes(void* block, std::int32_t kind) {
  return HandGroupRecord(block, kAttributesSize, [kind](GroupPlugInServices& groups, Element* object, void* record) {
    groups.FillMapAttributes(object, kind, record);
  });
}

}  // namespace

std::int16_t PlugInCallbackGINF(std::uint32_t, void* block) {
  return HandGroupRecord(block, kObjectHeaderSize, [](GroupPlugInServices& groups, Element* object, void* record) {
    groups.FillObjectHeaderRecord(object, record);
    // Any other kind of object keeps the header just as the services filled it.
    if (!IsGroup(object)) return;
    const GroupDisplayMesh* mesh = Group_GetModel(object);
    const std::int32_t counts[2] = {mesh ? Count(mesh->vertices.get()) : 0,
                                    mesh && mesh->faceSet ? mesh->faceSet->PolygonCount() : 0};
    // Must come after the header is filled, because the two counts replace its first eight bytes.
    // They come from the mesh's own lists, not from the deformed ones the vertex reads may use.
    std::memcpy(record, counts, sizeof counts);
  });
}

std::int16_t PlugInCallbackGATR(std::uint32_t, void* block) {
  return HandGroupRecord(block, kAttributesSize, [](GroupPlugInServices& groups, Element* object, void* record) {
    groups.FillGroupAttributes(object, record);
  });
}

std::int16_t PlugInCallbackGBLR(std::uint32_t, void* block) {
  return HandGroupRecord(block, kBlurSize, [](GroupPlugInServices& groups, Element* object, void* record) {
    groups.FillGroupBlurRecord(object, record);
  });
}

// The number selects the map kind. TMAP and TATR share 5 and BMAP and BATR share 1, so a map
// record and its attributes refer to the same kind.
std::int16_t PlugInCallbackTMAP(std::uint32_t, void* block) { return MapRecordCallback(block, 5); }
std::int16_t PlugInCallbackBMAP(std::uint32_t, void* block) { return MapRecordCallback(block, 1); }
std::int16_t PlugInCallbackRMAP(std::uint32_t, void* block) { return MapRecordCallback(block, 11); }
std::int16_t PlugInCallbackTATR(std::uint32_t, void* block) { return MapAttributes(block, 5); }
std::int16_t PlugInCallbackBATR(std::uint32_t, void* block) { return MapAttributes(block, 1); }

// Goes straight to HandRecord because the link record is filled without the group services, and so
// it does not require them.
std::int16_t PlugInCallbackGLNK(std::uint32_t, void* block) {
  return HandRecord(block, sizeof(PlugInLinkRecord), [](Element* object, void* record) {
    PlugInFillLinkRecord(object, static_cast<PlugInLinkRecord*>(record));
  });
}
