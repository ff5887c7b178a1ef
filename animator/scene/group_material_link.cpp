/*
 * Stores a group's material link and forwards surface copies in either direction to the materials
 * service. Both copy functions go through one shared test, so push and pull are refused in the
 * same cases.
 */
#include "animator/scene/group_material_link.h"

#include "animator/scene/element.h"
#include "animator/scene/group_element.h"
#include "animator/scene/materials_services.h"
#include "base/object_list.h"

namespace {

// With no materials service in the slot, the null from Get makes both callers answer false too.
MaterialsServices* LinkedCopy(Element* group, int mode) {
  const GroupElement* g = Group_Record(group);
  if (mode != 2 || !g || !g->linkedMaterial || g->materialLinkMode != 2) return nullptr;
  return Materials::Get();
}

}  // namespace

void Group_SetInstanceSource(Element* group, Element* material) {
  if (!Group_Record(group)) return;
  Group_SetLinkedMaterial(group, material);
  Atlas::ObjectNodeSetAttachment(group, material, kAttachLightOrMaterial);
}

bool Group_PushToLinkedMaterial(Element* group, int mode) {
  MaterialsServices* materials = LinkedCopy(group, mode);
  if (!materials) return false;
  materials->Material_PushFromGroup(group, true);
  return true;
}

bool Group_PullFromLinkedMaterial(Element* group, int mode) {
  MaterialsServices* materials = LinkedCopy(group, mode);
  if (!materials) return false;
  materials->Material_PullToGroup(group, true);
  return true;
}
