#include "animator/groups/group_texture_display.h"

#include "animator/display/mesh/display_mesh.h"
#include "animator/display/mesh/uv_list_map.h"
#include "animator/scene/group_element.h"

namespace {
// Display modes from which the views draw a group's maps.
constexpr int kFirstTexturedMode = 7;
// The key of the plug-ins' texture-vertex set in a display mesh.
constexpr int kSecondTextureSet = 1;
constexpr std::uint32_t kByWorld = 1u << 1;
constexpr std::uint32_t kBySecondSet = 1u << 9;
}  // namespace

bool Group_ShowsTextures(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g && g->displayMode >= kFirstTexturedMode;
}

bool Group_HasSecondSource(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g && g->mesh && g->mesh->textureVertices.count(kSecondTextureSet) != 0;
}

std::int32_t Group_MapUVIndex(const Element* group, std::uint32_t uvFlags) {
  const GroupElement* g = Group_Record(group);
  if (!g || (uvFlags & kByWorld)) return -1;
  const std::int32_t candidate = !g->coordinateList || (uvFlags & kBySecondSet) ? 1 : 0;
  return g->mesh && UVListMapList(g->mesh->textureVertices, candidate) ? candidate : -1;
}
