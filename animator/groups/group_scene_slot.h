#pragma once
// What the scene asks of the groups (GroupsServices): the display mesh
// readers, the box of the deformed box cache, each group's primitive, the
// strength-map lists, and the model plug-in marks.  GroupScene_Install puts
// it into the scene's slot and the group entries into the views' pick
// table.
#include <vector>

#include "animator/display/drawing/edge_table.h"
#include "animator/display/drawing/groups_region_services.h"

// The index array of a box (display kind 11): the outline's edges.
struct BoxIndexArray {
  EdgeTable edges;
};

class GroupSceneSlot final : public GroupsRegionServices {
 public:
  void MarkPlugInChannelChanged(Element* element, int32_t channelNumber) override;
  bool Region_BuildBox(const RegionBox& region, BoxIndexArray** indices, VertexList** corners) override;
  void BoxIndexArray_Free(BoxIndexArray* indices) override;

  VertexList* MeshGetVertices(GroupDisplayMesh* mesh) override;
  int32_t MeshPolygonCount(GroupDisplayMesh* mesh) override;
  VertexList* MeshGetVertexNormals(GroupDisplayMesh* mesh) override;
  VertexList* MeshGetUVList(GroupDisplayMesh* mesh, int32_t n) override;
  void MeshApplyNormalFlips(GroupDisplayMesh* mesh) override;
  MeshSurface* MeshGetDeformedCopy(GroupDisplayMesh* mesh) override;
  bool MeshHasSourceRecord(GroupDisplayMesh* mesh) override;
  bool MeshGetFlag(GroupDisplayMesh* mesh, int32_t n) override;
  VertexList* MeshSurface_Vertices(MeshSurface* surface) override;
  bool MeshSurface_IsSurface(MeshSurface* surface) override;
  void MeshSurface_Tessellate(MeshSurface* surface, int32_t mode, int32_t u, int32_t v,
                              const double tolerances[3]) override;

  ElementPrimitive* NewGroupPrimitive(Element* group) override;
  Atlas::ObjectNode* GroupMapEntryList_Copy(Atlas::ObjectNode* first, Element* owner) override;
  void FreeGroupMapEntryList(Atlas::ObjectNode* first) override;
  void GroupMapEntry_Resize(Atlas::ObjectNode* entry, int32_t vertexCount) override;
  bool Group_RestoreSurface(Element* group, const std::vector<std::uint8_t>& bytes) override;
  bool Group_RestoreVertexColours(Element* group, const std::vector<std::uint8_t>& bytes) override;
  // The layout's row of the group's plug-in channels (folder 3010), which a
  // plug-in refresh may have changed.
  void Layout_MarkRow(Element* element, int32_t state) override;
};

void GroupScene_Install();
