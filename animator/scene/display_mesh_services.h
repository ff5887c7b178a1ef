#pragma once
// What the scene asks of the group display meshes: the reference-counted
// geometry that groups showing one object share, the global list of meshes,
// and the passes that run a group's skin, morphs and deformers over a
// mesh's vertex and normal lists.
#include <cstdint>

#include "base/service_slot.h"

struct DeformerContext;
struct Element;
struct GroupDisplayMesh;
struct VertexList;
namespace Atlas {
struct Matrix4;
}

class DisplayMeshServices {
 public:
  virtual ~DisplayMeshServices() = default;

  // A new empty mesh (use count 0); a failure raises.
  virtual GroupDisplayMesh* GroupDisplayMesh_New() = 0;
  // Fills the target's geometry from the source; the use count stays.
  virtual void MeshCopy(const GroupDisplayMesh* source, GroupDisplayMesh* target) = 0;
  // Frees a mesh whatever its use count.
  virtual void MeshDelete(GroupDisplayMesh* mesh) = 0;
  // Appends the mesh to the global list of display meshes.
  virtual void MeshListAdd(GroupDisplayMesh* after, GroupDisplayMesh* mesh) = 0;
  // The number of groups that hold the mesh.
  virtual std::int32_t MeshUseCount(const GroupDisplayMesh* mesh) = 0;
  virtual void MeshSetUseCount(GroupDisplayMesh* mesh, std::int32_t count) = 0;

  // The passes; each does nothing without its inputs and answers whether it
  // ran.  The matrix, when given, is applied first (normals by its normal
  // matrix).
  // The element's skin over the vertices (and normals).
  virtual bool MeshApplySkin(Element* element, const Atlas::Matrix4* matrix, VertexList* vertices,
                             VertexList* normals) = 0;
  // The deformation list of `element` over one list of `owner` (mode 2
  // vertices, 3 or 4 normals).
  virtual bool MeshApplyMorphPoints(Element* owner, Element* element, std::int32_t mode,
                                    const Atlas::Matrix4* matrix, VertexList* list) = 0;
  // The same over vertices and normals at once (normals in mode 4 with the
  // flag, else 3).
  virtual bool MeshApplyMorph(Element* owner, Element* element, bool normalMode4, const Atlas::Matrix4* matrix,
                              VertexList* vertices, VertexList* normals) = 0;
  // The deformers of a context over the target's vertices (mode 1) or normals
  // (mode 2); false when a deformer fails.
  virtual bool MeshApplyDeformers(DeformerContext* deformers, std::int32_t mode, Element* target,
                                  const Atlas::Matrix4* matrix, VertexList* vertices, VertexList* normals) = 0;
};

using DisplayMeshes = ServiceSlot<DisplayMeshServices>;
