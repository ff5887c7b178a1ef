#include "animator/groups/group_surface_meshes.h"

#include "animator/channels/curves/project_time.h"
#include "animator/groups/mesh_accessors.h"
#include "animator/groups/model_plugin_regeneration.h"
#include "animator/rigging/surface_mesh_services.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/group_caches.h"
#include "animator/scene/group_element.h"
#include "animator/scene/scene_display_services.h"
#include "base/math/matrix.h"
#include "base/object_list.h"

namespace {

// A deformed, driven or skinned group's current geometry (a model plug-in
// group's regenerated at the current frame) brought up to date before it is
// searched: the pending passes would otherwise run only at the next redraw
// and the search would find the pose of the last one.  False for a group
// whose own mesh lists are its geometry.
bool RefreshDeformedGeometry(Element* group) {
  const bool skinned = Element_HasSkin(group);
  const bool deformed = Element_HasDeformations(group) || Element_HasDeformationsAny(group);
  DisplayServices* display = Display::Get();
  const bool driven = Element_HasDeformerData(group) || (display && display->HasFlaggedKind4Ancestor(group));
  if (!skinned && !deformed && !driven) return false;
  if (Element_FlagBit21(group)) {
    if (DeformersServices* deformers = Deformers::Get())
      deformers->DeformersLoadChannels(Element_GetDeformerData(group));
    Element_SetFlagBit21(group, false);
  }
  // A model plug-in group's geometry as it is at the current frame.
  if (Element_HasAttachment(group))
    RegenerateModelPlugInGroup(group, gProjectTime.currentFrame, gProjectTime.currentTime, Time_FrameDuration(),
                               nullptr);
  if (deformed && (Group_VertexDeformPending(group) || Group_NormalDeformPending(group))) Group_DeformCaches(group);
  if (driven) {
    Group_InvalidateVertexCache(group);
    if (Group_VertexLevelSet(group)) Group_ApplyDeformersToVertices(group);
    if (Group_NormalLevelSet(group)) Group_ApplyDeformersToNormals(group);
  }
  if (skinned) {
    Group_RefreshVertexCache(group);
    if (Group_VertexSkinPending(group)) Group_SkinVertexCache(group);
  }
  return true;
}

class GroupSurfaceMeshes final : public SurfaceMeshServices {
 public:
  bool SurfaceMeshOf(Element* group, SurfaceMesh& out) override {
    if (!group || Atlas::ObjectNodeKind(group) != kKindGroup || !Element_IsShown(group)) return false;
    GroupDisplayMesh* mesh = Group_GetModel(group);
    if (!mesh) return false;
    // The group's current (deformed) lists where it keeps them.
    const bool current = RefreshDeformedGeometry(group);
    const VertexList* vertices = current ? Group_GetVertexList(group) : nullptr;
    if (!vertices) vertices = MeshGetVertices(mesh);
    const VertexList* normals = current ? Group_GetDeformedNormals(group) : nullptr;
    if (!normals) normals = MeshGetVertexNormals(mesh);
    PolygonSet* polygons = MeshGetPolygonSet(mesh);
    std::vector<MeshFace>* faces = MeshGetFaceVector(mesh);
    if (!vertices || !polygons || !faces) return false;
    out.vertices = vertices;
    out.normals = normals;
    out.polygons = polygons;
    out.edges.clear();
    out.edges.reserve(faces->size());
    for (const MeshFace& face : *faces) out.edges.push_back({face.words[0], face.words[1]});
    if (Element_HasSkin(group)) {
      // A skin's vertices are in the world already.
      out.pointMatrix.SetIdentity();
      out.normalMatrix.SetIdentity();
      return true;
    }
    Atlas::Matrix4 world, first;
    Element_GetWorldMatrix(group, &world);
    if (Element_GetCachedMatrix0(group, &first)) Atlas::Matrix4::Multiply(world, first, world);
    out.pointMatrix = world;
    if (!Atlas::MatrixNormalMatrix(world, out.normalMatrix)) out.normalMatrix.SetIdentity();
    return true;
  }
};

}  // namespace

void GroupSurfaceMeshes_Install() {
  static GroupSurfaceMeshes meshes;
  SurfaceMeshes::Install(&meshes);
}
