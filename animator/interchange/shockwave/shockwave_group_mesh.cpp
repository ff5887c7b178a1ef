#include "animator/interchange/shockwave/shockwave_group_mesh.h"

#include "animator/display/mesh/display_mesh.h"
#include "animator/groups/mesh_accessors.h"
#include "animator/interchange/shockwave/shockwave_element_conversion.h"
#include "animator/interchange/shockwave/shockwave_materials.h"
#include "animator/interchange/shockwave/shockwave_mesh_geometry.h"
#include "animator/interchange/shockwave/shockwave_scene_builder.h"
#include "animator/interchange/shockwave/shockwave_texture_layer.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/group_element.h"

unsigned ShockWaveGroupMesh(ShockWaveSceneBuilder& builder, Element* group, bool staticMode) {
  GroupDisplayMesh* display = Group_GetModel(group);
  VertexList* vertices = MeshGetVertices(display);
  PolygonSet* polygons = MeshGetPolygonSet(display);
  ShockWaveColourTable table;
  std::uint32_t colour = 0;
  const bool single = Group_GetColor(group, &colour);
  table.defaultColour = {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8), std::uint8_t(colour)};
  if (!vertices || !polygons || ShockWaveCountTriangles(*polygons, *vertices, single, nullptr) == 0)
    return ShockWavePlainNode(builder, group, staticMode);
  std::vector<ShockWaveTextureLayer> layers;
  if (builder.settings.exportTextures) layers = ShockWaveTextureLayers(builder.settings, builder, group);
  ShockWaveMeshSources sources;
  sources.polygons = polygons;
  sources.ownVertices = vertices;
  sources.positions = vertices;
  sources.normals = MeshGetVertexNormals(display);
  sources.crease = builder.creaseMode != 0;
  sources.singleColour = single;
  if (!layers.empty()) {
    // The group's own coordinate list when it keeps one, else its positions.
    VertexList* uv = MeshGetUVList(display, 0);
    sources.textureReference = uv ? uv : vertices;
    for (const ShockWaveTextureLayer& l : layers) sources.layers.push_back(l.projection);
  }
  auto meshes = builder.MakeMeshGroup(1);
  ShockWaveBuildMesh(sources, table, *meshes->Mesh(0));
  const std::uint32_t model = builder.CompileModel(group, *meshes, nullptr);
  const std::vector<std::uint32_t> shaders = ShockWaveMaterials(builder, group, table, layers);
  const std::uint32_t style = builder.AddStyle(group, model, shaders);
  const std::uint32_t node = builder.AddModelNode(group, model, style);
  if (staticMode && !Element_HasSkin(group)) builder.SetNodeMatrix(node, ShockWaveLocalMatrix(group));
  return node;
}
