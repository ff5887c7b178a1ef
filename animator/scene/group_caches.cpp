/*
 * Keeps working copies of a group's mesh vertices, normals and bounding-box corners, and changes
 * those copies by morphs, skin and deformer contexts while the mesh's lists remain the source.
 * Group_RebuildDerivedGeometry finds what deforms the group, prepares the copies and marks the
 * pending work; the skin, morph and deformer functions then each clear their own mark. A cache's
 * state is 0 without a list, 1 when prepared and 2 once filled from its source. Refresh copies in
 * state 1 alone, so the first pass starts from the source and later ones build on its result until
 * the next prepare.
 */
#include "animator/scene/group_caches.h"

#include <algorithm>
#include <optional>

#include "animator/scene/deformer_context_services.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/display_mesh_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/scene_display_services.h"
#include "animator/scene/shell_services.h"
#include "base/math/matrix.h"

using namespace Atlas;

namespace {

// Bit of the hierarchy flag word: while it is set on an element, the walk in ApplyDeformers goes
// on to that element's parent.
constexpr int kDeformFromAncestors = 7;

bool Bit(uint32_t word, int bit) { return (word >> bit) & 1u; }

// What deforms the group now.
struct Deforming {
  bool skinned = false;
  bool deformed = false;
  bool contexts = false;
};

// Own deformer data and a flagged ancestor both count as contexts; without the display service
// only the group's own data can.
Deforming WhatDeforms(const Element* g) {
  Deforming d;
  d.skinned = Element_HasSkin(g);
  d.deformed = Element_HasDeformations(g) || Element_HasDeformationsAny(g);
  DisplayServices* display = Display::Get();
  d.contexts = Element_HasDeformerData(g) || (display && display->HasFlaggedKind4Ancestor(g));
  return d;
}

// The level is the depth at which the deformer walk starts, the group's own; -1 means that no
// context pass is due.
int32_t LevelFor(const Element* g, const Deforming& d) { return d.contexts ? ObjectNodeDepth(g) : -1; }

// The group's first cached matrix when it is not the identity.
std::optional<Matrix4> FirstMatrix(const Element* g) {
  Matrix4 m;
  if (Element_GetCachedMatrix0(g, &m)) return m;
  return std::nullopt;
}

// Null stands for the identity. The pointer goes into the optional, so a temporary such as
// FirstMatrix(g) may be passed within one call expression but its address must not be kept.
const Matrix4* Ptr(const std::optional<Matrix4>& m) { return m ? &*m : nullptr; }

// Gives the mesh's own list, not a copy; the caches clone it before anything is deformed.
VertexList* VertexSource(GroupElement* g, bool normals) {
  GroupsServices* groups = Groups::Get();
  if (!g->mesh || !groups) return nullptr;
  return normals ? groups->MeshGetVertexNormals(g->mesh) : groups->MeshGetVertices(g->mesh);
}

// Takes the pointer by reference so that the cache's field is null afterwards and a second call
// does nothing.
void DeleteList(VertexList*& list) {
  if (list)
    if (GroupsServices* groups = Groups::Get()) groups->VertexList_Delete(list);
  list = nullptr;
}

void CacheOp(GroupElement* g, GroupVertexCache& cache, bool normals, int operation) {
  switch (operation) {
    case kCachePrepare: {
      VertexList* source = VertexSource(g, normals);
      GroupsServices* groups = Groups::Get();
      if (source && groups) {
        // An existing list is reused when it has as many entries as the source; vertex lists must
        // also agree in element size, which is not compared for normals.
        const bool keep = cache.list && groups->VertexList_Count(cache.list) == groups->VertexList_Count(source) &&
                          (normals || groups->VertexList_ElementSize(cache.list) == groups->VertexList_ElementSize(source));
        if (!keep) {
          VertexList* clone = groups->VertexList_Clone(source);
          DeleteList(cache.list);
          cache.list = clone;
        }
      }
      // Going back to 1, even for a list that was kept, makes the next refresh overwrite earlier
      // deformation with the source.
      cache.state = cache.list ? 1 : 0;
      break;
    }
    case kCacheDrop:
      DeleteList(cache.list);
      cache.state = 0;
      break;
    case kCacheRefresh: {
      // In state 2 the list already holds the results of earlier passes, and another copy would
      // wipe them out.
      if (cache.state != 1 || !cache.list) break;
      // The flips are applied to the mesh before its normals are fetched, so the copy below starts
      // from the flipped ones.
      if (normals && g->mesh)
        if (GroupsServices* groups = Groups::Get()) groups->MeshApplyNormalFlips(g->mesh);
      VertexList* source = VertexSource(g, normals);
      DisplayServices* display = Display::Get();
      if (!source || !display) break;
      display->CopyVertexList(source, cache.list);
      cache.state = 2;
      break;
    }
    default:
      break;
  }
}

void FreeBoxLists(GroupBoxCache& box) {
  GroupsServices* groups = Groups::Get();
  if (box.indices && groups) groups->BoxIndexArray_Free(box.indices);
  box.indices = nullptr;
  DeleteList(box.corners);
  DeleteList(box.baseCorners);
}

// Drops the box cache and, when a box is needed, prepares it again.
void RenewBox(GroupElement* g, const Deforming& d) {
  Group_BoxCacheOp(g, kCacheDrop);
  if (!d.skinned && !d.contexts) return;
  Group_BoxCacheOp(g, kCachePrepare);
  g->boxCache.level = LevelFor(g, d);
  g->boxCache.skinPending = d.skinned;
}

// Frees the buffer's contents before the buffer itself, then clears the element's pointer so that
// it is not used again.
void FreeDeformedGeometry(Element* e) {
  GeometryBuffer* buffer = Element_GetDeformedGeometry(e);
  if (!buffer) return;
  if (DeformersServices* deformers = Deformers::Get()) {
    deformers->GeometryBufferFree(buffer);
    deformers->GeometryBufferDelete(buffer);
  }
  Element_SetDeformedGeometry(e, nullptr);
}

// The element whose deformation list the group follows.
Element* DeformationSource(GroupElement* g) {
  if (Element_HasDeformations(g)) return g;
  if (Element_HasDeformationsAny(g)) return g->modelFile;
  return nullptr;
}

bool NormalMode4(GroupElement* g) {
  GroupsServices* groups = Groups::Get();
  return g->mesh && groups && groups->MeshGetFlag(g->mesh, 2);
}

// Normals need their own matrix derived from the first one. Empty when there is no first matrix or
// none can be derived from it.
std::optional<Matrix4> NormalMatrixOf(const std::optional<Matrix4>& m) {
  if (!m) return std::nullopt;
  Matrix4 n;
  if (!MatrixNormalMatrix(*m, n)) return std::nullopt;
  return n;
}

// The deformer-context passes of one cache (type 1 vertices, 2 normals): from
// the ancestor at the cache's level up the line of elements that take their
// ancestors' deformations.
void ApplyDeformers(GroupElement* g, GroupVertexCache& cache, int type) {
  int32_t n = cache.level;
  if (n < 0) return;
  CacheOp(g, cache, type == 2, kCacheRefresh);
  DisplayMeshServices* meshes = DisplayMeshes::Get();
  if (!meshes) return;
  // A normal pass also hands over the vertex cache's list as it stands, with whatever passes that
  // list has been through.
  VertexList* vertices = type == 1 ? cache.list : g->vertexCache.list;
  VertexList* normals = type == 2 ? cache.list : nullptr;
  const std::optional<Matrix4> m = FirstMatrix(g);
  auto run = [&](Element* e, const Matrix4* matrix) {
    Element_PrepareDeformers(e, g);
    return meshes->MeshApplyDeformers(Element_GetDeformerData(e), type, g, matrix, vertices, normals);
  };
  // Without the flag only the group's own deformer data counts. If that run fails, the level stays
  // and a later call tries again; otherwise -1 marks the work as done.
  if (!Bit(Element_GetHierarchyFlags(g), kDeformFromAncestors)) {
    if (!Element_HasDeformerData(g) || run(g, Ptr(m))) n = -1;
    cache.level = n;
    return;
  }
  // Product of the first matrix and the group's m[6]; multiplied by the inverse of an ancestor's
  // m[6] below, it takes the group's points into that ancestor's space.
  Matrix4 world = g->transform.m[6];
  if (m) MatrixMultiply(*m, world, world);
  Element* e = static_cast<Element*>(ObjectNodeAncestorAtDepth(g, n));
  // For a group at depth 2, n is 2 for the group and 1 for its parent. If the parent's run fails,
  // level 1 is stored and the next call starts at the parent, so the group's own pass is not
  // applied twice.
  while (e && n >= 0) {
    if (Element_HasDeformerData(e)) {
      std::optional<Matrix4> matrix = m;
      if (e != g) {
        Matrix4 inverse;
        if (!MatrixInvert(e->transform.m[6], inverse)) break;
        MatrixMultiply(world, inverse, inverse);
        matrix = inverse;
      }
      if (!run(e, Ptr(matrix))) break;  // the next pass sequence tries again from here
    }
    // An element that does not follow its ancestors ends the line: nothing above it reaches the
    // group, and the walk counts as finished.
    if (!Bit(Element_GetHierarchyFlags(e), kDeformFromAncestors)) {
      n = -1;
      break;
    }
    e = Element_GetParent(e);
    --n;
  }
  cache.level = n < 0 ? -1 : n;
}

}  // namespace

void Group_VertexCacheOp(Element* group, int operation) {
  if (GroupElement* g = Group_Record(group)) CacheOp(g, g->vertexCache, false, operation);
}

void Group_NormalCacheOp(Element* group, int operation) {
  if (GroupElement* g = Group_Record(group)) CacheOp(g, g->normalCache, true, operation);
}

void Group_BoxCacheOp(Element* group, int operation) {
  GroupElement* g = Group_Record(group);
  if (!g) return;
  GroupBoxCache& box = g->boxCache;
  switch (operation) {
    case kCachePrepare: {
      RegionBox bounds;
      Group_GetBoundsRecord(g, &bounds);
      GroupsServices* groups = Groups::Get();
      // The box is kept only if all three lists exist and the bounds are unchanged; otherwise the
      // rebuild stores the new bounds with the new lists.
      const bool keep = box.indices && box.corners && box.baseCorners && groups && groups->RegionEquals(bounds, box.bounds);
      if (!keep) Group_RebuildBoxCache(g);
      box.state = box.corners ? 1 : 0;
      break;
    }
    case kCacheDrop:
      FreeBoxLists(box);
      box.state = 0;
      break;
    case kCacheRefresh:
      if (box.state != 1 || !box.corners || !box.baseCorners) break;
      if (DisplayServices* display = Display::Get()) {
        // baseCorners keeps the undeformed box, so the corners can be reset without computing the
        // bounds again.
        display->CopyVertexList(box.baseCorners, box.corners);
        box.state = 2;
      }
      break;
    default:
      break;
  }
}

// Ends with all the lists or, when the corners cannot be cloned, with none. The state is left to
// the prepare operation that calls this.
void Group_RebuildBoxCache(Element* group) {
  GroupElement* g = Group_Record(group);
  if (!g) return;
  GroupBoxCache& box = g->boxCache;
  Group_GetBoundsRecord(g, &box.bounds);
  FreeBoxLists(box);
  GroupsServices* groups = Groups::Get();
  if (!groups || !groups->Region_BuildBox(box.bounds, &box.indices, &box.baseCorners)) return;
  box.corners = box.baseCorners ? groups->VertexList_Clone(box.baseCorners) : nullptr;
  if (!box.corners) FreeBoxLists(box);
}

void Group_RebuildDerivedGeometry(Element* group) {
  GroupElement* g = Group_Record(group);
  if (!g) return;
  GroupsServices* groups = Groups::Get();
  VertexList* vertices = VertexSource(g, false);
  // A group without vertices returns here with its caches and marks untouched.
  if (!vertices || !groups || groups->VertexList_Count(vertices) < 1) return;
  const Deforming d = WhatDeforms(g);
  // Nothing deforms the group, so the copies are dropped and each mark is reset; otherwise a later
  // pass would find work pending on a cache without a list.
  if (!d.skinned && !d.deformed && !d.contexts) {
    Group_BoxCacheOp(g, kCacheDrop);
    Group_VertexCacheOp(g, kCacheDrop);
    Group_NormalCacheOp(g, kCacheDrop);
    for (GroupVertexCache* cache : {&g->vertexCache, &g->normalCache}) {
      cache->level = -1;
      cache->deformPending = 0;
      cache->skinPending = 0;
    }
    g->boxCache.level = -1;
    g->boxCache.skinPending = 0;
    FreeDeformedGeometry(g);
    return;
  }
  Group_BoxCacheOp(g, kCachePrepare);
  if (g->boxCache.baseCorners) {
    g->boxCache.level = LevelFor(g, d);
    g->boxCache.skinPending = d.skinned;
  }
  Group_VertexCacheOp(g, kCachePrepare);
  Group_NormalCacheOp(g, kCachePrepare);
  // Vertices and normals get separate marks because their passes can run at different times. A
  // cache without a list keeps its old marks.
  for (GroupVertexCache* cache : {&g->vertexCache, &g->normalCache}) {
    if (!cache->list) continue;
    cache->level = LevelFor(g, d);
    cache->deformPending = d.deformed;
    cache->skinPending = d.skinned;
  }
  FreeDeformedGeometry(g);
}

// The vertex mark alone decides whether this runs; normals join in when their mark is set too.
// Both marks are cleared at the end, since one MeshApplySkin call serves both lists.
void Group_SkinVertexCache(Element* group) {
  GroupElement* g = Group_Record(group);
  if (!g || g->vertexCache.skinPending <= 0) return;
  Group_VertexCacheOp(g, kCacheRefresh);
  const bool normals = g->normalCache.skinPending > 0;
  if (normals) Group_NormalCacheOp(g, kCacheRefresh);
  if (DisplayMeshServices* meshes = DisplayMeshes::Get())
    meshes->MeshApplySkin(g, Ptr(FirstMatrix(g)), g->vertexCache.list, normals ? g->normalCache.list : nullptr);
  g->vertexCache.skinPending = 0;
  g->normalCache.skinPending = 0;
}

void Group_DeformVertexCache(Element* group) {
  GroupElement* g = Group_Record(group);
  if (!g || g->vertexCache.deformPending <= 0) return;
  Group_VertexCacheOp(g, kCacheRefresh);
  if (DisplayMeshServices* meshes = DisplayMeshes::Get())
    if (Element* source = DeformationSource(g))
      meshes->MeshApplyMorphPoints(g, source, 2, Ptr(FirstMatrix(g)), g->vertexCache.list);
  g->vertexCache.deformPending = 0;
  // What deforms the group is looked up afresh, and the box cache is rebuilt or dropped to match
  // once the vertices are morphed.
  RenewBox(g, WhatDeforms(g));
}

void Group_DeformNormalCache(Element* group) {
  GroupElement* g = Group_Record(group);
  if (!g || g->normalCache.deformPending <= 0) return;
  Group_NormalCacheOp(g, kCacheRefresh);
  if (DisplayMeshServices* meshes = DisplayMeshes::Get())
    if (Element* source = DeformationSource(g))
      meshes->MeshApplyMorphPoints(g, source, NormalMode4(g) ? 4 : 3, Ptr(NormalMatrixOf(FirstMatrix(g))),
                                   g->normalCache.list);
  g->normalCache.deformPending = 0;
}

void Group_DeformCaches(Element* group) {
  GroupElement* g = Group_Record(group);
  if (!g) return;
  // With both marks set, one MeshApplyMorph call handles the two lists together. It clears both
  // marks, so the single versions below run only when just one was pending.
  if (g->vertexCache.deformPending >= 1 && g->normalCache.deformPending >= 1) {
    Group_VertexCacheOp(g, kCacheRefresh);
    Group_NormalCacheOp(g, kCacheRefresh);
    if (DisplayMeshServices* meshes = DisplayMeshes::Get())
      if (Element* source = DeformationSource(g))
        meshes->MeshApplyMorph(g, source, NormalMode4(g), Ptr(FirstMatrix(g)), g->vertexCache.list,
                               g->normalCache.list);
    g->vertexCache.deformPending = 0;
    g->normalCache.deformPending = 0;
    RenewBox(g, WhatDeforms(g));
  }
  if (g->vertexCache.deformPending > 0) Group_DeformVertexCache(g);
  if (g->normalCache.deformPending > 0) Group_DeformNormalCache(g);
}

void Group_ApplyDeformersToVertices(Element* group) {
  if (GroupElement* g = Group_Record(group)) ApplyDeformers(g, g->vertexCache, 1);
}

void Group_ApplyDeformersToNormals(Element* group) {
  GroupElement* g = Group_Record(group);
  ShellServices* shell = Shell::Get();
  // With the shell's switch off the normal cache keeps its level, so the passes are still due if
  // the switch is turned on later.
  if (g && shell && shell->DeformNormals()) ApplyDeformers(g, g->normalCache, 2);
}

// Works on the box corners, not on the vertex list: they are reset from the base corners if still
// in state 1, then skinned once per mark.
void Group_RefreshVertexCache(Element* group) {
  GroupElement* g = Group_Record(group);
  if (!g || g->boxCache.skinPending == 0) return;
  Group_BoxCacheOp(g, kCacheRefresh);
  if (DisplayMeshServices* meshes = DisplayMeshes::Get())
    meshes->MeshApplySkin(g, Ptr(FirstMatrix(g)), g->boxCache.corners, nullptr);
  g->boxCache.skinPending = 0;
}

// Also concerns the box cache: the corners are filled from the base corners and the level is
// cleared, with no deformer pass run on them.
void Group_InvalidateVertexCache(Element* group) {
  GroupElement* g = Group_Record(group);
  if (!g || g->boxCache.level < 0) return;
  Group_BoxCacheOp(g, kCacheRefresh);
  g->boxCache.level = -1;
}

// Loads the channels before the bones are fetched for the target. ApplyDeformers calls this ahead
// of each run and ignores the result, which is null on every path.
Element* Element_PrepareDeformers(Element* element, Element* target) {
  DeformerContext* data = Element_GetDeformerData(element);
  if (!data) return nullptr;
  if (DeformersServices* deformers = Deformers::Get()) deformers->DeformersLoadChannels(data);
  if (DeformerContextServices* contexts = DeformerContexts::Get()) contexts->DeformersGetBones(data, target);
  return nullptr;
}

bool Group_VertexSkinPending(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g && g->vertexCache.skinPending > 0;
}

bool Group_VertexDeformPending(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g && g->vertexCache.deformPending > 0;
}

bool Group_NormalDeformPending(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g && g->normalCache.deformPending > 0;
}

// A level of 0 or more means that deformer passes are still due, starting at that depth.
bool Group_VertexLevelSet(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g && g->vertexCache.level >= 0;
}

bool Group_NormalLevelSet(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g && g->normalCache.level >= 0;
}

// Clears bit 1 of the deformer flags when the centre lies outside the group's bounds; a centre
// inside or exactly on the edge changes nothing, and the bit is not set here.
void Group_CheckDeformerCentre(Element* group) {
  GroupElement* g = Group_Record(group);
  DeformerContextServices* contexts = DeformerContexts::Get();
  if (!g || !g->deformerData || !contexts) return;
  RegionBox bounds;
  Group_GetBoundsRecord(g, &bounds);
  if (bounds.kind < 0) return;
  static constexpr int kCorners[4] = {1, 2, 4, 8};  // point, line, plane, volume
  // The kind tells how many corners are valid, so kind 1 reads two and kinds above 3 read eight.
  // With corners (0,0,0) and (10,0,0), a centre of (12,0,0) fails on the first axis.
  const int count = kCorners[std::min(bounds.kind, 3)];
  double low[3], high[3];
  for (int axis = 0; axis < 3; ++axis) low[axis] = high[axis] = bounds.corners[0][axis];
  for (int c = 1; c < count; ++c)
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], double(bounds.corners[c][axis]));
      high[axis] = std::max(high[axis], double(bounds.corners[c][axis]));
    }
  double centre[3];
  contexts->DeformerContext_GetCentre(g->deformerData, centre);
  for (int axis = 0; axis < 3; ++axis)
    if (centre[axis] < low[axis] || centre[axis] > high[axis]) {
      contexts->DeformerContext_SetFlags(g->deformerData, contexts->DeformerContext_Flags(g->deformerData) & ~2u);
      return;
    }
}

void Group_CheckDeformerCentresAll() {
  for (Element* e = Element_FirstOfKind(kKindGroup); e; e = Element_NextOfKind(e)) Group_CheckDeformerCentre(e);
}

// Unlike WhatDeforms this leaves morphs out, matching the cases in which RenewBox keeps a box
// cache.
bool Group_Deforms(const Element* group) {
  if (Element_HasDeformerData(group) || Element_HasSkin(group)) return true;
  DisplayServices* display = Display::Get();
  return display && display->HasFlaggedKind4Ancestor(group);
}

// Both steps do nothing once their marks are cleared, so repeated calls return the same corners
// until the box is prepared again. Null when nothing deforms the group or it has no box.
VertexList* Group_DeformedCorners(Element* group) {
  if (!Group_Deforms(group)) return nullptr;
  Group_InvalidateVertexCache(group);
  Group_RefreshVertexCache(group);
  VertexList* corners = nullptr;
  Group_GetDisplayMesh(group, nullptr, &corners);
  return corners;
}

// The cache keeps ownership of the list; a later prepare or drop may delete it, so callers should
// fetch it again after either.
VertexList* Group_GetVertexList(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g ? g->vertexCache.list : nullptr;
}

VertexList* Group_GetDeformedNormals(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g ? g->normalCache.list : nullptr;
}

// Either output may be null when the caller does not want it. The lists remain the box cache's own
// and go away when it is dropped or rebuilt.
void Group_GetDisplayMesh(const Element* group, BoxIndexArray** indices, VertexList** corners) {
  const GroupElement* g = Group_Record(group);
  if (indices) *indices = g ? g->boxCache.indices : nullptr;
  if (corners) *corners = g ? g->boxCache.corners : nullptr;
}
