// The display meshes of solved groups.
#include "animator/display/mesh/display_mesh.h"
#include "animator/interchange/radiosity/radiosity_lists.h"
#include "animator/interchange/radiosity/radiosity_reader.h"

namespace {

// The deleter makes the last holder release the mesh through MeshDelete rather than a plain
// delete.
std::shared_ptr<GroupDisplayMesh> NewMesh() {
  return std::shared_ptr<GroupDisplayMesh>(new GroupDisplayMesh, [](GroupDisplayMesh* m) { MeshDelete(m); });
}

// One entry per vertex: the solved colours, white past their end.
std::unique_ptr<VertexColorList> Colours(const RadiositySolution& s, std::int32_t vertices) {
  auto list = std::make_unique<VertexColorList>();
  list->encoding = 1;
  // The clamp keeps a negative count from becoming a huge size. White then covers each vertex
  // whose four values are not all there.
  list->colours.assign(std::size_t(std::max(vertices, 0)), 0);
  for (std::int32_t i = 0; i < vertices; ++i) {
    // Four values per vertex, with the fourth passed first: vertex 2 reads positions 8 to 11 and
    // hands over 11, 8, 9, 10.
    const std::size_t at = std::size_t(i) * 4;
    if (at + 3 < s.colours.size())
      list->SetColor(i, s.colours[at + 3], s.colours[at], s.colours[at + 1], s.colours[at + 2]);
    else
      list->SetColor(i, 1, 1, 1, 1);
  }
  return list;
}

}  // namespace

// Builds the mesh once and returns the stored one while s.applied holds, ignoring own from then
// on. The solution keeps ownership, so callers must not delete the result.
GroupDisplayMesh* RadiositySolutionGetMesh(RadiositySolution& s, const GroupDisplayMesh* own) {
  if (s.applied) return s.mesh.get();
  auto mesh = NewMesh();
  if (!s.ownGeometry) {
    // Returns without setting applied, so a later call that does have the group's mesh can still
    // build it.
    if (!own) return nullptr;
    // Colours go onto a copy, which leaves the group's own mesh unchanged.
    MeshCopy(own, mesh.get());
    const std::int32_t count = mesh->vertices ? mesh->vertices->Count() : 0;
    mesh->colours = Colours(s, count);
  } else {
    const auto count = std::int32_t(s.vertices.size() / 3);
    mesh->vertices = VertexList_New(24, count);
    for (std::int32_t i = 0; i < count; ++i) {
      const double v[4] = {s.vertices[3 * i], s.vertices[3 * i + 1], s.vertices[3 * i + 2], 1};
      mesh->vertices->Set(i, v);
    }
    // Normals are used only with exactly one per vertex; any other number leaves them out.
    if (s.normals.size() == std::size_t(count) * 3) {
      mesh->vertexNormals = VertexList_New(12, count);
      for (std::int32_t i = 0; i < count; ++i) {
        const double n[4] = {s.normals[3 * i], s.normals[3 * i + 1], s.normals[3 * i + 2], 0};
        mesh->vertexNormals->Set(i, n);
      }
      mesh->heldParts |= kMeshHoldsVertexNormals;
    }
    mesh->faceSet = std::make_unique<PolygonSet>();
    for (const auto& polygon : s.polygons)
      PolygonSetAddPolygonIndices(mesh->faceSet.get(), polygon.data(), std::int32_t(polygon.size()),
                                  {255, 255, 255, 255});
    mesh->colours = Colours(s, count);
    mesh->heldParts |= kMeshHoldsVertices | kMeshHoldsFaceSet;
    // Runs once the vertices and faces are both in place, since derived data depends on them.
    MeshRefreshDerived(mesh.get());
  }
  mesh->heldParts |= kMeshHoldsColours;
  mesh->overrideMark = 1;  // never read from a model file
  // Stored only when complete, so a throw while building leaves the solution unapplied.
  s.mesh = std::move(mesh);
  s.applied = true;
  return s.mesh.get();
}

GroupDisplayMesh* RadiosityDisplayMesh(RadiositySettings* r, const Element* group, const GroupDisplayMesh* own) {
  if (!RadiosityIsEnabled(r) || !RadiosityObjectExported(r, group)) return nullptr;
  // The cast is needed because building the mesh stores it in the solution found.
  auto* solution = const_cast<RadiositySolution*>(RadiosityFindSolution(r, group));
  return solution ? RadiositySolutionGetMesh(*solution, own) : nullptr;
}
