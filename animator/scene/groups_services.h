#pragma once

#include <cstdint>
#include <vector>

#include "animator/scene/region_box.h"
#include "base/service_slot.h"

class ElementPrimitive;
struct BoxIndexArray;     // index array of a box geometry (display kind 11)
struct Element;
struct GroupDisplayMesh;  // files/display_mesh_services.h
struct MeshSurface;       // a display mesh's derived copy: its tessellable surface
struct VertexList;
namespace Atlas {
struct ObjectNode;
}

// What the scene asks of groups and models.
class GroupsServices {
 public:
  virtual ~GroupsServices() = default;
  // The region spanned by two corners (in any order).
  virtual void RegionSetBox(RegionBox* region, double x0, double y0, double z0, double x1, double y1,
                            double z1) = 0;
  // Marks a channel of a model plug-in group changed, for its plug-in
  // ancestors too.
  virtual void MarkPlugInChannelChanged(Element* element, int32_t channelNumber) = 0;

  // Regions.
  virtual void RegionInit(RegionBox* region, int32_t value) = 0;
  virtual bool RegionEquals(const RegionBox& a, const RegionBox& b) = 0;
  virtual void RegionGetCenter(const RegionBox& region, double out[3]) = 0;
  // The region of a vertex list's coordinates.
  virtual void Region_FromVertexList(const VertexList* list, int32_t value, RegionBox* out) = 0;
  // The box geometry of the region: an index array and its corner list; false,
  // with nothing made, when they cannot be built.
  virtual bool Region_BuildBox(const RegionBox& region, BoxIndexArray** indices, VertexList** corners) = 0;
  virtual void BoxIndexArray_Free(BoxIndexArray* indices) = 0;

  // Display mesh readers: the derived copy's lists when it has them, else the
  // mesh's own.
  virtual VertexList* MeshGetVertices(GroupDisplayMesh* mesh) = 0;
  virtual VertexList* MeshGetVertexNormals(GroupDisplayMesh* mesh) = 0;
  virtual VertexList* MeshGetUVList(GroupDisplayMesh* mesh, int32_t n) = 0;
  // The polygons of the derived copy's polygon set when it has one, else
  // of the mesh's own; 0 for none.
  virtual int32_t MeshPolygonCount(GroupDisplayMesh* mesh) = 0;
  // Brings the lists in line with the requested flips.
  virtual void MeshApplyNormalFlips(GroupDisplayMesh* mesh) = 0;
  virtual MeshSurface* MeshGetDeformedCopy(GroupDisplayMesh* mesh) = 0;
  virtual bool MeshHasSourceRecord(GroupDisplayMesh* mesh) = 0;
  // Bit n of the mesh's requested flags.
  virtual bool MeshGetFlag(GroupDisplayMesh* mesh, int32_t n) = 0;
  // The derived copy: its vertices, whether it is a surface, and its
  // tessellation (mode 1 control points, 2 uniform u x v, 3 trimmed with the
  // tolerances).
  virtual VertexList* MeshSurface_Vertices(MeshSurface* surface) = 0;
  virtual bool MeshSurface_IsSurface(MeshSurface* surface) = 0;
  virtual void MeshSurface_Tessellate(MeshSurface* surface, int32_t mode, int32_t u, int32_t v,
                                      const double tolerances[3]) = 0;

  // Vertex lists: count, element size (12, 16 or 24 bytes), a clone (null
  // when it cannot be made) and deletion.
  virtual int32_t VertexList_Count(const VertexList* list) = 0;
  virtual int32_t VertexList_ElementSize(const VertexList* list) = 0;
  virtual VertexList* VertexList_Clone(const VertexList* list) = 0;
  virtual void VertexList_Delete(VertexList* list) = 0;

  // Group parts: the drawing class made for a new group; strength maps (group
  // map entries, object kind 24): a copy of a list for a new owner, freeing a
  // list, sizing an entry to a vertex count.
  virtual ElementPrimitive* NewGroupPrimitive(Element* group) = 0;
  virtual Atlas::ObjectNode* GroupMapEntryList_Copy(Atlas::ObjectNode* first, Element* owner) = 0;
  virtual void FreeGroupMapEntryList(Atlas::ObjectNode* first) = 0;
  virtual void GroupMapEntry_Resize(Atlas::ObjectNode* entry, int32_t vertexCount) = 0;
  // Marks the element's row of the layout data (state 3 after a plug-in refresh).
  virtual void Layout_MarkRow(Element* element, int32_t state) = 0;
  // Gives the group's display mesh back the surface data an undo record
  // holds (kGroupFieldSurface); false, nothing changed, for a record that
  // does not read whole or a group without a mesh.
  virtual bool Group_RestoreSurface(Element* /*group*/, const std::vector<std::uint8_t>& /*bytes*/) { return false; }
  // The same for the mesh's vertex colours (kGroupFieldVertexColours).
  virtual bool Group_RestoreVertexColours(Element* /*group*/, const std::vector<std::uint8_t>& /*bytes*/) {
    return false;
  }
};

using Groups = ServiceSlot<GroupsServices>;
