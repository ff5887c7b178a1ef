/*
 * Answers the scene's group requests, mostly by passing them on to the free functions of the group
 * modules. Region boxes are the exception: their corner list and outline edges are built here and
 * handed to the caller as two new objects. A derived surface crosses the interface as an opaque
 * pointer and is cast back before its vertices or patches are read. GroupScene_Install must run
 * before the scene can reach this slot through Groups or pick groups through the kind table.
 */
#include "animator/groups/group_scene_slot.h"

#include <algorithm>
#include <memory>

#include "animator/channels/channel.h"
#include "animator/display/drawing/region.h"
#include "animator/groups/group_dialog.h"
#include "animator/groups/group_map_entries.h"
#include "animator/groups/group_primitive.h"
#include "animator/groups/group_vertex_colour_undo.h"
#include "animator/groups/mesh_accessors.h"
#include "animator/groups/model_plugin_channels.h"
#include "animator/groups/model_plugin_marks.h"
#include "animator/channels/layout_channel_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/kind_pick_table.h"

namespace {

// The scene keeps a mesh's derived surface under its own opaque name.
NURBSurfaceData* SurfaceOf(MeshSurface* surface) { return reinterpret_cast<NURBSurfaceData*>(surface); }

}  // namespace

bool GroupSceneSlot::Group_RestoreSurface(Element* group, const std::vector<std::uint8_t>& bytes) {
  return GroupRestoreSurfaceRecord(group, bytes);
}

bool GroupSceneSlot::Group_RestoreVertexColours(Element* group, const std::vector<std::uint8_t>& bytes) {
  return GroupRestoreVertexColours(group, bytes);
}

// The number is narrowed to 16 bits, so a channel number must fit that range to arrive unchanged.
void GroupSceneSlot::MarkPlugInChannelChanged(Element* element, int32_t channelNumber) {
  ::MarkPlugInChannelChanged(element, std::int16_t(channelNumber));
}

// On success the caller owns both objects and gives the index array back through
// BoxIndexArray_Free. On false neither output pointer has been written. Both are held by
// unique_ptr until the end, so an exception while filling them leaks nothing.
bool GroupSceneSlot::Region_BuildBox(const RegionBox& region, BoxIndexArray** indices, VertexList** corners) {
  if (!indices || !corners) return false;
  const std::int32_t count = RegionCornerCount(region);
  if (count < 1) return false;
  auto vertices = std::make_unique<CVertexListVec<Fxyz>>(count);
  for (std::int32_t c = 0; c < count; ++c) vertices->SetFloats(c, region.corners[c]);
  auto box = std::make_unique<BoxIndexArray>();
  // The corners run round the bottom face (0-3), then round the top (4-7).
  auto edge = [&](std::int32_t a, std::int32_t b) { box->edges.push_back({a, b, -1, -1, -1}); };
  // A lone corner becomes the degenerate edge (0,0), which still gives the outline one entry.
  if (count == 1) edge(0, 0);
  if (count == 2) edge(0, 1);
  // Each edge names its smaller corner first: for i = 3 the neighbour wraps to 0 and the edge is
  // (0,3), not (3,0).
  if (count >= 4)
    for (std::int32_t i = 0; i < 4; ++i) edge(std::min(i, (i + 1) % 4), std::max(i, (i + 1) % 4));
  if (count == 8)
    for (std::int32_t i = 0; i < 4; ++i) {
      // Eight corners add the top ring and the uprights to the bottom ring, 12 edges in all. For i
      // = 3 these are (4,7) and (3,7).
      edge(4 + std::min(i, (i + 1) % 4), 4 + std::max(i, (i + 1) % 4));
      edge(i, i + 4);
    }
  *indices = box.release();
  *corners = vertices.release();
  return true;
}

void GroupSceneSlot::BoxIndexArray_Free(BoxIndexArray* indices) { delete indices; }

// The leading :: in these forwarders is needed: without it the name would find the member itself
// and the call would recurse without end.
VertexList* GroupSceneSlot::MeshGetVertices(GroupDisplayMesh* mesh) { return ::MeshGetVertices(mesh); }
int32_t GroupSceneSlot::MeshPolygonCount(GroupDisplayMesh* mesh) { return ::MeshPolygonCount(mesh); }
VertexList* GroupSceneSlot::MeshGetVertexNormals(GroupDisplayMesh* mesh) { return ::MeshGetVertexNormals(mesh); }
VertexList* GroupSceneSlot::MeshGetUVList(GroupDisplayMesh* mesh, int32_t n) { return ::MeshGetUVList(mesh, n); }
void GroupSceneSlot::MeshApplyNormalFlips(GroupDisplayMesh* mesh) { ::MeshApplyNormalFlips(mesh); }

MeshSurface* GroupSceneSlot::MeshGetDeformedCopy(GroupDisplayMesh* mesh) {
  return reinterpret_cast<MeshSurface*>(::MeshGetSurface(mesh));
}

bool GroupSceneSlot::MeshHasSourceRecord(GroupDisplayMesh* mesh) { return mesh && mesh->source.modelFile; }
bool GroupSceneSlot::MeshGetFlag(GroupDisplayMesh* mesh, int32_t n) { return ::MeshGetFlag(mesh, n); }

VertexList* GroupSceneSlot::MeshSurface_Vertices(MeshSurface* surface) {
  return surface ? SurfaceOf(surface)->vertices.get() : nullptr;
}

// A surface record without patches counts as no surface, as does null.
bool GroupSceneSlot::MeshSurface_IsSurface(MeshSurface* surface) {
  return surface && !SurfaceOf(surface)->patches.empty();
}

// No tessellation method is built: the surface keeps the tessellation it
// was read with.
void GroupSceneSlot::MeshSurface_Tessellate(MeshSurface*, int32_t, int32_t, int32_t, const double*) {}

ElementPrimitive* GroupSceneSlot::NewGroupPrimitive(Element* group) { return new GroupPrimitive(group); }

Atlas::ObjectNode* GroupSceneSlot::GroupMapEntryList_Copy(Atlas::ObjectNode* first, Element* owner) {
  return CopyGroupMapList(first, owner);
}
void GroupSceneSlot::FreeGroupMapEntryList(Atlas::ObjectNode* first) { ::FreeGroupMapEntryList(first); }
void GroupSceneSlot::GroupMapEntry_Resize(Atlas::ObjectNode* entry, int32_t vertexCount) {
  GroupMapEntryResize(entry, vertexCount);
}

// The state argument is ignored. Nothing happens while no layout is installed or when the element
// has no model plug-in channels.
void GroupSceneSlot::Layout_MarkRow(Element* element, int32_t) {
  LayoutChannelServices* layout = LayoutChannels::Get();
  if (layout && HasModelPlugInChannels(element)) layout->Layout_UpdateElementChannel(element, kModelPlugInChannelFolder);
}

// The slot is registered by address, so it is a function static that outlives the call. Calling
// again installs the same object.
void GroupScene_Install() {
  static GroupSceneSlot slot;
  Groups::Install(&slot);
  Kind_SetPickRoutines(kKindGroup, &Group_PickRoutines());
}
