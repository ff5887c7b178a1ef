#pragma once
// A group's deformed-vertex caches: private working copies of its display
// mesh's vertices and normals, and a box built from its bounds with a
// deformed copy of its corners, which the skin, deformation-list and
// deformer-context passes overwrite.  Callers run, for a group, in this
// order: Group_DeformCaches, Group_SkinVertexCache,
// Group_ApplyDeformersToVertices, Group_ApplyDeformersToNormals,
// Group_RefreshVertexCache, Group_InvalidateVertexCache; each works only when
// its pending counter or level says so.
#include <cstdint>

struct BoxIndexArray;
struct Element;
struct VertexList;

// Cache operations.
constexpr int kCachePrepare = 0;
constexpr int kCacheDrop = 1;
constexpr int kCacheRefresh = 2;

// Creates or drops the caches for what deforms the group now (the group step
// of Element_RefreshGeometry).
void Group_RebuildDerivedGeometry(Element* group);
void Group_VertexCacheOp(Element* group, int operation);
void Group_NormalCacheOp(Element* group, int operation);
void Group_BoxCacheOp(Element* group, int operation);
void Group_RebuildBoxCache(Element* group);

void Group_SkinVertexCache(Element* group);
void Group_DeformVertexCache(Element* group);
void Group_DeformNormalCache(Element* group);
void Group_DeformCaches(Element* group);
void Group_ApplyDeformersToVertices(Element* group);
void Group_ApplyDeformersToNormals(Element* group);
// The skin pass of the box cache.
void Group_RefreshVertexCache(Element* group);
// Ends the deformer passes of the box cache.
void Group_InvalidateVertexCache(Element* group);
// Loads the element's bone deformers' channels and hands them the target
// group; answers null.
Element* Element_PrepareDeformers(Element* element, Element* target);

bool Group_VertexSkinPending(const Element* group);
bool Group_VertexDeformPending(const Element* group);
bool Group_NormalDeformPending(const Element* group);
bool Group_VertexLevelSet(const Element* group);
bool Group_NormalLevelSet(const Element* group);

// A deformer context whose centre lies outside the group's bounds stops
// counting the centre as the group's (bit 1 of its flag word).
void Group_CheckDeformerCentre(Element* group);
void Group_CheckDeformerCentresAll();

// Whether the group is shown by its deformed box: it has deformer data, a
// skin or a flagged light ancestor.
bool Group_Deforms(const Element* group);
// The deformed box's corners, invalidated and refreshed first; null when the
// group does not deform or has no box cache.
VertexList* Group_DeformedCorners(Element* group);

VertexList* Group_GetVertexList(const Element* group);
VertexList* Group_GetDeformedNormals(const Element* group);
// The box's index array and deformed corner list.
void Group_GetDisplayMesh(const Element* group, BoxIndexArray** indices, VertexList** corners);
