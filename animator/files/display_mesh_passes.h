#pragma once
// The passes that run a group's skin, morphs and deformers over a display
// mesh's vertex and normal lists, and the display-mesh services the scene
// reaches through display_mesh_services.h.  Each pass does nothing without
// its inputs; a matrix, when given, takes the vertices (and the normals by
// its normal matrix) into the space the pass works in.
#include <cstdint>

#include "animator/display/mesh/display_mesh.h"
#include "animator/scene/display_mesh_services.h"

struct DeformerContext;
namespace Atlas {
struct Matrix4;
class Extent;
}  // namespace Atlas

bool MeshApplySkinPoints(Element* element, const Atlas::Matrix4* matrix, VertexList* vertices);
bool MeshApplySkin(Element* element, const Atlas::Matrix4* matrix, VertexList* vertices, VertexList* normals);
// A morph weight of 0 leaves the list untouched, matrix or not.
bool MeshApplyMorphPoints(Element* owner, Element* element, std::int32_t mode, const Atlas::Matrix4* matrix,
                          VertexList* vertices);
bool MeshApplyMorph(Element* owner, Element* element, bool normalMode4, const Atlas::Matrix4* matrix,
                    VertexList* vertices, VertexList* normals);
// The weight at the time (none: the records' weights as they stand);
// normals normalised after morphing; the morphed vertices' bounds added to
// `bounds` when given.
bool MeshApplyMorphNormalized(Element* owner, Element* element, bool normalMode4, const double* time,
                              const Atlas::Matrix4* matrix, VertexList* vertices, VertexList* normals,
                              Atlas::Extent* bounds);
// Mode 1 the points, 2 the normals; the lists go back through the inverse of
// the matrix afterwards.  False when a deformer fails.
bool MeshApplyDeformers(DeformerContext* deformers, std::int32_t mode, DeformerContext* context, Element* target,
                        const Atlas::Matrix4* matrix, VertexList* vertices, VertexList* normals);
void MeshDeformPoints(DeformerContext* deformers, VertexList* vertices);
void MeshDeformNormals(DeformerContext* deformers, VertexList* vertices, VertexList* normals);

// The services over the records of display_mesh.h.
class DisplayMeshLibrary : public DisplayMeshServices {
 public:
  GroupDisplayMesh* GroupDisplayMesh_New() override { return new GroupDisplayMesh; }
  void MeshCopy(const GroupDisplayMesh* source, GroupDisplayMesh* target) override { ::MeshCopy(source, target); }
  void MeshDelete(GroupDisplayMesh* mesh) override { ::MeshDelete(mesh); }
  void MeshListAdd(GroupDisplayMesh* after, GroupDisplayMesh* mesh) override { ::MeshListAdd(after, mesh); }
  std::int32_t MeshUseCount(const GroupDisplayMesh* mesh) override { return mesh ? mesh->useCount : 0; }
  void MeshSetUseCount(GroupDisplayMesh* mesh, std::int32_t count) override {
    if (mesh) mesh->useCount = count;
  }
  bool MeshApplySkin(Element* element, const Atlas::Matrix4* matrix, VertexList* vertices,
                     VertexList* normals) override {
    return ::MeshApplySkin(element, matrix, vertices, normals);
  }
  bool MeshApplyMorphPoints(Element* owner, Element* element, std::int32_t mode, const Atlas::Matrix4* matrix,
                            VertexList* list) override {
    return ::MeshApplyMorphPoints(owner, element, mode, matrix, list);
  }
  bool MeshApplyMorph(Element* owner, Element* element, bool normalMode4, const Atlas::Matrix4* matrix,
                      VertexList* vertices, VertexList* normals) override {
    return ::MeshApplyMorph(owner, element, normalMode4, matrix, vertices, normals);
  }
  bool MeshApplyDeformers(DeformerContext* deformers, std::int32_t mode, Element* target, const Atlas::Matrix4* matrix,
                          VertexList* vertices, VertexList* normals) override {
    return ::MeshApplyDeformers(deformers, mode, nullptr, target, matrix, vertices, normals);
  }
};
