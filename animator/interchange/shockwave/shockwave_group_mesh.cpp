/*
 * Exports a group as a mesh with its materials, textures and, for an animated skin, bones. The
 * source lists are gathered first, then the mesh is built and compiled into a model, and shaders,
 * style and node follow from it. Static export writes the geometry as deformed now, while animated
 * export writes the group's own vertices and leaves movement to bones and motions. A group without
 * triangles becomes a plain node instead.
 */
#include "animator/interchange/shockwave/shockwave_group_mesh.h"

#include "animator/display/mesh/display_mesh.h"
#include "animator/groups/mesh_accessors.h"
#include "animator/interchange/shockwave/shockwave_element_conversion.h"
#include "animator/interchange/shockwave/shockwave_materials.h"
#include "animator/interchange/shockwave/shockwave_mesh_geometry.h"
#include "animator/interchange/shockwave/shockwave_scene_builder.h"
#include "animator/interchange/shockwave/shockwave_skin_bones.h"
#include "animator/interchange/shockwave/shockwave_texture_layer.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/group_caches.h"
#include "animator/scene/group_element.h"
#include "animator/feedback/busy_cursor_services.h"

namespace {

// Static exports show the group as deformed at the current time: its
// caches are brought there by the landed passes, in their order.  True
// when the group deforms at all.
bool BringDeformationsToNow(Element* group) {
  // Each kind of deformation is tested once up front, and its passes below run only if it is
  // present. The skin's refresh and the deformers' invalidation come after the vertex and normal
  // passes.
  const bool deforms = Element_HasDeformations(group) || Element_HasDeformationsAny(group);
  const bool deformers = Element_HasDeformerData(group);
  const bool skin = Element_HasSkin(group);
  if (!deforms && !deformers && !skin) return false;
  BusyCursorScope cursor(60, 5000);
  if (deforms) Group_DeformCaches(group);
  if (skin) Group_SkinVertexCache(group);
  if (deformers) {
    Group_ApplyDeformersToVertices(group);
    Group_ApplyDeformersToNormals(group);
  }
  if (skin) Group_RefreshVertexCache(group);
  if (deformers) Group_InvalidateVertexCache(group);
  return true;
}

}  // namespace

unsigned ShockWaveGroupMesh(ShockWaveSceneBuilder& builder, Element* group, bool staticMode) {
  GroupDisplayMesh* display = Group_GetModel(group);
  VertexList* vertices = MeshGetVertices(display);
  PolygonSet* polygons = MeshGetPolygonSet(display);
  ShockWaveColourTable table;
  std::uint32_t colour = 0;
  const bool single = Group_GetColor(group, &colour);
  // Unpacks red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7: 0xFF8000 gives 255,
  // 128, 0. The colour starts at 0, so black is the default if none is stored.
  table.defaultColour = {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8), std::uint8_t(colour)};
  // The null tests must come first, as the count dereferences both lists. Returning here, before
  // layers, bones or a mesh are made, leaves nothing half built in the scene, and the group still
  // has a node.
  if (!vertices || !polygons || ShockWaveCountTriangles(*polygons, *vertices, single, nullptr) == 0)
    return ShockWavePlainNode(builder, group, staticMode);
  std::vector<ShockWaveTextureLayer> layers;
  if (builder.settings.exportTextures) layers = ShockWaveTextureLayers(builder.settings, builder, group);
  ShockWaveMeshSources sources;
  sources.polygons = polygons;
  sources.ownVertices = vertices;
  sources.positions = vertices;
  sources.normals = MeshGetVertexNormals(display);
  // The count and the face walk stay on the own vertices; only what is
  // written comes from the deformed lists.
  if (staticMode && BringDeformationsToNow(group)) {
    // Each deformed list replaces the group's own only if there is one, so positions and normals
    // fall back separately.
    if (VertexList* deformed = Group_GetVertexList(group)) sources.positions = deformed;
    if (VertexList* normals = Group_GetDeformedNormals(group)) sources.normals = normals;
  }
  sources.crease = builder.creaseMode != 0;
  sources.singleColour = single;
  if (!layers.empty()) {
    // The group's own coordinate list when it keeps one, else its positions.
    VertexList* uv = MeshGetUVList(display, 0);
    sources.textureReference = uv ? uv : vertices;
    for (const ShockWaveTextureLayer& l : layers) sources.layers.push_back(l.projection);
  }
  // Animated skins move by their bones; a skin without bones exports as a
  // plain mesh.
  std::vector<ShockWaveSkinBone> bones;
  std::unique_ptr<U3D::AuthorBones> authored;
  // In static mode, or without a skin, bones stays empty and authored stays null, so the model is
  // compiled without a skeleton.
  if (!staticMode && Element_HasSkin(group)) bones = ShockWaveSkinBones(group);
  if (!bones.empty()) authored = ShockWaveMakeBones(builder, group, bones);
  sources.weights = !bones.empty();
  auto meshes = builder.MakeMeshGroup(1);
  ShockWaveBuildMesh(sources, table, *meshes->Mesh(0));
  // Weights are set on the mesh just built and must be in place before CompileModel takes it.
  if (!bones.empty()) ShockWaveSetBoneWeights(bones, *meshes->Mesh(0));
  const std::uint32_t model = builder.CompileModel(group, *meshes, authored.get());
  // Uses the colour table that was handed to ShockWaveBuildMesh, so it has to stay after that
  // call.
  const std::vector<std::uint32_t> shaders = ShockWaveMaterials(builder, group, table, layers);
  const std::uint32_t style = builder.AddStyle(group, model, shaders);
  const std::uint32_t node = builder.AddModelNode(group, model, style);
  std::vector<std::uint32_t> textures;
  for (const ShockWaveTextureLayer& l : layers) textures.push_back(l.textureId);
  // Recorded for the name list, which prints these textures under the group's line; without layers
  // the list is empty.
  builder.SetTexturesOf(group, std::move(textures));
  // A skinned group's mesh node gets no matrix here, and neither does one in an animated export.
  if (staticMode && !Element_HasSkin(group)) builder.SetNodeMatrix(node, ShockWaveLocalMatrix(group));
  return node;
}
