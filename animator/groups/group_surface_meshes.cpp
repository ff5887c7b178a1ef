#include "animator/groups/group_surface_meshes.h"

#include "animator/groups/mesh_accessors.h"
#include "animator/rigging/surface_mesh_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/group_caches.h"
#include "animator/scene/group_element.h"
#include "base/math/matrix.h"
#include "base/object_list.h"

namespace {

class GroupSurfaceMeshes final : public SurfaceMeshServices {
 public:
  bool SurfaceMeshOf(Element* group, SurfaceMesh& out) override {
    if (!group || Atlas::ObjectNodeKind(group) != kKindGroup || !Element_IsShown(group)) return false;
    GroupDisplayMesh* mesh = Group_GetModel(group);
    if (!mesh) return false;
    // The group's current (deformed) vertices where it keeps them.
    const VertexList* vertices = Group_GetVertexList(group);
    if (!vertices) vertices = MeshGetVertices(mesh);
    PolygonSet* polygons = MeshGetPolygonSet(mesh);
    std::vector<MeshFace>* faces = MeshGetFaceVector(mesh);
    if (!vertices || !polygons || !faces) return false;
    out.vertices = vertices;
    out.normals = MeshGetVertexNormals(mesh);
    out.polygons = polygons;
    out.edges.clear();
    out.edges.reserve(faces->size());
    for (const MeshFace& face : *faces) out.edges.push_back({face.words[0], face.words[1]});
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
