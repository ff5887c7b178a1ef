#include "animator/groups/group_texture_display.h"

#include "animator/display/mesh/display_mesh.h"
#include "animator/scene/group_element.h"

namespace {
// Display modes from which the views draw a group's maps.
constexpr int kFirstTexturedMode = 7;
// The key of the plug-ins' texture-vertex set in a display mesh.
constexpr int kSecondTextureSet = 1;
}  // namespace

bool Group_ShowsTextures(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g && g->displayMode >= kFirstTexturedMode;
}

bool Group_HasSecondSource(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g && g->mesh && g->mesh->textureVertices.count(kSecondTextureSet) != 0;
}
